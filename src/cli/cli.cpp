#include "cli/cli.h"

#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "build_info.h"
#include "cli/demo.h"
#include "cli/headless_host.h"
#include "cli/help.h"
#include "cli/import_command.h"
#include "cli/options.h"
#include "genome/check.h"
#include "genome/genome.h"
#include "map/picture.h"
#include "platform/error.h"
#include "platform/fs.h"
#include "platform/locale.h"
#include "text/fields.h"
#include "text/numbers.h"
#include "text/textlist.h"
#include "tracks/check.h"
#include "tracks/tracks.h"
#include "viewer/viewer.h"

namespace corvane::cli {

namespace {

constexpr std::string_view kProgram = "corvane-cli";
constexpr int kMaxWidth = 65535;
// The panel width of the subcommands that draw nothing; it only sets the range controls'
// coupling, which they do not use.
constexpr int kNoDrawingWidth = 1000;

struct Io {
    std::ostream& out;
    std::ostream& err;
};

// A program folder operand made absolute, ending in '/'.
std::string ProgramFolderOf(const std::string& operand) {
    const std::array<const char*, 2> argv = {kProgram.data(), operand.c_str()};
    return platform::ProgramFolder(2, argv.data());
}

// Exactly the operands named (FOLDER first), else a usage error naming the first one missing.
const std::vector<std::string>& Operands(const ParsedOptions& p,
                                         std::initializer_list<const char*> names) {
    if (p.operands.size() < names.size())
        throw UsageError(std::string("missing ") + names.begin()[p.operands.size()]);
    if (p.operands.size() > names.size())
        throw UsageError("unexpected operand '" + p.operands[names.size()] + "'");
    return p.operands;
}

// The one operand FOLDER, as a program folder.
std::string FolderOperand(const ParsedOptions& p) {
    return ProgramFolderOf(Operands(p, {"FOLDER"})[0]);
}

std::string Required(const ParsedOptions& p, std::string_view name) {
    auto v = p.Last(name);
    if (!v)
        throw UsageError("missing required option --" + std::string(name));
    return *v;
}

int WidthOption(const ParsedOptions& p) {
    const std::string text = Required(p, "width");
    const auto v =
        text::IsDigitString(text) && text.size() <= 9 ? text::ParseInteger(text) : std::nullopt;
    if (!v || *v < 1 || *v > kMaxWidth)
        throw UsageError("--width '" + text + "' is not a width from 1 to 65535");
    return *v;
}

// A range value as typed into a control: the field takes digits and signs, and the text must be
// an integer by the integer rule.
std::optional<std::string> RangeOption(const ParsedOptions& p, std::string_view name) {
    auto v = p.Last(name);
    if (v && (v->find_first_not_of("0123456789+-") != std::string::npos || !text::ParseInteger(*v)))
        throw UsageError("--" + std::string(name) + " '" + *v + "' is not an integer");
    return v;
}

// A whole number written with an optional sign and decimal digits.
std::int32_t IntegerValue(const std::string& what, const std::string& text) {
    const auto v = text.find_first_not_of("0123456789+-") == std::string::npos
                       ? text::ParseInteger(text)
                       : std::nullopt;
    if (!v)
        throw UsageError(what + " '" + text + "' is not an integer");
    return *v;
}

// The menu item that a track path stands for: the folders down to the file, the file's base
// name and its extension in lower case, as the folder menus build them.
struct TrackItem {
    std::vector<std::string> parents;
    std::string caption;
    std::string hint;
};

TrackItem TrackItemFor(const std::string& path) {
    if (path.empty() || path.front() == '/')
        throw UsageError("--track '" + path + "': give a path relative to FOLDER");
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        if (slash == std::string::npos)
            slash = path.size();
        const std::string part = path.substr(start, slash - start);
        if (part == "..")
            throw UsageError("--track '" + path + "': the path must stay inside FOLDER");
        if (!part.empty() && part != ".")
            parts.push_back(part);
        start = slash + 1;
    }
    if (parts.empty())
        throw UsageError("--track '" + path + "': no file named");
    TrackItem item;
    const std::string file = parts.back();
    parts.pop_back();
    item.parents = std::move(parts);
    // One folder entry's name: its kind is the text after its last '.', its caption the text
    // before it, whatever else the name holds.
    const std::size_t dot = file.rfind('.');
    if (dot != std::string::npos) {
        item.caption = file.substr(0, dot);
        item.hint = platform::LowerCase(file.substr(dot + 1));
    }
    if (dot == std::string::npos || map::TrackKindOf("." + item.hint) == map::TrackKind::Unknown)
        throw UsageError("--track '" + path +
                         "': not a track file (the extension must be posn, blast, expr, freq or "
                         "graph)");
    return item;
}

std::vector<TrackItem> TrackItems(const ParsedOptions& p) {
    std::vector<TrackItem> items;
    for (const std::string& path : p.All("track"))
        items.push_back(TrackItemFor(path));
    return items;
}

std::unique_ptr<viewer::Viewer> NewViewer(HeadlessHost& host, const std::string& folder) {
    return std::make_unique<viewer::Viewer>(host, folder, platform::ExecutablePath());
}

void RequireFolder(const std::string& folder) {
    if (!platform::FolderExists(folder))
        throw Error("Folder not found: \"" + folder + "\"");
}

enum class ImageFormat { Png, Bmp };

// The image format an output file's extension names (letter case ignored).
ImageFormat ImageFormatOf(const std::string& output) {
    const std::string ext = platform::LowerCase(text::PathExtension(output));
    if (ext == "png")
        return ImageFormat::Png;
    if (ext == "bmp")
        return ImageFormat::Bmp;
    throw UsageError("-o '" + output + "': the file name must end in .png or .bmp");
}

map::PictureFormat PictureFormatFor(ImageFormat format) {
    return format == ImageFormat::Png ? map::PictureFormat::Png : map::PictureFormat::Bmp;
}

// --annotate: the names column and the ruler beside the map.
map::Annotation AnnotationOption(const ParsedOptions& p) {
    return p.Has("annotate") ? map::Annotation::NamesAndRuler : map::Annotation::None;
}

// --- the shown view ----------------------------------------------------------------------------

// What the window shows: a map panel of a width, the range controls' values, the tracks on
// display and the exagerate item.
struct ViewOptions {
    int width = 0;
    std::optional<std::string> first;
    std::optional<std::string> last;
    std::vector<TrackItem> tracks;
    bool exaggerate = false;
};

ViewOptions ReadViewOptions(const ParsedOptions& p) {
    ViewOptions o;
    o.width = WidthOption(p);
    o.first = RangeOption(p, "first");
    o.last = RangeOption(p, "last");
    o.tracks = TrackItems(p);
    o.exaggerate = p.Has("exaggerate");
    return o;
}

// What a job needs of the view: the picture drawn and shown once; the view set up for a
// picture drawn into a file band by band; or the layout alone (a listing).
enum class Picture { Drawn, InBands, NotNeeded };

// Brings a started viewer to the view the options describe, as the window's events would, and
// shows it once, or prepares it as picture says.
void ShowView(viewer::Viewer& v, const ViewOptions& o, Picture picture = Picture::Drawn) {
    // Lay the map out for the panel first: the range controls couple through the map width,
    // which in the window is known before anyone can type into them.
    v.LayoutMap();
    if (o.exaggerate)
        v.Exagerate1Click();
    for (const TrackItem& t : o.tracks)
        v.TrackMenuClick(t.parents, t.caption, t.hint);
    if (o.first) {
        v.SetFirstText(*o.first);
        v.LeaveFirst();
    }
    if (o.last) {
        v.SetLastText(*o.last);
        v.LeaveLast();
    }
    if (picture == Picture::InBands)
        return;
    // The start-up timer's expiry: the one layout, redraw and show of the finished view.
    if (picture == Picture::Drawn)
        v.Timer1Timer();
    else
        v.StartWithoutPicture();
    if (!v.MapReady())
        throw Error("The map could not be drawn");
}

// --- render ------------------------------------------------------------------------------------

int Render(const ParsedOptions& p, Io io) {
    const std::string folder = FolderOperand(p);
    const std::string output = Required(p, "output");
    const ViewOptions view = ReadViewOptions(p);
    const ImageFormat format = ImageFormatOf(output);

    RequireFolder(folder);
    HeadlessHost host(view.width, io.err);
    auto v = NewViewer(host, folder);
    v->FormCreate();
    ShowView(*v, view, Picture::InBands);
    // The picture the start-up timer's redraw would show, as "Save Screen Map" writes it, drawn
    // band by band: its memory does not grow with the number of chromosomes.
    map::PictureFileWriter out(output, PictureFormatFor(format));
    if (!v->RenderView(out, map::kBandBytes, AnnotationOption(p)))
        throw Error("The map could not be drawn");
    return host.Errors() > 0 ? kFailure : kOk;
}

// --- genome-map ----------------------------------------------------------------------------------

int GenomeMap(const ParsedOptions& p, Io io) {
    const std::string folder = FolderOperand(p);
    const std::string output = Required(p, "output");
    const ImageFormat format = ImageFormatOf(output);
    const std::vector<TrackItem> tracks = TrackItems(p);

    RequireFolder(folder);
    HeadlessHost host(kNoDrawingWidth, io.err);
    auto v = NewViewer(host, folder);
    v->FormCreate();
    if (p.Has("exaggerate"))
        v->Exagerate1Click();
    for (const TrackItem& t : tracks)
        v->TrackMenuClick(t.parents, t.caption, t.hint);
    // "Save Genome Map": the whole genome at the fixed width, with one lane per track.
    map::PictureFileWriter out(output, PictureFormatFor(format));
    if (!v->RenderGenomeMap(viewer::Viewer::kGenomeMapWidth, out, map::kBandBytes,
                            AnnotationOption(p)))
        throw Error("The map could not be drawn");
    return host.Errors() > 0 ? kFailure : kOk;
}

// --- search
// ----------------------------------------------------------------------------------------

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

    HeadlessHost host(kNoDrawingWidth, io.err);
    auto v = NewViewer(host, folder);
    v->FormCreate();
    // Start-up's warnings (a chromosome the map cannot use) do not fail the search.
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

// --- list ----------------------------------------------------------------------------------------

// A nucleotide range as a selection gives it: ordered, the first raised to 1.
std::pair<std::int32_t, std::int32_t> SelectionRange(std::int32_t a, std::int32_t b) {
    if (a > b)
        std::swap(a, b);
    return {a < 1 ? 1 : a, b};
}

// The chromosome a name stands for (letter case ignored, the first of equal names), as its name
// is written in the chromosomes file. Throws corvane::Error when there is none.
int ChromosomeNamed(const genome::Genome& g, const std::string& name) {
    const int n = g.ChromosomeNumber(name);
    if (n < 1 || n > g.chromosomeIndex.Count())
        throw Error("Chromosome not found: \"" + MessageText(name) + "\"");
    return n;
}

std::string ChromosomeName(const genome::Genome& g, int n) {
    return std::string(text::NamePart(g.chromosomeIndex[n - 1]));
}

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
        const std::vector<TrackItem> tracks = TrackItems(p);
        RequireFolder(folder);
        HeadlessHost host(kNoDrawingWidth, io.err);
        auto v = NewViewer(host, folder);
        v->FormCreate();
        for (const TrackItem& t : tracks)
            v->TrackMenuClick(t.parents, t.caption, t.hint);
        v->WriteRegionListing(RegionOfNames(v->Genome(), names, a, b), ToStream(io.out));
        return host.Errors() > 0 ? kFailure : kOk;
    }
    const std::array<int, 4> corners = SelectCorners(Required(p, "select"));
    const ViewOptions view = ReadViewOptions(p);
    RequireFolder(folder);
    HeadlessHost host(view.width, io.err);
    auto v = NewViewer(host, folder);
    v->FormCreate();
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

// --- fragment ----------------------------------------------------------------------------------

int Fragment(const ParsedOptions& p, Io io) {
    const auto& operands = Operands(p, {"FOLDER", "NAME", "A", "B"});
    const std::string folder = ProgramFolderOf(operands[0]);
    const auto [a, b] =
        SelectionRange(IntegerValue("A", operands[2]), IntegerValue("B", operands[3]));
    RequireFolder(folder);
    HeadlessHost host(kNoDrawingWidth, io.err);
    auto v = NewViewer(host, folder);
    v->FormCreate();
    const int startupWarnings = host.Warnings();
    const int n = ChromosomeNamed(v->Genome(), operands[1]);
    v->SaveSequences({ChromosomeName(v->Genome(), n)}, a, b);
    // A missing FASTA file is the dialog's warning; here nothing was written, so it fails.
    return host.Errors() + host.Warnings() - startupWarnings > 0 ? kFailure : kOk;
}

// --- check -------------------------------------------------------------------------------------

void CollectTrackEntries(const viewer::MenuNode& node, std::vector<std::string>& parents,
                         std::vector<std::string>& entries) {
    for (const viewer::MenuNode& child : node.children) {
        if (child.isTrack) {
            entries.push_back(tracks::TrackEntryFor(parents, child.caption, child.hint));
        } else {
            parents.push_back(child.caption);
            CollectTrackEntries(child, parents, entries);
            parents.pop_back();
        }
    }
}

std::string Plural(std::size_t n, std::string_view word) {
    return std::to_string(n) + " " + std::string(word) + (n == 1 ? "" : "s");
}

int Check(const ParsedOptions& p, Io io) {
    const std::string folder = FolderOperand(p);
    const std::vector<TrackItem> items = TrackItems(p);
    RequireFolder(folder);

    // Start-up messages become report lines.
    std::ostringstream startupMessages;
    HeadlessHost host(kNoDrawingWidth, startupMessages);
    auto v = NewViewer(host, folder);
    std::size_t startupProblems = 0;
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

    std::vector<std::string> entries;
    if (p.Has("track")) {
        for (const TrackItem& t : items) {
            tracks::AddToDisplayList(entries, tracks::TrackEntryFor(t.parents, t.caption, t.hint));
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
    for (const std::string& entry : entries) {
        const tracks::TrackCheck result = tracks::CheckTrack(ctx, v->Folders().program, entry);
        if (!result.problems.empty())
            ++badFiles;
        for (const tracks::RowProblem& problem : result.problems) {
            io.out << result.path;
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
    io.out << Plural(startupProblems + trackProblems, "problem") << ": " << trackProblems << " in "
           << badFiles << " of " << checked << ", " << startupProblems << " at start-up\n";
    return kFailure;
}

// --- demo --------------------------------------------------------------------------------------

int Demo(const ParsedOptions& p, Io /*io*/) {
    WriteDemoFolder(Operands(p, {"FOLDER"})[0]);
    return kOk;
}

// --- import ------------------------------------------------------------------------------------

int Import(const ParsedOptions& p, Io io) {
    return ImportCommand(p, io.out, io.err);
}

// --- dispatch ------------------------------------------------------------------------------------

struct Subcommand {
    std::string_view name;
    std::string_view help;
    std::span<const OptionInfo> options;
    int (*run)(const ParsedOptions&, Io);
};

const std::array<Subcommand, 8> kSubcommands = {{
    {"render", kRenderHelp, kRenderOptions, Render},
    {"genome-map", kGenomeMapHelp, kGenomeMapOptions, GenomeMap},
    {"search", kSearchHelp, kSearchOptions, Search},
    {"list", kListHelp, kListOptions, List},
    {"fragment", kFragmentHelp, kFragmentOptions, Fragment},
    {"check", kCheckHelp, kCheckOptions, Check},
    {"demo", kDemoHelp, kDemoOptions, Demo},
    {"import", kImportHelp, ImportOptions(), Import},
}};

int UsageFailure(Io io, const std::string& message, std::string_view subcommand) {
    io.err << kProgram << ": " << message << '\n';
    io.err << "Try '" << kProgram << (subcommand.empty() ? "" : " ") << subcommand
           << " --help' for more information.\n";
    return kUsage;
}

}  // namespace

int Run(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    Io io{out, err};
    std::string_view subcommand;
    try {
        if (args.empty() || args[0].starts_with("-")) {
            const ParsedOptions p = ParseOptions(args, kToolOptions);
            if (p.help) {
                out << kToolHelp;
                return kOk;
            }
            if (p.Has("version")) {
                out << kProgram << ' ' << build::VersionText() << '\n';
                return kOk;
            }
            throw UsageError(p.operands.empty() ? "missing SUBCOMMAND"
                                                : "options must follow the SUBCOMMAND");
        }
        const Subcommand* found = nullptr;
        for (const Subcommand& s : kSubcommands) {
            if (s.name == args[0])
                found = &s;
        }
        if (found == nullptr)
            throw UsageError("unknown subcommand '" + args[0] + "'");
        subcommand = found->name;
        const ParsedOptions p = ParseOptions(args.subspan(1), found->options);
        if (p.help) {
            out << found->help;
            return kOk;
        }
        return found->run(p, io);
    } catch (const UsageError& e) {
        return UsageFailure(io, e.what(), subcommand);
    } catch (const Error& e) {
        err << e.what() << '\n';
        return kFailure;
    } catch (const std::exception& e) {
        err << kProgram << ": " << e.what() << '\n';
        return kFailure;
    }
}

}  // namespace corvane::cli
