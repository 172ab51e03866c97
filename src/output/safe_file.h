#pragma once
// Writing an output file so that nothing is lost, nothing is clobbered and every failure is
// reported: the one way every program of this project writes the files a user names.
//
// What happens to the named target:
//   - a regular file or a new name: the bytes go into a temporary file in the same folder that
//     has no name while it is written (O_TMPFILE; where the file system lacks it, a short hidden
//     name that is removed on every exit path, SIGINT and SIGTERM included). Every write, the
//     sync and the close are checked; only then does the file take the target's name in one
//     step: a link for a new name (no hidden name ever exists), a rename over an existing file.
//     On failure the old file is exactly as before and the folder holds nothing new.
//   - an existing file keeps its mode; a new one gets 0666 minus the umask, as a shell redirect.
//   - an existing file without write permission is refused and kept.
//   - the user's own symbolic link is written through to its target. A link in a sticky,
//     world-writable folder that belongs to neither the folder's owner nor the user is refused,
//     whatever the kernel's protected_symlinks setting says.
//   - a character device or a FIFO (also reached as /dev/stdout) is written straight into;
//     "-" is standard output. A write error there is a failure as well.
#include <string>
#include <string_view>

#include <sys/stat.h>

namespace wd::output {

// Why a file could not be written; Errno carries the system's own code.
enum class Reason {
    Errno,          // see Failure::error
    ReadOnlyFile,   // an existing file without write permission
    FolderReadOnly, // no permission to make the new file in the target's folder
    ForeignLink,    // a link another user planted in a shared sticky folder
    NotWritable,    // neither a regular file nor a device or FIFO (a socket, a block device)
    IsFolder,       // the target is a folder
    NoName,         // an empty name
};

struct Failure {
    Reason reason = Reason::Errno;
    int error = 0;    // errno when reason is Errno
    std::string path; // as the user gave it
};

// The reason in Dutch, without the file name: "de schijf is vol".
std::string DutchReason(const Failure& failure);
// One line for the user: "kan 'PATH' niet schrijven: REASON", the path with its control
// characters shown escaped.
std::string DescribeFailure(const Failure& failure);

// An output file being written. Write() any number of times, then Commit(). Destroyed
// without a successful Commit() it leaves the target as it was.
class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&& other) noexcept;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // How the temporary file of a replaced or new target is made: without a name where the
    // file system allows it, or always under a short hidden name (the fallback; for the tests).
    enum class Temporary { Nameless, HiddenName };

    // Opens the target; check ok(). "-" is standard output.
    static OutputFile Open(std::string_view path, Temporary temporary = Temporary::Nameless);

    bool ok() const { return !failed_; }
    const Failure& failure() const { return failure_; }

    // False (and failure() set) on the first error; later calls do nothing.
    bool Write(std::string_view bytes);
    // Makes the written bytes the target's content. False (and failure() set) when it failed.
    bool Commit();

    // Where the bytes go while this file is open (for the tests): a replaced or new file,
    // or straight into a device, FIFO or standard output.
    bool replacing() const { return replace_; }

private:
    bool Fail(Reason reason, int error);
    void Discard();

    Failure failure_;
    bool failed_ = false;
    bool replace_ = false; // temporary file and rename, else straight into fd_
    bool ownFd_ = false;   // fd_ is closed by this object (not standard output)
    bool linked_ = false;  // the temporary file has the hidden name tempName_
    bool fresh_ = false;   // the target did not exist when opened: a nameless file links straight to it
    bool committed_ = false;
    int slot_ = -1; // where the signal handlers find tempName_
    int fd_ = -1;
    int dirFd_ = -1;   // the target's folder
    std::string name_; // the target's name in that folder
    std::string tempName_;
};

// Whether an entry of a folder (a file or a link) was put there by another user in a shared
// folder: sticky and world-writable (/tmp), owned by neither the user nor the folder's owner.
// Such an entry is never followed or written into.
bool PlantedByOtherUser(const struct stat& folder, const struct stat& entry);

// The path that `path` stands for once every symbolic link on the way is followed by the
// rules above (the user's own links are followed, a planted one fails with ForeignLink). Names
// from the first missing one on are kept as written. For a library that opens files itself
// and refuses links: it gets a path without any.
bool FollowLinks(std::string_view path, std::string& real, Failure* failure = nullptr);

// Opens, writes and commits in one go; returns whether it succeeded, with the failure in `failure`.
bool WriteFile(std::string_view path, std::string_view bytes, Failure* failure = nullptr);

} // namespace wd::output
