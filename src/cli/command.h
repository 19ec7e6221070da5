#pragma once
// What every subcommand of corvane-cli shares: its streams, the reading of its operands and
// options as the window's controls would take them, and a viewer started on a genome folder as
// the window starts. Each subcommand lives in a file of its own (render_command.cpp, ...) and
// is listed in cli.cpp.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/cli.h"
#include "cli/headless_host.h"
#include "cli/options.h"
#include "genome/genome.h"
#include "import/import.h"
#include "map/picture.h"
#include "map/track_entry.h"
#include "tracks/records/record_store.h"
#include "viewer/viewer.h"

namespace corvane::cli {

inline constexpr std::string_view kProgram = "corvane-cli";
inline constexpr int kMaxWidth = 65535;
// The panel width of the subcommands that draw nothing; it only sets the range controls'
// coupling, which they do not use.
inline constexpr int kNoDrawingWidth = 1000;

struct Io {
    std::ostream& out;
    std::ostream& err;
    // The run's track records, handed to the viewers its subcommand starts.
    tracks::RecordStoreOnDemand& records;
};

// --- operands and options ----------------------------------------------------------------------

// A program folder operand made absolute, ending in '/'.
std::string ProgramFolderOf(const std::string& operand);
// Exactly the operands named (FOLDER first), else a usage error naming the first one missing.
const std::vector<std::string>& Operands(const ParsedOptions& p,
                                         std::initializer_list<const char*> names);
// The one operand FOLDER, as a program folder.
std::string FolderOperand(const ParsedOptions& p);
// The option's last value; a usage error when it is missing.
std::string Required(const ParsedOptions& p, std::string_view name);
// --width: the map width, 1 to kMaxWidth.
int WidthOption(const ParsedOptions& p);
// A range value as typed into a control: the field takes digits and signs, and the text must be
// an integer by the integer rule.
std::optional<std::string> RangeOption(const ParsedOptions& p, std::string_view name);
// A whole number written with an optional sign and decimal digits; what names it in the message.
std::int32_t IntegerValue(const std::string& what, const std::string& text);

// A --track path relative to FOLDER as the entry of the menu item it stands for: the folders down
// to the file, the file's base name and its extension in lower case, as the folder menus build
// them. A usage error for a path that leaves FOLDER or names no track file.
map::TrackEntry TrackEntryOfPath(const std::string& path);
// Every --track, in the order given.
std::vector<map::TrackEntry> TrackEntries(const ParsedOptions& p);

// Every --track-file, converted for the genome of folder (or found in the cache) in the order
// given, with --value as the INFO key of variants; what a conversion skipped and the names that
// matched no chromosome go to messages, once. Throws corvane::Error naming the file and the
// reason for a file that cannot be opened.
std::vector<map::TrackEntry> OpenedTrackEntries(const ParsedOptions& p, const std::string& folder,
                                                std::ostream& messages);
// One file opened as it is for the genome of folder, as --track-file opens it (options: the
// conversion's, e.g. the INFO key); what it skipped goes to messages.
map::TrackEntry OpenedTrackEntry(const std::string& folder, const std::string& path,
                                 const import::TrackOptions& options, std::ostream& messages);

// "Folder not found" unless the folder exists.
void RequireFolder(const std::string& folder);

// --- pictures ----------------------------------------------------------------------------------

// The picture format an output file's extension names (letter case ignored): .png, .bmp, .svg,
// .svgz or .pdf; a usage error otherwise.
map::PictureFormat ImageFormatOf(const std::string& output);
// --page-width: the print width of an SVG or PDF figure in millimetres (a usage error for
// another format, or a width outside 1 to 10000 mm); one point per pixel without it.
map::PictureOptions PictureOptionsOf(const ParsedOptions& p, map::PictureFormat format);
// --annotate: the names column and the ruler beside the map.
map::Annotation AnnotationOption(const ParsedOptions& p);

// What the window shows: a map panel of a width, the range controls' values, the tracks on
// display and the exagerate item.
struct ViewOptions {
    int width = 0;
    std::optional<std::string> first;
    std::optional<std::string> last;
    std::vector<map::TrackEntry> tracks;
    bool exaggerate = false;
};
// The options; the --track-file entries are added by OpenedTrackEntries once the folder is known.
ViewOptions ReadViewOptions(const ParsedOptions& p);

// What a job needs of the view: the picture drawn and shown once; the view set up for a
// picture drawn into a file band by band; or the layout alone (a listing).
enum class Picture { Drawn, InBands, NotNeeded };
// Brings a started viewer to the view the options describe, as the window's events would, and
// shows it once, or prepares it as picture says.
void ShowView(viewer::Viewer& v, const ViewOptions& o, Picture picture = Picture::Drawn);

// --chromosomes a,b,c: the chromosomes named (as ChromosomeNamed finds them), ascending, each
// once; empty without the option. corvane::Error naming an unknown name.
std::vector<int> ChromosomesOption(const ParsedOptions& p, const genome::Genome& g);

// --- chromosomes and ranges --------------------------------------------------------------------

// A nucleotide range as a selection gives it: ordered, the first raised to 1.
std::pair<std::int32_t, std::int32_t> SelectionRange(std::int32_t a, std::int32_t b);
// The chromosome a name stands for (exactly, else letter case ignored, the first of equal names,
// else an alias), as its name is written in the chromosomes file. Throws corvane::Error when
// there is none.
int ChromosomeNamed(const genome::Genome& g, const std::string& name);
std::string ChromosomeName(const genome::Genome& g, int n);

// --- start-up ----------------------------------------------------------------------------------

// A viewer on a genome folder with a window-less host of a panel width whose messages go to
// messages, keeping its track records in those of the run (made now when they were not yet),
// started as the window starts (its creation handler run) unless start says the caller runs that
// itself.
class StartedViewer {
  public:
    enum class Start { Create, Later };
    StartedViewer(const std::string& folder, int panelWidth, std::ostream& messages,
                  tracks::RecordStoreOnDemand& records, Start start = Start::Create);
    StartedViewer(const StartedViewer&) = delete;
    StartedViewer& operator=(const StartedViewer&) = delete;

    HeadlessHost host;
    std::unique_ptr<viewer::Viewer> viewer;
};

// --- the subcommands ---------------------------------------------------------------------------

int Render(const ParsedOptions& p, Io io);     // render_command.cpp
int GenomeMap(const ParsedOptions& p, Io io);  // genome_map_command.cpp
int Search(const ParsedOptions& p, Io io);     // search_command.cpp
int Locate(const ParsedOptions& p, Io io);     // locate_command.cpp
int List(const ParsedOptions& p, Io io);       // list_command.cpp
int Fragment(const ParsedOptions& p, Io io);   // fragment_command.cpp
int Check(const ParsedOptions& p, Io io);      // check_command.cpp
int Demo(const ParsedOptions& p, Io io);       // demo.cpp

}  // namespace corvane::cli
