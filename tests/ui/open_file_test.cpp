// Files opened as they are in the window: File > Open Track File... (through OpenTrackFiles),
// dropped files, an opened file of a reopened session, refusals, Cancel, and "Add to Menu...".

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <cstdlib>

#include "fixture.h"
#include "platform/fs.h"
#include "ui/importdialog.h"
#include "ui_tests.h"

namespace corvane::ui::testing {

namespace {

// XDG_CACHE_HOME pointed at a folder of the test for its life.
class CacheHome {
  public:
    // Keeps the earlier value of XDG_CACHE_HOME, and whether there was one, so the destructor can
    // put the environment back as it was; the third argument to setenv makes it replace any value
    // already set.
    explicit CacheHome(const std::string& folder) {
        if (const char* old = std::getenv("XDG_CACHE_HOME")) {
            old_ = old;
            had_ = true;
        }
        ::setenv("XDG_CACHE_HOME", folder.c_str(), 1);
    }
    // Restores the kept value, or removes the variable if it was unset when this object was built,
    // so later tests do not inherit this test's cache folder.
    ~CacheHome() {
        if (had_)
            ::setenv("XDG_CACHE_HOME", old_.c_str(), 1);
        else
            ::unsetenv("XDG_CACHE_HOME");
    }
    // Copying is deleted so that only one object restores the variable.
    CacheHome(const CacheHome&) = delete;
    CacheHome& operator=(const CacheHome&) = delete;

  private:
    // Meaningful only when had_ is true.
    std::string old_;
    bool had_ = false;
};

// Captions in display order, with " (menu)" added to entries that do not come from an opened file,
// so each comparison also checks where an entry came from.
std::vector<std::string> Captions(const TForm1& form) {
    std::vector<std::string> captions;
    for (const map::TrackEntry& e : form.Model().DisplayList())
        captions.push_back(e.Caption() + (e.IsFile() ? "" : " (menu)"));
    return captions;
}

}  // namespace

// The genome has chr1 (5000) and chr2 (3000), so the bedGraph's ctgZ row matches no chromosome and
// should draw exactly one warning while the other rows still convert.
void OpenTrackFileTest::openedFilesAreConvertedAndShownByTheirNames() {
    ProgramDir dir;
    dir.WriteGenome({5000, 3000});
    // Declared before the form, so it is destroyed after it and the cache folder stays in effect
    // for as long as the form exists.
    const CacheHome cache(dir.Path() + "cache");
    const std::string graph =
        dir.Write("in/cov.bedgraph", "chr1\t0\t100\t2\nchr2\t10\t20\t5\nctgZ\t0\t5\t1\n");
    const std::string marks = dir.Write("in/peaks.bed", "chr1\t10\t20\tp1\nchr2\t0\t5\tp2\n");
    auto form = ShowForm(dir);
    QVERIFY(WaitForMap(*form));
    // The menu action must exist, even though the test calls OpenTrackFiles directly rather than
    // triggering it.
    QVERIFY(Find<QAction>(*form, "OpenTrackFile1") != nullptr);
    form->OpenTrackFiles({graph, marks});
    // Conversion runs while the event loop goes on; this waits up to 10 seconds for every opening
    // to finish.
    QTRY_VERIFY_WITH_TIMEOUT(!form->OpeningTrackFiles(), 10000);
    QCOMPARE(Captions(*form), (std::vector<std::string>{"cov.bedgraph", "peaks.bed"}));
    const tracks::DisplayList& list = form->Model().DisplayList();
    QCOMPARE(list[0].Kind(), map::TrackKind::Graph);
    QCOMPARE(list[1].Kind(), map::TrackKind::Posn);
    QCOMPARE(list[0].Text(), graph);
    // The genome folder got nothing; the name that matched no chromosome was said once.
    QVERIFY(!platform::FolderExists(dir.Path() + "in/_data"));
    QCOMPARE(recorder_->messages.size(), std::size_t{1});
    QCOMPARE(recorder_->messages[0].first, MessageKind::Warning);
    QVERIFY(recorder_->messages[0].second.find("'ctgZ'") != std::string::npos);

    // Dropped onto the window: opened the same way; a file on display again moves to the end.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(graph))});
    // DropFiles answers true when it takes the drop.
    QVERIFY(form->DropFiles(&data));
    // A drop of anything but local files is not taken.
    QMimeData web;
    web.setUrls({QUrl(QStringLiteral("https://example.org/cov.bw"))});
    QVERIFY(!form->DropFiles(&web));
    // The dropped file is opened asynchronously like a menu opening, so the test waits again
    // before checking the order.
    QTRY_VERIFY_WITH_TIMEOUT(!form->OpeningTrackFiles(), 10000);
    QCOMPARE(Captions(*form), (std::vector<std::string>{"peaks.bed", "cov.bedgraph"}));
    // Found in the cache this time: nothing more is said.
    QCOMPARE(recorder_->messages.size(), std::size_t{1});
}

// Showing a file entry through the model, as a restored session does, has to start the same
// conversion as File > Open.
void OpenTrackFileTest::aSessionEntryOpensAsTheMenuDoes() {
    ProgramDir dir;
    dir.WriteGenome({5000});
    const CacheHome cache(dir.Path() + "cache");
    const std::string graph = dir.Write("in/cov.bedgraph", "chr1\t0\t100\t2\n");
    auto form = ShowForm(dir);
    QVERIFY(WaitForMap(*form));
    // Not yet converted: the window converts it and shows it when done.
    form->Model().ShowTrack(map::TrackEntry::FromFile(graph));
    QTRY_VERIFY_WITH_TIMEOUT(!form->OpeningTrackFiles(), 10000);
    QCOMPARE(Captions(*form), (std::vector<std::string>{"cov.bedgraph"}));
    QCOMPARE(form->Model().DisplayList()[0].Kind(), map::TrackKind::Graph);
    // Converted before: shown at once, from the cache.
    form->Model().UndoLastGeneDisplay();
    QVERIFY(form->Model().DisplayList().empty());
    form->Model().ShowTrack(map::TrackEntry::FromFile(graph));
    // A cached conversion is shown synchronously: nothing is pending right after ShowTrack
    // returns.
    QVERIFY(!form->OpeningTrackFiles());
    QCOMPARE(Captions(*form), (std::vector<std::string>{"cov.bedgraph"}));
    QVERIFY(recorder_->messages.empty());
}

// Read i starts at 1 + 450 i and covers 100 bases, so read 0 is 1..100 and read 45, the first
// inside 20001-30000, is 20251..20350. Needs samtools on the PATH; a nonzero status from the shell
// fails the comparison.
void OpenTrackFileTest::anIndexedBamShowsTheRegionInViewFirst() {
    ProgramDir dir;
    dir.WriteGenome({100000});
    const CacheHome cache(dir.Path() + "cache");
    std::string sam = "@SQ\tSN:chr1\tLN:100000\n";
    for (int i = 0; i < 200; ++i) {
        sam += "r" + std::to_string(i) + "\t0\tchr1\t" + std::to_string(1 + i * 450) +
               "\t60\t100M\t*\t0\t0\t*\t*\n";
    }
    const std::string samPath = dir.Write("in/reads.sam", sam);
    const std::string bam = dir.Path() + "in/reads.bam";
    QCOMPARE(std::system(("samtools sort -o " + bam + " " + samPath + " 2>/dev/null && " +
                          "samtools index " + bam)
                             .c_str()),
             0);
    auto form = ShowForm(dir);
    QVERIFY(WaitForMap(*form));
    QVERIFY(form->Model().GoToLocus("chr1:20001-30000").empty());
    // Waits for the new locus to be drawn, which shows less than the whole 100,000 nt chromosome.
    QTRY_VERIFY(form->Model().ShownGeometry().last < 100000);
    form->OpenTrackFiles({bam});
    QTRY_VERIFY_WITH_TIMEOUT(!form->OpeningTrackFiles(), 20000);
    QVERIFY(recorder_->messages.empty());
    // The region's conversion and the whole file's; the whole one is on display.
    std::vector<std::string> conversions;
    // Conversions are written under cache/corvane/opened with a .graph suffix; exactly one for the
    // region and one for the whole file is expected.
    for (const std::string& name : platform::ListFolderNames(dir.Path() + "cache/corvane/opened"))
        if (name.ends_with(".graph"))
            conversions.push_back(dir.Path() + "cache/corvane/opened/" + name);
    QCOMPARE(conversions.size(), std::size_t{2});
    QCOMPARE(Captions(*form), (std::vector<std::string>{"reads.bam"}));
    const std::string shown = form->Model().DisplayList()[0].TrackFile();
    const std::string whole = corvane::testing::ReadBytes(shown);
    // The whole file from its first read; the region only the stretch in view.
    QVERIFY(whole.find("\nchr1\t1\t100\t1\n") != std::string::npos);
    // Whichever conversion is not on display is the region's.
    const std::string other =
        corvane::testing::ReadBytes(conversions[0] == shown ? conversions[1] : conversions[0]);
    QVERIFY(other.find("\nchr1\t1\t100\t1\n") == std::string::npos);
    QVERIFY(other.find("\nchr1\t20251\t20350\t1\n") != std::string::npos);
    QVERIFY(other.size() < whole.size());
}

// Three inputs: one that converts, one whose only chromosome is not in the genome (an Error naming
// it), and a short damaged bigWig; only the first may reach the display.
void OpenTrackFileTest::aFileThatCannotBeOpenedLeavesTheViewAsItWas() {
    ProgramDir dir;
    dir.WriteGenome({5000});
    const CacheHome cache(dir.Path() + "cache");
    const std::string good = dir.Write("in/a.bedgraph", "chr1\t0\t100\t2\n");
    const std::string foreign = dir.Write("in/other.bedgraph", "ctgQ\t0\t100\t2\n");
    const std::string damaged = dir.Write("in/broken.bw", std::string("\x26\xfc\x8f\x88", 4));
    auto form = ShowForm(dir);
    QVERIFY(WaitForMap(*form));
    form->OpenTrackFiles({good, foreign, damaged});
    QTRY_VERIFY_WITH_TIMEOUT(!form->OpeningTrackFiles(), 10000);
    QCOMPARE(Captions(*form), (std::vector<std::string>{"a.bedgraph"}));
    QCOMPARE(recorder_->messages.size(), std::size_t{2});
    QCOMPARE(recorder_->messages[0].first, MessageKind::Error);
    QVERIFY(recorder_->messages[0].second.find("other.bedgraph") != std::string::npos);
    QVERIFY(recorder_->messages[1].second.find("broken.bw") != std::string::npos);
    QVERIFY(recorder_->messages[1].second.find("damaged or cut short") != std::string::npos);
}

// 2,000,000 rows of at most about 27 bytes fit the 40 MiB reserved (40 << 20), and the last end,
// 19,999,995, lies inside the 100,000,000 nt chromosome.
void OpenTrackFileTest::cancelLeavesNothingInTheCache() {
    ProgramDir dir;
    dir.WriteGenome({100000000});
    const CacheHome cache(dir.Path() + "cache");
    // Large enough that the conversion is still running when Cancel comes.
    std::string rows;
    rows.reserve(std::size_t{40} << 20);
    for (int i = 0; i < 2000000; ++i)
        rows += "chr1\t" + std::to_string(i * 10) + "\t" + std::to_string(i * 10 + 5) + "\t3\n";
    const std::string big = dir.Write("in/big.bedgraph", rows);
    auto form = ShowForm(dir);
    QVERIFY(WaitForMap(*form));
    form->OpenTrackFiles({big});
    // The progress dialog must already be showing when OpenTrackFiles returns, which is what makes
    // the cancel land mid-conversion.
    auto* progress = form->findChild<QProgressDialog*>(QStringLiteral("OpenProgress"));
    QVERIFY(progress != nullptr);
    QVERIFY(progress->isVisible());
    // As the Cancel button does.
    Q_EMIT progress->canceled();
    QTRY_VERIFY_WITH_TIMEOUT(!form->OpeningTrackFiles(), 20000);
    QVERIFY(form->Model().DisplayList().empty());
    // Any name at all in the cache folder after the cancel fails the test.
    for (const std::string& name : platform::ListFolderNames(dir.Path() + "cache/corvane/opened"))
        QFAIL(("left in the cache: " + name).c_str());
    QVERIFY(recorder_->messages.empty());
}

// The Coverage folder already exists with a graph in it, so the import goes into an existing menu.
void OpenTrackFileTest::addToMenuImportsTheOpenedFile() {
    ProgramDir dir;
    dir.WriteGenome({5000});
    dir.Write("Coverage/old.graph", "#clRed\n");
    const CacheHome cache(dir.Path() + "cache");
    const std::string graph = dir.Write("in/cov.bedgraph", "chr1\t0\t100\t2\n");
    auto form = ShowForm(dir);
    QVERIFY(WaitForMap(*form));
    QString source;
    auto run = [&](ImportTrackDialog& d) {
        source = d.SourceEdit()->text();
        d.MenuBox()->setEditText(QStringLiteral("Coverage"));
        QTest::mouseClick(d.ImportButton(), Qt::LeftButton);
        QTRY_VERIFY(!d.Running());
    };
    // The runner replaces showing the dialog to the user; it answers whether the dialog was
    // accepted. The import has already happened by the time AddToMenuClick returns.
    form->SetImportRunner([&](ImportTrackDialog& d) {
        run(d);
        return d.result() == QDialog::Accepted;
    });
    form->AddToMenuClick(graph);
    QCOMPARE(source.toStdString(), graph);
    QVERIFY(platform::FileExists(dir.Path() + "Coverage/cov.graph"));
    // The displayed entry is named menu folder, backslash, file name, with the .graph produced by
    // the import.
    QCOMPARE(map::TextsOf(form->Model().DisplayList()),
             (std::vector<std::string>{"Coverage\\cov.graph"}));
}

}  // namespace corvane::ui::testing
