// corvane-cli genome-map: the whole genome as "Save Genome Map" draws it, as a file.

#include "cli/command.h"

#include "platform/error.h"

namespace corvane::cli {

int GenomeMap(const ParsedOptions& p, Io io) {
    const std::string folder = FolderOperand(p);
    const std::string output = Required(p, "output");
    const map::PictureFormat format = ImageFormatOf(output);
    map::PictureOptions figure = PictureOptionsOf(p, format);
    std::vector<map::TrackEntry> tracks = TrackEntries(p);

    RequireFolder(folder);
    for (map::TrackEntry& entry : OpenedTrackEntries(p, folder, io.err))
        tracks.push_back(std::move(entry));
    StartedViewer started(folder, kNoDrawingWidth, io.err, io.records);
    HeadlessHost& host = started.host;
    viewer::Viewer* v = started.viewer.get();
    figure.chromosomes = ChromosomesOption(p, v->Genome());
    if (p.Has("exaggerate"))
        v->Exagerate1Click();
    for (const map::TrackEntry& t : tracks)
        v->ShowTrack(t);
    // "Save Genome Map": the whole genome at the fixed width, with one lane per track.
    map::PictureFileWriter out(output, format, figure);
    if (!v->RenderGenomeMap(viewer::Viewer::kGenomeMapWidth, out, map::kBandBytes,
                            AnnotationOption(p)))
        throw Error("The map could not be drawn");
    return host.Errors() > 0 ? kFailure : kOk;
}

}  // namespace corvane::cli
