/*
 * Tests cutting a nucleotide range out of a FASTA file and saving it. The Fragment helper writes a
 * text to a temporary file and renders the cut from CutFasta through FragmentText, so the table
 * and large-file tests compare the whole output text, header line included. The SaveFragmentTest
 * fixture builds the _data and _seqs folders under a temporary directory. Its tests check which
 * result SaveFragment returns, which file it writes, and which errors it throws for missing,
 * unreadable or unsafely named inputs.
 */
#include "selection/fragment.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "common/testing.h"
#include "platform/error.h"
#include "platform/fs.h"

namespace corvane::selection {
namespace {

using testing::ReadBytes;
using testing::TempDir;

// Every call writes the same name, in.fasta, so one TempDir serves a whole loop of cases, each
// overwriting the file of the previous case.
std::string Fragment(const TempDir& dir, const std::string& fasta, std::int32_t first,
                     std::int32_t last) {
    const std::string path = dir.Write("in.fasta", fasta);
    return FragmentText(CutFasta(path, first, last));
}

// Splits seq into 80-column lines, each ending in CR LF, the layout every expected output uses;
// 700 letters give eight full lines and one of 60. The do-while yields a single bare CR LF for an
// empty seq, as in the expected outputs of empty cuts.
std::string Lines80(const std::string& seq) {
    std::string out;
    std::size_t p = 0;
    do {
        out += seq.substr(p, 80) + "\r\n";
        p += 80;
    } while (p < seq.size());
    return out;
}

// Builds a deterministic letter sequence, so the expected output can be cut from the same string
// the FASTA file was written from.
std::string Acgt(std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i)
        s.push_back("ACGT"[(i * 7 + i / 3) % 4]);
    return s;
}

TEST(Fragment, Cases) {
    const std::string s700 = Acgt(700);
    const std::string s160 = Acgt(160);
    struct Case {
        std::string name;
        std::string fasta;
        std::int32_t first;
        std::int32_t last;
        std::string expected;
    };
    const Case cases[] = {
        {"two lines joined", ">chr1 test\nACGT\nACGT\n", 2, 5,
         ">chr1 test  -> Selected Nucleotides: 2 - 5\r\nCGTA\r\n"},
        {"last cut back to the length", ">c\n" + s700, 1, 1000,
         ">c  -> Selected Nucleotides: 1 - 700\r\n" + Lines80(s700)},
        {"exactly two lines of 80", ">c\r\n" + s160 + "\r\n", 1, 160,
         ">c  -> Selected Nucleotides: 1 - 160\r\n" + s160.substr(0, 80) + "\r\n" +
             s160.substr(80) + "\r\n"},
        {"first beyond the end", ">c\nACGT\n", 9, 20, ">c  -> Selected Nucleotides: 9 - 4\r\n\r\n"},
        {"one nucleotide", ">c\nACGT\n", 4, 4, ">c  -> Selected Nucleotides: 4 - 4\r\nT\r\n"},
        {"blank and padded lines trimmed", "  >c x  \r\n\r\n  AC \t\r\n\t\r\nGT  \rTT\n", 1, 6,
         ">c x  -> Selected Nucleotides: 1 - 6\r\nACGTTT\r\n"},
        {"no header", "ACGT\nACGT\n", 3, 6, "  -> Selected Nucleotides: 3 - 6\r\nGTAC\r\n"},
        {"records joined, last header kept", ">one\nAAAA\n>two\nCCCC\n", 3, 6,
         ">two  -> Selected Nucleotides: 3 - 6\r\nAACC\r\n"},
        {"letters taken as they are", ">c\nacNNx*\n", 2, 5,
         ">c  -> Selected Nucleotides: 2 - 5\r\ncNNx\r\n"},
        {"empty file", "", 1, 10, "  -> Selected Nucleotides: 1 - 0\r\n\r\n"},
        {"inner TAB kept", ">c\nAC\tGT\n", 1, 5,
         ">c  -> Selected Nucleotides: 1 - 5\r\nAC\tGT\r\n"},
    };
    TempDir dir;
    for (const Case& c : cases)
        EXPECT_EQ(Fragment(dir, c.fasta, c.first, c.last), c.expected) << c.name;
}

// A sequence far larger than one read, in 60- and 80-column lines with CR LF: the cut over
// the pieces' boundaries is the same as the cut of the joined sequence.
TEST(Fragment, CutAcrossManyPiecesOfTheFile) {
    const std::string seq = Acgt(700000);
    // The two widths put the file's line breaks at different offsets relative to the cut ranges
    // and to the reader's pieces.
    for (std::size_t width : {60u, 80u}) {
        std::string fasta = ">big record\r\n";
        for (std::size_t p = 0; p < seq.size(); p += width)
            fasta += seq.substr(p, width) + "\r\n";
        TempDir dir;
        for (auto [first, last] : {std::pair{1, 700000}, std::pair{262000, 263000},
                                   std::pair{123457, 654321}, std::pair{699990, 800000}}) {
            // The expected end is clamped to the 700000 letters: (699990, 800000) expects 699990 -
            // 700000 and the last eleven letters on one line.
            const std::int32_t cutLast = last > 700000 ? 700000 : last;
            EXPECT_EQ(Fragment(dir, fasta, first, last),
                      ">big record  -> Selected Nucleotides: " + std::to_string(first) + " - " +
                          std::to_string(cutLast) + "\r\n" +
                          Lines80(seq.substr(static_cast<std::size_t>(first - 1),
                                             static_cast<std::size_t>(cutLast - first + 1))))
                << width << " " << first;
        }
    }
}

class SaveFragmentTest : public ::testing::Test {
  protected:
    // dir is declared before folders, so it is constructed first and its Path is ready here; the
    // two folders are made only after Folders::For has taken that path.
    SaveFragmentTest() : folders(genome::Folders::For(dir.Path())) {
        dir.MakeDir("_data");
        dir.MakeDir("_seqs");
    }
    TempDir dir;
    genome::Folders folders;
};

TEST_F(SaveFragmentTest, WritesTheFragmentFile) {
    dir.Write("_data/chr1.fasta", ">chr1\nACGTACGT\n");
    // The stale file is longer than the new content, so the exact byte match below shows the file
    // was replaced, with no leftover tail bytes.
    dir.Write("_seqs/chr1_fragment.fasta", "an older fragment, longer than the new one\n");
    EXPECT_EQ(SaveFragment(folders, "chr1", 3, 6), FragmentResult::Written);
    EXPECT_EQ(ReadBytes(folders.seqs + "chr1_fragment.fasta"),
              ">chr1  -> Selected Nucleotides: 3 - 6\r\nGTAC\r\n");
}

TEST_F(SaveFragmentTest, FastaFoundIgnoringLetterCase) {
    dir.Write("_data/CHR1.FASTA", ">x\nACGT\n");
    EXPECT_EQ(SaveFragment(folders, "chr1", 1, 2), FragmentResult::Written);
    EXPECT_EQ(ReadBytes(folders.seqs + "chr1_fragment.fasta"),
              ">x  -> Selected Nucleotides: 1 - 2\r\nAC\r\n");
}

TEST_F(SaveFragmentTest, MissingFastaWritesNothing) {
    dir.MakeDir("_data/chr2.fasta");  // a folder is no FASTA file
    for (const char* name : {"chr1", "chr2"}) {
        // Neither an absent file (chr1) nor a folder bearing the FASTA name (chr2) counts as
        // found, and in neither case is a fragment file made.
        EXPECT_EQ(SaveFragment(folders, name, 1, 10), FragmentResult::FastaMissing);
        EXPECT_FALSE(platform::FileExists(folders.seqs + name + "_fragment.fasta"));
    }
    EXPECT_EQ(FastaNotFoundMessage("chr1"), "Fasta file not found: chr1.fasta");
}

TEST_F(SaveFragmentTest, UnsafeNamesNeverLeaveTheSeqsFolder) {
    dir.Write("_data/x.fasta", ">x\nACGT\n");
    dir.Write("_data/sub/x.fasta", ">x\nACGT\n");
    for (const std::string& name :
         std::vector<std::string>{"../x", "sub/x", "a\\b", ".", "..", std::string("x\0y", 3)}) {
        try {
            SaveFragment(folders, name, 1, 4);
            ADD_FAILURE() << name << ": no error";
        } catch (const Error& e) {
            // rfind at position 0 checks that the message starts with the path of the seqs folder.
            EXPECT_EQ(std::string(e.what()).rfind("Cannot create file \"" + folders.seqs, 0), 0u)
                << e.what();
            EXPECT_NE(std::string(e.what()).find("The chromosome name is not a valid file name."),
                      std::string::npos);
        }
    }
    // Checks that no fragment landed beside the data files or inside a seqs subfolder.
    EXPECT_FALSE(platform::FileExists(folders.data + "x_fragment.fasta"));
    EXPECT_FALSE(platform::FileExists(dir.Path() + "_seqs/sub/x_fragment.fasta"));
}

// The write replaces the file in one step: when it cannot happen, what was there stays.
TEST_F(SaveFragmentTest, FailedWriteKeepsTheOldFileAndSaysWhy) {
    dir.Write("_data/chr1.fasta", ">chr1\nACGT\n");
    // A non-empty folder stands at the target path, so replacing it must fail; the later check
    // that keep still exists shows nothing there was removed.
    dir.MakeDir("_seqs/chr1_fragment.fasta/keep");  // a folder where the file belongs
    try {
        SaveFragment(folders, "chr1", 1, 4);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()).rfind(
                      "Cannot create file \"" + folders.seqs + "chr1_fragment.fasta\". ", 0),
                  0u)
            << e.what();
    }
    EXPECT_TRUE(platform::FolderExists(folders.seqs + "chr1_fragment.fasta/keep"));
}

TEST_F(SaveFragmentTest, FastaThatCannotBeReadThrows) {
    dir.Write("_data/chr1.fasta", "");
    // A FIFO named chr2.fasta is no regular file; SaveFragment must throw Error and leave no
    // fragment file behind.
    ASSERT_EQ(::mkfifo((folders.data + "chr2.fasta").c_str(), 0600), 0);
    EXPECT_THROW(SaveFragment(folders, "chr2", 1, 4), Error);
    EXPECT_FALSE(platform::FileExists(folders.seqs + "chr2_fragment.fasta"));
}

}  // namespace
}  // namespace corvane::selection
