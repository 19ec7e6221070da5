// corvane-cli render: the picture the window would show for a view, as a file.

#include "cli/command.h"

#include "platform/error.h"

namespace corvane::cli {

int Render(const ParsedOptions& p, Io io) {
    const std::string folder = FolderOperand(p);
    const std::string output = Required(p, "output");
    ViewOptions view = ReadViewOptions(p);
    const map::PictureFormat format = ImageFormatOf(output);
    map::PictureOptions figure = PictureOptionsOf(p, format);

    RequireFolder(folder);
    for (map::TrackEntry& entry : OpenedTrackEntries(p, folder, io.err))
        view.tracks.push_back(std::move(entry));
    StartedViewer started(folder, view.width, io.err, io.records);
    HeadlessHost& host = started.host;
    viewer::Viewer* v = started.viewer.get();
    figure.chromosomes = ChromosomesOption(p, v->Genome());
    ShowView(*v, view, Picture::InBands);
    // The picture the start-up timer's redraw would show, as "Save Screen Map" writes it, drawn
    // band by band: its memory does not grow with the number of chromosomes.
    map::PictureFileWriter out(output, format, figure);
    if (!v->RenderView(out, map::kBandBytes, AnnotationOption(p)))
        throw Error("The map could not be drawn");
    return host.Errors() > 0 ? kFailure : kOk;
}

}  // namespace corvane::cli
