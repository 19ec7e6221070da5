#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

#include "genome/genome.h"
#include "platform/fs.h"
#include "text/fields.h"
#include "text/numbers.h"

namespace corvane::genome {

namespace {

// Appends text right-aligned in at least width characters; a longer text widens the field.
void AppendPadded(std::string& out, std::string_view text, std::size_t width) {
    if (text.size() < width)
        out.append(width - text.size(), ' ');
    out.append(text);
}

// Decimal digits with a minus sign when negative, independent of the C library locale.
void AppendPadded(std::string& out, std::int64_t value, std::size_t width) {
    char digits[24];
    auto result = std::to_chars(digits, digits + sizeof digits, value);
    AppendPadded(out, std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)),
                 width);
}

}  // namespace

void WriteGenomeStats(Genome& genome, const Folders& folders) {
    text::TextList& report = genome.chromosomeGeneLists[0];
    report.Clear();
    report.Add("### chrom length #genes bp/gene");

    const int last = genome.chromosomeTable.Count() - 1 < kMaxGeneLists
                         ? genome.chromosomeTable.Count() - 1
                         : kMaxGeneLists;
    for (int n = 1; n <= last; ++n) {
        const int genes = genome.chromosomeGeneLists[static_cast<std::size_t>(n)].Count();
        if (genes == 0)
            continue;
        const std::string& line = genome.chromosomeTable[n];
        if (text::FieldCount(line, text::kEquals) != 2)
            continue;
        const std::int32_t length = text::IntegerOr(text::FieldView(2, line, text::kEquals), 0);
        std::string row;
        AppendPadded(row, n, 3);
        row += ' ';
        AppendPadded(row, text::FieldView(1, line, text::kEquals), 4);
        row += ' ';
        AppendPadded(row, length, 7);
        row += ' ';
        AppendPadded(row, genes, 4);
        row += ' ';
        AppendPadded(row, length / genes, 5);  // truncates toward zero; genes > 0
        report.Add(std::move(row));
    }
    report.Add("");
    // Rewritten at every start; left alone when it comes out the same.
    platform::WriteFileIfChanged(folders.stats + "stats", report.Text());
}

}  // namespace corvane::genome
