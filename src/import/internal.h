#pragma once
// The pieces the importers share: a streaming reader of plain or gzip-compressed files, field
// splitting of input rows, the chromosome-name matcher and the output buffer.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "genome/aliases.h"
#include "import/import.h"
#include "platform/fs.h"
#include "platform/write_behind.h"

namespace corvane::import::detail {

// Reads a file from its start, decompressing it when it starts with the gzip magic bytes. A pipe
// (or another file that is no regular file, such as a terminal) is read once, as a stream: a
// pipe's first bytes are looked at through a copy, so a compressed one is decompressed too; a
// compressed stream of another kind is refused with a hint.
class InputFile {
  public:
    // Throws corvane::Error "Cannot open file ..." for a missing file or a folder.
    explicit InputFile(const std::string& path);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Up to n bytes into out; 0 at the end. Throws corvane::Error on a read or format error.
    std::size_t Read(char* out, std::size_t n);
    // Bytes of the file on disk consumed so far, and its size (0 for a stream).
    std::uint64_t Consumed() const;
    std::uint64_t Size() const { return size_; }
    const std::string& Path() const { return path_; }

  private:
    struct Inflater;
    std::string path_;
    int fd_ = -1;
    std::uint64_t size_ = 0;
    std::uint64_t plainConsumed_ = 0;
    bool stream_ = false;    // a pipe or the like: read once, and not for a peek beforehand
    bool firstRead_ = true;  // a stream's first bytes are still to be looked at
    // Compressed input is inflated ahead on a thread of its own, so that the second core
    // decompresses while this one converts.
    std::unique_ptr<Inflater> inflater_;
};

// Whether path names something that can only be read once, as a stream (a pipe, a terminal, a
// socket): no regular file and no folder. Such a source is not opened for a look beforehand.
bool IsStream(const std::string& path);

// The longest input line that a row is read from: a longer line (of a file of the wrong kind, or
// a damaged one) is reported and skipped without being kept in memory. The same limit holds for a
// FASTA header line.
inline constexpr std::size_t kMaxLine = std::size_t{1} << 20;
// VCF rows carry one column per sample after the eight that are read: they may be longer.
inline constexpr std::size_t kMaxVcfLine = std::size_t{64} << 20;
// The reason given for a line above the limit.
std::string LongLineReason(std::size_t limit);
// The message for an input that holds NUL bytes in its first kTextCheck bytes: no text at all.
inline constexpr std::size_t kTextCheck = std::size_t{64} << 10;
std::string NotTextReason(const std::string& path);

// Calls f(line, number) for every line of the file (1-based numbers), without its line end
// (LF, CR LF or a lone CR at the end of the file); f returns false to stop. A line longer than
// the limit is not given to f but to tooLong(number), and skipped: the memory held stays below
// the limit and a few megabytes whatever the input. The observer's Progress is asked every few
// megabytes; a false answer throws Cancelled.
class LineReader {
  public:
    LineReader(const std::string& path, Observer& observer, std::size_t maxLine = kMaxLine);
    template <typename F, typename G>
    void ForEach(F&& f, G&& tooLong);
    InputFile& File() { return file_; }

  private:
    bool Fill();      // reads more behind the unread part; false at the end
    bool SkipLine();  // drops the unread part and the rest of its line; false at the end
    InputFile file_;
    Observer& observer_;
    std::size_t maxLine_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    std::uint64_t sinceProgress_ = 0;
    bool firstFill_ = true;
};

template <typename F, typename G>
void LineReader::ForEach(F&& f, G&& tooLong) {
    std::uint64_t number = 0;
    std::size_t scan = begin_;
    for (;;) {
        const char* base = buffer_.data();
        const void* nl = scan < end_ ? std::memchr(base + scan, '\n', end_ - scan) : nullptr;
        const std::size_t length =
            (nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - base) : end_) - begin_;
        if (length > maxLine_ + 1) {
            // Longer than the limit even without a CR at its end.
            tooLong(++number);
            if (nl != nullptr) {
                begin_ += length + 1;
            } else if (!SkipLine()) {
                return;
            }
            scan = begin_;
            continue;
        }
        if (nl == nullptr) {
            scan = end_ - begin_;
            if (Fill()) {
                scan += begin_;
                continue;
            }
            if (begin_ == end_)
                return;
            // A last line without a line end.
            std::string_view line(buffer_.data() + begin_, end_ - begin_);
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            begin_ = end_;
            if (line.size() > maxLine_)
                tooLong(++number);
            else
                f(line, ++number);
            return;
        }
        std::string_view line(base + begin_, length);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        begin_ += length + 1;
        scan = begin_;
        if (line.size() > maxLine_) {
            tooLong(++number);
            continue;
        }
        if (!f(line, ++number))
            return;
    }
}
// A CR inside a line (its line end is taken off before): the program's files end a line at a
// lone CR too, so a field holding one would split the row it is written into.
inline bool HasInnerCr(std::string_view line) {
    return std::memchr(line.data(), '\r', line.size()) != nullptr;
}
inline constexpr std::string_view kInnerCrReason =
    "a CR inside the line, which would end the row where it is written";

// Fields of an input row split at every TAB (an empty column stays an empty field), or, for a
// line without a TAB where allowed, at runs of blanks.
struct Fields {
    static constexpr std::size_t kMax = 16;
    std::string_view at[kMax];
    std::size_t count = 0;  // fields found, at most kMax (the last one holds the rest)
    void SplitTabs(std::string_view line);
    void SplitBlanks(std::string_view line);
    // TABs when the line has one, else blanks (BED and bedGraph allow either).
    void SplitWhitespace(std::string_view line);
};

// A whole number of decimal digits (an optional leading '+'), as 64 bits; false otherwise or
// above 2^62.
bool ParsePosition(std::string_view text, std::int64_t& out);
// A decimal number as other tools write it ('.' as separator, optional exponent) that this
// program reads back exactly once the '.' is its decimal separator.
bool IsDecimal(std::string_view text);
// An e-value: a decimal number (IsDecimal) that is not negative and stays finite as a double.
bool IsEvalue(std::string_view text);
// Why a decimal number is no e-value: "below 0" or "too large for a number".
std::string EvalueProblem(std::string_view text);
// The reason a start and end pair is no pair of whole numbers from lowest on: a negative one is
// named as below lowest, anything else as no whole number. Words are quoted for a message.
std::string PositionsReason(std::string_view start, std::string_view end, int lowest);
// Writers of numbers at w, which has room for them; each returns the end of what it wrote.
// The room needed: 20 bytes for an integer, text.size() + 1 for a position, text.size() for a
// decimal.
char* WriteInteger(char* w, std::int64_t value);
// A position that ParsePosition read from text as value, written with one added when plusOne.
char* WritePosition(char* w, std::string_view text, std::int64_t value, bool plusOne);
// A decimal number checked by IsDecimal, with the program's decimal separator.
char* WriteDecimal(char* w, std::string_view text, char separator);
void AppendInteger(std::string& out, std::int64_t value);
void AppendDecimal(std::string& out, std::string_view text, char separator);

// The rows of an output file, gathered in one large buffer that goes whole to the write-behind
// thread when full: appending is a copy at a cursor, without a check of capacity per piece.
class RowBuffer {
  public:
    RowBuffer(platform::WriteBehind& behind, platform::WriteBehind::File file);
    // Room for n bytes at the end: where to write them. Done(end) keeps what was written up to
    // end (at most the n bytes).
    char* Room(std::size_t n) {
        if (buffer_.size() - used_ < n)
            MakeRoom(n);
        return buffer_.data() + used_;
    }
    void Done(char* end) { used_ = static_cast<std::size_t>(end - buffer_.data()); }
    void Append(std::string_view text) {
        char* w = Room(text.size());
        std::memcpy(w, text.data(), text.size());
        used_ += text.size();
    }
    void Push(char c) { *Room(1) = c, ++used_; }
    void Integer(std::int64_t value) { Done(WriteInteger(Room(20), value)); }
    void Position(std::string_view text, std::int64_t value, bool plusOne) {
        Done(WritePosition(Room(std::max<std::size_t>(text.size() + 1, 20)), text, value, plusOne));
    }
    void Decimal(std::string_view text, char separator) {
        Done(WriteDecimal(Room(text.size()), text, separator));
    }
    // After a row: hands the buffer over once it holds a good piece.
    void EndRow() {
        if (used_ >= kPiece)
            Hand();
    }
    // Hands over what is left, without waiting.
    void Flush() {
        if (used_ > 0)
            Hand();
    }
    // Hands over what is left and waits until the thread has written everything.
    void Finish() {
        Flush();
        behind_.Finish();
    }
    const platform::WriteBehind::File& File() const { return file_; }
    // Goes on with another file, once everything of the last one was handed over (Flush): one
    // buffer serves a series of files.
    void Switch(platform::WriteBehind::File file) { file_ = std::move(file); }

    static constexpr std::size_t kPiece = std::size_t{1} << 20;

  private:
    void MakeRoom(std::size_t n);
    void Hand();
    platform::WriteBehind& behind_;
    platform::WriteBehind::File file_;
    std::string buffer_;  // its size is the room; used_ bytes of it are rows
    std::size_t used_ = 0;
};

// The chromosome a row names, by the genome's rules (genome::ChromosomeNames: exactly, else
// ignoring letter case, else an alias, else with a "chr" prefix added or removed), unless a
// rename table names it first.
class ChromosomeMatcher {
  public:
    // names: the chromosomes in order, with their aliases. renameFile: empty, or two columns per
    // line (TAB or blanks), name in the files then a chromosome's name; throws corvane::Error
    // for a line whose second column is no chromosome. renameText: the same lines as text, used
    // when renameFile is empty (the import dialog's rename field).
    explicit ChromosomeMatcher(genome::ChromosomeNames names, const std::string& renameFile = {},
                               std::string_view renameText = {});
    explicit ChromosomeMatcher(std::vector<std::string> names)
        : ChromosomeMatcher(genome::ChromosomeNames(std::move(names))) {}
    // The chromosome's index in names, or -1.
    int Match(std::string_view name);
    const std::string& Name(int index) const { return names_.Name(index); }
    std::size_t Count() const { return names_.Count(); }

  private:
    int Lookup(std::string_view name) const;  // the rules, without the cache
    genome::ChromosomeNames names_;
    std::unordered_map<std::string, int> renamed_;
    std::unordered_map<std::string, int> cache_;
    std::string last_;
    int lastIndex_ = -1;
    bool haveLast_ = false;
};

// Chromosome names and lengths of a program folder's _data/chromosomes, in file order.
struct ChromosomeList {
    std::vector<std::string> names;
    std::vector<std::int64_t> lengths;
};
ChromosomeList ReadChromosomeList(const std::string& programFolder);

// Attributes of GFF3 (key=value;...) and GTF (key "value"; ...) column 9.
// The value of key, percent-decoded for GFF3 (escapes that would give a control character are
// kept as written); empty when absent.
std::string Gff3Attribute(std::string_view attributes, std::string_view key);
std::string GtfAttribute(std::string_view attributes, std::string_view key);

// A gene (or feature) as the genes file and posn tracks hold it.
struct Feature {
    int chromosome = -1;
    std::int64_t start = 0;
    std::int64_t end = 0;
    std::string strand;
    std::string id;
};

// Reads the features of a GFF3 or GTF file that have one of types (none: gene, ncRNA_gene and
// pseudogene), with their identifiers (idAttribute first, then ID without "gene:" / gene_id).
// A GTF read for genes without any gene line gives each gene_id the span of its features.
// Calls onFeature for each in file order (for the aggregated GTF genes, the order of their first
// feature). Reports malformed lines to the observer and counts them in malformed; rows whose
// sequence matches none are counted in unknown (per name, see TrackResult).
struct AnnotationCounts {
    static constexpr std::size_t kTypesKept = 12;
    std::uint64_t malformed = 0;
    bool typeFound = false;              // a row had one of the types asked for
    std::vector<std::string> typesSeen;  // the first kTypesKept types of the file's rows
    std::uint64_t unknownRows = 0;
    std::vector<std::pair<std::string, std::uint64_t>> unknownNames;
    std::unordered_map<std::string, std::size_t> unknownIndex;
    void Unknown(std::string_view name);
};
void ReadAnnotation(const std::string& path, Format format, const std::vector<std::string>& types,
                    const std::string& idAttribute, ChromosomeMatcher& matcher, Observer& observer,
                    AnnotationCounts& counts,
                    const std::function<void(Feature&&, std::uint64_t line)>& onFeature);

// Folders created on the way to a file, removed again (deepest first) unless kept.
class CreatedFolders {
  public:
    // Creates the missing folders of path's folder below base (which must exist).
    void MakeParents(const std::string& base, const std::string& path);
    void Keep() { made_.clear(); }
    ~CreatedFolders();

  private:
    std::vector<std::string> made_;
};

}  // namespace corvane::import::detail
