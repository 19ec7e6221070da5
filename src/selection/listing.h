#pragma once
// The listing of a map selection: for every track on display, the data lines that lie on the
// selected chromosomes and overlap the selected nucleotide range.
//
// A listing is text in which every line is followed by '\n' (lines never hold a CR or LF of
// their own). Each track contributes one block: its title line, its overlapping lines with their
// length inserted as a new second column, and one empty line.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "map/track_entry.h"
#include "platform/byte_source.h"

namespace corvane::tracks {
class RecordStore;
}

namespace corvane::selection {

// A blank, then each name followed by a blank: " chr1 chr2 ". No names give " ".
std::string SelectedChromosomesText(const std::vector<std::string>& names);

// True when names holds one blank, chromosome and one blank, letter case ignored.
bool NamesHold(std::string_view names, std::string_view chromosome);

// Appends the block of the track file at programFolder + entry (entry with '\' between its
// parts, resolved as the track readers resolve it) to out.
//
// - Title: kind (the entry's extension in lower case), TAB, the entry up to its last '\', '\',
//   the file name after it without its extension (the track as its menu names it: a ':' is part
//   of a name, no separator); a posn track adds TAB and its first header's text; a blast track adds
//   TAB, that text, TAB, "< " and the e-value threshold in the general number format.
// - The header lines are those before the first data line (a '#' line further down is skipped
//   as data, not read as a header). Header text: every '#' removed, trimmed. Header 1 is the
//   colour text (not for freq); header 2 of a blast track sets the threshold (lower case, a
//   leading "e" read as "1e", 10 when not a number) and turns the e-value filter on.
// - A data line is listed when it has at least three TAB-separated fields (runs of TABs count
//   as one separator), NamesHold(names, field 1), and, with s = field 2 and e = field 3 by the
//   integer rule (0 when not an integer), one of a < s < b, a < e < b, s < a < e, s < b < e
//   holds. With the filter on it also needs seven fields and field 7 (10 when not a number)
//   not above the threshold. Its first TAB becomes TAB, e - s + 1 in decimal, TAB.
//
// With records, a file whose record is valid (tracks::RecordStore::FindRecord) is listed from it:
// only the record's blocks that can hold rows of the selection are read, and the rows' text is
// read from the file where the record places them; the lines are those of the text path, byte
// for byte. Without a valid record, or where the record cannot tell every listed row (a blast
// track without the e-value filter, whose record leaves out rows that drawing skips), the text
// is read.
//
// The file is read in pieces, never whole. Decimal numbers use decimalSeparator. A track that
// does not exist or cannot be read throws corvane::Error "Cannot open file "<path>". <reason>";
// out then holds whatever was appended before.
void ListTrackRegion(const std::string& programFolder, const std::string& entry,
                     std::string_view names, std::int32_t a, std::int32_t b, char decimalSeparator,
                     std::string& out, tracks::RecordStore* records = nullptr);

// The track file of entry below programFolder, opened as the listing opens it: a file that is
// missing (deleted or renamed since it was put on display) or cannot be read throws
// corvane::Error "Cannot open file "<path>". <reason>".
platform::ByteSource OpenTrackSource(const std::string& programFolder, const std::string& entry);
platform::ByteSource OpenTrackSource(const std::string& programFolder,
                                     const map::TrackEntry& entry);

// The same for the bytes of source, whose kind and title come from entry.
void ListTrackSource(const platform::ByteSource& source, const std::string& entry,
                     std::string_view names, std::int32_t a, std::int32_t b, char decimalSeparator,
                     std::string& out, tracks::RecordStore* records = nullptr);

// Whether the last track this thread listed was listed from its record or its text, for tests
// and benchmarks.
enum class ListedFrom { Text, Record };
ListedFrom LastListedFrom();

// Where a listing goes while it is made: its text in pieces, in order.
using ListingWriter = std::function<void(std::string_view)>;

// The same, handing the block to write in pieces as it is made; the memory it takes does not
// grow with the file or the listing.
void ListTrackSource(const platform::ByteSource& source, const map::TrackEntry& entry,
                     std::string_view names, std::int32_t a, std::int32_t b, char decimalSeparator,
                     const ListingWriter& write, tracks::RecordStore* records = nullptr);

// The listing of every entry in order: ListTrackRegion for each, into one text whose room is
// taken at once.
std::string ListTracks(const std::string& programFolder,
                       const std::vector<map::TrackEntry>& entries, std::string_view names,
                       std::int32_t a, std::int32_t b, char decimalSeparator,
                       tracks::RecordStore* records = nullptr);

// The same listing handed to write as it is made, for a caller that passes it on (standard
// output) instead of holding it. Every file is opened first: a track that is missing or cannot
// be opened throws corvane::Error before anything is written; one that fails while it is read
// throws after the lines listed so far.
void WriteListing(const std::string& programFolder, const std::vector<map::TrackEntry>& entries,
                  std::string_view names, std::int32_t a, std::int32_t b, char decimalSeparator,
                  const ListingWriter& write, tracks::RecordStore* records = nullptr);

}  // namespace corvane::selection
