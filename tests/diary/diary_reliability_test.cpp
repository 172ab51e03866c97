#include "diary_fixture.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace wd;
using namespace wd::diary;
using namespace wd::diary::testing;
namespace fs = std::filesystem;

namespace {

const std::string kWriter = std::string(WD_BIN_DIR) + "/diary_writer";
// The same saves through the day window's editor, as the user makes them.
const std::string kWindowWriter = std::string(WD_BIN_DIR) + "/day_window_writer";

// The caller has two duties for each child: read out to its end with ReadAll, which also closes
// it, and collect pid with waitpid.
struct Child {
    pid_t pid = -1;
    int out = -1; // read end of its standard output
};

// Returns the defaults when no pipe can be made and a pid of -1 when fork fails, so a pid above 0
// means that a child was started. A program that cannot be executed shows up later as exit code
// 127.
Child Start(const std::vector<std::string>& argv)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], 1);
        ::close(fds[0]);
        ::close(fds[1]);
        std::vector<char*> args;
        for (auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        // execv finds the end of the argument list by this null pointer.
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    // The parent has closed its copy of the write end by now. If it stayed open, ReadAll would
    // wait forever, as the pipe would not reach its end when the child is gone.
    return {pid, fds[0]};
}

std::string ReadAll(int fd)
{
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0)
        out.append(buf, std::size_t(n));
    ::close(fd);
    return out;
}

// "id text" lines the writer printed after each successful save, by text (texts are unique; a
// writer that does not know the id prints 0); a cut last line is dropped.
std::map<std::string, std::int64_t> Acknowledged(const std::string& out)
{
    std::map<std::string, std::int64_t> acked;
    std::size_t start = 0;
    for (std::size_t nl; (nl = out.find('\n', start)) != std::string::npos; start = nl + 1) {
        const std::string line = out.substr(start, nl - start);
        const auto sp = line.find(' ');
        acked[line.substr(sp + 1)] = std::stoll(line.substr(0, sp));
    }
    return acked;
}

std::set<std::string> Listing(const fs::path& dir)
{
    std::set<std::string> names;
    for (auto& p : fs::directory_iterator(dir))
        names.insert(p.path().filename().string());
    return names;
}

void ExpectAllPresent(const fs::path& file, const std::map<std::string, std::int64_t>& acked)
{
    DiaryStore store(file);
    ASSERT_EQ(store.State(), DiaryState::Writable) << store.Problem();
    std::map<std::string, std::int64_t> stored;
    for (auto& e : store.Entries(kFirstDate, kLastDate))
        stored[e.text] = e.id;
    for (auto& [text, id] : acked) {
        auto it = stored.find(text);
        ASSERT_TRUE(it != stored.end()) << "acknowledged entry " << text << " lost";
        if (id != 0) {
            ASSERT_EQ(it->second, id);
        }
    }
}

} // namespace

// Reads the child's output until it has printed `lines` lines (or ended); what was read is
// appended to `out`.
void ReadLines(int fd, std::size_t lines, std::string& out)
{
    char buf[4096];
    while (std::size_t(std::count(out.begin(), out.end(), '\n')) < lines) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0)
            return;
        out.append(buf, std::size_t(n));
    }
}

// A writer killed with SIGKILL at random moments, including while it creates the file: the
// file stays sound and every save that returned success is there. Half the kills come at a
// random moment from the start (the creation, the opening), half once the writer has
// acknowledged a random number of saves, so the count of saves does not depend on the
// machine's speed. Both the store's own saves and the day window's.
class KilledWriter : public ::testing::TestWithParam<std::string> { };

TEST_P(KilledWriter, LosesNothingAcknowledged)
{
    TempDir t;
    const fs::path file = t.Path() / "data" / "wendeldag" / "dagboek.sqlite";
    const bool window = GetParam() == kWindowWriter;
    const int rounds = window ? 60 : 120; // the window's program takes longer to start
    std::mt19937 rng(20261215);
    std::uniform_int_distribution<int> delayUs(0, window ? 60000 : 20000);
    std::uniform_int_distribution<int> saves(1, 8);
    std::map<std::string, std::int64_t> acked;
    for (int round = 0; round < rounds; ++round) {
        Child c = Start({GetParam(), file.string(), std::string("r").append(std::to_string(round))});
        ASSERT_GT(c.pid, 0);
        std::string out;
        if (round % 2)
            ReadLines(c.out, std::size_t(saves(rng)), out);
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng) / (round % 2 ? 10 : 1)));
        ASSERT_EQ(::kill(c.pid, SIGKILL), 0);
        int status = 0;
        ::waitpid(c.pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "writer ended on its own: " << status;
        out += ReadAll(c.out);
        for (auto& [text, id] : Acknowledged(out))
            acked[text] = id;
        if (fs::exists(file)) {
            ASSERT_EQ(IntegrityCheck(file), "ok") << "round " << round;
        }
    }
    ASSERT_TRUE(fs::exists(file));
    EXPECT_GE(acked.size(), std::size_t(rounds / 2));
    ExpectAllPresent(file, acked);
    // No temporary file of an interrupted creation is mistaken for the diary, or left.
    DiaryStore store(file);
    EXPECT_EQ(store.State(), DiaryState::Writable);
    for (const auto& name : Listing(file.parent_path()))
        EXPECT_NE(name.rfind(".dagboek", 0), 0u) << name;
}

INSTANTIATE_TEST_SUITE_P(DiaryReliability, KilledWriter, ::testing::Values(kWriter, kWindowWriter),
                         [](const auto& p) { return p.param == kWriter ? "Store" : "DayWindow"; });

// Several writers at once (each waits for the others' transactions): none loses an entry.
TEST(DiaryReliability, WritersAtOnceLoseNothing)
{
    TempDir t;
    const fs::path file = t.Path() / "dagboek.sqlite";
    std::vector<Child> children;
    for (int w = 0; w < 4; ++w)
        children.push_back(Start({kWriter, file.string(), std::string("w").append(std::to_string(w)), "150"}));
    DiaryStore store(file);
    std::size_t mine = 0;
    for (int i = 0; i < 150; ++i) {
        auto e = Entry(MakeDate(2026, 6, 1), DiaryKind::Note, "venster-" + std::to_string(i));
        if (!store.Add(e))
            ++mine;
    }
    std::map<std::string, std::int64_t> acked;
    for (auto& c : children) {
        int status = 0;
        const auto out = ReadAll(c.out);
        ::waitpid(c.pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        for (auto& [text, id] : Acknowledged(out))
            acked[text] = id;
    }
    EXPECT_EQ(mine, 150u);
    EXPECT_EQ(acked.size(), 600u);
    ExpectAllPresent(file, acked);
    EXPECT_EQ(store.Entries(kFirstDate, kLastDate).size(), 750u);
    EXPECT_EQ(IntegrityCheck(file), "ok");
}

// Files the diary must not write: each is left byte for byte as it was, with one message,
// after every kind of change has been tried on it.
TEST(DiaryReliability, BadFilesAreLeftExactlyAsTheyAre)
{
    TempDir t;
    // A sound diary with enough entries to span many pages, as the source of the bad copies.
    const fs::path good = t.Path() / "goed" / "dagboek.sqlite";
    {
        DiaryStore store(good);
        std::vector<DiaryEntry> many;
        for (int i = 0; i < 2000; ++i)
            many.push_back(Entry(MakeDate(2026, 1, 1) + std::chrono::days{i % 365}, DiaryKind::Note,
                                 "notitie " + std::to_string(i)));
        ASSERT_EQ(store.Import(many).error, std::nullopt);
    }
    Database checkpoint;
    ASSERT_EQ(checkpoint.Open(good.string(), SQLITE_OPEN_READWRITE), SQLITE_OK);
    ASSERT_EQ(checkpoint.Exec("PRAGMA wal_checkpoint(TRUNCATE)"), SQLITE_OK);
    checkpoint.Close();
    const std::string sound = ReadBytes(good);
    ASSERT_GT(sound.size(), 40000u);

    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        std::vector<DiaryState> states; // a damaged file is read as far as it can be, or not at all
        bool readable;
    };
    // clang-format off
    const Case cases[] = {
        {"truncated", [&](const fs::path& p) { WriteBytes(p, sound.substr(0, sound.size() / 2)); }, {DiaryState::ReadOnly, DiaryState::Unusable}, false},
        {"truncated header", [&](const fs::path& p) { WriteBytes(p, sound.substr(0, 50)); }, {DiaryState::Unusable}, false},
        {"empty", [&](const fs::path& p) { WriteBytes(p, ""); }, {DiaryState::Unusable}, false},
        {"zeros", [&](const fs::path& p) { WriteBytes(p, std::string(65536, '\0')); }, {DiaryState::Unusable}, false},
        {"text", [&](const fs::path& p) { WriteBytes(p, "datum,soort\n2026-01-01,Verlof\n"); }, {DiaryState::Unusable}, false},
        {"damaged page", [&](const fs::path& p) {
             std::string b = sound;
             for (std::size_t i = 4096 * 3; i < 4096 * 4 && i < b.size(); ++i)
                 b[i] = char(0xA5);
             WriteBytes(p, b);
         }, {DiaryState::ReadOnly, DiaryState::Unusable}, false},
        {"other database", [&](const fs::path& p) {
             Database db;
             db.Open(p.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
             db.Exec("CREATE TABLE entry(id, day, kind, shift, hours, text)");
         }, {DiaryState::Unusable}, false},
        {"other database in WAL mode", [&](const fs::path& p) {
             Database db;
             db.Open(p.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
             db.Exec("PRAGMA journal_mode = WAL; CREATE TABLE entry(id, day, kind, shift, hours, text)");
         }, {DiaryState::Unusable}, false},
        {"newer version in WAL mode", [&](const fs::path& p) {
             WriteBytes(p, sound);
             Database db;
             db.Open(p.string(), SQLITE_OPEN_READWRITE);
             db.Exec("PRAGMA user_version = " + std::to_string(kDiarySchemaVersion + 1));
         }, {DiaryState::ReadOnly}, true},
        {"newer version", [&](const fs::path& p) {
             WriteBytes(p, sound);
             Database db;
             db.Open(p.string(), SQLITE_OPEN_READWRITE);
             db.Exec("PRAGMA user_version = " + std::to_string(kDiarySchemaVersion + 1));
             db.Exec("PRAGMA journal_mode = DELETE");
         }, {DiaryState::ReadOnly}, true},
        {"read-only", [&](const fs::path& p) {
             WriteBytes(p, sound);
             ::chmod(p.c_str(), 0444);
         }, {DiaryState::ReadOnly}, true},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = t.Path() / c.name;
        fs::create_directories(dir);
        const fs::path file = dir / "dagboek.sqlite";
        c.make(file);
        const std::string before = ReadBytes(file);
        struct stat st0 { };
        ::stat(file.c_str(), &st0);
        const auto folderBefore = Listing(dir);

        DiaryStore store(file);
        // Looking is cheap and finds what a look at the header finds; the pages are read by
        // Verify (the window's check once it is on screen, or the first change).
        store.Verify();
        EXPECT_NE(std::find(c.states.begin(), c.states.end(), store.State()), c.states.end()) << int(store.State());
        EXPECT_FALSE(store.Problem().empty());
        EXPECT_NE(store.Problem().find(file.string()), std::string::npos) << store.Problem();
        EXPECT_EQ(store.Problem().find('\n'), std::string::npos) << "one message";
        if (c.readable) {
            EXPECT_FALSE(store.Entries(MakeDate(2026, 1, 1), MakeDate(2026, 1, 31)).empty());
        }
        auto e = Entry(MakeDate(2026, 1, 1), DiaryKind::Note, "mag niet");
        EXPECT_TRUE(store.Add(e));
        EXPECT_EQ(e.id, 0);
        EXPECT_TRUE(store.Import({Entry(MakeDate(2026, 1, 2), DiaryKind::Sick)}).error);
        EXPECT_TRUE(store.Remove(1));
        EXPECT_TRUE(store.SetMyTeam(*TeamOfName("rood")));
        store.Refresh();
        DiaryStore second(file); // a second look changes nothing either
        second.Verify();
        EXPECT_EQ(second.State(), store.State());

        EXPECT_TRUE(ReadBytes(file) == before) << "file changed";
        // Nothing made beside it either: no -wal, no -shm.
        EXPECT_EQ(Listing(dir), folderBefore);
        struct stat st1 { };
        ::stat(file.c_str(), &st1);
        EXPECT_EQ(st1.st_mode, st0.st_mode);
        EXPECT_EQ(st1.st_mtim.tv_sec, st0.st_mtim.tv_sec);
        EXPECT_EQ(st1.st_mtim.tv_nsec, st0.st_mtim.tv_nsec);
    }
}
