/*
 * Reads and writes session files as JSON through nlohmann::json. On reading, ReadSessionFile makes
 * the path absolute, refuses an oversized file and reads the text. ParseSession then turns JSON
 * syntax errors into line-and-column messages, and Reader walks the tree, checking each key's type
 * and limits and resolving stored paths against the session file's folder. SessionText goes the
 * other way, storing paths through StoredPath so that targets below the session folder are kept
 * relative. Every failure surfaces as Error, and ReadSessionFile prefixes each parsing message
 * with the file's path.
 */
#include "viewer/session.h"

#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <system_error>

#include "platform/error.h"
#include "platform/fs.h"

namespace corvane::viewer {

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Keeps at most 80 bytes of a message and adds "..." after a cut, so a 100-byte reason becomes its
// first 80 bytes followed by "...".
std::string ShortText(std::string_view text) {
    constexpr std::size_t kShown = 80;
    return text.size() <= kShown ? std::string(text) : std::string(text.substr(0, kShown)) + "...";
}

// Reads the values of a parsed session, naming the key of a value that is wrong.
class Reader {
  public:
    // folder_ is the folder that relative stored paths resolve against; only the genome key and
    // track files use it.
    explicit Reader(std::string sessionFolder) : folder_(std::move(sessionFolder)) {}

    // Every validation failure passes through here, so each message starts with the full key path,
    // e.g. key "tracks[3].file": is empty.
    [[noreturn]] static void Wrong(const std::string& key, const std::string& why) {
        throw Error("key \"" + key + "\": " + why);
    }

    // Returns a pointer into object, or null when the name is absent. Callers check that the value
    // is an object first: Read checks root, and Track and Region call Object before their lookups.
    static const Json* Find(const Json& object, const char* name) {
        const auto it = object.find(name);
        return it == object.end() ? nullptr : &*it;
    }

    // Returns a copy of the string. The limit counts bytes; it defaults to kMaxSessionText, and
    // only searchResult passes the larger kMaxSearchResult.
    static std::string Text(const Json& value, const std::string& key,
                            std::size_t limit = kMaxSessionText) {
        if (!value.is_string())
            Wrong(key, "must be a text");
        const auto& text = value.get_ref<const std::string&>();
        if (text.size() > limit)
            Wrong(key, "is " + std::to_string(text.size()) + " bytes long; at most " +
                           std::to_string(limit) + " are read");
        return text;
    }

    // Accepts only JSON integers, so 2.0 or "2" is refused. An unsigned value above INT64_MAX is
    // clamped to INT64_MAX before the range test, so 18446744073709551615 fails as out of range
    // instead of reading as -1.
    static std::int64_t Number(const Json& value, const std::string& key, std::int64_t low,
                               std::int64_t high) {
        if (!value.is_number_integer())
            Wrong(key, "must be a whole number");
        const std::int64_t v =
            value.is_number_unsigned()
                ? static_cast<std::int64_t>(std::min<std::uint64_t>(
                      value.get<std::uint64_t>(), std::numeric_limits<std::int64_t>::max()))
                : value.get<std::int64_t>();
        if (v < low || v > high)
            Wrong(key, "must lie between " + std::to_string(low) + " and " + std::to_string(high));
        return v;
    }

    // The upper bound of int32 max makes the cast lossless. low defaults to 0; first and last pass
    // 1.
    static std::int32_t Int32(const Json& value, const std::string& key, std::int64_t low = 0) {
        return static_cast<std::int32_t>(
            Number(value, key, low, std::numeric_limits<std::int32_t>::max()));
    }

    // Returns its argument, so it can serve both as a check and as a value.
    static const Json& Object(const Json& value, const std::string& key) {
        if (!value.is_object())
            Wrong(key, "must be an object");
        return value;
    }

    // Refuses lists longer than limit before any item is read, which bounds the loops and the
    // reserve in Read.
    static const Json& Array(const Json& value, const std::string& key, std::size_t limit) {
        if (!value.is_array())
            Wrong(key, "must be a list");
        if (value.size() > limit)
            Wrong(key, "names " + std::to_string(value.size()) + " items; at most " +
                           std::to_string(limit) + " are read");
        return value;
    }

    // Checks format before version, so JSON of another kind is reported as "not a Corvane session"
    // rather than as a key error. genome is required. Every other key is optional, and an absent
    // key leaves the Session default in place.
    Session Read(const Json& root) const {
        if (!root.is_object())
            throw Error("not a Corvane session: the file holds no JSON object");
        const Json* format = Find(root, "format");
        if (format == nullptr || !format->is_string() ||
            format->get<std::string>() != kSessionFormat)
            throw Error("not a Corvane session: its key \"format\" is not \"" +
                        std::string(kSessionFormat) + "\"");
        const Json* version = Find(root, "version");
        if (version == nullptr)
            Wrong("version", "is missing");
        // Version must be from 1 to int32 max; a value above kSessionVersion then gets its own
        // message naming both versions.
        const std::int64_t v =
            Number(*version, "version", 1, std::numeric_limits<std::int32_t>::max());
        if (v > kSessionVersion)
            throw Error("the session is of version " + std::to_string(v) +
                        ", written by a newer Corvane; this one reads version " +
                        std::to_string(kSessionVersion));

        Session s;
        const Json* genome = Find(root, "genome");
        if (genome == nullptr)
            Wrong("genome", "is missing");
        // Resolves the genome folder against the session folder and ensures a trailing '/'. The
        // empty() test keeps back() from being called on an empty string.
        std::string folder = ResolvedPath(Text(*genome, "genome"), folder_);
        if (folder.empty() || folder.back() != '/')
            folder += '/';
        s.genomeFolder = std::move(folder);

        if (const Json* tracks = Find(root, "tracks")) {
            // Rejects more than kMaxSessionTracks entries before any is built; each item's key
            // carries its index, such as tracks[2].
            Array(*tracks, "tracks", kMaxSessionTracks);
            for (std::size_t i = 0; i < tracks->size(); ++i)
                s.tracks.push_back(Track((*tracks)[i], "tracks[" + std::to_string(i) + "]"));
        }
        if (const Json* view = Find(root, "view")) {
            Object(*view, "view");
            if (const Json* first = Find(*view, "first"))
                s.first = Int32(*first, "view.first", 1);
            if (const Json* last = Find(*view, "last"))
                s.last = Int32(*last, "view.last", 1);
            if (const Json* exaggerate = Find(*view, "exaggerate")) {
                if (!exaggerate->is_boolean())
                    Wrong("view.exaggerate", "must be true or false");
                s.exaggerate = exaggerate->get<bool>();
            }
            if (const Json* scroll = Find(*view, "scroll"))
                s.scroll = Int32(*scroll, "view.scroll");
            // mapWidth and the window sizes must lie within 0 to 65535, and 0 stays the "not
            // known" value of Session.
            if (const Json* width = Find(*view, "mapWidth"))
                s.mapWidth = static_cast<int>(Number(*width, "view.mapWidth", 0, 65535));
        }
        if (const Json* window = Find(root, "window")) {
            Object(*window, "window");
            if (const Json* width = Find(*window, "width"))
                s.windowWidth = static_cast<int>(Number(*width, "window.width", 0, 65535));
            if (const Json* height = Find(*window, "height"))
                s.windowHeight = static_cast<int>(Number(*height, "window.height", 0, 65535));
        }
        if (const Json* regions = Find(root, "regions")) {
            Array(*regions, "regions", kMaxSessionRegions);
            // Reserving is safe here because Array has already capped the count at
            // kMaxSessionRegions.
            s.regions.reserve(regions->size());
            for (std::size_t i = 0; i < regions->size(); ++i)
                s.regions.push_back(Region((*regions)[i], "regions[" + std::to_string(i) + "]"));
        }
        return s;
    }

  private:
    // Requires exactly one of entry and file: the equality of the two null tests refuses both
    // having both and having neither. A file path is resolved against the session folder, while an
    // entry is kept as its text. searchResult is optional and allows up to kMaxSearchResult bytes.
    SessionTrack Track(const Json& value, const std::string& key) const {
        Object(value, key);
        const Json* entry = Find(value, "entry");
        const Json* file = Find(value, "file");
        if ((entry == nullptr) == (file == nullptr))
            Wrong(key, "must have either \"entry\" or \"file\"");
        SessionTrack t;
        if (entry != nullptr) {
            const std::string text = Text(*entry, key + ".entry");
            if (text.empty())
                Wrong(key + ".entry", "is empty");
            t.entry = map::TrackEntry::FromText(text);
        } else {
            const std::string path = Text(*file, key + ".file");
            if (path.empty())
                Wrong(key + ".file", "is empty");
            t.entry = map::TrackEntry::FromFile(ResolvedPath(path, folder_));
        }
        if (const Json* result = Find(value, "searchResult"))
            t.searchResult = Text(*result, key + ".searchResult", kMaxSearchResult);
        return t;
    }

    // Static because no path is resolved. chromosome, first and last are required, while name and
    // note default to empty.
    static SessionRegion Region(const Json& value, const std::string& key) {
        Object(value, key);
        SessionRegion r;
        const Json* chromosome = Find(value, "chromosome");
        const Json* first = Find(value, "first");
        const Json* last = Find(value, "last");
        if (chromosome == nullptr || first == nullptr || last == nullptr)
            Wrong(key, "must have \"chromosome\", \"first\" and \"last\"");
        r.chromosome = Text(*chromosome, key + ".chromosome");
        r.first = Int32(*first, key + ".first", 1);
        r.last = Int32(*last, key + ".last", 1);
        if (const Json* name = Find(value, "name"))
            r.name = Text(*name, key + ".name");
        if (const Json* note = Find(value, "note"))
            r.note = Text(*note, key + ".note");
        return r;
    }

    std::string folder_;
};

// Line and column (both 1-based) of byte offset at in text.
std::string Place(std::string_view text, std::size_t at) {
    at = std::min(at, text.size());
    std::size_t line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < at; ++i) {
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(at - lineStart + 1);
}

// Prefixes a reason with the session's path; ReadSessionFile applies it to every parsing error.
Error SessionError(const std::string& path, const std::string& why) {
    return Error("Cannot open the session \"" + path + "\": " + why);
}

}  // namespace

// When fs::absolute fails, the path as given is still normalized, so the result may stay relative.
std::string AbsolutePath(const std::string& path) {
    std::error_code ec;
    fs::path p = fs::absolute(fs::path(path), ec);
    if (ec)
        p = fs::path(path);
    return p.lexically_normal().string();
}

// Stores a target relative only when it lies inside sessionFolder. For example,
// /data/g/tracks/a.bed stored for the folder /data/ becomes g/tracks/a.bed, while /other/x would
// become ../other/x, which starts with "..", so it is kept absolute. An empty or absolute result,
// which arises when no relative form exists, also keeps the target as given.
std::string StoredPath(const std::string& target, const std::string& sessionFolder) {
    const fs::path t = fs::path(target).lexically_normal();
    const fs::path base = fs::path(sessionFolder).lexically_normal();
    const fs::path relative = t.lexically_relative(base);
    if (relative.empty() || relative.is_absolute())
        return target;
    const auto first = relative.begin();
    if (first != relative.end() && first->string() == "..")
        return target;
    std::string text = relative.generic_string();
    // The session's own folder (a genome folder holding its session).
    if (text == ".")
        text = "./";
    else if (!target.empty() && target.back() == '/' && text.back() != '/')
        text += '/';
    return text;
}

// An absolute stored path is only normalized, while a relative one is joined to sessionFolder
// first, so "g/" under "/data/" gives "/data/g/".
std::string ResolvedPath(const std::string& stored, const std::string& sessionFolder) {
    fs::path p(stored);
    if (p.is_relative())
        p = fs::path(sessionFolder) / p;
    std::string text = p.lexically_normal().string();
    return text;
}

// Paths are made relative to the folder of sessionPath, so that path must be the file's final
// place. Every view, window and region key is written even at its default value, but searchResult
// is written only when present.
std::string SessionText(const Session& s, const std::string& sessionPath) {
    const std::string folder = platform::FolderOf(sessionPath);
    Json root = Json::object();
    root["format"] = kSessionFormat;
    root["version"] = kSessionVersion;
    root["genome"] = StoredPath(s.genomeFolder, folder);
    Json tracks = Json::array();
    for (const SessionTrack& t : s.tracks) {
        Json track = Json::object();
        if (t.entry.IsFile())
            track["file"] = StoredPath(t.entry.Text(), folder);
        else
            track["entry"] = t.entry.Text();
        if (t.searchResult)
            track["searchResult"] = *t.searchResult;
        tracks.push_back(std::move(track));
    }
    root["tracks"] = std::move(tracks);
    root["view"] = {{"first", s.first},
                    {"last", s.last},
                    {"exaggerate", s.exaggerate},
                    {"scroll", s.scroll},
                    {"mapWidth", s.mapWidth}};
    root["window"] = {{"width", s.windowWidth}, {"height", s.windowHeight}};
    Json regions = Json::array();
    for (const SessionRegion& r : s.regions)
        regions.push_back({{"chromosome", r.chromosome},
                           {"first", r.first},
                           {"last", r.last},
                           {"name", r.name},
                           {"note", r.note}});
    root["regions"] = std::move(regions);
    // Invalid UTF-8 in a name (the data files are bytes) is kept as the replacement character
    // rather than refusing to save.
    return root.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

Session ParseSession(std::string_view text, const std::string& sessionPath) {
    Json root;
    try {
        // Parsing comes first and reading second, so a syntax error and a wrong value get
        // different kinds of message.
        root = Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error& e) {
        std::string what = e.what();
        // "[json.exception.parse_error.101] parse error at line 1, column 2: syntax error ..."
        const std::size_t colon = what.find(": ");
        // Dropping everything up to the first ": " also drops the library's own line and column,
        // which Place replaces with ones counted from text.
        const std::string reason = colon == std::string::npos ? what : what.substr(colon + 2);
        // Place receives e.byte less one, or 0 when e.byte is 0.
        throw Error(Place(text, e.byte == 0 ? 0 : e.byte - 1) + ": not a session file (" +
                    ShortText(reason) + ")");
    } catch (const Json::exception& e) {
        // A number beyond a double ("1E400") and the like: no place is known.
        std::string what = e.what();
        // Removes the "[json.exception...] " tag and keeps only the library's reason.
        const std::size_t bracket = what.find("] ");
        throw Error("not a session file (" +
                    ShortText(bracket == std::string::npos ? what : what.substr(bracket + 2)) +
                    ")");
    }
    try {
        // Any Json::exception raised while walking the tree is also turned into Error, so callers
        // only need to catch Error.
        return Reader(platform::FolderOf(sessionPath)).Read(root);
    } catch (const Json::exception& e) {
        throw Error(std::string("not a session file (") + ShortText(e.what()) + ")");
    }
}

Session ReadSessionFile(const std::string& path) {
    const std::string absolute = AbsolutePath(path);
    std::error_code ec;
    // The size is checked before reading, so an oversized file is never loaded. When file_size
    // fails, the check is skipped and the read reports the problem. Sizes are shown in whole MB
    // via >> 20, so the limit reads as 64.
    const auto size = fs::file_size(absolute, ec);
    if (!ec && size > kMaxSessionBytes)
        throw SessionError(absolute, "the file is " + std::to_string(size >> 20) +
                                         " MB; a session is at most " +
                                         std::to_string(kMaxSessionBytes >> 20) + " MB");
    const std::string text = platform::ReadTextFile(absolute);
    // Only parsing errors are given the path prefix here; errors from ReadTextFile pass through as
    // they are.
    try {
        return ParseSession(text, absolute);
    } catch (const Error& e) {
        throw SessionError(absolute, e.what());
    }
}

void WriteSessionFile(const Session& session, const std::string& path) {
    // The absolute path matters because SessionText stores paths relative to this file's folder.
    const std::string absolute = AbsolutePath(path);
    platform::WriteFileAtomic(absolute, SessionText(session, absolute));
}

}  // namespace corvane::viewer
