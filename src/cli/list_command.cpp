// corvane-cli list: the gene list dialog's listing of named chromosomes or of a drag.

#include "cli/command.h"

#include <array>
#include <functional>
#include <span>
#include <tuple>
#include "platform/error.h"
#include "text/fields.h"

namespace corvane::cli {

namespace {

// The region of the named chromosomes (in chromosome-number order) and a range.
viewer::SelectionRegion RegionOfNames(const genome::Genome& g, const std::string& list,
                                      std::int32_t a, std::int32_t b) {
    std::vector<bool> chosen(static_cast<std::size_t>(g.chromosomeIndex.Count()) + 1);
    text::ForEachField(list, ",", [&](std::string_view name) {
        chosen[static_cast<std::size_t>(ChromosomeNamed(g, std::string(name)))] = true;
        return true;
    });
    viewer::SelectionRegion region;
    for (std::size_t n = 1; n < chosen.size(); ++n) {
        if (!chosen[n])
            continue;
        std::string name = ChromosomeName(g, static_cast<int>(n));
        region.selectedChromosomes.append(name).push_back(' ');
        region.chromosomes.push_back(std::move(name));
    }
    std::tie(region.selFirstNt, region.selLastNt) = SelectionRange(a, b);
    return region;
}

// "X1,Y1,X2,Y2": the corners of a drag in map pixels.
std::array<int, 4> SelectCorners(const std::string& text) {
    std::array<int, 4> corners{};
    std::size_t k = 0;
    std::size_t start = 0;
    while (k < 4 && start <= text.size()) {
        std::size_t comma = text.find(',', start);
        if (comma == std::string::npos)
            comma = text.size();
        corners[k++] = IntegerValue("--select", text.substr(start, comma - start));
        start = comma + 1;
    }
    if (k != 4 || start <= text.size())
        throw UsageError("--select '" + text + "' is not X1,Y1,X2,Y2");
    return corners;
}

// A listing's pieces written to out as they come.
std::function<void(std::string_view)> ToStream(std::ostream& out) {
    return [&out](std::string_view piece) {
        out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    };
}

}  // namespace

int List(const ParsedOptions& p, Io io) {
    const std::string folder = FolderOperand(p);
    const bool byNames = p.Has("chromosomes");
    if (byNames == p.Has("select"))
        throw UsageError("give either --chromosomes or --select");
    static constexpr std::array<const char*, 3> kSelectOnly = {"width", "first", "last"};
    static constexpr std::array<const char*, 2> kNamesOnly = {"from", "to"};
    const std::span<const char* const> foreign = byNames ? std::span<const char* const>(kSelectOnly)
                                                         : std::span<const char* const>(kNamesOnly);
    for (const char* option : foreign) {
        if (p.Has(option))
            throw UsageError(std::string("--") + option + " goes with --" +
                             (byNames ? "select" : "chromosomes"));
    }
    if (byNames) {
        const std::string names = Required(p, "chromosomes");
        const std::int32_t a = IntegerValue("--from", Required(p, "from"));
        const std::int32_t b = IntegerValue("--to", Required(p, "to"));
        if (text::FieldCount(names, ",") == 0)
            throw UsageError("--chromosomes names no chromosome");
        std::vector<map::TrackEntry> tracks = TrackEntries(p);
        RequireFolder(folder);
        for (map::TrackEntry& entry : OpenedTrackEntries(p, folder, io.err))
            tracks.push_back(std::move(entry));
        StartedViewer started(folder, kNoDrawingWidth, io.err, io.records);
        HeadlessHost& host = started.host;
        viewer::Viewer* v = started.viewer.get();
        for (const map::TrackEntry& t : tracks)
            v->ShowTrack(t);
        v->WriteRegionListing(RegionOfNames(v->Genome(), names, a, b), ToStream(io.out));
        return host.Errors() > 0 ? kFailure : kOk;
    }
    const std::array<int, 4> corners = SelectCorners(Required(p, "select"));
    ViewOptions view = ReadViewOptions(p);
    RequireFolder(folder);
    for (map::TrackEntry& entry : OpenedTrackEntries(p, folder, io.err))
        view.tracks.push_back(std::move(entry));
    StartedViewer started(folder, view.width, io.err, io.records);
    HeadlessHost& host = started.host;
    viewer::Viewer* v = started.viewer.get();
    // A drag needs the map's layout, not its picture: a track that cannot be drawn (its colour
    // cannot be converted) is still listed, as the window lists it after the failed redraw.
    ShowView(*v, view, Picture::NotNeeded);
    // A left press and a move over the map, as the window receives them. The release would
    // list the selection into the dialog; here the same listing goes out as it is made. A drag
    // that crosses no chromosome block lists nothing.
    viewer::ShiftState held;
    held.left = true;
    v->ImageMouseDown(viewer::MouseButton::Left, held, corners[0], corners[1]);
    v->ImageMouseMove(held, corners[2], corners[3]);
    if (const auto region = v->SelectedRegion(v->SelectionStart(), v->SelectionEnd()))
        v->WriteRegionListing(*region, ToStream(io.out));
    return host.Errors() > 0 ? kFailure : kOk;
}

}  // namespace corvane::cli
