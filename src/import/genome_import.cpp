// Genome import: a FASTA file and an optional GFF3/GTF annotation become a _data folder, built
// beside the old one and renamed into its place.

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <unordered_set>

#include "genome/gene_names.h"
#include "import/annotation.h"
#include "import/input.h"
#include "import/row_buffer.h"
#include "platform/byte_order_mark.h"
#include "platform/error.h"
#include "platform/locale.h"
#include "platform/work_folder.h"
#include "text/quoted.h"

namespace corvane::import {

namespace {

constexpr std::size_t kLineWidth = 60;
constexpr std::size_t kFlushAt = std::size_t{1} << 20;
constexpr std::size_t kShownReasons = 5;

constexpr std::string_view kDefaultColours =
    "gene=clNavy\nexon=clBlue\nrepeat=clGray\nsnp=clRed\nhit=clGreen\ncoverage=clPurple\n"
    "up=clRed\ndown=clGreen\n";

constexpr std::string_view kBuildPrefix = ".corvane-import-";
constexpr std::string_view kAsidePrefix = ".corvane-old-";

// A folder made beside the target, removed with everything in it unless it was renamed away:
// also when the import is ended by Ctrl-C, SIGTERM or SIGHUP; after a kill -9 the next import
// clears it (ClearAbandoned).
class BuildFolder {
  public:
    explicit BuildFolder(const std::string& parent)
        : folder_(parent, kBuildPrefix, parent + "_data"), path_(folder_.Path() + "/") {
        // mkdtemp makes it private; the _data it becomes is an ordinary folder.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::chmod(folder_.Path().c_str(), 0777 & ~mask);
    }
    const std::string& Path() const { return path_; }
    // The folder without its trailing '/'.
    const std::string& Name() const { return folder_.Path(); }

  private:
    platform::WorkFolder folder_;
    std::string path_;
};

// What interrupted imports left in folder: their build folders go; an old _data moved aside
// by an import killed before the new one took its place goes back, unless a _data is there.
// Folders of imports still running are left alone.
void ClearAbandoned(const std::string& folder, const std::string& data) {
    for (auto& [path, lock] : platform::ClaimAbandonedFolders(folder, ".corvane-")) {
        const std::string name = path.substr(folder.size());
        if (name.compare(0, kAsidePrefix.size(), kAsidePrefix) == 0) {
            // The only copy of the genome when _data is missing: put back, or else kept.
            struct stat st {};
            if (::lstat(data.c_str(), &st) != 0 && errno == ENOENT) {
                ::rename(path.c_str(), data.c_str());
                continue;
            }
        } else if (name.compare(0, kBuildPrefix.size(), kBuildPrefix) != 0) {
            continue;
        }
        platform::RemoveFolderTree(path);
    }
}

// A _data that the user may not write (the folder or a file in it made read-only) is not
// replaced, as no writer replaces a read-only file: "Permission denied". The rights are the
// user's own (root may write anything, as a plain write by root would).
void RequireWritable(const std::string& data) {
    if (::faccessat(AT_FDCWD, data.c_str(), W_OK, AT_EACCESS) != 0)
        throw CannotCreateFile(data, SystemReason(errno));
    for (const platform::FolderEntry& entry : platform::ListFolder(data + "/")) {
        const std::string path = data + "/" + entry.name;
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)))
            continue;
        if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
            throw CannotCreateFile(path, SystemReason(errno));
    }
}

// One FASTA record written as the program's FASTA file: ">name", 60 bases a line, LF. The
// file is written and committed on the write-behind thread; the sync is the caller's, once for
// all files of the genome.
class RecordWriter {
  public:
    // out: the buffer of all records, flushed; it goes on with this record's file.
    RecordWriter(platform::WriteBehind& behind, detail::RowBuffer& out, const std::string& path,
                 const std::string& name)
        : behind_(behind), out_(out) {
        out_.Switch(std::make_shared<platform::AtomicFileWriter>(
            path, platform::AtomicFileWriter::Sync::ByCaller));
        out_.Append(">" + name + "\n");
    }
    void Append(const char* p, std::size_t n) {
        length_ += n;
        // The bases and a line end after each 60th.
        char* w = out_.Room(n + n / kLineWidth + 1);
        while (n > 0) {
            const std::size_t take = std::min(n, kLineWidth - column_);
            std::memcpy(w, p, take);
            w += take;
            p += take;
            n -= take;
            column_ += take;
            if (column_ == kLineWidth) {
                *w++ = '\n';
                column_ = 0;
            }
        }
        out_.Done(w);
        out_.EndRow();
    }
    std::uint64_t Length() const { return length_; }
    void Finish() {
        if (column_ > 0)
            out_.Push('\n');
        out_.Flush();
        behind_.Commit(out_.File());
        out_.Switch(nullptr);
    }

  private:
    platform::WriteBehind& behind_;
    detail::RowBuffer& out_;
    std::size_t column_ = 0;
    std::uint64_t length_ = 0;
};

// A small file of the build folder, synced with the others before the folder is put in place.
void WriteWhole(const std::string& path, std::string_view data) {
    platform::AtomicFileWriter out(path, platform::AtomicFileWriter::Sync::ByCaller);
    out.Write(data);
    out.Commit();
}

// True when a piece of a sequence line holds a blank, CR or other control character, which are
// no bases. Eight bytes at a time: a byte below 0x21 borrows in (x - 0x21 each) where its own
// top bit is clear, which a byte of 0x21 or more (top bit set or not) never does first.
bool HasBlank(const char* p, std::size_t n) {
    constexpr std::uint64_t kEach = 0x0101010101010101ull;
    constexpr std::uint64_t kTop = 0x8080808080808080ull;
    std::uint64_t any = 0;
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        std::uint64_t a;
        std::uint64_t b;
        std::memcpy(&a, p + i, 8);
        std::memcpy(&b, p + i + 8, 8);
        any |= ((a - kEach * 0x21) & ~a) | ((b - kEach * 0x21) & ~b);
    }
    for (; i + 8 <= n; i += 8) {
        std::uint64_t a;
        std::memcpy(&a, p + i, 8);
        any |= (a - kEach * 0x21) & ~a;
    }
    bool blank = (any & kTop) != 0;
    for (; i < n; ++i)
        blank |= static_cast<unsigned char>(p[i]) <= ' ';
    return blank;
}

struct Fasta {
    std::vector<std::string> names;
    std::vector<std::int64_t> lengths;
    std::uint64_t bases = 0;
};

// Streams the FASTA file into one file per record in folder, written by behind. Names are
// checked as their header lines come; a bad one throws, and the caller's build folder goes with
// everything in it.
Fasta ReadFasta(const std::string& path, const std::string& folder, platform::WriteBehind& behind,
                Observer& observer) {
    Fasta fasta;
    detail::InputFile in(path);
    std::vector<char> buffer(std::size_t{1} << 22);
    std::unordered_set<std::string> lowerNames;
    detail::RowBuffer out(behind, nullptr);
    std::unique_ptr<RecordWriter> record;
    std::string header;
    bool inHeader = false;
    bool lineStart = true;
    std::uint64_t line = 1;
    std::uint64_t sinceProgress = 0;
    bool first = true;

    auto finishRecord = [&] {
        if (!record)
            return;
        const std::string& name = fasta.names.back();
        if (record->Length() == 0)
            throw Error(path + ": record " + text::QuotedWord(name) + " holds no sequence");
        if (record->Length() > static_cast<std::uint64_t>(INT32_MAX))
            throw Error(path + ": record " + text::QuotedWord(name) +
                        " is longer than 2147483647 bases");
        fasta.lengths.push_back(static_cast<std::int64_t>(record->Length()));
        fasta.bases += record->Length();
        record->Finish();
        record.reset();
    };
    auto startRecord = [&] {
        std::string_view text(header);
        if (!text.empty() && text.back() == '\r')
            text.remove_suffix(1);
        std::size_t b = 0;
        while (b < text.size() && (text[b] == ' ' || text[b] == '\t'))
            ++b;
        std::size_t e = b;
        while (e < text.size() && text[e] != ' ' && text[e] != '\t')
            ++e;
        const std::string name(text.substr(b, e - b));
        const std::string where = path + ":" + std::to_string(line) + ": record " +
                                  std::to_string(fasta.names.size() + 1) + " " +
                                  text::QuotedWord(name);
        if (auto reason = BadSequenceName(name))
            throw Error(where + ": " + *reason + "; nothing was written");
        if (!lowerNames.insert(platform::LowerCase(name)).second) {
            throw Error(where +
                        ": a record of this name (letter case ignored) came before; "
                        "nothing was written");
        }
        fasta.names.push_back(name);
        record = std::make_unique<RecordWriter>(behind, out, folder + name + ".fasta", name);
    };

    for (;;) {
        const std::size_t got = in.Read(buffer.data(), buffer.size());
        sinceProgress += got;
        if (sinceProgress >= (std::size_t{1} << 24) || got == 0) {
            sinceProgress = 0;
            if (!observer.Progress(in.Consumed(), in.Size()))
                throw Cancelled();
        }
        if (got == 0)
            break;
        const char* p = buffer.data();
        const char* end = p + got;
        if (first) {
            first = false;
            const std::string_view head(p, std::min(got, detail::kTextCheck));
            if (head.find('\0') != std::string_view::npos)
                throw Error(detail::NotTextReason(path));
            // A byte-order mark before the first header is no part of the text.
            if (platform::StartsWithByteOrderMark(head))
                p += platform::kUtf8ByteOrderMark.size();
        }
        while (p < end) {
            if (inHeader) {
                const char* nl = static_cast<const char*>(std::memchr(p, '\n', end - p));
                const char* stop = nl ? nl : end;
                header.append(p, stop);
                if (header.size() > detail::kMaxLine)
                    throw Error(path + ":" + std::to_string(line) + ": a header line above 1 MiB");
                p = stop;
                if (nl) {
                    startRecord();
                    inHeader = false;
                    lineStart = true;
                    ++line;
                    ++p;
                }
                continue;
            }
            if (lineStart && *p == '>') {
                finishRecord();
                header.clear();
                inHeader = true;
                lineStart = false;
                ++p;
                continue;
            }
            const char* nl = static_cast<const char*>(std::memchr(p, '\n', end - p));
            const char* stop = nl ? nl : end;
            const std::size_t n = static_cast<std::size_t>(stop - p);
            if (n > 0) {
                if (!record) {
                    if (std::any_of(p, stop,
                                    [](char c) { return static_cast<unsigned char>(c) > ' '; })) {
                        throw Error(path + ":" + std::to_string(line) +
                                    ": sequence before the first '>' header line");
                    }
                } else if (!HasBlank(p, n)) {
                    record->Append(p, n);
                } else {
                    for (const char* q = p; q < stop; ++q) {
                        if (static_cast<unsigned char>(*q) > ' ')
                            record->Append(q, 1);
                    }
                }
            }
            p = stop;
            lineStart = nl != nullptr;
            if (nl) {
                ++line;
                ++p;
            }
        }
    }
    if (inHeader)
        startRecord();
    finishRecord();
    if (fasta.names.empty())
        throw Error(path + ": no FASTA record (a line beginning with '>')");
    return fasta;
}

std::string Absolute(const std::string& path) {
    std::filesystem::path p(path);
    if (p.is_relative())
        p = std::filesystem::current_path() / p;
    std::string s = p.lexically_normal().string();
    if (s.empty() || s.back() != '/')
        s.push_back('/');
    return s;
}

bool PathExists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// Puts the built folder in place of data: an atomic exchange where the file system offers one,
// so that an interruption leaves either the old or the new folder under the name.
void PutInPlace(const std::string& built, const std::string& data, const std::string& parent) {
    if (!PathExists(data)) {
        if (::rename(built.c_str(), data.c_str()) != 0)
            throw CannotCreateFile(data, SystemReason(errno));
        return;
    }
    if (::renameat2(AT_FDCWD, built.c_str(), AT_FDCWD, data.c_str(), RENAME_EXCHANGE) == 0)
        return;  // the old folder now has the built one's name and goes with it
    if (errno != EINVAL && errno != ENOSYS)
        throw CannotCreateFile(data, SystemReason(errno));
    // Without the exchange: move the old one aside, the new one in, then drop the old one. The
    // old one is locked while aside, so that another import can tell it from one left by an
    // import that was killed in between (which it puts back).
    const platform::FolderLock oldLock(data, false);
    std::string aside = parent + std::string(kAsidePrefix) + "XXXXXX";
    if (::mkdtemp(aside.data()) == nullptr)
        throw CannotCreateFile(data, SystemReason(errno));
    ::rmdir(aside.c_str());
    if (::rename(data.c_str(), aside.c_str()) != 0)
        throw CannotCreateFile(data, SystemReason(errno));
    if (::rename(built.c_str(), data.c_str()) != 0) {
        const int err = errno;
        ::rename(aside.c_str(), data.c_str());
        throw CannotCreateFile(data, SystemReason(err));
    }
    platform::RemoveFolderTree(aside);
}

}  // namespace

std::optional<std::string> BadSequenceName(std::string_view name) {
    if (name.empty())
        return "the name is empty";
    if (name == "." || name == "..")
        return "the name cannot be \".\" or \"..\"";
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\')
            return "the name holds a '/' or '\\', which cannot be in a file name";
        if (c == '=')
            return "the name holds '=', which ends a name in _data/chromosomes";
        if (u < 32 || u == 127)
            return "the name holds a control character";
    }
    return std::nullopt;
}

GenomeResult ImportGenome(const std::string& folderText, const GenomeOptions& options,
                          Observer& observer) {
    const std::string folder = Absolute(folderText);
    // A new genome folder is made (its parent must exist), and removed again on failure.
    bool madeFolder = false;
    if (!platform::FolderExists(folder)) {
        if (!platform::CreateFolder(folder))
            throw CannotCreateFile(folder, SystemReason(errno));
        madeFolder = true;
    }
    struct RemoveUnlessKept {
        std::string path;
        bool remove;
        ~RemoveUnlessKept() {
            if (remove)
                ::rmdir(path.c_str());
        }
    } made{folder, madeFolder};
    GenomeResult result;
    const std::string data = folder + "_data";
    result.dataFolder = data + "/";
    if (!madeFolder)
        ClearAbandoned(folder, data);
    const bool hadData = PathExists(data);
    if (hadData && !options.force)
        throw Error("\"" + data + "\" exists already; it is replaced whole only when forced");
    if (hadData)
        RequireWritable(data);
    Format annotationFormat = options.annotationFormat;
    if (!options.annotation.empty()) {
        if (annotationFormat == Format::Unknown)
            annotationFormat = FormatFromName(options.annotation);
        if (annotationFormat != Format::Gff3 && annotationFormat != Format::Gtf)
            throw Error("\"" + options.annotation + "\" is no GFF3 or GTF file");
        if (!detail::IsStream(options.annotation))
            detail::InputFile probe(options.annotation);  // unreadable: stop before writing
    }

    // Declared in this order, a failure stops the writing thread before the build folder goes.
    BuildFolder build(folder);
    platform::FileSystemSync sync(build.Path());
    platform::WriteBehind behind;
    const Fasta fasta = ReadFasta(options.fasta, build.Path(), behind, observer);
    result.sequences = fasta.names.size();
    result.bases = fasta.bases;

    std::string chromosomes;
    for (std::size_t i = 0; i < fasta.names.size(); ++i) {
        chromosomes += fasta.names[i] + "=";
        detail::AppendInteger(chromosomes, fasta.lengths[i]);
        chromosomes += '\n';
    }
    WriteWhole(build.Path() + "chromosomes", chromosomes);

    // The aliases: the old folder's lines for chromosomes still there (the user may have edited
    // them), then the usual forms of the names.
    genome::ChromosomeNames names(fasta.names);
    const std::string oldAliases = data + "/aliases";
    if (hadData && platform::FileExists(oldAliases)) {
        try {
            names.AddAliases(platform::ReadTextFile(oldAliases));
        } catch (const Error&) {
            // An unreadable old file: the usual forms alone.
        }
    }
    std::string usual;
    for (const auto& [index, alias] : genome::UsualAliases(fasta.names))
        usual += fasta.names[static_cast<std::size_t>(index)] + "\t" + alias + "\n";
    names.AddAliases(usual);
    WriteWhole(build.Path() + "aliases", genome::AliasesText(names));

    if (!options.annotation.empty()) {
        struct Gene {
            detail::Feature feature;
            std::uint64_t order;
        };
        std::vector<Gene> genes;
        detail::ChromosomeMatcher matcher(std::move(names));
        detail::AnnotationCounts counts;
        auto reason = [&](std::string text) {
            if (result.skipReasons.size() < kShownReasons)
                result.skipReasons.push_back(std::move(text));
        };
        // Malformed lines count among the skipped genes, with their reasons.
        class Counting : public Observer {
          public:
            Counting(Observer& inner, const std::function<void(std::string)>& note)
                : inner_(inner), note_(note) {}
            void Problem(const LineProblem& p) override {
                note_("line " + std::to_string(p.line) + ": " + p.reason);
                inner_.Problem(p);
            }
            bool Progress(std::uint64_t done, std::uint64_t total) override {
                return inner_.Progress(done, total);
            }

          private:
            Observer& inner_;
            const std::function<void(std::string)>& note_;
        };
        const std::function<void(std::string)> note = reason;
        Counting counting(observer, note);
        // A name that cannot be kept is told with its line; its gene is kept.
        counts.onRefusedName = [&](std::uint64_t line, std::string text) {
            ++result.refusedNames;
            observer.Problem(LineProblem{options.annotation, line, std::move(text)});
        };
        detail::ReadAnnotation(
            options.annotation, annotationFormat, {}, options.idAttribute, matcher, counting,
            counts, [&](detail::Feature&& f, std::uint64_t line) {
                const std::int64_t length = fasta.lengths[static_cast<std::size_t>(f.chromosome)];
                if (f.end > length) {
                    ++result.skippedGenes;
                    reason("line " + std::to_string(line) + ": gene " + text::ShownWord(f.id) +
                           " ends at " + std::to_string(f.end) + ", past the end of " +
                           text::ShownWord(fasta.names[static_cast<std::size_t>(f.chromosome)]) +
                           " (" + std::to_string(length) + ")");
                    return;
                }
                genes.push_back(Gene{std::move(f), genes.size()});
            });
        result.skippedGenes += counts.malformed + counts.unknownRows;
        for (const auto& [name, count] : counts.unknownNames)
            reason(std::to_string(count) + (count == 1 ? " gene" : " genes") + " on " +
                   text::ShownWord(name) + ", which is not in the FASTA");
        std::stable_sort(genes.begin(), genes.end(), [](const Gene& a, const Gene& b) {
            if (a.feature.chromosome != b.feature.chromosome)
                return a.feature.chromosome < b.feature.chromosome;
            return a.feature.start < b.feature.start;
        });
        platform::AtomicFileWriter writer(build.Path() + "genes",
                                          platform::AtomicFileWriter::Sync::ByCaller);
        std::string out = "# chromosome\tstart\tend\tstrand\tname\n";
        for (const Gene& g : genes) {
            out += fasta.names[static_cast<std::size_t>(g.feature.chromosome)];
            out += '\t';
            detail::AppendInteger(out, g.feature.start);
            out += '\t';
            detail::AppendInteger(out, g.feature.end);
            out += '\t';
            out += g.feature.strand;
            out += '\t';
            out += g.feature.id;
            out += '\n';
            if (out.size() >= kFlushAt) {
                writer.Write(out);
                out.clear();
            }
        }
        writer.Write(out);
        writer.Commit();
        result.genes = genes.size();

        // The genes' other names, in the genes file's order.
        std::vector<genome::GeneNameEntry> geneNames;
        for (Gene& g : genes) {
            for (detail::FeatureName& n : g.feature.names)
                geneNames.push_back({g.feature.id, std::move(n.name), std::move(n.kind)});
        }
        result.names = geneNames.size();
        WriteWhole(build.Path() + std::string(genome::kGeneNamesFile),
                   genome::GeneNamesText(geneNames));
    }

    // The colour aliases: the old folder's, else a few useful ones.
    const std::string oldColours = data + "/colors";
    if (hadData && platform::FileExists(oldColours)) {
        WriteWhole(build.Path() + "colors", platform::ReadFile(oldColours));
    } else {
        WriteWhole(build.Path() + "colors", kDefaultColours);
        result.coloursWritten = true;
    }
    // Every file of the new folder is on the disk before the folder takes its place.
    behind.Finish();
    sync.Run();
    if (!observer.Progress(1, 1))
        throw Cancelled();
    PutInPlace(build.Name(), data, folder);
    made.remove = false;
    return result;
}

std::string GenomeResult::Summary() const {
    std::string s = std::to_string(sequences) + (sequences == 1 ? " sequence, " : " sequences, ") +
                    std::to_string(bases) + (bases == 1 ? " base, " : " bases, ") +
                    std::to_string(genes) + (genes == 1 ? " gene" : " genes") + " written to " +
                    dataFolder;
    if (skippedGenes > 0) {
        s += "; " + std::to_string(skippedGenes) + " skipped (";
        for (std::size_t i = 0; i < skipReasons.size(); ++i)
            s += (i ? "; " : "") + skipReasons[i];
        if (skippedGenes > skipReasons.size())
            s += "; ...";
        s += ")";
    }
    if (names > 0)
        s += "; " + std::to_string(names) + (names == 1 ? " gene name" : " gene names");
    if (refusedNames > 0)
        s += "; " + std::to_string(refusedNames) + (refusedNames == 1 ? " name" : " names") +
             " refused";
    return s;
}

}  // namespace corvane::import
