// Track import: a file of another tool becomes a track file of one of the five kinds.

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <filesystem>

#include "genome/genome.h"
#include "import/internal.h"
#include "import/track_convert.h"
#include "platform/error.h"
#include "platform/locale.h"
#include "text/quoted.h"

namespace corvane::import {

namespace {

std::string Lower(std::string_view s) {
    return platform::LowerCase(s);
}

std::string Absolute(const std::string& path) {
    std::filesystem::path p(path);
    if (p.is_relative())
        p = std::filesystem::current_path() / p;
    return p.lexically_normal().string();
}

std::string ParentOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == 0 || slash == std::string::npos ? std::string("/") : path.substr(0, slash);
}

bool HoldsChromosomes(const std::string& folder) {
    return platform::FileExists((folder == "/" ? std::string() : folder) + "/_data/chromosomes");
}

}  // namespace

std::string ProgramFolderOfTrack(const std::string& destination) {
    const std::string dest = Absolute(destination);
    std::string folder = ParentOf(dest);
    if (HoldsChromosomes(folder)) {
        throw Error("A track goes into a track folder below \"" + folder + "/\", for example " +
                    folder + "/Tracks/" + dest.substr(dest.rfind('/') + 1));
    }
    while (folder != "/") {
        folder = ParentOf(folder);
        if (HoldsChromosomes(folder))
            return folder == "/" ? folder : folder + "/";
    }
    throw Error("No genome folder (one holding _data/chromosomes) holds \"" + dest + "\"");
}

namespace {

// The import of either form: program is the genome's program folder when the caller gives it
// (a conversion into the cache), empty when it is the one above the destination (a track of the
// menus).
TrackResult Convert(const std::string& givenProgram, const std::string& destination,
                    const std::string& source, const TrackOptions& options, Observer& observer) {
    TrackResult result;
    const std::string dest = Absolute(destination);
    result.destination = dest;
    const std::size_t slash = dest.rfind('/');
    const std::string fileName = dest.substr(slash + 1);
    const std::size_t dot = fileName.rfind('.');
    result.kind = dot == std::string::npos ? std::string() : Lower(fileName.substr(dot + 1));
    const std::vector<std::string_view> allKinds = {"posn", "blast", "expr", "freq", "graph"};
    if (std::find(allKinds.begin(), allKinds.end(), result.kind) == allKinds.end()) {
        throw Error("\"" + fileName +
                    "\" is no track name: it ends in .posn, .blast, .expr, .freq or .graph");
    }
    if (dot == 0)
        throw Error("\"" + fileName + "\" has no name before its extension");

    result.format = options.format != Format::Unknown ? options.format : DetectFormat(source);
    if (result.format == Format::Unknown) {
        if (detail::IsStream(source)) {
            throw Error("The format of \"" + MessagePath(source) +
                        "\" is not known from its name, and a pipe is read only once: name it "
                        "(bed, bedgraph, wig, gff3, gtf, vcf, blast, bam, cram, sam)");
        }
        if (!platform::FileExists(source))
            throw CannotOpenFile(source, SystemReason(ENOENT));
        // A file of another kind says so (the reader's first look throws for NUL bytes).
        detail::LineReader(source, observer)
            .ForEach([](std::string_view, std::uint64_t) { return false; }, [](std::uint64_t) {});
        throw Error("The format of \"" + MessagePath(source) +
                    "\" is not known from its name or content; name it (bed, bedgraph, wig, "
                    "gff3, gtf, vcf, blast, bam, cram, sam, bigwig, bigbed, bcf)");
    }
    if (TextFormatOf(result.format) != result.format) {
        // A binary format is read through its library, from a file of that format only.
        if (detail::IsStream(source)) {
            throw Error("A " + std::string(FormatName(result.format)) +
                        " file is read from a file, not from a pipe: \"" + MessagePath(source) +
                        "\"");
        }
        if (!platform::FileExists(source) && !platform::FolderExists(source))
            throw CannotOpenFile(source, SystemReason(ENOENT));
        if (BinaryFormatOf(source) != result.format) {
            throw CannotOpenFile(source, "Not a readable " +
                                             std::string(FormatName(result.format)) +
                                             " file: its first bytes are not those of one (it "
                                             "is of another kind, damaged or cut short)");
        }
    }
    const std::vector<std::string_view> kinds = KindsFor(result.format);
    if (std::find(kinds.begin(), kinds.end(), result.kind) == kinds.end()) {
        std::string list;
        for (const std::string_view k : kinds)
            list += (list.empty() ? "." : " or .") + std::string(k);
        throw Error("A " + std::string(FormatName(result.format)) + " file becomes a " + list +
                    " track, not ." + result.kind);
    }
    const bool region = !options.region.chromosome.empty();
    if (region && result.format != Format::Bam && result.format != Format::Cram)
        throw Error("Only a BAM or CRAM file with its index is converted one region at a time");
    if (result.kind == "freq" && options.valueKey.empty())
        throw Error("A freq track from VCF needs the INFO key of its value (such as AF)");

    const std::string program = givenProgram.empty() ? ProgramFolderOfTrack(dest) : givenProgram;
    if (givenProgram.empty()) {
        const std::string relative = dest.substr(program.size());
        if (relative.front() == '_' || relative.front() == '.') {
            throw Error("\"" + dest +
                        "\" would show in no menu: track folders do not begin with "
                        "\"_\" or \".\"");
        }
    }
    if (platform::FolderExists(dest))
        throw CannotCreateFile(dest, SystemReason(EISDIR));
    if (platform::FileExists(dest) && !options.force)
        throw Error("\"" + dest + "\" exists already; it is replaced only when forced");

    detail::ProgramChromosomes chromosomes = detail::ReadProgramChromosomes(program, observer);
    detail::ChromosomeMatcher matcher(std::move(chromosomes.names), options.renameFile,
                                      options.renameText);
    // Opens the input before anything is made, so a missing file makes nothing. A pipe is
    // opened once, by the reader.
    if (!detail::IsStream(source))
        detail::InputFile probe(source);

    detail::CreatedFolders folders;
    if (givenProgram.empty())
        folders.MakeParents(program, dest);
    // The rows are converted here and written on a thread of their own. Declared in this
    // order, a failure stops the thread first, then removes the unfinished file, then the
    // folders made for it.
    const auto file = std::make_shared<platform::AtomicFileWriter>(dest);
    platform::WriteBehind behind;
    detail::RowBuffer out(behind, file);
    detail::TrackConverter converter(source, result.kind, result.format, options, matcher, observer,
                                     out);
    converter.SetLengths(chromosomes.lengths);
    converter.SetFolders(program, ParentOf(dest) + "/");
    converter.Run(result);
    out.Finish();
    // One region of alignments may hold no read: its track has no rows.
    if (result.rows == 0 && !region) {
        throw Error("No row of \"" + source + "\" could be converted; nothing was written (" +
                    result.Summary() + ")");
    }
    // Every piece is written (Finish waited for them): the range goes into its room.
    if (const std::string range = converter.FinalRangeHeader(result); !range.empty())
        file->Overwrite(converter.RangeOffset(), range);
    behind.Commit(file);
    behind.Finish();
    folders.Keep();
    return result;
}

}  // namespace

TrackResult ImportTrack(const std::string& destination, const std::string& source,
                        const TrackOptions& options, Observer& observer) {
    return Convert({}, destination, source, options, observer);
}

TrackResult ConvertTrack(const std::string& programFolder, const std::string& destination,
                         const std::string& source, const TrackOptions& options,
                         Observer& observer) {
    if (programFolder.empty())
        throw Error("No genome folder was given for the conversion of \"" + source + "\"");
    std::string program = Absolute(programFolder);
    if (!program.ends_with('/'))
        program += '/';
    return Convert(program, destination, source, options, observer);
}

bool ParseRangeOption(std::string_view text, TrackOptions& options) {
    using Range = TrackOptions::Range;
    if (text == "auto" || text == "full") {
        options.range = text == "auto" ? Range::Auto : Range::Full;
        return true;
    }
    // MIN:MAX; a negative MIN has its own '-', so the first ':' after the first character
    // separates them.
    const std::size_t colon = text.find(':', 1);
    if (colon == std::string_view::npos)
        return false;
    const std::string_view a = text.substr(0, colon);
    const std::string_view b = text.substr(colon + 1);
    if (!detail::IsDecimal(a) || !detail::IsDecimal(b))
        return false;
    double low = 0;
    double high = 0;
    std::from_chars(a.data() + (a.front() == '+'), a.data() + a.size(), low);
    std::from_chars(b.data() + (b.front() == '+'), b.data() + b.size(), high);
    // The reader ignores a range whose ends are both 0 and draws nothing over an empty one.
    if (!(high > low))
        return false;
    options.range = Range::Fixed;
    options.rangeMin = std::string(a);
    options.rangeMax = std::string(b);
    return true;
}

namespace {

// A 1-based position with optional ',' between its digits; false for anything else or 0.
bool RegionPosition(std::string_view text, std::int64_t& value) {
    std::string digits;
    for (const char c : text) {
        if (c != ',')
            digits.push_back(c);
    }
    return !digits.empty() && detail::ParsePosition(digits, value) && value >= 1 &&
           value <= INT32_MAX;
}

}  // namespace

bool ParseRegionOption(std::string_view text, TrackOptions& options) {
    TrackOptions::Region region;
    region.chromosome = std::string(text);
    // A name may hold ':' itself: only a last ':' followed by positions begins them.
    const std::size_t colon = text.rfind(':');
    if (colon != std::string_view::npos && colon > 0) {
        const std::string_view stretch = text.substr(colon + 1);
        const std::size_t dash = stretch.find('-');
        const std::string_view a = stretch.substr(0, dash);
        const std::string_view b =
            dash == std::string_view::npos ? std::string_view() : stretch.substr(dash + 1);
        std::int64_t first = 0;
        std::int64_t last = 0;
        // What is written as positions must be good positions; other text is part of the name.
        const bool positions =
            !stretch.empty() && stretch.find_first_not_of("0123456789,-") == std::string_view::npos;
        if (positions && !(RegionPosition(a, first) && (b.empty() || RegionPosition(b, last))))
            return false;
        if (positions) {
            if (dash == std::string_view::npos)
                last = first;  // "CHR:A" is the one base A
            if (last != 0 && last < first)
                return false;
            region.chromosome = std::string(text.substr(0, colon));
            region.first = first;
            region.last = last;
        }
    }
    if (region.chromosome.empty())
        return false;
    options.region = std::move(region);
    return true;
}

bool IsNumberText(std::string_view text) {
    return detail::IsDecimal(text);
}

bool IsEvalueText(std::string_view text) {
    return detail::IsEvalue(text);
}

void CheckColourText(const std::string& programFolder, std::string_view colour) {
    genome::Genome g;
    genome::LoadColours(g, genome::Folders::For(programFolder));
    genome::ResolveColour(g.colourTable, colour);
}

std::string TrackResult::Summary() const {
    std::string s = std::to_string(rows) + (rows == 1 ? " row" : " rows") + " written";
    if (reads > 0)
        s += " from the depth of " + std::to_string(reads) + (reads == 1 ? " read" : " reads");
    std::vector<std::string> skipped;
    if (malformed > 0)
        skipped.push_back(std::to_string(malformed) + " malformed");
    if (unknownRows > 0) {
        std::string u = std::to_string(unknownRows) + " on unknown chromosomes (";
        std::size_t shown = 0;
        for (const auto& [name, count] : unknownNames) {
            if (shown == 5)
                break;
            u += (shown++ ? ", " : "") + text::ShownWord(name) + " " + std::to_string(count);
        }
        if (unknownNames.size() > 5 || unknownNames.size() == 1000)
            u += ", ...";
        skipped.push_back(u + ")");
    }
    if (readsLeftOut > 0)
        skipped.push_back(std::to_string(readsLeftOut) + (readsLeftOut == 1 ? " read" : " reads") +
                          " left out by the filters");
    if (withoutValue > 0)
        skipped.push_back(std::to_string(withoutValue) + " without a value");
    if (beyondEnd > 0) {
        s += " (" + std::to_string(beyondEnd) +
             (beyondEnd == 1 ? " row reaches past its" : " rows reach past their") +
             " chromosome's end, where nothing is drawn)";
    }
    if (!skipped.empty()) {
        s += "; skipped ";
        for (std::size_t i = 0; i < skipped.size(); ++i)
            s += (i ? ", " : "") + skipped[i];
    }
    if (!range.empty())
        s += "; " + range;
    if (!hint.empty())
        s += "; " + hint;
    return s;
}

}  // namespace corvane::import
