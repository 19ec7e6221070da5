#pragma once
// A track's look as its file holds it: the colour in header 1 and, for a graph, the value range
// in header 2. Read for the Track Settings dialog and written back into the file's own header
// lines, atomically, every other byte of the file kept.

#include <atomic>
#include <string>
#include <string_view>

#include "tracks/graph_range.h"

namespace corvane::tracks {

struct TrackLook {
    std::string kind;    // the file's extension, lower-cased: posn, blast, expr, freq, graph
    std::string colour;  // header 1's colour text (a freq track's base colour); "" without one
    GraphRange range;    // a graph's header 2 (Full without one)
};

// Whether tracks of a kind take a colour from header 1 (every kind but expr, whose rows carry
// their own colours).
bool KindHasColour(std::string_view kind);

// Reads the header lines of the file at path (it stops at the second). Throws corvane::Error
// "Cannot open file ..." when it cannot be read.
TrackLook ReadTrackLook(const std::string& path, char separator);

// The robust range of a graph file's values: every data row's last field read as the graph
// reader reads it (0 when it is no number). One pass in bounded memory. When stop becomes
// true, throws corvane::Error "Stopped" between pieces of the file.
GraphRange AutoRangeOfFile(const std::string& path, char separator,
                           const std::atomic<bool>* stop = nullptr);

// Writes look.colour into header 1 (for kinds with a colour; "#RRGGBB" is stored as its
// number, since a header loses its '#'; a freq track keeps its classes) and, for a graph,
// look.range into header 2; a missing header line is added where it belongs (header 1 at the
// top, header 2 after header 1), with the file's own line ends. Every other byte stays; the
// file is replaced atomically (a failure leaves it as it was). Throws corvane::Error; "Stopped",
// with the file as it was, when stop becomes true.
void WriteTrackLook(const std::string& path, const TrackLook& look, char separator,
                    const std::atomic<bool>* stop = nullptr);

}  // namespace corvane::tracks
