#pragma once
// Track files: the display list and the five readers that draw a track file into its lane.
//
// A TrackEntry is the path of a track file relative to the program folder with '\' between its
// parts, e.g. "expression\leaf\day3.expr". Every call of a reader reads its file again.

#include <string>
#include <string_view>
#include <vector>

#include "genome/genome.h"
#include "map/canvas.h"
#include "map/draw.h"
#include "map/layout.h"

namespace corvane::tracks {

// The list of tracks on display. Entries are unique by exact, case-sensitive comparison.
using DisplayList = std::vector<std::string>;
// Deletes every entry equal to entry, then appends entry.
void AddToDisplayList(DisplayList& list, std::string_view entry);

// The entry of a clicked track item: caption + "." + hint, preceded by the captions of the
// parent entries (outermost first), each followed by '\'; every '&' removed.
std::string TrackEntryFor(const std::vector<std::string>& parentCaptions, std::string_view caption,
                          std::string_view hint);

// What a reader needs besides its entry and lane.
class TrackHost {
public:
    virtual ~TrackHost() = default;
    // A warning box with one OK button (used for "File not found: "<path>"").
    virtual void ShowWarning(const std::string& text) = 0;
};

struct TrackContext {
    map::MapCanvas& canvas;
    const map::Geometry& geometry;
    const genome::Genome& genome;
    const genome::ChromosomeLookup& chromosomes;
    const std::string& programFolder;  // native, ending in '/'
    bool exaggerate = false;           // the "exagerate" menu item is checked
    char decimalSeparator = '.';
    TrackHost& host;
    // Value range of the graph track being drawn; kept by the caller between calls.
    long double& graphMin;
    long double& graphMax;
};

// Each reader: resolve the entry to a file (missing: warning "File not found: "<path>"" and
// return), read it whole, draw its rows into lane `lane`. A bad colour text throws
// corvane::Error "'<text>' is not a valid integer value"; an unreadable file throws
// "Cannot open file ...".
void ReadPosnTrack(TrackContext& ctx, const std::string& entry, int lane);
void ReadBlastTrack(TrackContext& ctx, const std::string& entry, int lane);
void ReadExprTrack(TrackContext& ctx, const std::string& entry, int lane);
void ReadFreqTrack(TrackContext& ctx, const std::string& entry, int lane);
void ReadGraphTrack(TrackContext& ctx, const std::string& entry, int lane);

// The map's dispatch target: calls the reader of the entry's kind.
class TrackReaders : public map::TrackDrawer {
public:
    explicit TrackReaders(TrackContext& ctx) : ctx_(ctx) {}
    void DrawTrack(map::TrackKind kind, const std::string& entry, int lane) override;

private:
    TrackContext& ctx_;
};

// Round half to even in extended precision.
long double RoundHalfEven(long double v);

}  // namespace corvane::tracks
