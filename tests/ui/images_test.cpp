// Saving and exporting map images through the window.

#include <sys/resource.h>
#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <csignal>
#include <cstdlib>
#include <filesystem>

#include "fixture.h"
#include "platform/fs.h"
#include "ui/imageexport.h"
#include "ui/mapwidgets.h"
#include "ui_tests.h"

namespace corvane::ui::testing {

namespace {

// Pixel-for-pixel equality of two images in their RGB values.
bool SamePixels(const QImage& a, const QImage& b) {
    // A size mismatch returns before the loops, so the pixel reads below never go past the edge of
    // the smaller image.
    if (a.size() != b.size()) {
        return false;
    }
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            // The top byte of a QRgb is alpha, so masking it off lets a file read back with
            // different alpha still match the on-screen picture.
            if ((a.pixel(x, y) & 0xFFFFFFu) != (b.pixel(x, y) & 0xFFFFFFu)) {
                // Only the first differing pixel is reported, with both full ARGB values, and the
                // scan stops there.
                qWarning("pixel %d,%d differs: %08x %08x", x, y, a.pixel(x, y), b.pixel(x, y));
                return false;
            }
        }
    }
    return true;
}

// Two chromosomes of 2,000,000 and 1,200,000 bases, a posn track with hits on both and an expr
// track whose rows carry their own colours; the tests then put both tracks on display.
void WriteTracks(const ProgramDir& dir) {
    dir.WriteGenome({2000000, 1200000});
    dir.Write("t/hits.posn", "#hit\nchr2\t1\t20000\nchr1\t400001\t600000\n");
    dir.Write("t/reds.expr", "chr1\t1\t100000\tclRed\nchr2\t600000\t700000\tclGreen\n");
}

}  // namespace

void ImagesTest::saveMapsFromTheFileMenu() {
    ProgramDir dir;
    WriteTracks(dir);
    auto form = ShowForm(dir);
    QVERIFY(WaitForMap(*form));
    form->Model().TrackMenuClick({"t"}, "hits", "posn");
    form->Model().TrackMenuClick({"t"}, "reds", "expr");
    // The view is captured before saving so it can be compared with the saved file and with the
    // screen afterwards.
    const QImage onScreen = form->findChild<MapPicture*>(QStringLiteral("Image"))->Image();

    form->findChild<QAction*>(QStringLiteral("SaveGenomeMap1"))->trigger();
    form->findChild<QAction*>(QStringLiteral("SaveMap1"))->trigger();
    // Both saves have returned by now, so any busy cursor they set must already be gone.
    QVERIFY(QApplication::overrideCursor() == nullptr);
    QVERIFY(recorder_->messages.empty());

    // Read back by Qt's own BMP reader.
    const QImage screen(QString::fromStdString(dir.Path() + "screen_map.bmp"));
    QVERIFY(SamePixels(screen, onScreen));
    const QImage genome(QString::fromStdString(dir.Path() + "genome_map.bmp"));
    // 10000 pixels wide; the height is six rows of 20 pixels, 120 in all.
    QCOMPARE(genome.size(), QSize(10000, (2 * 2 + 2) * 20));
    // hits in lane 0 of chr1 at columns 2000..2998 (scale 200), in the alias colour $0080FF.
    QCOMPARE(genome.pixelColor(2000, 25), QColor(0xFF, 0x80, 0x00));
    QCOMPARE(genome.pixelColor(2999, 25), QColor(245, 245, 220));  // backbone
    // The screen still shows the view, unchanged.
    QVERIFY(SamePixels(form->findChild<MapPicture*>(QStringLiteral("Image"))->Image(), onScreen));

    // A file that cannot be written: an error box, the pointer restored.
    std::filesystem::remove(dir.Path() + "genome_map.bmp");
    dir.MakeDir("genome_map.bmp");  // a folder in the way stops root too
    // With a folder at the file's path, the save fails and reports exactly one error.
    form->findChild<QAction*>(QStringLiteral("SaveGenomeMap1"))->trigger();
    QVERIFY(QApplication::overrideCursor() == nullptr);
    QCOMPARE(recorder_->messages.size(), std::size_t{1});
    QCOMPARE(recorder_->messages[0].first, MessageKind::Error);
    // The genome map was drawn at 10000 wide, yet the model's width is still the view's.
    QCOMPARE(form->Model().Geometry().width, onScreen.width());
}

void ImagesTest::exportWritesPngAndBmpThroughTheCore() {
    ProgramDir dir;
    WriteTracks(dir);
    auto form = ShowForm(dir);
    QVERIFY(WaitForMap(*form));
    form->Model().TrackMenuClick({"t"}, "hits", "posn");
    form->Model().TrackMenuClick({"t"}, "reds", "expr");
    const QImage onScreen = form->findChild<MapPicture*>(QStringLiteral("Image"))->Image();

    // The whole genome at 3000 pixels as the core renders it.
    map::PictureCollector genome;
    // The core renders the genome into a collector, and ToImage turns that into the reference
    // image for the whole-genome files.
    QVERIFY(form->Model().RenderGenomeMap(3000, genome));
    const QImage expected = ToImage(genome.Picture());
    QCOMPARE(expected.width(), 3000);

    // "PNG" checks that the extension is matched without regard to case; load is given the
    // upper-cased format name.
    for (const char* ext : {"png", "PNG", "bmp"}) {
        const QString shown = QString::fromStdString(dir.Path() + "shown.") + ext;
        const QString whole = QString::fromStdString(dir.Path() + "whole.") + ext;
        // A false first field exports the view as shown; true with 3000 exports the whole genome
        // 3000 pixels wide.
        QVERIFY(form->ExportMapImage(shown, ExportChoice{false, 0}));
        QVERIFY(form->ExportMapImage(whole, ExportChoice{true, 3000}));
        const QByteArray format = QByteArray(ext).toUpper();
        QImage read;
        QVERIFY(read.load(shown, format.constData()));
        QVERIFY2(SamePixels(read, onScreen), ext);
        QVERIFY(read.load(whole, format.constData()));
        QVERIFY2(SamePixels(read, expected), ext);
    }
    QVERIFY(QApplication::overrideCursor() == nullptr);
    QVERIFY(recorder_->messages.empty());
    QCOMPARE(form->Model().Geometry().width, onScreen.width());
}

// SVG and PDF figures through the window's writer: rasterised at one unit per pixel by librsvg
// and poppler, they are the whole-genome picture pixel for pixel; a print width scales them.
void ImagesTest::exportWritesExactFigures() {
    ProgramDir dir;
    WriteTracks(dir);
    auto form = ShowForm(dir);
    QVERIFY(WaitForMap(*form));
    form->Model().TrackMenuClick({"t"}, "hits", "posn");
    form->Model().TrackMenuClick({"t"}, "reds", "expr");
    map::PictureCollector genome;
    QVERIFY(form->Model().RenderGenomeMap(1500, genome));
    const QImage expected = ToImage(genome.Picture());
    for (const char* ext : {"svg", "svgz", "pdf"}) {
        const std::string figure = dir.Path() + "whole." + ext;
        QVERIFY(form->ExportMapImage(QString::fromStdString(figure), ExportChoice{true, 1500}));
        const std::string png = dir.Path() + "drawn.png";
        const std::string command =
            std::string(ext) == "pdf"
                ? "pdftoppm -r 72 -png -singlefile '" + figure + "' '" + dir.Path() + "drawn'"
                : "rsvg-convert -o '" + png + "' '" + figure + "'";
        // The external converters must be on the path; a non-zero exit fails with the command
        // shown.
        QVERIFY2(std::system(command.c_str()) == 0, command.c_str());
        QImage read;
        QVERIFY(read.load(QString::fromStdString(png), "PNG"));
        // The converters' PNGs may load in another pixel format, so the image is converted before
        // comparing.
        QVERIFY2(SamePixels(read.convertToFormat(expected.format()), expected), ext);
    }
    ExportChoice printed{true, 1500};
    // A page width sets the figure's printed size, seen in the SVG as width="80mm".
    printed.pageWidthMm = 80;
    const std::string svg = dir.Path() + "printed.svg";
    QVERIFY(form->ExportMapImage(QString::fromStdString(svg), printed));
    QVERIFY(corvane::testing::ReadBytes(svg).find("width=\"80mm\"") != std::string::npos);
    // Some chromosomes: the picture of the others left out is shorter by their blocks; an
    // unknown name is said and nothing is written.
    ExportChoice some{true, 1500};
    // Spaces are trimmed and the empty entry after the comma is dropped, so only chr2 is exported.
    some.chromosomes = " chr2 ,";
    const std::string part = dir.Path() + "part.png";
    QVERIFY(form->ExportMapImage(QString::fromStdString(part), some));
    QImage read;
    QVERIFY(read.load(QString::fromStdString(part), "PNG"));
    const int block = 20 * 2;  // two lanes on display
    // One block per chromosome left out: 2 chromosomes, 1 omitted, so the picture is 40 pixels
    // shorter.
    QCOMPARE(read.height(),
             expected.height() - (form->Model().Genome().chromosomeCount - 1) * block);
    // chr2's block comes right after the 20-pixel top row in the part picture, but after chr1's
    // block, at 60, in the full one.
    QVERIFY(SamePixels(read.copy(0, 20, 1500, block).convertToFormat(expected.format()),
                       expected.copy(0, 20 + block, 1500, block)));
    some.chromosomes = "chr2,nowhere";
    // One unknown name fails the whole export before any file is made.
    QVERIFY(!form->ExportMapImage(QString::fromStdString(dir.Path() + "none.pdf"), some));
    QCOMPARE(recorder_->messages.size(), std::size_t{1});
    QCOMPARE(recorder_->messages[0].second, std::string("Chromosome not found: \"nowhere\""));
    QVERIFY(!platform::FileExists(dir.Path() + "none.pdf"));
    recorder_->messages.clear();
    QVERIFY(recorder_->messages.empty());
}

void ImagesTest::exportRefusesOtherExtensionsAndKeepsOldFiles() {
    ProgramDir dir;
    dir.WriteGenome({50000});
    auto form = ShowForm(dir);
    QVERIFY(WaitForMap(*form));
    const std::string old = dir.Write("map.png", "an old picture");
    // The refused extension also records a message, which is why two are expected after the next
    // failure.
    QVERIFY(!form->ExportMapImage(QString::fromStdString(dir.Path() + "map.jpg"), {}));
    QVERIFY(!platform::FileExists(dir.Path() + "map.jpg"));
    // Into a folder that does not exist: the error names the file; the old file is untouched.
    QVERIFY(!form->ExportMapImage(QString::fromStdString(dir.Path() + "none/map.png"), {}));
    QCOMPARE(recorder_->messages.size(), std::size_t{2});
    // A match at position 0 means the message begins with the quoted path; the system's reason may
    // follow.
    QVERIFY(recorder_->messages[1].second.find("Cannot create file \"" + dir.Path() +
                                               "none/map.png\".") == 0);
    QCOMPARE(corvane::testing::ReadBytes(old), std::string("an old picture"));
    QVERIFY(QApplication::overrideCursor() == nullptr);
}

// A file-size limit stops the write part way as a full disk does, and stops root too: every
// picture the window writes keeps the old file whole and names the system's reason.
void ImagesTest::exportThatCannotBeWrittenKeepsTheOldFileAndSaysWhy() {
    ProgramDir dir;
    WriteTracks(dir);
    auto form = ShowForm(dir);
    QVERIFY(WaitForMap(*form));
    struct rlimit saved {};
    // The current limit is saved so it can be restored after the cases.
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // SIGXFSZ is ignored so that going over the size limit makes the write fail with "File too
    // large" instead of ending the process.
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 64;  // less than any of the pictures
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
    struct Case {
        const char* name;
        bool whole;
        bool menu;  // Save Genome Map from the File menu
    };
    // The view and the whole genome, PNG and BMP, and the File menu save, whose file is
    // genome_map.bmp as in the first test.
    const Case cases[] = {{"screen_map.png", false, false},
                          {"genome.png", true, false},
                          {"genome.bmp", true, false},
                          {"screen.bmp", false, false},
                          {"genome_map.bmp", true, true}};
    for (const Case& c : cases) {
        // Old content is written first so each case can check that it survives; the returned full
        // path is the export target.
        const std::string old = dir.Write(c.name, "the old picture");
        recorder_->messages.clear();
        if (c.menu) {
            form->findChild<QAction*>(QStringLiteral("SaveGenomeMap1"))->trigger();
        } else {
            QVERIFY(
                !form->ExportMapImage(QString::fromStdString(old), ExportChoice{c.whole, 30000}));
        }
        QCOMPARE(recorder_->messages.size(), std::size_t{1});
        QCOMPARE(recorder_->messages[0].first, MessageKind::Error);
        QCOMPARE(QString::fromStdString(recorder_->messages[0].second),
                 QString::fromStdString("Cannot create file \"" + old + "\". File too large"));
        QCOMPARE(corvane::testing::ReadBytes(old), std::string("the old picture"));
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    QVERIFY(QApplication::overrideCursor() == nullptr);
    // No temporary file is left.
    for (const auto& e : platform::ListFolder(dir.Path())) {
        // rfind at position 0 tests for the prefix: a failed write must not leave a ".cv-"
        // temporary file.
        QVERIFY2(e.name.rfind(".cv-", 0) != 0, e.name.c_str());
    }
}

void ImagesTest::exportDialogChoices() {
    {
        // The view is 900 by 120, so "shown" is the default and the width box stays off until the
        // whole genome is chosen.
        ExportImageDialog dialog(900, 120);
        QVERIFY(dialog.ShownButton()->isChecked());
        QVERIFY(!dialog.WidthBox()->isEnabled());
        // exec blocks in its own event loop, so the clicks are queued to run once the dialog is
        // shown.
        WhenShown(dialog, [&] {
            dialog.WholeButton()->click();
            dialog.WidthBox()->setValue(4000);
            dialog.Buttons()->button(QDialogButtonBox::Ok)->click();
        });
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QVERIFY(dialog.Choice().wholeGenome);
        QCOMPARE(dialog.Choice().width, 4000);
        // A page width of 0 means no print size was asked for.
        QCOMPARE(dialog.Choice().pageWidthMm, 0.0);
    }
    {
        // Nothing shown yet: only the whole genome can be chosen.
        ExportImageDialog dialog(0, 0);
        QVERIFY(!dialog.ShownButton()->isEnabled());
        QVERIFY(dialog.WholeButton()->isChecked());
        QCOMPARE(dialog.WidthBox()->value(), 10000);
        QCOMPARE(dialog.WidthBox()->minimum(), kMinExportWidth);
        QCOMPARE(dialog.WidthBox()->maximum(), kMaxExportWidth);
        dialog.PageWidthBox()->setValue(85);
        QCOMPARE(dialog.Choice().pageWidthMm, 85.0);
        QVERIFY(dialog.Choice().chromosomes.empty());
        dialog.ChromosomesBox()->setText(QStringLiteral(" chr1,chr3 "));
        // Text in the chromosome box is trimmed at both ends.
        QCOMPARE(dialog.Choice().chromosomes, std::string("chr1,chr3"));
    }
    QCOMPARE(ImageFormatFor(QStringLiteral("/x/a.Png")), QByteArray("PNG"));
    QCOMPARE(ImageFormatFor(QStringLiteral("/x/a.bmp")), QByteArray("BMP"));
    QCOMPARE(ImageFormatFor(QStringLiteral("/x/a.SVG")), QByteArray("SVG"));
    QCOMPARE(ImageFormatFor(QStringLiteral("/x/a.svgz")), QByteArray("SVGZ"));
    QCOMPARE(ImageFormatFor(QStringLiteral("/x/a.pdf")), QByteArray("PDF"));
    QVERIFY(ImageFormatFor(QStringLiteral("/x/a.jpg")).isEmpty());
    // "/x/png" has no extension, so no format is found; jpg gets none either.
    QVERIFY(ImageFormatFor(QStringLiteral("/x/png")).isEmpty());
}

}  // namespace corvane::ui::testing
