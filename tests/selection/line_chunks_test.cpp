#include "tracks/text_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/testing.h"
#include "platform/byte_source.h"
#include "platform/error.h"
#include "text/textlist.h"

namespace corvane::selection {
// The listing and the FASTA cut read through the track readers' pieces of whole lines.
namespace {

using testing::TempDir;

// The lines of a file as the pieces give them, each piece split by the track scanner.
std::vector<std::string> LinesThroughPieces(const std::string& path, std::size_t chunk) {
    const auto source = platform::ByteSource::OpenFile(path);
    std::vector<char> buffer;
    tracks::LineChunks chunks(source, 0, tracks::LineChunks::kToEnd, buffer, chunk);
    std::vector<std::string> lines;
    std::string_view piece;
    while (chunks.Next(piece)) {
        EXPECT_LE(piece.data() + piece.size() + tracks::LineChunks::kPadding, chunks.ReadableEnd());
        tracks::RowScanner scan(piece);
        tracks::TabRow row;
        while (scan.Next(row))
            lines.emplace_back(row.line);
    }
    return lines;
}

std::vector<std::string> WholeLines(std::string_view text) {
    std::vector<std::string> lines;
    text::ForEachLine(text, [&](std::string_view l) { lines.emplace_back(l); });
    return lines;
}

// Texts whose line ends fall on and around the 64-byte piece boundary, CR LF split in two, CR
// runs, a line longer than the buffer, a last line without its end.
TEST(LineChunks, PiecesGiveTheLinesOfTheWholeFile) {
    const std::string row62(62, 'a');
    const std::string longLine(300, 'x');
    const std::vector<std::string> texts = {
        "",
        "one line without end",
        row62 + "\r\nnext\r\n",            // CR at byte 63, its LF at 64
        std::string(63, 'b') + "\r\nz",    // CR at byte 64
        row62 + "\r\r\nafter\r",           // CR CR LF over the boundary; final lone CR
        row62 + "\n\n\n\r\n\r",            // empty lines of every kind
        "start\n" + longLine + "\r\nend",  // grows the buffer
        longLine,                          // one long line, no end
        std::string(64, '\r') + std::string(64, '\n'),
    };
    TempDir dir;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string path = dir.Write("t" + std::to_string(i), texts[i]);
        for (std::size_t chunk : {64u, 65u, 100u, 4096u}) {
            EXPECT_EQ(LinesThroughPieces(path, chunk), WholeLines(texts[i]))
                << "text " << i << ", chunk " << chunk;
        }
    }
}

TEST(LineChunks, RefusesWhatIsNoRegularFile) {
    TempDir dir;
    dir.MakeDir("folder");
    EXPECT_THROW(platform::ByteSource::OpenFile(dir.Path() + "folder"), Error);
    EXPECT_THROW(platform::ByteSource::OpenFile(dir.Path() + "missing"), Error);
}

}  // namespace
}  // namespace corvane::selection
