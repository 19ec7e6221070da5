// corvane-cli check: start-up and every track file, each row not drawn as written.

#include "cli/command.h"

#include <sstream>
#include "genome/check.h"
#include "platform/error.h"
#include "platform/fs.h"
#include "platform/locale.h"
#include "tracks/check.h"
#include "tracks/tracks.h"

namespace corvane::cli {

namespace {

// Walks the menu tree depth first and turns each track leaf into a display entry. Its folder path
// is the captions held in parents, so parents must hold the enclosing captions on entry. The push
// before each descent and the pop after it keep parents equal to the current node's path, and
// leave it as it was on return.
void CollectTrackEntries(const viewer::MenuNode& node, std::vector<std::string>& parents,
                         tracks::DisplayList& entries) {
    for (const viewer::MenuNode& child : node.children) {
        if (child.isTrack) {
            entries.push_back(map::TrackEntry::FromMenu(parents, child.caption, child.hint));
        } else {
            parents.push_back(child.caption);
            CollectTrackEntries(child, parents, entries);
            parents.pop_back();
        }
    }
}

// Adds "s" to every count but one: Plural(1, "problem") gives "1 problem", while Plural(0, "track
// file") gives "0 track files".
std::string Plural(std::size_t n, std::string_view word) {
    return std::to_string(n) + " " + std::string(word) + (n == 1 ? "" : "s");
}

}  // namespace

int Check(const ParsedOptions& p, Io io) {
    const std::string folder = FolderOperand(p);
    const std::vector<map::TrackEntry> items = TrackEntries(p);
    RequireFolder(folder);

    // Start-up messages become report lines.
    std::ostringstream startupMessages;
    // Start::Later keeps FormCreate out of the constructor, so it runs inside the try below and
    // its Error is reported after the messages gathered so far.
    StartedViewer started(folder, kNoDrawingWidth, startupMessages, io.records,
                          StartedViewer::Start::Later);
    viewer::Viewer* v = started.viewer.get();
    std::size_t startupProblems = 0;
    // Each line the viewer wrote counts as one start-up problem. Emptying the stream afterwards
    // keeps the second call from printing or counting those lines again.
    auto startupLines = [&] {
        std::istringstream in(startupMessages.str());
        std::string line;
        while (std::getline(in, line)) {
            io.out << line << '\n';
            ++startupProblems;
        }
        startupMessages.str("");
    };
    try {
        v->FormCreate();
    } catch (const Error& e) {
        startupLines();
        io.out << e.what() << '\n';
        io.out << "start-up failed; no track file checked\n";
        return kFailure;
    }
    startupLines();
    // The chromosome blocks: lines that load but do not draw as written.
    const std::string chromosomesPath = v->Folders().data + "chromosomes";
    // A chromosomes file that cannot be read counts as a single start-up problem, and the check
    // goes on to the track files.
    try {
        for (const genome::LineProblem& problem :
             genome::CheckChromosomesText(platform::ReadTextFile(chromosomesPath))) {
            io.out << chromosomesPath << ':' << problem.line << ": " << problem.reason << '\n';
            ++startupProblems;
        }
    } catch (const Error& e) {
        io.out << e.what() << '\n';
        ++startupProblems;
    }

    tracks::DisplayList entries;
    // With --track, only the named files are checked; otherwise every track in the folder menus
    // is, each top menu's caption starting its path.
    if (p.Has("track")) {
        for (const map::TrackEntry& t : items) {
            tracks::AddToDisplayList(entries, t);
        }
    } else {
        for (const viewer::MenuNode& top : v->FolderMenus()) {
            std::vector<std::string> parents{top.caption};
            CollectTrackEntries(top, parents, entries);
        }
    }

    const genome::ChromosomeLookup chromosomes(v->Genome());
    const tracks::CheckContext ctx{v->Genome(), chromosomes, platform::DecimalSeparator()};
    std::size_t badFiles = 0;
    std::size_t trackProblems = 0;
    for (const map::TrackEntry& entry : entries) {
        const tracks::TrackCheck result = tracks::CheckTrack(ctx, v->Folders().program, entry);
        // badFiles counts files with at least one problem, while trackProblems counts every
        // problem.
        if (!result.problems.empty())
            ++badFiles;
        for (const tracks::RowProblem& problem : result.problems) {
            io.out << result.path;
            // A problem with a line of 0 or less gets no line number, only the file's path.
            if (problem.line > 0)
                io.out << ':' << problem.line;
            io.out << ": " << problem.reason << '\n';
        }
        trackProblems += result.problems.size();
    }
    const std::string checked = Plural(entries.size(), "track file") + " checked";
    if (startupProblems + trackProblems == 0) {
        io.out << "no problems; " << checked << '\n';
        return kOk;
    }
    // For example, 3 problems in 2 of 5 files plus 1 at start-up prints "4 problems: 3 in 2 of 5
    // track files checked, 1 at start-up".
    io.out << Plural(startupProblems + trackProblems, "problem") << ": " << trackProblems << " in "
           << badFiles << " of " << checked << ", " << startupProblems << " at start-up\n";
    return kFailure;
}

}  // namespace corvane::cli
