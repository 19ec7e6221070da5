#pragma once
// The row checker: reads a track file as its reader does during a redraw and names every line
// that does not draw as written, and why. It draws nothing and shows no message; a redraw would
// stop at a colour it cannot convert, the checker notes it and reads on, so one run lists every
// problem of a file.
//
// What counts as a problem: a row of fewer fields than its kind needs, an unknown chromosome, a
// number that does not parse (the reader then uses its default: 0 for start and end, 10 for a
// blast e-value or a freq value, 0 for a graph value and the graph and freq header numbers), a
// colour text that cannot be converted (the redraw stops there), a row that reaches past its
// chromosome's end (the map has nothing to draw that part on), and a graph track whose value
// range is empty (nothing of it is drawn). Rows outside the shown range and blast rows above
// the threshold are the intended filtering, not problems.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "genome/genome.h"
#include "map/draw.h"
#include "map/track_entry.h"
#include "platform/byte_source.h"

namespace corvane::tracks {

struct RowProblem {
    std::size_t line = 0;  // 1-based line number (lines end at CR LF, LF or CR); 0: the whole file
    std::string reason;
};

struct CheckContext {
    const genome::Genome& genome;  // the colour table
    const genome::ChromosomeLookup& chromosomes;
    char decimalSeparator = '.';
};

// The problems of a track file's text of the given kind, in line order. Unknown kinds have none.
std::vector<RowProblem> CheckTrackText(map::TrackKind kind, std::string_view text,
                                       const CheckContext& ctx);
// The same for a file or buffer, read in pieces through the readers' reading path. Throws
// corvane::Error "Cannot open file ..." when the file cannot be read.
std::vector<RowProblem> CheckTrackSource(map::TrackKind kind, const platform::ByteSource& source,
                                         const CheckContext& ctx);

struct TrackCheck {
    std::string path;  // the file's native path (the path named in the message when missing)
    std::vector<RowProblem> problems;
};
// Resolves a display-list entry below programFolder (native, ending in '/') as the readers do
// and checks the file. A missing file gives one problem, "File not found: "<path>"", a file that
// cannot be read one with the "Cannot open file" text; both at line 0.
TrackCheck CheckTrack(const CheckContext& ctx, const std::string& programFolder,
                      const map::TrackEntry& entry);
// The same for an entry's text form.
TrackCheck CheckTrack(const CheckContext& ctx, const std::string& programFolder,
                      const std::string& entry);

}  // namespace corvane::tracks
