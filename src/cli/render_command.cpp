// corvane-cli render: the picture the window would show for a view, as a file.

#include "cli/command.h"

#include "platform/error.h"
#include "platform/fs.h"
#include "viewer/session.h"

namespace corvane::cli {

namespace {

// render --session FILE: the view of a saved session, at the session's map width unless
// --width is given; --regions lays the session's regions over the map.
int RenderSession(const ParsedOptions& p, Io io) {
    Operands(p, {});
    for (const char* option : {"first", "last", "track", "exaggerate"})
        if (p.Has(option))
            throw UsageError("--" + std::string(option) +
                             " cannot be used with --session: the session gives the view");
    const std::string output = Required(p, "output");
    const map::PictureFormat format = ImageFormatOf(output);
    map::PictureOptions figure = PictureOptionsOf(p, format);
    const int requested = p.Has("width") ? WidthOption(p) : 0;

    viewer::Session session = viewer::ReadSessionFile(Required(p, "session"));
    const int width = requested > 0 ? requested : session.mapWidth;
    if (width < 1 || width > kMaxWidth)
        throw UsageError("the session does not give the map's width: give --width");
    if (!platform::FolderExists(session.genomeFolder))
        throw Error("Genome folder not found: \"" + session.genomeFolder + "\"");
    // Files opened as they are: converted now (or found in the cache), as the window converts
    // them beside its first picture; one that is gone is named with what else is missing.
    for (viewer::SessionTrack& t : session.tracks) {
        if (t.entry.IsFile() && platform::FileExists(t.entry.Text()))
            t.entry = OpenedTrackEntry(session.genomeFolder, t.entry.Text(), {}, io.err);
    }
    StartedViewer started(session.genomeFolder, width, io.err, io.records);
    HeadlessHost& host = started.host;
    viewer::Viewer* v = started.viewer.get();
    // What the window opens of a session whose pieces are gone is drawn; the rest is named.
    if (const std::string missing = v->ApplySession(session); !missing.empty())
        io.err << missing << '\n';
    figure.chromosomes = ChromosomesOption(p, v->Genome());
    map::PictureFileWriter out(output, format, figure);
    if (!v->RenderView(out, map::kBandBytes, AnnotationOption(p), p.Has("regions")))
        throw Error("The map could not be drawn");
    return host.Errors() > 0 ? kFailure : kOk;
}

}  // namespace

int Render(const ParsedOptions& p, Io io) {
    if (p.Has("session"))
        return RenderSession(p, io);
    if (p.Has("regions"))
        throw UsageError("--regions needs --session: the regions are the session's");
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
