// Files opened as they are: converted once into the cache, found again by their identity.

#include "import/opened_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/byte_source.h"
#include "platform/error.h"
#include "platform/file_cache.h"
#include "platform/fs.h"
#include "tracks/records/record_internal.h"

namespace corvane::import {

namespace {

// Changes whenever a conversion of the same source would come out differently.
constexpr std::string_view kKeyVersion = "corvane opened file 2";

// Makes a relative path absolute against the current folder and normalizes it lexically, without
// resolving symlinks, so "data/../x.bed" run from /home/u and "/home/u/x.bed" give the same key
// line.
std::string Absolute(const std::string& path) {
    std::filesystem::path p(path);
    if (p.is_relative())
        p = std::filesystem::current_path() / p;
    return p.lexically_normal().string();
}

// Five numbers separated by spaces; a rewrite that changes the size, the modification time or the
// change time gives a different text and so a different key.
std::string IdentityText(const platform::FileIdentity& id) {
    return std::to_string(id.device) + ' ' + std::to_string(id.inode) + ' ' +
           std::to_string(id.size) + ' ' + std::to_string(id.mtimeNs) + ' ' +
           std::to_string(id.ctimeNs);
}

// The identity of a file the conversion reads besides its source; "-" when there is none.
std::string IdentityTextOf(const std::string& path) {
    // O_NONBLOCK keeps the open from waiting for a writer when the path names a FIFO. A file that
    // cannot be opened gives "-", so when it appears later the key changes.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return "-";
    const auto id = platform::IdentityOf(fd);
    ::close(fd);
    return id ? IdentityText(*id) : "-";
}

// Always 16 lower-case hex digits padded with zeros, e.g. 255 gives "00000000000000ff". Trim
// relies on this fixed width when it looks for the dot at index 16.
std::string Hex(std::uint64_t v) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
    return text;
}

}  // namespace

// The trailing '/' lets Base and Trim append a file name directly.
OpenedFiles::OpenedFiles(std::string folder, std::uint64_t maxBytes)
    : folder_(std::move(folder)), maxBytes_(maxBytes) {
    if (!folder_.ends_with('/'))
        folder_ += '/';
}

OpenedFiles OpenedFiles::FromEnvironment() {
    const auto cache =
        platform::CacheFolder(std::getenv("XDG_CACHE_HOME"), std::getenv("HOME"), "corvane");
    if (!cache) {
        throw Error(
            "Files are opened through a cache folder, and there is none: set HOME or "
            "XDG_CACHE_HOME to an absolute path");
    }
    // The variable must be all decimal digits and counts MiB. Values of 2^40 or more are ignored,
    // so the shift by 20 stays below 2^60. For example "512" gives 536870912 bytes, and an empty
    // or non-numeric value keeps the default.
    std::uint64_t bound = kOpenedFilesMaxBytes;
    if (const char* mb = std::getenv("CORVANE_OPENED_CACHE_MB")) {
        char* end = nullptr;
        const unsigned long long v = std::strtoull(mb, &end, 10);
        if (end != mb && *end == '\0' && v < (std::uint64_t{1} << 40))
            bound = static_cast<std::uint64_t>(v) << 20;
    }
    std::string folder = *cache;
    if (!folder.ends_with('/'))
        folder += '/';
    return OpenedFiles(folder + "opened/", bound);
}

std::string OpenedFiles::UsualKind(const std::string& source, const TrackOptions& options) {
    // An explicitly chosen format wins; otherwise the format is detected from the source.
    const Format format = options.format != Format::Unknown ? options.format : DetectFormat(source);
    const std::vector<std::string_view> kinds = KindsFor(format);
    // No kinds means the format is unknown. A missing file or a folder is reported as that
    // instead, so the message names the real cause.
    if (kinds.empty()) {
        if (!platform::FileExists(source))
            throw CannotOpenFile(source,
                                 SystemReason(platform::FolderExists(source) ? EISDIR : ENOENT));
        throw CannotOpenFile(source,
                             "Its format is not known from its name or content (bigWig, bigBed, "
                             "BCF, VCF, BED, bedGraph, wiggle, GFF3, GTF or BLAST tabular)");
    }
    const Format text = TextFormatOf(format);
    // Cases are checked in order: VCF with a value key gives "freq", then a plain BED with item
    // colours gives "expr", otherwise the first kind KindsFor lists.
    if (text == Format::Vcf && !options.valueKey.empty())
        return "freq";
    if (text == Format::Bed && format == Format::Bed && BedHasItemRgb(source))
        return "expr";
    return std::string(kinds.front());
}

// Returns nullopt when the source cannot be opened, or has no identity or content sample.
// Otherwise each dependency becomes one line after kKeyVersion. The rename file contributes both
// its identity and its path, so editing it or naming another file changes the key.
std::optional<std::string> OpenedFiles::Key(const std::string& program, const std::string& source,
                                            const std::string& kind,
                                            const TrackOptions& options) const {
    std::optional<platform::FileIdentity> identity;
    std::optional<std::uint64_t> sample;
    try {
        const platform::ByteSource file = platform::ByteSource::OpenFile(source);
        identity = file.Identity();
        sample = tracks::record::SampleContent(file);
    } catch (const Error&) {
        return std::nullopt;
    }
    if (!identity || !sample)
        return std::nullopt;
    std::string key(kKeyVersion);
    const auto line = [&key](std::string_view text) {
        key += '\n';
        key += text;
    };
    line(Absolute(source));
    line(IdentityText(*identity) + ' ' + Hex(*sample));
    line(program);
    line(IdentityTextOf(program + "_data/chromosomes"));
    line(IdentityTextOf(program + "_data/aliases"));
    line(IdentityTextOf(program + "_data/colors"));
    line(kind);
    line(FormatName(options.format));
    line(options.colour);
    line(options.renameFile.empty() ? std::string() : IdentityTextOf(options.renameFile));
    line(options.renameFile);
    line(options.renameText);
    line(options.type);
    line(options.idAttribute);
    line(options.valueKey);
    line(options.evalue);
    line(std::to_string(static_cast<int>(options.range)) + ' ' + options.rangeMin + ' ' +
         options.rangeMax);
    line(std::to_string(options.minMappingQuality) + ' ' + (options.keepDuplicates ? "d" : "-") +
         (options.keepSecondary ? "s" : "-"));
    line(options.region.chromosome + ':' + std::to_string(options.region.first) + '-' +
         std::to_string(options.region.last));
    key += '\n';
    return key;
}

// Different keys could share a checksum and so a base. That is why Find compares the stored ".key"
// text with the whole key.
std::string OpenedFiles::Base(const std::string& key) const {
    return folder_ + Hex(platform::Checksum64(key.data(), key.size()));
}

std::optional<OpenedFile> OpenedFiles::Find(const std::string& programFolder,
                                            const std::string& source, const std::string& kind,
                                            const TrackOptions& options) const {
    // The trailing '/' makes the appended "_data/..." paths point inside the program folder.
    std::string program = Absolute(programFolder);
    if (!program.ends_with('/'))
        program += '/';
    const std::string k = kind.empty() ? UsualKind(source, options) : kind;
    const auto key = Key(program, source, k, options);
    // An unusable cache folder means no lookup at all; Open turns the same fault into an error.
    if (!key || platform::FileCache(folder_, maxBytes_).FolderFault())
        return std::nullopt;
    const std::string base = Base(*key);
    OpenedFile opened;
    opened.track = base + "." + k;
    opened.kind = k;
    opened.format = options.format != Format::Unknown ? options.format : DetectFormat(source);
    // lstat does not follow a symlink at the track path. Only a regular file owned by the
    // effective user is accepted.
    struct stat st {};
    if (::lstat(opened.track.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
        return std::nullopt;
    try {
        // A missing or unreadable key file throws, and a key that differs by any byte is not used
        // either; both give no conversion.
        if (platform::ReadFile(base + ".key") != *key)
            return std::nullopt;
    } catch (const Error&) {
        return std::nullopt;
    }
    // Its use makes it the most recently used conversion.
    const timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_NOW}};
    ::utimensat(AT_FDCWD, opened.track.c_str(), times, AT_SYMLINK_NOFOLLOW);
    // The access time is left alone and the modification time set to now. Trim ranks conversions
    // by the track's modification time.
    return opened;
}

OpenedFile OpenedFiles::Open(const std::string& programFolder, const std::string& source,
                             const std::string& kind, const TrackOptions& options,
                             Observer& observer) const {
    // Only when the cache has no matching conversion does the rest run.
    if (auto found = Find(programFolder, source, kind, options))
        return *found;
    std::string program = Absolute(programFolder);
    if (!program.ends_with('/'))
        program += '/';
    const std::string k = kind.empty() ? UsualKind(source, options) : kind;
    // Unlike Find, a folder fault here is an error that states why the folder is refused.
    if (const auto fault = platform::FileCache(folder_, maxBytes_).FolderFault())
        throw Error("The cache folder \"" + folder_ + "\" is not used: " + *fault);
    const auto key = Key(program, source, k, options);
    // No key means the source could not be opened or sampled.
    if (!key) {
        // The source cannot be read as a regular file: the import says why.
        if (platform::FolderExists(source))
            throw CannotOpenFile(source, SystemReason(EISDIR));
        // Called for its exception, which carries the system's reason; the generic message follows
        // only if it does not throw.
        platform::ByteSource::OpenFile(source);
        throw CannotOpenFile(source, "It cannot be read");
    }
    std::error_code ignored;
    std::filesystem::create_directories(folder_, ignored);
    ::chmod(folder_.c_str(), 0700);
    const std::string base = Base(*key);
    OpenedFile opened;
    opened.track = base + "." + k;
    opened.kind = k;
    // Only the copy passed to the conversion has force set. Keys are always built from the options
    // as given.
    TrackOptions forced = options;
    forced.force = true;
    opened.result = ConvertTrack(program, opened.track, source, forced, observer);
    opened.format = opened.result.format;
    opened.converted = true;
    ::chmod(opened.track.c_str(), 0600);
    // The key is written only when the source did not change while it was read: a conversion
    // of a file being written is shown now and made again next time.
    if (Key(program, source, k, options) == key) {
        // The key is written atomically with mode 0600. Writing it after the track means an
        // interrupted run leaves a track without a key, which Find ignores.
        try {
            platform::AtomicFileWriter writer(base + ".key");
            writer.SetMode(0600);
            writer.Write(*key);
            writer.Commit();
        } catch (const Error&) {
            // Not found next time: converted again then.
        }
    }
    // The base just written is passed so that trimming cannot remove it.
    Trim(base);
    return opened;
}

// Groups the folder's files by base and sums their sizes. Nothing happens while the total is
// within the bound. Otherwise the least recently used conversions are removed until the total is
// at most three quarters of the bound, e.g. 6 GiB for the default 8 GiB, so a trim does not follow
// every conversion.
void OpenedFiles::Trim(const std::string& keep) const {
    struct Conversion {
        std::string base;
        std::uint64_t bytes = 0;
        std::int64_t usedNs = 0;
    };
    std::vector<Conversion> all;
    std::uint64_t total = 0;
    for (const std::string& name : platform::ListFolderNames(folder_)) {
        const std::size_t dot = name.rfind('.');
        // Only names with exactly 16 characters before the last dot, the width Hex gives, belong
        // to conversions.
        if (dot != 16)
            continue;
        struct stat st {};
        // Symlinks and other non-regular entries are neither counted nor removed.
        if (::lstat((folder_ + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        const std::string base = folder_ + name.substr(0, dot);
        auto it = std::find_if(all.begin(), all.end(),
                               [&](const Conversion& c) { return c.base == base; });
        if (it == all.end()) {
            all.push_back({base, 0, 0});
            it = all.end() - 1;
        }
        it->bytes += static_cast<std::uint64_t>(st.st_size);
        // The key's own time is the time it was written, not of use. A base holding only a ".key"
        // file keeps a time of 0 and is removed first.
        if (name.substr(dot + 1) != "key") {
            it->usedNs =
                static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        }
        total += static_cast<std::uint64_t>(st.st_size);
    }
    if (total <= maxBytes_)
        return;
    // Ascending by time: the least recently used conversions come first.
    std::sort(all.begin(), all.end(),
              [](const Conversion& a, const Conversion& b) { return a.usedNs < b.usedNs; });
    for (const Conversion& c : all) {
        if (total <= maxBytes_ / 4 * 3)
            break;
        // The kept conversion's bytes stay in the total, so removal continues among the others.
        if (c.base == keep)
            continue;
        // The key first: a conversion without its key is never used.
        std::remove((c.base + ".key").c_str());
        // Removal errors are ignored; a file that stays is counted again at the next trim.
        for (const std::string_view kind : {"posn", "blast", "expr", "freq", "graph"})
            std::remove((c.base + "." + std::string(kind)).c_str());
        total -= c.bytes;
    }
}

}  // namespace corvane::import
