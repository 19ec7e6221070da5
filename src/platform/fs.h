#pragma once
// File-system services. Folders are native paths ending in '/'. Track entries use '\' between
// their parts, as the menus build them; ResolveEntry maps them onto real files.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvane::platform {

// Full native path of the running executable.
std::string ExecutablePath();
// Folder of a native path with its trailing '/': "/opt/x/corvane" -> "/opt/x/".
std::string FolderOf(std::string_view path);
// A native path presented with '\' in place of '/', for the path functions of the text layer.
std::string BackslashPath(std::string_view path);
// The program folder: the folder given as the optional command-line argument (made absolute,
// with a trailing '/'), else the executable's folder.
std::string ProgramFolder(int argc, const char* const* argv);

bool FileExists(const std::string& path);    // exists and is not a directory
bool FolderExists(const std::string& path);  // exists and is a directory
// Creates one folder level (the parent must exist). True on success.
bool CreateFolder(const std::string& path);

struct FolderEntry {
    std::string name;
    bool isDirectory = false;  // a directory, also through a symbolic link
    // A directory with no other attribute: a directory or a symbolic link to one, not hidden
    // (its name does not start with '.'), that the user can list and enter, whatever its write
    // permission.
    bool plainDirectory = false;
};
// Every entry of a folder except "." and "..", in no particular order. A folder that cannot be
// listed gives an empty list.
std::vector<FolderEntry> ListFolder(const std::string& folder);
// The names of a folder's entries except "." and "..", in no particular order, without looking
// at the entries themselves (no attribute is read, so a folder of many files lists quickly). A
// folder that cannot be listed gives an empty list.
std::vector<std::string> ListFolderNames(const std::string& folder);

// Device and inode of a folder (following links), to recognise a folder reached twice.
std::optional<std::pair<unsigned long long, unsigned long long>> FolderIdentity(
    const std::string& path);

// Maps an entry such as "expression\leaf\day3.expr" below base (ending in '/') onto an existing
// regular file: each part matches its exact name first, else the first case-insensitive match in
// name order. A real name may hold '\' ("a\b.posn" in folder "Comp" has the entry
// "Comp\a\b.posn"): at each level the part ending at the nearest '\' is tried first, then the
// longer ones, so an entry resolves to the file whose names spell it, a folder level winning
// when both spellings exist. Parts that are empty, "." or ".." or hold '/' never match. nullopt
// when nothing matches.
std::optional<std::string> ResolveEntry(const std::string& base, std::string_view entry);
// The same for an entry given as its parts, outermost first (folders, then the file name). A
// part may hold '\' itself, and a name holding '\' cannot be told from a folder level by its
// spelling, so a '\' inside a part is tried as a folder level too, as ResolveEntry tries it:
// the parts resolve to the file their joined entry resolves to.
std::optional<std::string> ResolveParts(const std::string& base,
                                        const std::vector<std::string>& parts);
// base + entry with '\' turned into '/': how an entry's path is named in messages.
std::string EntryPath(const std::string& base, std::string_view entry);

// True when name can be used as one file name inside a folder without leaving it: not empty,
// not "." or "..", and without '/', '\' or NUL.
bool IsSafeFileName(std::string_view name);

// Reads a whole file. Throws corvane::Error "Cannot open file ..." on failure.
std::string ReadFile(const std::string& path);
// Reads a whole text file: ReadFile without a leading UTF-8 byte-order mark. Every text file the
// program reads is read this way (or through ByteSource, which leaves the mark out too).
std::string ReadTextFile(const std::string& path);
// Writes a whole file atomically (see AtomicFileWriter): a failed or interrupted write never
// leaves a truncated file or destroys the old one. Throws corvane::Error
// "Cannot create file ..." on failure.
void WriteFileAtomic(const std::string& path, std::string_view data);
// The same for a file made of several pieces written one after the other.
void WriteFileAtomic(const std::string& path, std::initializer_list<std::string_view> pieces);
// WriteFileAtomic, unless path is a regular file that holds data already: then nothing is
// written (also when the file is read-only). For files that are made again at every start and
// mostly come out the same. Returns whether the file was written.
bool WriteFileIfChanged(const std::string& path, std::string_view data);

// A file written piece by piece and put in place whole (an image too large to assemble in
// memory first).
//
// - The pieces go to a temporary file without a name in the target's folder (O_TMPFILE), which
//   vanishes with the process if it dies before Commit: an interrupted write leaves nothing
//   beside the target. Where the file system has no such files, a short hidden name is used
//   (".cv-XXXXXX"), removed on every failure and by a writer destroyed without Commit.
// - Every few megabytes written, the write-back of the new stretch to the disk is started (not
//   waited for), so that the disk works while the rest is made and Commit's sync has little left
//   to wait for.
// - Commit syncs the data, gives the file a short hidden temporary name and renames it over
//   path, so path holds the old file or the whole new one, never a part. The temporary name is
//   short, so every target name the folder can hold can be written.
// - A target that exists and that this user may not write (a file made read-only) is refused
//   with the system's reason, as a plain write would be, although the folder would allow the
//   replacement. A replaced file keeps its permission bits (and, where allowed, its owner and
//   group); a new file gets 0666 less the umask, as a plain create.
//
// The constructor, Write and Commit throw corvane::Error "Cannot create file "<path>".
// <reason>" on failure; path is then as it was.
class AtomicFileWriter {
  public:
    // Whether Commit syncs the file, or leaves that to the caller: a caller that makes many
    // files together and publishes them at once (a folder built beside its place and renamed
    // into it) syncs them all with one SyncFileSystem before it publishes them, instead of
    // waiting for the disk once per file.
    enum class Sync { AtCommit, ByCaller };

    explicit AtomicFileWriter(std::string path, Sync sync = Sync::AtCommit);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    void Write(std::string_view data);
    // Writes data over bytes written before, from offset on (a header that left room for what
    // is known only at the end). Throws corvane::Error "Cannot create file ..." when the
    // stretch lies beyond what was written or the write fails.
    void Overwrite(std::uint64_t offset, std::string_view data);
    void Commit();
    // The file gets exactly these permission bits and the writer as its owner, whatever the
    // file it replaces had (a private file, such as a cache entry that describes the user's
    // files, is never left readable by others).
    void SetMode(unsigned mode) {
        mode_ = mode;
        owner_ = -1;
        group_ = -1;
    }

  private:
    void Flush();
    void WriteOut(const char* data, std::size_t size);
    void StartWriteBack();
    // Closes and removes the temporary file and throws the error for err.
    [[noreturn]] void Fail(int err);
    void Discard();
    std::string path_;
    std::string folder_;
    std::string named_;  // the temporary file's name while it has one
    int fd_ = -1;
    unsigned mode_ = 0;     // permission bits the file gets at Commit
    long long owner_ = -1;  // owner and group of the replaced file; -1 when new
    long long group_ = -1;
    std::string buffer_;               // pieces are gathered into large writes
    std::uint64_t written_ = 0;        // bytes in the file
    std::uint64_t writeBackFrom_ = 0;  // where the stretch not yet sent to the disk begins
    bool writeBack_ = true;            // whether the file system can start a write-back
    Sync sync_ = Sync::AtCommit;
};

// The sync of the whole file system that holds a folder, for many files made together and
// published at once (see AtomicFileWriter::Sync::ByCaller): one wait for the disk instead of
// one per file. Made before the files are written, it hears of every error in writing them
// (and of any other file there) from then on. The constructor and Run throw corvane::Error
// "Cannot create file "<folder>". <reason>".
class FileSystemSync {
  public:
    explicit FileSystemSync(const std::string& folder);
    ~FileSystemSync();
    FileSystemSync(const FileSystemSync&) = delete;
    FileSystemSync& operator=(const FileSystemSync&) = delete;
    // Writes everything written there to the disk and waits for it.
    void Run();

  private:
    std::string folder_;
    int fd_ = -1;
};

namespace detail {
// For tests: whether writers may use files without a name (true unless set otherwise), so
// that the named fallback can be shown on any file system.
void AllowUnnamedTemporaryFiles(bool allow);
}  // namespace detail

}  // namespace corvane::platform
