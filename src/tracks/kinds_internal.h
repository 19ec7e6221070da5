#pragma once
// The three readers of the track kinds, each drawing a source into a lane: one for the marker
// kinds (posn, blast, expr), one for freq, one for graph.

#include "platform/byte_source.h"
#include "tracks/tracks.h"

namespace corvane::tracks::detail {

// The marker kinds that share one reader.
enum class MarkerKind { Posn, Blast, Expr };

// markers.cpp: posn, blast and expr.
void DrawMarkers(TrackContext& ctx, const platform::ByteSource& source, int lane, MarkerKind kind);
// freq.cpp.
void DrawFreq(TrackContext& ctx, const platform::ByteSource& source, int lane);
// graph.cpp.
void DrawGraph(TrackContext& ctx, const platform::ByteSource& source, int lane);

}  // namespace corvane::tracks::detail
