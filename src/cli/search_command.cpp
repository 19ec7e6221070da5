// corvane-cli search: the quick search and the ID-list search, writing the window's files.

#include "cli/command.h"

#include "platform/error.h"
#include "platform/fs.h"
#include "text/textlist.h"

namespace corvane::cli {

namespace {

// A colour as the colour pickers hold one: an identifier such as clRed (letter case ignored),
// #RRGGBB or a number such as $00FF8000.
genome::Colour ColourOption(const ParsedOptions& p) {
    const std::string text = Required(p, "colour");
    try {
        return genome::ResolveColour(text::TextList(), text);
    } catch (const Error&) {
        throw UsageError("--colour '" + text +
                         "' is not a colour (clRed, #FF0000, $000000FF, ...)");
    }
}

}  // namespace

int Search(const ParsedOptions& p, Io io) {
    const std::string folder = FolderOperand(p);
    const bool quick = p.Has("id");
    if (quick == p.Has("ids"))
        throw UsageError("give either --id or --ids");
    if (quick && p.Has("name"))
        throw UsageError("--name goes with --ids");
    const genome::Colour colour = ColourOption(p);
    const std::string id = quick ? Required(p, "id") : std::string();
    const std::string listName = quick ? std::string() : Required(p, "name");
    RequireFolder(folder);
    // The pasted text of the list dialog: the file's bytes, read before anything is written.
    const std::string pasted = quick ? std::string() : platform::ReadTextFile(Required(p, "ids"));

    StartedViewer started(folder, kNoDrawingWidth, io.err, io.records);
    HeadlessHost& host = started.host;
    viewer::Viewer* v = started.viewer.get();
    // The genes' names are read before the search: a damaged names file is told, as start-up's
    // warnings (a chromosome the map cannot use) are, without failing the search.
    v->Genes();
    const int startupWarnings = host.Warnings();
    if (!host.SearchEnabled())
        throw Error("The searches need the genes file \"" + v->Folders().data + "genes\"");
    if (quick) {
        // Without a match: the window's warning, nothing written.
        if (!v->QuickSearch(id, colour))
            return kFailure;
    } else {
        v->ListSearch(pasted, colour, listName);
    }
    return host.Errors() + host.Warnings() - startupWarnings > 0 ? kFailure : kOk;
}

}  // namespace corvane::cli
