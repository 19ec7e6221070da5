/*
 * Holds the usage text of the tool and of each subcommand as compile-time string views, and for
 * each subcommand the table of options it accepts. Each table entry gives an option's long name, a
 * one-letter short form or '\0' for none, and two flags. In every table the first flag is true
 * exactly for the options whose help text shows a value after them. The second flag is true only
 * for --track and --track-file, the options the help texts call repeatable. A help text and its
 * table describe the same options, so an option added to one belongs in the other too.
 */
#pragma once
// The command-line tool's help texts and the options each subcommand takes.

#include <array>
#include <string_view>

#include "cli/options.h"

namespace corvane::cli {

// Top-level usage. It names every subcommand and sets the exit-status scheme (0 success, 1
// command-line mistake, 2 an error the window would report) that the subcommand texts refine;
// locate, for one, also uses 1 for a text without a match. Its only option besides help is
// --version, the single entry of kToolOptions.
inline constexpr std::string_view kToolHelp =
    "Usage: corvane-cli SUBCOMMAND FOLDER [OPTION]...\n"
    "Does the viewer's jobs without a window, with the viewer's own code: the same pictures\n"
    "and the same messages. FOLDER is a program folder (the one holding _data/).\n"
    "\n"
    "Subcommands:\n"
    "  render      the map the window shows for a given width, range and tracks, as an image\n"
    "  genome-map  the whole genome 10000 pixels wide, as 'Save Genome Map' draws it\n"
    "  list        the gene list dialog's listing of a selection, to standard output\n"
    "  fragment    the FASTA fragment of a chromosome, into _seqs/ as the dialog's export\n"
    "  search      a gene search (quick or list) by ID or name, its track written into temp/\n"
    "  locate      where texts typed into the locus box lead: chromosomes, genes by ID or name\n"
    "  check       start-up and track files: every row not drawn as written, and why\n"
    "  demo        writes the demo genome into a new folder, to try the program on\n"
    "  import      a genome from FASTA and GFF3/GTF, or a track from BED, bedGraph, wiggle,\n"
    "              GFF3, GTF, VCF or BLAST tabular files, or read depth from BAM, CRAM, SAM\n"
    "\n"
    "Run 'corvane-cli SUBCOMMAND --help' for the options of a subcommand.\n"
    "\n"
    "Options:\n"
    "  -h, --help     show this help and exit\n"
    "      --version  show the version and the commit it was built from, and exit\n"
    "\n"
    "Messages the window shows in a message box are written to standard error with the same\n"
    "text. Exit status: 0 success; 1 a mistake in the command line; 2 an error the window\n"
    "would report (a missing or unreadable file, a bad colour, a file that cannot be\n"
    "written), or 'check' found a problem.\n";

// Render has two usage forms: from FOLDER, where --width is needed, or from --session, where the
// width defaults to the one saved. The options described are the fourteen entries of
// kRenderOptions, one for one. The last paragraph sets which failures still give an image: a
// missing track file is only reported (exit status 0), while a colour that cannot be converted
// stops the drawing (exit status 2).
inline constexpr std::string_view kRenderHelp =
    "Usage: corvane-cli render FOLDER -o OUT --width W [OPTION]...\n"
    "   or: corvane-cli render --session FILE -o OUT [--width W] [--regions] [OPTION]...\n"
    "Draws the map that the window shows on a map panel W pixels wide, with the given range\n"
    "and tracks, and writes it to OUT (replacing it only once the new file is complete).\n"
    "With --session, the view saved in a session file (File > Save Session... in the\n"
    "window): its genome folder, tracks, range, exaggerate, at the map width it was saved at.\n"
    "\n"
    "  -o, --output OUT  the image file; its extension chooses the format: .png (8-bit RGB,\n"
    "                    no alpha), .bmp (24-bit, as 'Save Screen Map' writes it), or a\n"
    "                    vector figure: .svg, .svgz (SVG compressed with gzip) or .pdf, the\n"
    "                    map as rectangles exact at one unit per pixel, names and ruler\n"
    "                    labels as text\n"
    "      --width W     the map width in pixels (the panel's width without a scroll bar),\n"
    "                    1 to 65535\n"
    "      --first F     typed into the 'firstnt' range control, then the field left; the\n"
    "                    controls' bounds and coupling apply, as in the window\n"
    "      --last L      the same for 'lastnt', applied after --first\n"
    "      --track P     a track file, P relative to FOLDER with '/'; put on display as a\n"
    "                    click on its menu item does, in the order given (repeatable; a path\n"
    "                    given again moves to the end)\n"
    "      --track-file FILE\n"
    "                    a file opened as it is, from anywhere: bigWig, bigBed, BCF, VCF\n"
    "                    (.vcf.gz), BED, bedGraph, wiggle, GFF3, GTF or BLAST tabular, plain or\n"
    "                    gzip/bgzip-compressed; converted once into the cache folder\n"
    "                    (~/.cache/corvane/opened) and shown after the --track files, in the\n"
    "                    order given (repeatable); a file that cannot be opened: the message,\n"
    "                    exit status 2\n"
    "      --value KEY   the INFO key (such as AF) by which the variants of an opened file\n"
    "                    are shown as frequency classes; without it they are markers\n"
    "      --exaggerate  markers 10 pixels wider on the right, as File > exagerate\n"
    "      --annotate    the chromosome names in a column at the map's left and a ruler of\n"
    "                    the range above it; the map itself stays as without them\n"
    "      --chromosomes NAMES\n"
    "                    only these chromosomes (names separated by ',', drawn in genome\n"
    "                    order); an unknown name: 'Chromosome not found', exit status 2\n"
    "      --page-width MM\n"
    "                    the print width of an .svg, .svgz or .pdf figure in millimetres\n"
    "                    (1 to 10000); without it one point per pixel\n"
    "      --legend      a legend under the map: each track on display, its colour and its\n"
    "                    menu caption, then the scale (N nt/pixel); text in a figure\n"
    "      --session FILE\n"
    "                    the view of a session file in place of FOLDER and of the range,\n"
    "                    track and exaggerate options; drawn W pixels wide with --width W,\n"
    "                    else as wide as the map was when the session was saved\n"
    "      --regions     the session's regions of interest as translucent bands over the\n"
    "                    map (without it the picture is the map's alone)\n"
    "  -h, --help        show this help and exit\n"
    "\n"
    "A missing track file is reported on standard error ('File not found: ...') and the map\n"
    "is written without it (exit status 0). A colour that cannot be converted ends the\n"
    "drawing: the message, no image, exit status 2. The tracks and regions of a session\n"
    "that are gone are named on standard error and left out (exit status 0); a session\n"
    "file that cannot be read is refused with what is wrong and where (exit status 2).\n"
    "\n"
    "Example: corvane-cli render demo -o map.png --width 1920 --track \"Genes/all genes.posn\"\n";

// Check prints one PATH:LINE: REASON line per problem, or PATH: REASON for a whole file, then a
// summary. Its exit status is only 0 or 2. Its single option, --track, is repeatable, as in
// kCheckOptions; without it every track file of the folder menus is checked.
inline constexpr std::string_view kCheckHelp =
    "Usage: corvane-cli check FOLDER [--track P]...\n"
    "Runs the viewer's start-up on FOLDER (working folders, genome files, the gene files and\n"
    "statistics of _stats/), checks the chromosome lines, then reads track files as a redraw\n"
    "does, and prints every line that is not drawn as written, and why, one per line:\n"
    "  PATH:LINE: REASON\n"
    "(PATH: REASON for a problem of a whole file), then a summary line. Reasons: too few\n"
    "fields, an unknown chromosome, a number that does not parse (and the value used\n"
    "instead), a colour that cannot be converted (where a redraw would stop), a graph whose\n"
    "value range is empty; for chromosome lines a missing '=', a length that is not an\n"
    "integer above 0, a name given twice.\n"
    "\n"
    "      --track P  check this track file, P relative to FOLDER with '/' (repeatable);\n"
    "                 without it every track file of the folder menus is checked\n"
    "  -h, --help     show this help and exit\n"
    "\n"
    "Exit status 0 when nothing is wrong, 2 when anything is.\n";

// Genome-map takes a subset of render's options: no --width, --first, --last, --session or
// --regions, because the whole genome is always drawn at one fixed width. The nine options it
// lists are those of kGenomeMapOptions.
inline constexpr std::string_view kGenomeMapHelp =
    "Usage: corvane-cli genome-map FOLDER -o OUT [--track P]... [--exaggerate] [--annotate]\n"
    "                              [--chromosomes NAMES] [--page-width MM] [--legend]\n"
    "Draws the whole genome 10000 pixels wide with one lane per track, as the window's 'Save\n"
    "Genome Map' does, and writes it to OUT (replacing it only once the new file is\n"
    "complete).\n"
    "\n"
    "  -o, --output OUT  the image file: .png (8-bit RGB, no alpha), .bmp (24-bit, as 'Save\n"
    "                    Genome Map' writes genome_map.bmp), .svg, .svgz or .pdf (as for\n"
    "                    'render')\n"
    "      --track P     a track file, P relative to FOLDER with '/' (repeatable)\n"
    "      --track-file FILE, --value KEY\n"
    "                    a file opened as it is, as for 'render' (repeatable)\n"
    "      --exaggerate  markers 10 pixels wider on the right, as File > exagerate\n"
    "      --annotate    the chromosome names in a column at the map's left and a ruler\n"
    "                    above it; the map itself stays as without them\n"
    "      --chromosomes NAMES\n"
    "                    only these chromosomes, as for 'render'\n"
    "      --page-width MM\n"
    "                    the print width of a figure, as for 'render'\n"
    "      --legend      a legend under the map, as for 'render'\n"
    "  -h, --help        show this help and exit\n";

// Search has two forms. --id runs the quick search into temp/temp.posn; --ids with --name runs the
// list search into temp/N.posn. --colour is needed in both. The same digits FF0000 mean red after
// '#' but blue after 0x or '$', because the number form is laid out 0x00BBGGRR. The import help
// and import track's colour error use the same rule (0x0000FF is red).
inline constexpr std::string_view kSearchHelp =
    "Usage: corvane-cli search FOLDER --id ID --colour C\n"
    "   or: corvane-cli search FOLDER --ids FILE --name N --colour C\n"
    "Runs a gene ID search as the window does and writes its position track into temp/:\n"
    "the quick search for one ID (exactly as given, letter case included) into temp/temp.posn,\n"
    "or the list search for the IDs of FILE into temp/N.posn. Nothing is printed on success.\n"
    "An ID that no gene line carries but that is a gene's name (_data/gene_names, letter case\n"
    "ignored) finds that name's genes, as in the window.\n"
    "\n"
    "      --id ID      the quick search's gene ID or name; without a match the window's\n"
    "                   warning is written, nothing else, and the exit status is 2\n"
    "      --ids FILE   the list search: FILE (relative to the current folder) is read as the\n"
    "                   text pasted into the ID-list dialog\n"
    "      --name N     the list's name: the result is temp/N.posn\n"
    "      --colour C   the result track's colour: an identifier such as clRed, #RRGGBB (red\n"
    "                   first: #FF0000 is red) or a number laid out 0x00BBGGRR as in the\n"
    "                   colour files (blue first: 0xFF0000 and $FF0000 are blue)\n"
    "  -h, --help       show this help and exit\n";

// Locate takes only operands (kLocateOptions is empty) and prints six tab-separated columns per
// match. Exit status 1 covers both a text without a match and a command-line mistake, unlike the
// top-level scheme, where 1 is only the latter.
inline constexpr std::string_view kLocateHelp =
    "Usage: corvane-cli locate FOLDER TEXT...\n"
    "Prints, for each TEXT, every place it names as the locus box reads it, one line each:\n"
    "  TEXT<TAB>chromosome<TAB>start<TAB>end<TAB>ID<TAB>matched-as\n"
    "matched-as is 'chromosome' (its name, letter case ignored, or an alias; ID is '.'), 'ID'\n"
    "(a gene whose ID equals TEXT, letter case ignored), or the kind of a gene's name that\n"
    "equals TEXT (letter case ignored: Name, Alias, gene_name, locus_tag, ... as\n"
    "_data/gene_names keeps them); each gene once, in the genes file's order. A TEXT that\n"
    "names none of these but a stretch (II:100-200) or a position (II:150) gives that, as\n"
    "'stretch' or 'position'. Nothing is written.\n"
    "\n"
    "  -h, --help  show this help and exit\n"
    "\n"
    "Exit status: 0 every TEXT matched; 1 a TEXT without a match ('no match for' on standard\n"
    "error) or a mistake in the command line; 2 a genome that cannot be read.\n";

// List has two forms: named chromosomes with --from and --to, or a simulated drag (--select) on a
// view described as for render. --chromosomes is one value of comma-separated names, which is why
// its table entry is not repeatable.
inline constexpr std::string_view kListHelp =
    "Usage: corvane-cli list FOLDER --chromosomes NAME[,NAME...] --from A --to B [--track P]...\n"
    "   or: corvane-cli list FOLDER --select X1,Y1,X2,Y2 --width W [--first F] [--last L]\n"
    "                        [--track P]...\n"
    "Writes the listing that the gene list dialog shows for a selection to standard output: per\n"
    "track on display a title line, the rows on the selected chromosomes that overlap the\n"
    "range (their length inserted as the second column), and an empty line. Every line ends\n"
    "with LF.\n"
    "\n"
    "      --chromosomes NAMES  the selected chromosomes, named as in _data/chromosomes (letter\n"
    "                           case ignored), listed in chromosome order whatever the order\n"
    "                           given; an unknown name is an error (exit status 2)\n"
    "      --from A, --to B     the selected range; as from a drag, the two are put in order\n"
    "                           and a range starting below 1 starts at 1\n"
    "      --select X1,Y1,X2,Y2 a left-button drag over the map from (X1,Y1) to (X2,Y2), in\n"
    "                           map pixels, on the view that --width, --first, --last and\n"
    "                           --track describe (as for 'render'); a drag that crosses no\n"
    "                           chromosome block lists nothing\n"
    "      --width W            the map width in pixels, with --select\n"
    "      --first F, --last L  the range controls' values, with --select\n"
    "      --track P            a track file, P relative to FOLDER with '/' (repeatable)\n"
    "      --track-file FILE, --value KEY\n"
    "                           a file opened as it is, as for 'render' (repeatable)\n"
    "  -h, --help               show this help and exit\n"
    "\n"
    "A track file that cannot be read ends the listing: the message, exit status 2.\n";

// Fragment takes only its four operands. Fragment() orders A and B through SelectionRange. It
// counts warnings raised after start-up as a failure, which is how the dialog's missing-FASTA
// warning ends with a failing status here.
inline constexpr std::string_view kFragmentHelp =
    "Usage: corvane-cli fragment FOLDER NAME A B\n"
    "Cuts nucleotides A to B of chromosome NAME (letter case ignored) from _data/NAME.fasta\n"
    "and writes _seqs/NAME_fragment.fasta, as the gene list dialog's 'Save Chromosome\n"
    "Sequence(s)' does. As from a drag, A and B are put in order and A is raised to 1.\n"
    "Nothing is printed on success. A missing FASTA file gives the dialog's warning on\n"
    "standard error, writes nothing and ends with exit status 2, as does an unknown NAME.\n"
    "\n"
    "  -h, --help  show this help and exit\n";

// Restates the contract of WriteDemoFolder in demo.h for the user: FOLDER must be new or empty,
// and the genome is written beside it and moved into place only once complete.
inline constexpr std::string_view kDemoHelp =
    "Usage: corvane-cli demo FOLDER\n"
    "Writes the demo genome into FOLDER, which must be new or an empty folder: four\n"
    "chromosomes with their sequences, about 14000 genes, colour aliases, and track folders\n"
    "with one file of every kind (Genes, Homology, Expression, Composition). The files are\n"
    "the same on every machine. The genome is written beside FOLDER and moved into place when\n"
    "complete, so a failed run leaves nothing half-made. On success one line says where the\n"
    "genome was written and how to open it.\n"
    "\n"
    "  -h, --help  show this help and exit\n"
    "\n"
    "Example: corvane-cli demo demo && corvane-cli render demo -o map.png --width 1920\n";

// Demo takes no options, only its FOLDER operand.
inline constexpr std::array<OptionInfo, 0> kDemoOptions = {};
// --version takes no value and has no short form.
inline constexpr std::array<OptionInfo, 1> kToolOptions = {{{"version", '\0', false, false}}};
// Render's fourteen options, matching kRenderHelp. Only --output has a short form ('o'), and only
// --track and --track-file may be repeated.
inline constexpr std::array<OptionInfo, 14> kRenderOptions = {{{"output", 'o', true, false},
                                                               {"session", '\0', true, false},
                                                               {"regions", '\0', false, false},
                                                               {"legend", '\0', false, false},
                                                               {"chromosomes", '\0', true, false},
                                                               {"page-width", '\0', true, false},
                                                               {"width", '\0', true, false},
                                                               {"first", '\0', true, false},
                                                               {"last", '\0', true, false},
                                                               {"track", '\0', true, true},
                                                               {"track-file", '\0', true, true},
                                                               {"value", '\0', true, false},
                                                               {"exaggerate", '\0', false, false},
                                                               {"annotate", '\0', false, false}}};
// Check's single option: --track, with a value, repeatable.
inline constexpr std::array<OptionInfo, 1> kCheckOptions = {{{"track", '\0', true, true}}};
// Both of kListHelp's usage forms share this one table. --chromosomes is a single comma-separated
// value, not a repeatable option.
inline constexpr std::array<OptionInfo, 10> kListOptions = {{{"chromosomes", '\0', true, false},
                                                             {"from", '\0', true, false},
                                                             {"to", '\0', true, false},
                                                             {"select", '\0', true, false},
                                                             {"width", '\0', true, false},
                                                             {"first", '\0', true, false},
                                                             {"last", '\0', true, false},
                                                             {"track", '\0', true, true},
                                                             {"track-file", '\0', true, true},
                                                             {"value", '\0', true, false}}};
// Fragment takes only operands: FOLDER NAME A B.
inline constexpr std::array<OptionInfo, 0> kFragmentOptions = {};
// Locate takes only operands: FOLDER and one or more TEXTs.
inline constexpr std::array<OptionInfo, 0> kLocateOptions = {};
// Render's table without --width, --first, --last, --session and --regions, since genome-map
// always draws the whole genome at a fixed width.
inline constexpr std::array<OptionInfo, 9> kGenomeMapOptions = {{{"output", 'o', true, false},
                                                                 {"legend", '\0', false, false},
                                                                 {"chromosomes", '\0', true, false},
                                                                 {"page-width", '\0', true, false},
                                                                 {"track", '\0', true, true},
                                                                 {"track-file", '\0', true, true},
                                                                 {"value", '\0', true, false},
                                                                 {"exaggerate", '\0', false, false},
                                                                 {"annotate", '\0', false, false}}};
// Search's four value options, shared by the quick form (--id) and the list form (--ids with
// --name). Only the British spelling 'colour' is accepted here.
inline constexpr std::array<OptionInfo, 4> kSearchOptions = {{{"id", '\0', true, false},
                                                              {"ids", '\0', true, false},
                                                              {"name", '\0', true, false},
                                                              {"colour", '\0', true, false}}};

}  // namespace corvane::cli
