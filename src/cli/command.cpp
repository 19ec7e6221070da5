// The subcommands' shared pieces: operands and options read as the window's controls take them,
// and a viewer started as the window starts.

#include "cli/command.h"

#include "map/subset.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <utility>

#include "platform/error.h"
#include "platform/fs.h"
#include "platform/locale.h"
#include "text/fields.h"
#include "text/numbers.h"
#include "tracks/records/record_store.h"
#include "tracks/tracks.h"
#include "viewer/opened_tracks.h"

namespace corvane::cli {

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

map::TrackEntry TrackEntryOfPath(const std::string& path) {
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
    const std::string file = parts.back();
    parts.pop_back();
    // One folder entry's name: its kind is the text after its last '.', its caption the text
    // before it, whatever else the name holds.
    const std::size_t dot = file.rfind('.');
    std::optional<map::TrackEntry> entry;
    if (dot != std::string::npos)
        entry = map::TrackEntry::FromMenu(parts, file.substr(0, dot),
                                          platform::LowerCase(file.substr(dot + 1)));
    if (!entry || entry->Kind() == map::TrackKind::Unknown)
        throw UsageError("--track '" + path +
                         "': not a track file (the extension must be posn, blast, expr, freq or "
                         "graph)");
    return *entry;
}

std::vector<map::TrackEntry> TrackEntries(const ParsedOptions& p) {
    std::vector<map::TrackEntry> entries;
    for (const std::string& path : p.All("track"))
        entries.push_back(TrackEntryOfPath(path));
    return entries;
}

namespace {

// The lines an opened file's conversion skipped: the first few, then how many more.
class OpenMessages : public import::Observer {
  public:
    explicit OpenMessages(std::ostream& out) : out_(out) {}
    ~OpenMessages() override {
        if (count_ > kShown)
            out_ << "... " << (count_ - kShown) << " more lines skipped\n";
    }
    OpenMessages(const OpenMessages&) = delete;
    OpenMessages& operator=(const OpenMessages&) = delete;
    void Problem(const import::LineProblem& problem) override {
        if (++count_ <= kShown)
            out_ << problem.file << ":" << problem.line << ": " << problem.reason << "\n";
    }

  private:
    static constexpr std::uint64_t kShown = 20;
    std::ostream& out_;
    std::uint64_t count_ = 0;
};

}  // namespace

std::vector<map::TrackEntry> OpenedTrackEntries(const ParsedOptions& p, const std::string& folder,
                                                std::ostream& messages) {
    std::vector<map::TrackEntry> entries;
    if (p.Has("value") && !p.Has("track-file"))
        throw UsageError("--value goes with --track-file");
    import::TrackOptions options;
    if (p.Has("value")) {
        options.valueKey = p.Last("value").value_or("");
        if (options.valueKey.empty())
            throw UsageError("--value: an INFO key such as AF is needed");
    }
    for (const std::string& path : p.All("track-file")) {
        if (path.empty())
            throw UsageError("--track-file: no file named");
        entries.push_back(OpenedTrackEntry(folder, path, options, messages));
    }
    return entries;
}

map::TrackEntry OpenedTrackEntry(const std::string& folder, const std::string& path,
                                 const import::TrackOptions& options, std::ostream& messages) {
    OpenMessages observer(messages);
    const viewer::OpenedTrack opened = viewer::OpenTrackFile(folder, path, options, observer);
    if (!opened.message.empty())
        messages << opened.message << "\n";
    return opened.entry;
}

void RequireFolder(const std::string& folder) {
    if (!platform::FolderExists(folder))
        throw Error("Folder not found: \"" + folder + "\"");
}
// The image format an output file's extension names (letter case ignored).
map::PictureFormat ImageFormatOf(const std::string& output) {
    const std::string ext = platform::LowerCase(text::PathExtension(output));
    if (!text::PathExtension(output).empty())
        if (const auto format = map::PictureFormatOf("." + ext))
            return *format;
    throw UsageError("-o '" + output +
                     "': the file name must end in .png, .bmp, .svg, .svgz or .pdf");
}

map::PictureOptions PictureOptionsOf(const ParsedOptions& p, map::PictureFormat format) {
    map::PictureOptions o;
    o.legend = p.Has("legend");
    if (!p.Has("page-width"))
        return o;
    if (!map::IsVectorFormat(format))
        throw UsageError("--page-width: only an .svg, .svgz or .pdf figure has a print size");
    const std::string text = p.Last("page-width").value_or("");
    double mm = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), mm);
    if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size() ||
        !(mm >= map::kMinPageWidthMm && mm <= map::kMaxPageWidthMm))
        throw UsageError("--page-width '" + text +
                         "': a width in millimetres from 1 to 10000 is needed");
    o.pageWidthMm = mm;
    return o;
}

// --annotate: the names column and the ruler beside the map.
map::Annotation AnnotationOption(const ParsedOptions& p) {
    return p.Has("annotate") ? map::Annotation::NamesAndRuler : map::Annotation::None;
}

ViewOptions ReadViewOptions(const ParsedOptions& p) {
    ViewOptions o;
    o.width = WidthOption(p);
    o.first = RangeOption(p, "first");
    o.last = RangeOption(p, "last");
    o.tracks = TrackEntries(p);
    o.exaggerate = p.Has("exaggerate");
    return o;
}

// What a job needs of the view: the picture drawn and shown once; the view set up for a
// Brings a started viewer to the view the options describe, as the window's events would, and
// shows it once, or prepares it as picture says.
void ShowView(viewer::Viewer& v, const ViewOptions& o, Picture picture) {
    // Lay the map out for the panel first: the range controls couple through the map width,
    // which in the window is known before anyone can type into them.
    v.LayoutMap();
    if (o.exaggerate)
        v.Exagerate1Click();
    for (const map::TrackEntry& t : o.tracks)
        v.ShowTrack(t);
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

// A nucleotide range as a selection gives it: ordered, the first raised to 1.
std::pair<std::int32_t, std::int32_t> SelectionRange(std::int32_t a, std::int32_t b) {
    if (a > b)
        std::swap(a, b);
    return {a < 1 ? 1 : a, b};
}

// The chromosome a name stands for (letter case ignored, the first of equal names), as its name
// is written in the chromosomes file. Throws corvane::Error when there is none.
int ChromosomeNamed(const genome::Genome& g, const std::string& name) {
    const int n = g.FindChromosome(name);
    if (n < 1 || n > g.chromosomeIndex.Count())
        throw Error("Chromosome not found: \"" + MessageText(name) + "\"");
    return n;
}

std::vector<int> ChromosomesOption(const ParsedOptions& p, const genome::Genome& g) {
    if (!p.Has("chromosomes"))
        return {};
    const std::string list = p.Last("chromosomes").value_or("");
    if (list.empty() || list.front() == ',' || list.back() == ',' ||
        list.find(",,") != std::string::npos)
        throw UsageError("--chromosomes '" + list + "': a chromosome name is missing");
    return map::ChromosomeNumbers(g, list);
}

std::string ChromosomeName(const genome::Genome& g, int n) {
    return std::string(text::NamePart(g.chromosomeIndex[n - 1]));
}

StartedViewer::StartedViewer(const std::string& folder, int panelWidth, std::ostream& messages,
                             tracks::RecordStoreOnDemand& records, Start start)
    : host(panelWidth, messages),
      viewer(std::make_unique<viewer::Viewer>(host, folder, platform::ExecutablePath(),
                                              records.Get())) {
    if (start == Start::Create)
        viewer->FormCreate();
}

}  // namespace corvane::cli
