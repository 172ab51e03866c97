// Linked with one whole library and only what that library links: the link fails when the
// library calls into one it does not link. Never run.
int main()
{
    return 0;
}
