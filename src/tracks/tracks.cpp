/*
 * Routes every track draw to its kind's drawer. Each ReadXxxTrack parses its entry text and calls
 * ReadTrack, and so does TrackReaders::DrawTrack for the map's dispatch. ReadTrack opens the file
 * with OpenTrack, then hands the source either to the record store in ctx.records or to
 * DrawTrackFrom. DrawTrackFrom switches on the kind: posn, blast and expr go to DrawMarkers, freq
 * to DrawFreq and graph to DrawGraph. The display-list helper and RoundHalfEven stand apart from
 * that path.
 */
#include "tracks/tracks.h"

#include <cfenv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tracks/kinds_internal.h"
#include "tracks/reading_internal.h"
#include "tracks/records/record_store.h"

namespace corvane::tracks {

void AddToDisplayList(DisplayList& list, const map::TrackEntry& entry) {
    // Removing every equal entry before appending moves a re-added track to the end and keeps the
    // list unique.
    std::erase_if(list, [&](const map::TrackEntry& e) { return e == entry; });
    list.push_back(entry);
}

std::string TrackEntryFor(const std::vector<std::string>& parentCaptions, std::string_view caption,
                          std::string_view hint) {
    return map::TrackEntry::FromMenu(parentCaptions, caption, hint).Text();
}

long double RoundHalfEven(long double v) {
    // In the default floating-point environment rint rounds exactly this way, in one instruction.
    if (std::fegetround() == FE_TONEAREST)
        return std::rint(v);
    // Infinities and NaN are returned here, before floor arithmetic would turn an infinity into
    // NaN.
    if (!std::isfinite(v))
        return v;
    const long double down = std::floor(v);
    const long double rest = v - down;  // exact: v and floor(v) share their high bits
    if (rest > 0.5L)
        return down + 1;
    if (rest < 0.5L)
        return down;
    // A tie goes to the even neighbour: 2.5 gives down 2, even, so 2; 3.5 gives 4; -1.5 gives down
    // -2, whose fmod is -0, so -2.
    return std::fmod(down, 2.0L) == 0 ? down : down + 1;
}

using detail::DrawFreq;
using detail::DrawGraph;
using detail::DrawMarkers;
using detail::MarkerKind;
using detail::OpenTrack;

void DrawTrackFrom(TrackContext& ctx, map::TrackKind kind, const platform::ByteSource& source,
                   int lane) {
    switch (kind) {
        case map::TrackKind::Posn:
            DrawMarkers(ctx, source, lane, MarkerKind::Posn);
            break;
        case map::TrackKind::Blast:
            DrawMarkers(ctx, source, lane, MarkerKind::Blast);
            break;
        case map::TrackKind::Expr:
            DrawMarkers(ctx, source, lane, MarkerKind::Expr);
            break;
        case map::TrackKind::Freq:
            DrawFreq(ctx, source, lane);
            break;
        case map::TrackKind::Graph:
            DrawGraph(ctx, source, lane);
            break;
        case map::TrackKind::Unknown:
            break;
    }
}

namespace {

void ReadTrack(TrackContext& ctx, map::TrackKind kind, const map::TrackEntry& entry, int lane) {
    auto source = OpenTrack(ctx, entry);
    // Without a source from OpenTrack nothing is drawn.
    if (!source)
        return;
    // The record store may draw from its record of the file instead of the text.
    if (ctx.records != nullptr)
        ctx.records->DrawTrack(ctx, kind, *source, lane);
    else
        DrawTrackFrom(ctx, kind, *source, lane);
}

}  // namespace

void ReadPosnTrack(TrackContext& ctx, const std::string& entry, int lane) {
    // The entry text is parsed again on each call.
    ReadTrack(ctx, map::TrackKind::Posn, map::TrackEntry::FromText(entry), lane);
}

void ReadBlastTrack(TrackContext& ctx, const std::string& entry, int lane) {
    ReadTrack(ctx, map::TrackKind::Blast, map::TrackEntry::FromText(entry), lane);
}

void ReadExprTrack(TrackContext& ctx, const std::string& entry, int lane) {
    ReadTrack(ctx, map::TrackKind::Expr, map::TrackEntry::FromText(entry), lane);
}

void ReadFreqTrack(TrackContext& ctx, const std::string& entry, int lane) {
    ReadTrack(ctx, map::TrackKind::Freq, map::TrackEntry::FromText(entry), lane);
}

void ReadGraphTrack(TrackContext& ctx, const std::string& entry, int lane) {
    ReadTrack(ctx, map::TrackKind::Graph, map::TrackEntry::FromText(entry), lane);
}

void TrackReaders::DrawTrack(const map::TrackEntry& entry, int lane) {
    // An entry of no known kind names no track file: nothing is read.
    if (entry.Kind() != map::TrackKind::Unknown)
        ReadTrack(ctx_, entry.Kind(), entry, lane);
}

}  // namespace corvane::tracks
