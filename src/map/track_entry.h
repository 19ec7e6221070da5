#pragma once
// A track entry: one track file below the program folder as the menus name it, the value that
// goes from a menu click (or a --track path, or an import) to the display list, the drawing,
// the listing and the path resolver.
//
// Its text form is the path relative to the program folder with '\' between its parts,
// e.g. "expression\leaf\day3.expr": the messages, the read-out and the listings show it. The
// display list keeps the entries; platform::ResolveParts finds the file from its folders and file
// name (PathParts). Its kind is decided once, from the extension of that text, by the one table
// of kinds (TrackKindNamed).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::map {

enum class TrackKind { Unknown, Posn, Blast, Freq, Expr, Graph };

// The kind a file extension (without its dot) names, compared exactly, letter case included:
// "posn", "blast", "freq", "expr", "graph"; Unknown for any other text.
TrackKind TrackKindNamed(std::string_view extension);
// The extension of a known kind ("posn", ...); empty for Unknown.
std::string_view ExtensionOf(TrackKind kind);
// The kind of an entry's text form: the extension of its last part (text::PathExtension).
TrackKind TrackKindOf(std::string_view entry);

class TrackEntry {
  public:
    // The entry of a clicked track item: caption + "." + extension, preceded by the captions of
    // the parent menus (given outermost first), each followed by '\'; the walk outwards stops at
    // an empty caption (the menu root), and the folders are those the walk took. Captions are
    // taken as they are: the menus show an '&' of a file or folder name as it is and add no
    // accelerator marks, so an '&' belongs to the name.
    static TrackEntry FromMenu(const std::vector<std::string>& parentCaptions,
                               std::string_view caption, std::string_view extension);
    // The entry of a text form as it is written ("expression\leaf\day3.expr"): the parts before
    // the last '\' are its folders, the last part the file name, whose last '.' ends the caption;
    // the text is kept as it is.
    static TrackEntry FromText(std::string_view text);
    // The entry of a track file opened as it is, from anywhere (not below the program folder):
    // path is the file the user opened, made absolute by the caller. Its caption is the file's
    // name with its extension, its text the path (so two files of one name stay two entries); its
    // kind is Unknown until the file's content is read, which the opener decides.
    static TrackEntry FromFile(std::string_view path, TrackKind kind = TrackKind::Unknown);

    // The folder entries from the top-level one down to the file's folder.
    const std::vector<std::string>& Folders() const { return folders_; }
    // The file's name without its extension, as its menu item shows it.
    const std::string& Caption() const { return caption_; }
    // The extension as the menu item holds it (the file's, in lower case).
    const std::string& Extension() const { return extension_; }
    TrackKind Kind() const { return kind_; }
    // An opened file's entry once its content was converted: the track file it is drawn from
    // (in the cache) and the kind it became. The text, caption and identity stay the file's.
    TrackEntry WithConversion(std::string trackFile, TrackKind kind) const;
    // That track file; empty for the menus' entries and an opened file not yet converted.
    const std::string& TrackFile() const { return trackFile_; }
    // The '\'-joined text form; for an opened file, its path.
    const std::string& Text() const { return text_; }
    // An entry of a file opened as it is (FromFile), not of the program folder's menus.
    bool IsFile() const { return isFile_; }
    // The parts the path resolver matches, outermost first: the folders, then the file name.
    std::vector<std::string> PathParts() const;

    // Entries are the same track when both are files or both not, and their texts are equal.
    bool operator==(const TrackEntry& other) const {
        return isFile_ == other.isFile_ && text_ == other.text_;
    }

  private:
    std::vector<std::string> folders_;
    std::string caption_;
    std::string extension_;
    std::string text_;
    std::string trackFile_;
    TrackKind kind_ = TrackKind::Unknown;
    bool isFile_ = false;
};

// The file an entry is drawn, listed and read out from: an opened file's conversion (nullopt
// until it is converted, or when the conversion is gone), else the menus' file below
// programFolder (platform::ResolveParts). Every reader resolves entries through it.
std::optional<std::string> ResolveTrackFile(const std::string& programFolder,
                                            const TrackEntry& entry);
// How an entry's file is named in messages when it is not found: an opened file's path, else
// programFolder + the text with '/' (platform::EntryPath).
std::string EntryMessagePath(const std::string& programFolder, const TrackEntry& entry);

// The entries of text forms, in order (TrackEntry::FromText), and the text forms of entries.
std::vector<TrackEntry> TrackEntriesOf(const std::vector<std::string>& texts);
std::vector<std::string> TextsOf(const std::vector<TrackEntry>& entries);

}  // namespace corvane::map
