// The safe output file on a real file system: what is left in the folder and in the target
// after each kind of target, failure and signal.
#include "output/safe_file.h"
#include "output/shown_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using wd::output::Failure;
using wd::output::OutputFile;
using wd::output::Reason;

// A file that cannot be opened reads as an empty string. On a FIFO the open waits for a writer and
// the read goes on until that writer closes, which the FIFO test relies on.
std::string Read(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The stream is a temporary, so it is closed and its bytes are written out by the end of the
// statement. An existing file is emptied first but keeps its mode.
void Put(const fs::path& p, const std::string& bytes)
{
    std::ofstream(p, std::ios::binary) << bytes;
}

mode_t Mode(const fs::path& p)
{
    // Zeroed, so that a path that does not exist gives mode 0 and not a random value. lstat looks
    // at a link itself and does not follow it.
    struct stat st { };
    ::lstat(p.c_str(), &st);
    return st.st_mode & 07777;
}

// Waits for a child that was sent a signal; one that does not end (a handler that loops) is
// killed and reported.
bool Ended(pid_t child, int& status)
{
    // 1000 rounds of 10 ms give the child about ten seconds. WNOHANG makes waitpid return 0 while
    // the child still runs.
    for (int i = 0; i < 1000; ++i) {
        if (::waitpid(child, &status, WNOHANG) == child)
            return true;
        ::usleep(10000);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    // By now the child is killed and reaped, so it can no longer touch the folder while TearDown
    // removes it.
    return false;
}

// Gives each test an empty folder of its own and a known umask. Since the folder starts empty, a
// full listing shows whatever the writer left behind.
struct SafeFile : ::testing::Test {
    fs::path dir;
    mode_t savedMask = 0;
    void SetUp() override
    {
        // mkdtemp fills in the X's in place, so this has to be a writable array and not a pointer
        // to a literal.
        char tmpl[] = "/tmp/wd-output-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir = tmpl;
        // The umask belongs to the whole process, hence the saved value. With 022 a new file comes
        // out as 0644, which the mode checks count on.
        savedMask = ::umask(022);
    }
    void TearDown() override
    {
        ::umask(savedMask);
        // The overloads with an error code do not throw, so a failed cleanup cannot hide the
        // result of the test.
        std::error_code ec;
        fs::permissions(dir, fs::perms::all, ec);
        fs::remove_all(dir, ec);
    }
    // directory_iterator leaves out only . and .., so a hidden temporary name shows up here. The
    // order it gives is unspecified, hence the sort.
    std::vector<std::string> Listing(const fs::path& folder) const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::vector<std::string> Listing() const { return Listing(dir); }
};

TEST_F(SafeFile, NewAndExistingFilesGetTheirModeAndOnlyTheirName)
{
    for (const auto temporary : {OutputFile::Temporary::Nameless, OutputFile::Temporary::HiddenName}) {
        SCOPED_TRACE(int(temporary));
        const fs::path a = dir / "nieuw.png", b = dir / "oud.png";
        // In the second round the file from the first is still there. It has to go, or the case of
        // a new target would be tested only once.
        fs::remove(a);
        Put(b, "oude inhoud");
        ::chmod(b.c_str(), 0640);

        ::umask(027);
        OutputFile f = OutputFile::Open(a.string(), temporary);
        // replacing() is true for a target that does not exist yet as well: it is also built aside
        // and gets its name at Commit.
        ASSERT_TRUE(f.ok() && f.replacing());
        ASSERT_TRUE(f.Write("PNG") && f.Write("-data") && f.Commit());
        EXPECT_EQ(Read(a), "PNG-data");
        EXPECT_EQ(Mode(a), 0640u); // 0666 minus the umask, as a shell redirect
        ::umask(022);

        // The umask is back at 022 by now. A file that took its mode from the umask would be 0644,
        // so 0640 can only come from the old file.
        OutputFile g = OutputFile::Open(b.string(), temporary);
        ASSERT_TRUE(g.ok());
        ASSERT_TRUE(g.Write("nieuw") && g.Commit());
        EXPECT_EQ(Read(b), "nieuw");
        EXPECT_EQ(Mode(b), 0640u); // kept, not the umask's 0644
        // Both OutputFile objects are still alive here, so the temporary names must have gone at
        // Commit and not in the destructor.
        EXPECT_EQ(Listing(), (std::vector<std::string>{"nieuw.png", "oud.png"}));
    }
}

TEST_F(SafeFile, AbandonedFileLeavesTargetAndFolderAsTheyWere)
{
    for (const auto temporary : {OutputFile::Temporary::Nameless, OutputFile::Temporary::HiddenName}) {
        const fs::path b = dir / "oud.pdf";
        Put(b, "goed");
        {
            // The block ends before the checks so that the destructor runs first; it is the
            // destructor that has to drop the half-written data.
            OutputFile f = OutputFile::Open(b.string(), temporary);
            ASSERT_TRUE(f.ok());
            ASSERT_TRUE(f.Write("half"));
        } // no Commit: a failure of the caller
        EXPECT_EQ(Read(b), "goed");
        EXPECT_EQ(Listing(), std::vector<std::string>{"oud.pdf"});
    }
}

// Targets the writer must refuse, each with the reason the user reads and nothing changed.
TEST_F(SafeFile, RefusedTargetsKeepEverythingAndSayWhyInDutch)
{
    fs::create_directory(dir / "map");
    Put(dir / "alleen-lezen.ics", "bewaren");
    ::chmod((dir / "alleen-lezen.ics").c_str(), 0444);
    Put(dir / "gewoon", "x");
    // One byte over the 255 that common Linux file systems allow for a name. The next test covers
    // 255 itself.
    const std::string longName(256, 'n');
    struct Case {
        std::string path;
        std::string reason;
    };
    // The read-only row needs a check by the writer itself: renaming over a file takes write
    // permission on the folder only, so the 0444 mode would not stop a replacement.
    const std::vector<Case> cases = {
        {(dir / "map").string(), "het is een map"},
        {(dir / "map").string() + "/", "het is een map"},
        {(dir / "map/.").string(), "het is een map"},
        {(dir / "geen/x.png").string(), "de map bestaat niet"},
        {(dir / "gewoon/x.png").string(), "een deel van het pad is geen map"},
        {(dir / "alleen-lezen.ics").string(), "het bestand is alleen-lezen"},
        {(dir / longName).string(), "de naam is te lang"},
        {"", "er is geen bestandsnaam gegeven"},
    };
    const auto before = Listing();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // New for each row, so that a reason left by the previous one cannot make a row pass.
        Failure failure;
        EXPECT_FALSE(wd::output::WriteFile(c.path, "inhoud", &failure));
        EXPECT_EQ(wd::output::DutchReason(failure), c.reason);
    }
    EXPECT_EQ(Listing(), before);
    EXPECT_TRUE(Listing(dir / "map").empty());
    EXPECT_EQ(Read(dir / "alleen-lezen.ics"), "bewaren");
}

// A name that was free when the file was opened and is taken when it is committed: the new
// file takes its place all the same, as it would an existing file's, and nothing else is left.
TEST_F(SafeFile, NameTakenMeanwhileIsReplaced)
{
    OutputFile f = OutputFile::Open((dir / "kaart.png").string());
    ASSERT_TRUE(f.ok());
    Put(dir / "kaart.png", "van een ander programma");
    ASSERT_TRUE(f.Write("nieuw"));
    ASSERT_TRUE(f.Commit());
    EXPECT_EQ(Read(dir / "kaart.png"), "nieuw");
    EXPECT_EQ(Listing(), std::vector<std::string>{"kaart.png"});
}

// With the target's name already at the limit, a temporary name made by adding characters to it
// would be too long to create.
TEST_F(SafeFile, LongestLegalNameIsWritten)
{
    const std::string name(255, 'n');
    ASSERT_TRUE(wd::output::WriteFile((dir / name).string(), "inhoud"));
    EXPECT_EQ(Listing(), std::vector<std::string>{name});
}

TEST_F(SafeFile, OwnLinksAreWrittenThrough)
{
    fs::create_directory(dir / "echt");
    Put(dir / "echt/doel.png", "oud");
    ::chmod((dir / "echt/doel.png").c_str(), 0600);
    // A relative target counts from the folder that holds the link, not from the working directory
    // of the process.
    fs::create_symlink("echt/doel.png", dir / "link.png");
    fs::create_symlink(dir / "link.png", dir / "keten.png"); // a chain, absolute
    fs::create_symlink("echt/nieuw.png", dir / "los.png");   // dangling: its target is made

    ASSERT_TRUE(wd::output::WriteFile((dir / "link.png").string(), "een"));
    // Renaming onto the path as given would put a regular file in place of the link. The link has
    // to be resolved first and the file behind it replaced.
    EXPECT_TRUE(fs::is_symlink(dir / "link.png"));
    EXPECT_EQ(Read(dir / "echt/doel.png"), "een");
    EXPECT_EQ(Mode(dir / "echt/doel.png"), 0600u);
    ASSERT_TRUE(wd::output::WriteFile((dir / "keten.png").string(), "twee"));
    EXPECT_EQ(Read(dir / "echt/doel.png"), "twee");
    EXPECT_TRUE(fs::is_symlink(dir / "keten.png"));

    ASSERT_TRUE(wd::output::WriteFile((dir / "los.png").string(), "drie"));
    EXPECT_EQ(Read(dir / "echt/nieuw.png"), "drie");

    // A link to itself can never be resolved. The failure carries the plain errno value, here
    // ELOOP.
    fs::create_symlink("lus", dir / "lus");
    Failure failure;
    EXPECT_FALSE(wd::output::WriteFile((dir / "lus").string(), "x", &failure));
    EXPECT_EQ(failure.error, ELOOP);
}

// A link planted by another user in a shared sticky folder is never followed, whatever the
// machine's protected_symlinks says; the user's own link there, and the folder owner's, are.
TEST_F(SafeFile, ForeignLinkInStickyFolderIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a link to another user (lchown)";
    const fs::path shared = dir / "gedeeld", victim = dir / "belangrijk.txt";
    fs::create_directory(shared);
    ::chmod(shared.c_str(), 01777);
    Put(victim, "van het slachtoffer");
    fs::create_symlink(victim, shared / "cal.png");
    // lchown changes the owner of the link itself; chown would follow it and hand over the victim
    // file.
    ASSERT_EQ(::lchown((shared / "cal.png").c_str(), 54321, 54321), 0);

    Failure failure;
    EXPECT_FALSE(wd::output::WriteFile((shared / "cal.png").string(), "aanval", &failure));
    // The reason has to be the specific one. A bare permission error from the kernel would depend
    // on the machine's protected_symlinks setting.
    EXPECT_EQ(failure.reason, Reason::ForeignLink);
    EXPECT_EQ(Read(victim), "van het slachtoffer");
    EXPECT_TRUE(fs::is_symlink(shared / "cal.png"));
    EXPECT_EQ(Listing(shared), std::vector<std::string>{"cal.png"});
    // Also as a folder on the way.
    fs::create_directory(dir / "echt");
    // Here the foreign link is not the last part of the path but a folder before it, so looking
    // only at the final name would miss it.
    fs::create_symlink(dir / "echt", shared / "map");
    ASSERT_EQ(::lchown((shared / "map").c_str(), 54321, 54321), 0);
    EXPECT_FALSE(wd::output::WriteFile((shared / "map/x.png").string(), "aanval", &failure));
    EXPECT_EQ(failure.reason, Reason::ForeignLink);
    EXPECT_TRUE(Listing(dir / "echt").empty());

    // The same link owned by the folder's owner is followed.
    ASSERT_EQ(::lchown((shared / "cal.png").c_str(), 0, 0), 0);
    // The test runs as root, which made the folder, so the link now belongs both to the user and
    // to the folder's owner.
    EXPECT_TRUE(wd::output::WriteFile((shared / "cal.png").string(), "eigen"));
    EXPECT_EQ(Read(victim), "eigen");
}

// The path behind the user's links, for a library that refuses links: chains, "..", links to
// folders and names that do not exist yet; a planted link is refused as for writing.
TEST_F(SafeFile, FollowLinksGivesThePathWithoutLinks)
{
    const fs::path real = fs::canonical(dir);
    fs::create_directories(dir / "elders/share");
    fs::create_directory(dir / "home");
    fs::create_symlink("../elders/share", dir / "home/share");      // relative, upwards
    fs::create_symlink(dir / "home", dir / "thuis");                // absolute, a chain
    fs::create_symlink("share/dagboek.db", dir / "elders/kort.db"); // to a file not made yet
    const struct {
        fs::path path;
        fs::path expected;
    } cases[] = {
        {dir / "thuis/share/wendeldag/dagboek.sqlite", real / "elders/share/wendeldag/dagboek.sqlite"},
        {dir / "thuis/share/./x/../y", real / "elders/share/y"},
        {dir / "home/share", real / "elders/share"},
        {dir / "elders/kort.db", real / "elders/share/dagboek.db"},
        {dir / "nog/niet/er", real / "nog/niet/er"},
    };
    for (const auto& c : cases) {
        std::string got;
        ASSERT_TRUE(wd::output::FollowLinks(c.path.string(), got)) << c.path;
        EXPECT_EQ(got, c.expected.string()) << c.path;
    }
    // Relative to the working folder.
    const fs::path cwd = fs::current_path();
    fs::current_path(dir / "thuis");
    std::string got;
    EXPECT_TRUE(wd::output::FollowLinks("share/a", got));
    fs::current_path(cwd);
    EXPECT_EQ(got, (real / "elders/share/a").string());

    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a link to another user (lchown)";
    fs::create_directory(dir / "gedeeld");
    ::chmod((dir / "gedeeld").c_str(), 01777);
    fs::create_symlink(dir / "elders", dir / "gedeeld/data");
    ASSERT_EQ(::lchown((dir / "gedeeld/data").c_str(), 54321, 54321), 0);
    Failure failure;
    EXPECT_FALSE(wd::output::FollowLinks((dir / "gedeeld/data/share").string(), got, &failure));
    EXPECT_EQ(failure.reason, Reason::ForeignLink);
}

TEST_F(SafeFile, FifoIsWrittenStraightInto)
{
    const fs::path fifo = dir / "pijp";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string got;
    // Opening a FIFO blocks until the other end is open too, so reader and writer need separate
    // threads.
    std::thread reader([&] { got = Read(fifo); });
    // 200000 bytes is more than the 64 KiB a Linux pipe holds by default, so the data cannot go in
    // at once and the writer has to wait for the reader.
    const bool ok = wd::output::WriteFile(fifo.string(), std::string(200000, 'p'));
    // got is written by the reader thread; it may be looked at only after the join.
    reader.join();
    EXPECT_TRUE(ok);
    EXPECT_EQ(got, std::string(200000, 'p'));
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(Listing(), std::vector<std::string>{"pijp"});
}

// Character devices made in the test's own folder, never the machine's /dev.
TEST_F(SafeFile, CharacterDevicesAreWrittenStraightAndFullIsAFailure)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make device nodes (mknod)";
    const fs::path null = dir / "null", full = dir / "full";
    ASSERT_EQ(::mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    // On Linux, device 1,7 fails every write with ENOSPC, which gives a full disk without filling
    // one. Device 1,3 accepts and drops everything.
    ASSERT_EQ(::mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)), 0);
    EXPECT_TRUE(wd::output::WriteFile(null.string(), "weg"));
    Failure failure;
    EXPECT_FALSE(wd::output::WriteFile(full.string(), "te veel", &failure));
    EXPECT_EQ(wd::output::DescribeFailure(failure), "kan '" + full.string() + "' niet schrijven: de schijf is vol");
    EXPECT_TRUE(fs::is_character_file(null));
    EXPECT_TRUE(fs::is_character_file(full));
    EXPECT_EQ(Listing(), (std::vector<std::string>{"full", "null"}));
}

// Standard output, by "-" and through /dev/stdout, in a child whose standard output is a pipe.
TEST_F(SafeFile, DashAndDevStdoutAreStandardOutput)
{
    for (const char* name : {"-", "/dev/stdout", "/proc/self/fd/1"}) {
        SCOPED_TRACE(name);
        int p[2];
        ASSERT_EQ(::pipe(p), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child leaves with _exit, so it does not run on into the rest of the test program or
        // flush buffers copied from the parent. Its exit code carries the result of WriteFile.
        if (child == 0) {
            ::dup2(p[1], STDOUT_FILENO);
            ::close(p[0]);
            ::close(p[1]);
            ::_exit(wd::output::WriteFile(name, "naar de pijp") ? 0 : 1);
        }
        ::close(p[1]);
        std::string got;
        char buf[256];
        // read returns 0 only when every write end is closed. That is why the parent closes its
        // own copy first; otherwise this loop would never end.
        for (ssize_t n; (n = ::read(p[0], buf, sizeof buf)) > 0;)
            got.append(buf, std::size_t(n));
        ::close(p[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_EQ(got, "naar de pijp");
    }
}

// A process stopped by Ctrl+C or kill in the middle of writing leaves the old file whole and
// no temporary name behind, with either kind of temporary file.
TEST_F(SafeFile, SignalDuringWriteLeavesNothing)
{
    for (const int sig : {SIGINT, SIGTERM}) {
        for (const auto temporary : {OutputFile::Temporary::Nameless, OutputFile::Temporary::HiddenName}) {
            SCOPED_TRACE(std::to_string(sig) + " " + std::to_string(int(temporary)));
            const fs::path target = dir / "groot.pdf";
            Put(target, "vorige versie");
            // The child sends one byte through this pipe once its data is written, so the signal
            // cannot arrive before the temporary file exists.
            int ready[2];
            ASSERT_EQ(::pipe(ready), 0);
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                ::close(ready[0]);
                OutputFile f = OutputFile::Open(target.string(), temporary);
                // When this fails, the child exits without sending the byte. The parent then reads
                // 0 bytes and stops at its check.
                if (!f.ok() || !f.Write(std::string(1 << 20, 'x')))
                    ::_exit(3);
                (void)!::write(ready[1], "r", 1);
                // The child stays here with the file open and uncommitted. The destructor never
                // runs, so what is cleaned up is cleaned up because of the signal.
                for (;;)
                    ::pause();
            }
            ::close(ready[1]);
            char c = 0;
            ASSERT_EQ(::read(ready[0], &c, 1), 1);
            ::close(ready[0]);
            ::kill(child, sig);
            int status = 0;
            ASSERT_TRUE(Ended(child, status)) << "did not end on the signal";
            // The child must die of the signal itself and not exit with a code, so that a shell or
            // parent process sees an interrupted program.
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig); // ended by it, as before
            EXPECT_EQ(Read(target), "vorige versie");
            EXPECT_EQ(Listing(), std::vector<std::string>{"groot.pdf"});
        }
    }
}

// Two files open at once, the first one given up: a signal still finds the second's hidden name.
TEST_F(SafeFile, SignalFindsEveryHiddenNameOfFilesOpenAtOnce)
{
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        // On the heap, so that it can be given up while b and c, which were opened later, still
        // exist.
        auto a = std::make_unique<OutputFile>(
            OutputFile::Open((dir / "a.ics").string(), OutputFile::Temporary::HiddenName));
        OutputFile b = OutputFile::Open((dir / "b.ics").string(), OutputFile::Temporary::HiddenName);
        OutputFile c = OutputFile::Open((dir / "c.ics").string(), OutputFile::Temporary::HiddenName);
        if (!a->ok() || !b.ok() || !c.ok() || !b.Write("b") || !c.Write("c") || !c.Commit())
            ::_exit(3);
        // Giving up the first file must not disturb the record of b's hidden name.
        a.reset(); // given up first, while b is still being written
        (void)!::write(ready[1], "r", 1);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    ::kill(child, SIGTERM);
    int status = 0;
    ASSERT_TRUE(Ended(child, status)) << "did not end on the signal";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    // a was given up and b was cut off by the signal, so neither leaves a name. c was committed
    // before the signal and has to stay.
    EXPECT_EQ(Listing(), std::vector<std::string>{"c.ics"});
}

TEST(ShownText, ControlCharactersAreEscaped)
{
    struct Case {
        std::string in, out;
    };
    const std::vector<Case> cases = {
        {"maart.png", "maart.png"},
        {"één ß €", "één ß €"},
        {"a\nb\tc\rd", "a\\nb\\tc\\rd"},
        {"\x1b[31mrood", "\\e[31mrood"},
        {std::string("nul\0x", 5), "nul\\x00x"},
        {"del\x7f", "del\\x7F"},
        {"c1\xc2\x9b", "c1\\u{9B}"},
        {"om\xe2\x80\xaegnp.exe", "om\\u{202E}gnp.exe"},
        {"los\xff\xc3", "los\\xFF\\xC3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wd::output::ShownText(c.in), c.out);
}

} // namespace
