#include "tracks/random_tracks.h"

#include <vector>

namespace corvane::tracks {

namespace {

// Pieces that sit on the edges of the rules: names, numbers at and past the 32-bit limits,
// separators, header marks, colour words, stray bytes.
const std::vector<std::string> kPieces = {
    "chr1",
    "CHR2",
    "chr3",
    "chrX",
    "",
    "1",
    "-5",
    "0",
    "999",
    "2147483647",
    "-2147483648",
    "99999999999",
    "12345678",
    "1234567",
    "$FF",
    "x1F",
    "0x",
    "1e5",
    "0.5",
    "-0.25",
    "1.",
    ".5",
    "1e-400",
    "1e400",
    "nan",
    "-",
    "+",
    "#",
    "##clRed",
    "#min",
    "min",
    "max",
    "e-5",
    "clRed",
    "leafy",
    "$00FF8000",
    "255",
    "\t",
    "\t\t",
    "\n",
    "\r",
    "\r\n",
    " ",
    "  ",
    std::string(1, '\0'),
    "\xff",
    "\x80",
    "00000000000000000000000001",
    "1234567890123456789",
};

}  // namespace

std::string RandomTrackFile(std::mt19937& rng, std::size_t pieces) {
    std::string out;
    for (std::size_t i = 0; i < pieces; ++i) {
        const std::size_t k = rng() % (kPieces.size() + 3);
        // Mostly TAB-separated rows, so that many rows reach the drawing code.
        if (k == kPieces.size())
            out += '\t';
        else if (k == kPieces.size() + 1)
            out += '\n';
        else if (k == kPieces.size() + 2)
            out += "chr1\t" + std::to_string(rng() % 1200) + "\t" + std::to_string(rng() % 1200);
        else
            out += kPieces[k];
    }
    return out;
}

std::string RandomTrackFileWithHeaders(std::mt19937& rng, int round) {
    std::string content = RandomTrackFile(rng, rng() % 160);
    if (round % 3 == 0)
        content = "#clRed\n#e-3\n" + content;
    if (round % 5 == 1)
        content = "#leafy\t0.5\t$FF\t3\n" + content;
    if (round % 7 == 2)
        content = "#clBlue\n#min\t-2\tmax\t7\n" + content;
    return content;
}

}  // namespace corvane::tracks
