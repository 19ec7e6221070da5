#pragma once
// File-system services. Folders are native paths ending in '/'. Track entries use '\' between
// their parts, as the menus build them; ResolveEntry maps them onto real files.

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
// base + entry with '\' turned into '/': how an entry's path is named in messages.
std::string EntryPath(const std::string& base, std::string_view entry);

// True when name can be used as one file name inside a folder without leaving it: not empty,
// not "." or "..", and without '/', '\' or NUL.
bool IsSafeFileName(std::string_view name);

// Reads a whole file. Throws corvane::Error "Cannot open file ..." on failure.
std::string ReadFile(const std::string& path);
// Writes a whole file: to a temporary file in the same folder, then renamed over path, so a
// failed write never leaves a truncated file or destroys the old one. Throws corvane::Error
// "Cannot create file ..." on failure.
void WriteFileAtomic(const std::string& path, std::string_view data);
// The same for a file made of several pieces written one after the other.
void WriteFileAtomic(const std::string& path, std::initializer_list<std::string_view> pieces);
// WriteFileAtomic, unless path is a regular file that holds data already: then nothing is
// written. For files that are made again at every start and mostly come out the same. Returns
// whether the file was written.
bool WriteFileIfChanged(const std::string& path, std::string_view data);

// The same scheme for a file written piece by piece (an image too large to assemble in memory
// first): the pieces go to a temporary file in the target's folder, which Commit renames over
// path. A writer destroyed without Commit, or whose Write or Commit failed, removes its
// temporary file and leaves path as it was. Write and Commit throw corvane::Error
// "Cannot create file ..." on failure; the constructor too when the temporary file cannot be
// made.
class AtomicFileWriter {
  public:
    explicit AtomicFileWriter(std::string path);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    void Write(std::string_view data);
    void Commit();

  private:
    void Flush();
    [[noreturn]] void Fail(int err);
    std::string path_;
    std::string tmp_;
    int fd_ = -1;
    std::string buffer_;  // pieces are gathered into large writes
};

}  // namespace corvane::platform
