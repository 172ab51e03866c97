#include "safe_file.h"

#include "shown_text.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iterator>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <fcntl.h>
#include <linux/magic.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace wd::output {

namespace {

// The kernel's own limit on links followed while resolving one path.
constexpr int kMaxLinks = 40;
// Attempts at a free hidden name before giving up (another process would have to take each one).
constexpr int kNameAttempts = 16;

class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) { }
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& o) noexcept : fd_(std::exchange(o.fd_, -1)) { }
    UniqueFd& operator=(UniqueFd&& o) noexcept
    {
        if (this != &o) {
            reset();
            fd_ = std::exchange(o.fd_, -1);
        }
        return *this;
    }
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }
    void reset(int fd = -1)
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

// ---- Hidden names that must not outlive the process ---------------------------------------
//
// A hidden name exists only between making it and the rename. Each one is kept where a signal
// handler can reach it without locks: its folder as a descriptor and the name in a fixed
// buffer, published by storing the descriptor last. Several files may be open at once (an
// export writing two files); the handlers are installed while at least one name is kept.
constexpr int kCleanSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr std::size_t kSlots = 16;
struct HiddenSlot {
    std::atomic<bool> taken{false};
    std::atomic<int> dir{-1};
    char name[32] = {};
};
HiddenSlot gSlots[kSlots];
int gKept = 0; // slots taken; changed only outside signal handlers
struct sigaction gPrevious[std::size(kCleanSignals)];
bool gInstalled[std::size(kCleanSignals)];

void RemoveHiddenAndResignal(int sig)
{
    const int saved = errno;
    for (HiddenSlot& slot : gSlots) {
        const int dir = slot.dir.exchange(-1);
        if (dir >= 0)
            ::unlinkat(dir, slot.name, 0);
    }
    // Whatever the signal did before (end the process, as a rule) it does now.
    for (std::size_t i = 0; i < std::size(kCleanSignals); ++i)
        if (kCleanSignals[i] == sig && gInstalled[i])
            ::sigaction(sig, &gPrevious[i], nullptr);
    errno = saved;
    ::raise(sig); // delivered once this handler returns
}

// Returns the slot, or -1 when all are in use (the name then has no signal clean-up).
int RegisterHidden(int dir, const std::string& name)
{
    for (std::size_t s = 0; s < kSlots; ++s) {
        bool expected = false;
        if (!gSlots[s].taken.compare_exchange_strong(expected, true))
            continue;
        if (gKept++ == 0) {
            for (std::size_t i = 0; i < std::size(kCleanSignals); ++i) {
                struct sigaction now { };
                ::sigaction(kCleanSignals[i], nullptr, &now);
                // An ignored signal (nohup, a background job) stays ignored: it cannot end the process.
                gInstalled[i] = now.sa_handler != SIG_IGN;
                if (!gInstalled[i])
                    continue;
                struct sigaction mine { };
                mine.sa_handler = RemoveHiddenAndResignal;
                sigemptyset(&mine.sa_mask);
                ::sigaction(kCleanSignals[i], &mine, &gPrevious[i]);
            }
        }
        std::memcpy(gSlots[s].name, name.c_str(), name.size() + 1);
        gSlots[s].dir.store(dir);
        return static_cast<int>(s);
    }
    return -1;
}

void UnregisterHidden(int slot)
{
    if (slot < 0)
        return;
    gSlots[slot].dir.store(-1);
    gSlots[slot].taken.store(false);
    if (--gKept == 0)
        for (std::size_t i = 0; i < std::size(kCleanSignals); ++i)
            if (std::exchange(gInstalled[i], false))
                ::sigaction(kCleanSignals[i], &gPrevious[i], nullptr);
}

// ".wd" and six random letters or digits: short enough for any legal target name's folder.
std::string HiddenName()
{
    static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char random[6];
    if (::getrandom(random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) {
        auto seed = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count())
            ^ (static_cast<unsigned long long>(::getpid()) << 20);
        for (unsigned char& r : random) {
            seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
            r = static_cast<unsigned char>(seed >> 56);
        }
    }
    std::string name = ".wd";
    for (unsigned char r : random)
        name += kChars[r % (sizeof kChars - 1)];
    return name;
}

// ---- Resolving the target -----------------------------------------------------------------

enum class Target { New, Existing, Straight };

struct Resolved {
    Target kind = Target::New;
    UniqueFd dir;       // the folder of a new or existing file
    std::string name;   // the name in that folder
    struct stat st { }; // of the existing file
    UniqueFd straight;  // opened device, FIFO or file reached through /proc
};

struct Problem {
    Reason reason;
    int error;
};

bool OnProc(int dir)
{
    struct statfs fs { };
    return ::fstatfs(dir, &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
}

// The kernel's protected_symlinks rule, applied here whatever the machine's setting: a link in
// a sticky, world-writable folder is followed only when it belongs to the user or to the owner
// of the folder. Otherwise another user could point a name the victim is about to write at
// any file of the victim's.
bool MayFollow(int dir, const struct stat& link)
{
    struct stat folder { };
    if (::fstat(dir, &folder) != 0)
        return false;
    return !PlantedByOtherUser(folder, link);
}

void PushPath(std::deque<std::string>& queue, std::string_view path)
{
    std::deque<std::string> parts;
    std::size_t pos = 0;
    while (pos <= path.size()) {
        const std::size_t slash = path.find('/', pos);
        const std::size_t end = slash == std::string_view::npos ? path.size() : slash;
        if (end > pos)
            parts.emplace_back(path.substr(pos, end - pos));
        if (slash == std::string_view::npos)
            break;
        pos = slash + 1;
    }
    // "name/" must be a folder: its last part is then ".", which is never a file.
    if (!path.empty() && path.back() == '/')
        parts.emplace_back(".");
    queue.insert(queue.begin(), parts.begin(), parts.end());
}

int OpenRoot(bool absolute)
{
    return ::open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// Walks the path one name at a time, so that every link on the way is seen and checked and
// the folder of the target is held open from then on; nothing resolved here can be swapped
// underneath the write.
std::variant<Resolved, Problem> Resolve(std::string_view path)
{
    std::deque<std::string> queue;
    PushPath(queue, path);
    UniqueFd dir(OpenRoot(path.front() == '/'));
    if (dir.get() < 0)
        return Problem{Reason::Errno, errno};
    if (queue.empty()) // "/" itself
        return Problem{Reason::IsFolder, EISDIR};
    int links = 0;
    while (!queue.empty()) {
        const std::string part = std::move(queue.front());
        queue.pop_front();
        const bool last = queue.empty();
        if (part == "." || part == "..") {
            if (last)
                return Problem{Reason::IsFolder, EISDIR};
            if (part == "..") {
                UniqueFd up(::openat(dir.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
                if (up.get() < 0)
                    return Problem{Reason::Errno, errno};
                dir = std::move(up);
            }
            continue;
        }
        struct stat st { };
        if (::fstatat(dir.get(), part.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            const int e = errno;
            if (e == ENOENT && last) {
                Resolved r;
                r.kind = Target::New;
                r.dir = std::move(dir);
                r.name = part;
                return r;
            }
            return Problem{Reason::Errno, e};
        }
        if (S_ISLNK(st.st_mode)) {
            if (++links > kMaxLinks)
                return Problem{Reason::Errno, ELOOP};
            if (!MayFollow(dir.get(), st))
                return Problem{Reason::ForeignLink, 0};
            if (OnProc(dir.get())) {
                // /proc's links (/dev/stdout -> /proc/self/fd/1 -> pipe:[…]) name no path;
                // only the kernel can follow them.
                if (!last) {
                    UniqueFd next(::openat(dir.get(), part.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
                    if (next.get() < 0)
                        return Problem{Reason::Errno, errno};
                    dir = std::move(next);
                    continue;
                }
                Resolved r;
                r.kind = Target::Straight;
                r.straight.reset(::openat(dir.get(), part.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
                if (r.straight.get() < 0)
                    return Problem{Reason::Errno, errno == EISDIR ? EISDIR : errno};
                if (::fstat(r.straight.get(), &r.st) != 0)
                    return Problem{Reason::Errno, errno};
                if (S_ISDIR(r.st.st_mode))
                    return Problem{Reason::IsFolder, EISDIR};
                if (!S_ISREG(r.st.st_mode) && !S_ISCHR(r.st.st_mode) && !S_ISFIFO(r.st.st_mode))
                    return Problem{Reason::NotWritable, 0};
                return r;
            }
            std::string target(static_cast<std::size_t>(std::max<off_t>(st.st_size, 4096)) + 1, '\0');
            const ssize_t n = ::readlinkat(dir.get(), part.c_str(), target.data(), target.size());
            if (n < 0)
                return Problem{Reason::Errno, errno};
            if (static_cast<std::size_t>(n) >= target.size()) // grown since the look: not the link we checked
                return Problem{Reason::Errno, ENAMETOOLONG};
            if (n == 0)
                return Problem{Reason::Errno, ENOENT};
            target.resize(static_cast<std::size_t>(n));
            if (last && target.back() == '/') {
                // A link to "dir/" names a folder, never a file to write.
                return Problem{Reason::IsFolder, EISDIR};
            }
            PushPath(queue, target);
            if (target.front() == '/') {
                dir.reset(OpenRoot(true));
                if (dir.get() < 0)
                    return Problem{Reason::Errno, errno};
            }
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            if (last)
                return Problem{Reason::IsFolder, EISDIR};
            UniqueFd next(::openat(dir.get(), part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (next.get() < 0)
                return Problem{Reason::Errno, errno};
            dir = std::move(next);
            continue;
        }
        if (!last)
            return Problem{Reason::Errno, ENOTDIR};
        if (S_ISREG(st.st_mode)) {
            // Without a write bit the file is kept, for root as well: it was made read-only on purpose.
            if ((st.st_mode & 0222) == 0 || ::faccessat(dir.get(), part.c_str(), W_OK, AT_EACCESS) != 0)
                return Problem{Reason::ReadOnlyFile, 0};
            Resolved r;
            r.kind = Target::Existing;
            r.dir = std::move(dir);
            r.name = part;
            r.st = st;
            return r;
        }
        if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) {
            Resolved r;
            r.kind = Target::Straight;
            // Blocks on a FIFO until a reader comes, as a shell redirect does.
            r.straight.reset(::openat(dir.get(), part.c_str(), O_WRONLY | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC));
            if (r.straight.get() < 0)
                return Problem{Reason::Errno, errno};
            // The name may have been replaced between the look and the open: write only into
            // what was looked at.
            if (::fstat(r.straight.get(), &r.st) != 0)
                return Problem{Reason::Errno, errno};
            if (r.st.st_dev != st.st_dev || r.st.st_ino != st.st_ino)
                return Problem{Reason::NotWritable, 0};
            return r;
        }
        // A socket or a block device: nothing a picture or a calendar file belongs in.
        return Problem{Reason::NotWritable, 0};
    }
    return Problem{Reason::IsFolder, EISDIR};
}

bool WriteAll(int fd, std::string_view bytes, int& error)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN) { // a non-blocking terminal or pipe: wait until it takes more
                pollfd p{fd, POLLOUT, 0};
                ::poll(&p, 1, -1);
                continue;
            }
            error = errno;
            return false;
        }
        if (n == 0) {
            error = EIO;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool SameFile(int a, int b)
{
    struct stat sa {
    }, sb{};
    return ::fstat(a, &sa) == 0 && ::fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Gives the nameless file `fd` the name `name` in the folder; through /proc where the kernel
// wants a capability for AT_EMPTY_PATH. Never replaces: EEXIST when the name is taken.
int LinkNameless(int fd, int dirFd, const char* name)
{
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    const int rc = ::linkat(fd, "", dirFd, name, AT_EMPTY_PATH);
    if (rc == 0 || (errno != ENOENT && errno != EPERM))
        return rc;
    return ::linkat(AT_FDCWD, proc.c_str(), dirFd, name, AT_SYMLINK_FOLLOW);
}

// The folder's new entry on disk as well; a folder that cannot be synced still holds the file.
void SyncFolder(int dirFd)
{
    const int sync = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (sync >= 0) {
        ::fsync(sync);
        ::close(sync);
    }
}

} // namespace

bool PlantedByOtherUser(const struct stat& folder, const struct stat& entry)
{
    const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
    return shared && entry.st_uid != ::geteuid() && entry.st_uid != folder.st_uid;
}

bool FollowLinks(std::string_view path, std::string& real, Failure* failure)
{
    const auto fail = [&](Reason reason, int error) {
        if (failure)
            *failure = Failure{reason, error, std::string(path)};
        return false;
    };
    if (path.empty())
        return fail(Reason::NoName, 0);
    // Walked from "/" (a relative name from the working folder, which is a real path), with
    // the real path so far kept one name a part: every link is expanded as it is met, so ".."
    // is always the folder above the last real part.
    std::string full(path);
    if (path.front() != '/') {
        char* cwd = ::getcwd(nullptr, 0);
        if (!cwd)
            return fail(Reason::Errno, errno);
        full.insert(0, 1, '/');
        full.insert(0, cwd);
        std::free(cwd);
    }
    std::vector<std::string> parts;
    std::deque<std::string> queue;
    PushPath(queue, full);
    UniqueFd dir(OpenRoot(true));
    if (dir.get() < 0)
        return fail(Reason::Errno, errno);
    bool missing = false;
    int links = 0;
    while (!queue.empty()) {
        std::string part = std::move(queue.front());
        queue.pop_front();
        if (part == ".")
            continue;
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
            if (!missing) {
                UniqueFd up(::openat(dir.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
                if (up.get() < 0)
                    return fail(Reason::Errno, errno);
                dir = std::move(up);
            }
            continue;
        }
        if (missing) {
            parts.push_back(std::move(part));
            continue;
        }
        struct stat st { };
        if (::fstatat(dir.get(), part.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT)
                return fail(Reason::Errno, errno);
            missing = true;
            parts.push_back(std::move(part));
            continue;
        }
        if (S_ISLNK(st.st_mode)) {
            if (++links > kMaxLinks)
                return fail(Reason::Errno, ELOOP);
            if (!MayFollow(dir.get(), st))
                return fail(Reason::ForeignLink, 0);
            std::string target(static_cast<std::size_t>(std::max<off_t>(st.st_size, 4096)) + 1, '\0');
            const ssize_t n = ::readlinkat(dir.get(), part.c_str(), target.data(), target.size());
            if (n <= 0 || static_cast<std::size_t>(n) >= target.size())
                return fail(Reason::Errno, n < 0 ? errno : ENOENT);
            target.resize(static_cast<std::size_t>(n));
            PushPath(queue, target);
            if (target.front() == '/') {
                parts.clear();
                dir.reset(OpenRoot(true));
                if (dir.get() < 0)
                    return fail(Reason::Errno, errno);
            }
            continue;
        }
        if (!queue.empty()) {
            if (!S_ISDIR(st.st_mode))
                return fail(Reason::Errno, ENOTDIR);
            UniqueFd next(::openat(dir.get(), part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (next.get() < 0)
                return fail(Reason::Errno, errno);
            dir = std::move(next);
        }
        parts.push_back(std::move(part));
    }
    real.clear();
    for (const auto& p : parts) {
        real.push_back('/');
        real.append(p);
    }
    if (real.empty())
        real.push_back('/');
    return true;
}

std::string DutchReason(const Failure& f)
{
    switch (f.reason) {
    case Reason::ReadOnlyFile: return "het bestand is alleen-lezen";
    case Reason::FolderReadOnly: return "geen toestemming om in de map te schrijven";
    case Reason::ForeignLink:
        return "het is een symbolische koppeling van een andere gebruiker in een gedeelde map; die wordt niet gevolgd";
    case Reason::NotWritable: return "geen gewoon bestand dat beschreven kan worden";
    case Reason::IsFolder: return "het is een map";
    case Reason::NoName: return "er is geen bestandsnaam gegeven";
    case Reason::Errno: break;
    }
    switch (f.error) {
    case ENOENT: return "de map bestaat niet";
    case ENOTDIR: return "een deel van het pad is geen map";
    case EACCES:
    case EPERM: return "geen toestemming";
    case ENOSPC: return "de schijf is vol";
    case EDQUOT: return "de schijfruimte van de gebruiker (quotum) is op";
    case EROFS: return "het bestandssysteem is alleen-lezen";
    case ENAMETOOLONG: return "de naam is te lang";
    case EISDIR: return "het is een map";
    case ELOOP: return "te veel symbolische koppelingen na elkaar";
    case EIO: return "invoer-/uitvoerfout van het apparaat";
    case EFBIG: return "het bestand wordt te groot";
    case EPIPE: return "de ontvangende kant is gesloten";
    case EBADF: return "de uitvoer is gesloten";
    case ENXIO:
    case ENODEV: return "geen gewoon bestand dat beschreven kan worden";
    case ETXTBSY: return "het bestand is in gebruik als programma";
    case EBUSY: return "het bestand is bezet";
    case EMFILE:
    case ENFILE: return "te veel open bestanden";
    case ENOMEM: return "te weinig geheugen";
    case EAGAIN: return "het apparaat is tijdelijk niet beschikbaar";
    default: break;
    }
    const char* name = ::strerrorname_np(f.error);
    return std::string("onverwachte systeemfout ") + (name ? name : std::to_string(f.error));
}

std::string DescribeFailure(const Failure& f)
{
    if (f.path == "-")
        return "kan niet naar de standaarduitvoer schrijven: " + DutchReason(f);
    return "kan '" + ShownText(f.path) + "' niet schrijven: " + DutchReason(f);
}

OutputFile::~OutputFile()
{
    Discard();
}

OutputFile::OutputFile(OutputFile&& o) noexcept
    : failure_(std::move(o.failure_)),
      failed_(o.failed_),
      replace_(o.replace_),
      ownFd_(o.ownFd_),
      linked_(std::exchange(o.linked_, false)),
      fresh_(o.fresh_),
      committed_(o.committed_),
      slot_(std::exchange(o.slot_, -1)),
      fd_(std::exchange(o.fd_, -1)),
      dirFd_(std::exchange(o.dirFd_, -1)),
      name_(std::move(o.name_)),
      tempName_(std::move(o.tempName_))
{ }

OutputFile& OutputFile::operator=(OutputFile&& o) noexcept
{
    if (this != &o) {
        Discard();
        failure_ = std::move(o.failure_);
        failed_ = o.failed_;
        replace_ = o.replace_;
        ownFd_ = o.ownFd_;
        linked_ = std::exchange(o.linked_, false);
        fresh_ = o.fresh_;
        committed_ = o.committed_;
        slot_ = std::exchange(o.slot_, -1);
        fd_ = std::exchange(o.fd_, -1);
        dirFd_ = std::exchange(o.dirFd_, -1);
        name_ = std::move(o.name_);
        tempName_ = std::move(o.tempName_);
    }
    return *this;
}

bool OutputFile::Fail(Reason reason, int error)
{
    if (!failed_) {
        failed_ = true;
        failure_.reason = reason;
        failure_.error = error;
    }
    Discard();
    return false;
}

void OutputFile::Discard()
{
    if (fd_ >= 0 && ownFd_)
        ::close(fd_);
    fd_ = -1;
    if (linked_) {
        // Removed before the handler lets go of it: a signal in between finds the name gone.
        ::unlinkat(dirFd_, tempName_.c_str(), 0);
        UnregisterHidden(std::exchange(slot_, -1));
        linked_ = false;
    }
    if (dirFd_ >= 0)
        ::close(dirFd_);
    dirFd_ = -1;
}

OutputFile OutputFile::Open(std::string_view path, Temporary temporary)
{
    OutputFile f;
    f.failure_.path = std::string(path);
    if (path.empty()) {
        f.Fail(Reason::NoName, 0);
        return f;
    }
    if (path == "-") {
        f.fd_ = STDOUT_FILENO;
        if (::fcntl(f.fd_, F_GETFL) < 0)
            f.Fail(Reason::Errno, EBADF);
        return f;
    }
    auto resolved = Resolve(path);
    if (auto* p = std::get_if<Problem>(&resolved)) {
        f.Fail(p->reason, p->error);
        return f;
    }
    Resolved& r = std::get<Resolved>(resolved);
    if (r.kind == Target::Straight) {
        if (SameFile(r.straight.get(), STDOUT_FILENO)) {
            // /dev/stdout: standard output itself, at its own position (">>" keeps appending).
            f.fd_ = STDOUT_FILENO;
            return f;
        }
        f.fd_ = r.straight.release();
        f.ownFd_ = true;
        // A regular file reached through /proc cannot be renamed over: it is written in place.
        if (S_ISREG(r.st.st_mode) && ::ftruncate(f.fd_, 0) != 0)
            f.Fail(Reason::Errno, errno);
        return f;
    }

    f.replace_ = true;
    f.fresh_ = r.kind == Target::New;
    f.ownFd_ = true;
    f.dirFd_ = r.dir.release();
    f.name_ = r.name;
    if (temporary == Temporary::Nameless)
        f.fd_ = ::openat(f.dirFd_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (f.fd_ < 0) {
        const int e = errno;
        // Without O_TMPFILE (some file systems, or asked for): a short hidden name, removed on
        // every way out.
        if (temporary == Temporary::Nameless && e != EOPNOTSUPP && e != EISDIR && e != EINVAL) {
            f.Fail(e == EACCES || e == EPERM ? Reason::FolderReadOnly : Reason::Errno, e);
            return f;
        }
        for (int attempt = 0; attempt < kNameAttempts && f.fd_ < 0; ++attempt) {
            f.tempName_ = HiddenName();
            // Registered before it exists, so no signal finds it made and unregistered.
            f.slot_ = RegisterHidden(f.dirFd_, f.tempName_);
            f.fd_ = ::openat(f.dirFd_, f.tempName_.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0666);
            if (f.fd_ >= 0) {
                f.linked_ = true;
                break;
            }
            const int err = errno;
            UnregisterHidden(std::exchange(f.slot_, -1));
            if (err != EEXIST) {
                f.Fail(err == EACCES || err == EPERM ? Reason::FolderReadOnly : Reason::Errno, err);
                return f;
            }
        }
        if (f.fd_ < 0) {
            f.Fail(Reason::Errno, EEXIST);
            return f;
        }
    }
    if (r.kind == Target::Existing) {
        // The new file takes the place of the old one: same owner where that is allowed
        // (root writing a user's file), same mode.
        if (r.st.st_uid != ::geteuid() || r.st.st_gid != ::getegid())
            if (::fchown(f.fd_, r.st.st_uid, r.st.st_gid) != 0)
                (void)!::fchown(f.fd_, static_cast<uid_t>(-1), r.st.st_gid);
        if (::fchmod(f.fd_, r.st.st_mode & 07777) != 0)
            f.Fail(Reason::Errno, errno);
    }
    return f;
}

bool OutputFile::Write(std::string_view bytes)
{
    if (failed_ || committed_)
        return false;
    int error = 0;
    if (!WriteAll(fd_, bytes, error))
        return Fail(Reason::Errno, error);
    return true;
}

bool OutputFile::Commit()
{
    if (failed_ || committed_)
        return false;
    if (!replace_) {
        const int fd = std::exchange(fd_, -1);
        if (ownFd_ && ::close(fd) != 0 && errno != EINTR)
            return Fail(Reason::Errno, errno);
        committed_ = true;
        return true;
    }
    if (::fsync(fd_) != 0)
        return Fail(Reason::Errno, errno);
    if (!linked_ && fresh_) {
        // A new name: the nameless file takes it in one link, which never replaces a file, so
        // no hidden name exists at any moment (a kill leaves nothing). Taken meanwhile by
        // another program: replaced through a hidden name as an existing file is.
        if (LinkNameless(fd_, dirFd_, name_.c_str()) == 0) {
            if (::close(std::exchange(fd_, -1)) != 0 && errno != EINTR) {
                const int err = errno;
                ::unlinkat(dirFd_, name_.c_str(), 0);
                return Fail(Reason::Errno, err);
            }
            committed_ = true;
            SyncFolder(dirFd_);
            ::close(dirFd_);
            dirFd_ = -1;
            return true;
        }
        if (errno != EEXIST)
            return Fail(Reason::Errno, errno);
    }
    if (!linked_) {
        // The nameless file gets a hidden name for the moment of the rename: rename cannot
        // take a file without a name, and linkat cannot replace an existing one.
        for (int attempt = 0; attempt < kNameAttempts && !linked_; ++attempt) {
            tempName_ = HiddenName();
            slot_ = RegisterHidden(dirFd_, tempName_);
            if (LinkNameless(fd_, dirFd_, tempName_.c_str()) == 0) {
                linked_ = true;
                break;
            }
            const int err = errno;
            UnregisterHidden(std::exchange(slot_, -1));
            if (err != EEXIST)
                return Fail(Reason::Errno, err);
        }
        if (!linked_)
            return Fail(Reason::Errno, EEXIST);
    }
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0 && errno != EINTR)
        return Fail(Reason::Errno, errno);
    if (::renameat(dirFd_, tempName_.c_str(), dirFd_, name_.c_str()) != 0)
        return Fail(Reason::Errno, errno);
    linked_ = false;
    UnregisterHidden(std::exchange(slot_, -1));
    committed_ = true;
    SyncFolder(dirFd_);
    ::close(dirFd_);
    dirFd_ = -1;
    return true;
}

bool WriteFile(std::string_view path, std::string_view bytes, Failure* failure)
{
    OutputFile file = OutputFile::Open(path);
    const bool ok = file.ok() && file.Write(bytes) && file.Commit();
    if (!ok && failure)
        *failure = file.failure();
    return ok;
}

} // namespace wd::output
