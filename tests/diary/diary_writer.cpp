// Test helper: saves entries in a loop and prints "id text" of each save that returned
// success, so a test can kill it at any moment and check that every printed entry is stored.
#include "diary/diary_store.h"

#include <cstdio>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    wd::diary::DiaryStore store(argv[1]);
    const std::string tag = argv[2];
    const int count = argc > 3 ? std::stoi(argv[3]) : 1000000;
    for (int i = 0; i < count; ++i) {
        wd::DiaryEntry e;
        e.date = wd::MakeDate(2026, 1, 1) + std::chrono::days{i % 365};
        e.kind = wd::DiaryKinds[std::size_t(i) % wd::DiaryKinds.size()];
        e.text = tag + "-" + std::to_string(i);
        if (auto err = store.Add(e)) {
            std::fprintf(stderr, "%s\n", err->c_str());
            return 1;
        }
        const std::string line = std::to_string(e.id) + " " + e.text + "\n";
        if (::write(1, line.data(), line.size()) != ssize_t(line.size()))
            return 1;
    }
    return 0;
}
