// Sessions and regions of interest in the window: a session saved, moved with its genome and
// reopened; the tool's picture of a session against the window's; the last session kept at
// exit; the Regions window, Ctrl+D in the locus box, "Add to Regions" in the gene list dialog,
// and the regions' bands on the overlay, never in the picture.

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <filesystem>

#include "common/testing.h"
#include "fixture.h"
#include "platform/fs.h"
#include "ui/GeneList.h"
#include "ui/genomefolders.h"
#include "ui/imageexport.h"
#include "ui/locusbox.h"
#include "ui/mapwidgets.h"
#include "ui/regionswindow.h"
#include "ui_tests.h"
#include "viewer/session_state.h"

namespace corvane::ui::testing {

namespace {

// Writes two marker tracks under marks/. genes.posn has features on chr1 (1000..1200) and chr2
// (30000..40000), and more.posn has one on chr1 (20000..26000), so every test that loads them has
// features inside a whole-genome view.
void WriteMarks(const ProgramDir& dir) {
    dir.Write("marks/genes.posn", "#clRed\nchr1\t1000\t1200\nchr2\t30000\t40000\n");
    dir.Write("marks/more.posn", "#clBlue\nchr1\t20000\t26000\n");
}

// Returns the picture held by the window's MapPicture named "Image". Callers convert it to RGB32
// before comparing, so equality depends only on the pixels and not on the stored format.
QImage ShownImage(const TForm1& form) {
    return form.findChild<MapPicture*>(QStringLiteral("Image"))->Image();
}

// Runs the deleteLater deletions a running event loop would otherwise perform. The tests call it
// right after a session replaces the window, so the old form is gone before windows.Window() is
// asked for the new one.
void DeleteClosedWindows() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

// The genome and the session both live under proj/. Renaming that one folder moves them together,
// which leaves the genome folder recorded at save time pointing nowhere.
void SessionsTest::savedSessionReopensAfterTheFolderMoved() {
    corvane::testing::TempDir root;
    const std::string genome = root.MakeDir("proj/genome");
    root.Write("proj/genome/_data/colors", "gene=clNavy\n");
    root.Write("proj/genome/_data/chromosomes", "chr1=60000\nchr2=50000\n");
    root.Write("proj/genome/marks/genes.posn", "#clRed\nchr1\t1000\t1200\nchr2\t30000\t40000\n");
    root.Write("proj/genome/marks/more.posn", "#clBlue\nchr1\t20000\t26000\n");
    corvane::testing::TempDir state;

    GenomeWindows windows(genome + "corvane", std::nullopt, TestRecords());
    // The state folder sits in its own temporary directory. That keeps the last-session file out
    // of proj/, so it is not carried along when proj/ is renamed.
    windows.SetStateFolder(state.Path() + "corvane/");
    windows.Open(genome);
    TForm1* form = windows.Window();
    QVERIFY(WaitForMap(*form));
    // The tracks are shown in this order, more then genes, and the reopened display list is
    // checked for that same order.
    form->Model().ShowTrack(map::TrackEntry::FromText("marks\\more.posn"));
    form->Model().ShowTrack(map::TrackEntry::FromText("marks\\genes.posn"));
    form->Model().ZoomTo(5001, 45000);
    // This is a region on chromosome 1 from 900 to 1500, well inside chr1's 60000 nucleotides, so
    // it is kept whole rather than cut or refused.
    QCOMPARE(form->Model().AddRegion({1, 900, 1500, "QTL", "leaf"}), viewer::RegionFit::Kept);
    const std::string path = root.Path() + "proj/view.corvane";
    QVERIFY(form->SaveSession(path));
    // A successful save records its path as the only recent session.
    QCOMPARE(windows.RecentSessions(), std::vector<std::string>{path});
    const QImage before = ShownImage(*form).convertToFormat(QImage::Format_RGB32);
    // The width is kept so the reopened map can be shown to be exactly as wide as the saved one.
    const std::size_t width = static_cast<std::size_t>(before.width());

    // The tool draws the window's picture from the session, as its own process.
    QByteArray out;
    const QString png = QString::fromStdString(root.Path() + "tool.png");
    // The tool renders the saved session in a separate process, and its PNG must equal the
    // window's picture pixel for pixel.
    QVERIFY(RunTool({QStringLiteral("render"), QStringLiteral("--session"),
                     QString::fromStdString(path), QStringLiteral("-o"), png},
                    out));
    QCOMPARE(QImage(png).convertToFormat(QImage::Format_RGB32), before);

    std::filesystem::rename(root.Path() + "proj", root.Path() + "moved");
    const std::string moved = root.Path() + "moved/view.corvane";
    // The file's bytes are read before reopening, so the later comparison proves that opening the
    // session did not rewrite it.
    const std::string bytes = corvane::testing::ReadBytes(moved);
    QVERIFY(windows.OpenSession(moved));
    DeleteClosedWindows();
    form = windows.Window();
    // The window opened the genome at its new place under moved/, not at the path the session was
    // saved with.
    QCOMPARE(windows.Folder(), root.Path() + "moved/genome/");
    QVERIFY(WaitForMap(*form));
    // If any message was recorded, the first one's text becomes the failure message.
    QVERIFY2(recorder_->messages.empty(),
             recorder_->messages.empty() ? "" : recorder_->messages.front().second.c_str());
    QCOMPARE(map::TextsOf(form->Model().DisplayList()),
             (std::vector<std::string>{"marks\\more.posn", "marks\\genes.posn"}));
    QCOMPARE(form->Model().First().Value(), 5001);
    QCOMPARE(form->Model().Regions().Size(), std::size_t{1});
    // The window has the size it was saved at, so the map is as wide and the picture the same.
    const QImage after = ShownImage(*form).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(static_cast<std::size_t>(after.width()), width);
    QCOMPARE(after, before);
    // Reopening wrote nothing into the session file.
    QCOMPARE(corvane::testing::ReadBytes(moved), bytes);
    QCOMPARE(form->SessionFile(), moved);

    // At exit the view is kept, and File > Reopen Last Session brings it back.
    form->Model().ShowTrack(map::TrackEntry::FromText("marks\\genes.posn"));
    windows.SaveLastSession();
    // SaveLastSession writes its file into the state folder that was set earlier with
    // SetStateFolder.
    QVERIFY(platform::FileExists(viewer::LastSessionFile(state.Path() + "corvane/")));
    windows.ReopenLastSession();
    DeleteClosedWindows();
    QVERIFY(WaitForMap(*windows.Window()));
    QCOMPARE(windows.Window()->Model().DisplayList().size(), std::size_t{2});
    // Unlike a window opened with OpenSession, the window brought back from the last session has
    // no session file.
    QCOMPARE(windows.Window()->SessionFile(), std::string());
}

void SessionsTest::missingPiecesAreNamedInOneMessage() {
    ProgramDir dir;
    dir.WriteGenome({60000, 50000});
    WriteMarks(dir);
    const std::string path = dir.Path() + "s.corvane";
    // The session is built and written directly, so it can name a track file that does not exist
    // and a chromosome the genome lacks.
    viewer::Session s;
    s.genomeFolder = dir.Path();
    s.tracks.push_back({map::TrackEntry::FromText("marks\\genes.posn"), std::nullopt});
    s.tracks.push_back({map::TrackEntry::FromText("marks\\gone.posn"), std::nullopt});
    s.first = 1;
    s.last = 60000;
    // Session regions name their chromosome as text. chrQ is not one of the genome's two
    // chromosomes.
    s.regions.push_back({"chrQ", 1, 5, "lost", ""});
    viewer::WriteSessionFile(s, path);

    GenomeWindows windows(dir.Path() + "corvane", std::nullopt, TestRecords());
    QVERIFY(windows.OpenSession(path));
    QVERIFY(WaitForMap(*windows.Window()));
    // Both the missing track and the unknown chromosome are reported together in a single message.
    QCOMPARE(recorder_->messages.size(), std::size_t{1});
    const std::string& said = recorder_->messages.front().second;
    QVERIFY2(said.find("marks\\gone.posn") != std::string::npos, said.c_str());
    QVERIFY2(said.find("chrQ") != std::string::npos, said.c_str());
    // Only genes.posn, the track whose file exists, ends up on display.
    QCOMPARE(windows.Window()->Model().DisplayList().size(), std::size_t{1});

    // A damaged session is refused, and the open genome stays as it is.
    dir.Write("bad.corvane", "{\"format\": \"corvane-session\", \"version\": 1, \"genome\": 4}");
    TForm1* open = windows.Window();
    QVERIFY(!windows.OpenSession(dir.Path() + "bad.corvane"));
    // The refused open keeps the same window object; nothing was replaced.
    QCOMPARE(windows.Window(), open);
    QCOMPARE(recorder_->messages.size(), std::size_t{2});
    QVERIFY(recorder_->messages.back().second.find("key \"genome\"") != std::string::npos);
}

void SessionsTest::regionsWindowListsEditsAndExports() {
    ProgramDir dir;
    dir.WriteGenome({60000, 50000});
    auto form = ShowForm(dir);
    QVERIFY(WaitForMap(*form));
    // This is the picture before any region exists. It is compared again after a band appears, to
    // show that bands never change the picture.
    const QImage plain = ShownImage(*form).convertToFormat(QImage::Format_RGB32);

    // Ctrl+D in the locus box: the range in view on the chromosome it names.
    auto* locus = Find<LocusBox>(*form, "edLocus");
    locus->setText(QStringLiteral("chr2"));
    // Ctrl+D adds the range in view on chr2. Its end, 50000, is chr2's length even though the view
    // reaches into nucleotides that only chr1 has.
    QTest::keyClick(locus, Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(form->Model().Regions().Size(), std::size_t{1});
    QCOMPARE(form->Model().Regions().Items()[0].last, 50000);
    QCOMPARE(locus->MessageText(), QString());

    // The bands lie on the overlay; the picture stays as it was.
    auto* overlay = Find<MapOverlay>(*form, "labImage");
    // regionBands is a callable that may be empty. It must be set before it is called on the next
    // line.
    QVERIFY(overlay->regionBands);
    QCOMPARE(overlay->regionBands()->size(), std::size_t{1});
    QCOMPARE(ShownImage(*form).convertToFormat(QImage::Format_RGB32), plain);

    form->findChild<QAction*>(QStringLiteral("Regions1"))->trigger();
    RegionsWindow& window = form->Regions();
    QVERIFY(window.isVisible());
    QCOMPARE(window.CountLabel()->text(), QStringLiteral("1 region"));
    // Every control in the Regions window has a non-empty accessible name; on failure the
    // control's object name is printed.
    for (QWidget* w : std::initializer_list<QWidget*>{
             window.Table(), window.GoToButton(), window.RenameButton(), window.NoteButton(),
             window.DeleteButton(), window.ImportButton(), window.ExportBedButton(),
             window.ExportFastaButton(), window.CountLabel()}) {
        QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));
    }

    // Regions from a BED file, one cut at its chromosome's end.
    const std::string bed = dir.Write("in.bed", "chr1\t99\t200\tfirst\nchr2\t49000\t99999\tcut\n");
    // This hook stands in for the file dialog and returns the BED path directly.
    window.askImportFile = [&] { return QString::fromStdString(bed); };
    window.ImportButton()->click();
    QCOMPARE(window.CountLabel()->text(), QStringLiteral("3 regions"));
    QVERIFY(window.StatusLabel()->text().contains(QStringLiteral("cut back")));
    // The cut is reported in the status label, not as a recorded message.
    QCOMPARE(recorder_->messages.size(), std::size_t{0});

    // Renamed and noted in place, deleted, exported as BED.
    RegionsModel* model = window.Model();
    // Regions keep the order they were added in. Row 0 is the Ctrl+D chr2 region and row 1 is chr1
    // 99..200, which is why the export below shows "renamed" on chr1 once row 0 has been deleted.
    QVERIFY(model->setData(model->index(1, RegionsModel::Name), QStringLiteral("renamed")));
    QVERIFY(model->setData(model->index(1, RegionsModel::Note), QStringLiteral("a note")));
    QCOMPARE(form->Model().Regions().Items()[1].note, std::string("a note"));
    window.Table()->setCurrentIndex(model->index(0, 0));
    window.DeleteButton()->click();
    QCOMPARE(window.CountLabel()->text(), QStringLiteral("2 regions"));
    const std::string out = dir.Path() + "out.bed";
    // This hook stands in for the save dialog and ignores both arguments.
    window.askExportFile = [&](const QString&, const QString&) {
        return QString::fromStdString(out);
    };
    window.ExportBedButton()->click();
    // The BED export writes the start as read, 99, and the cut end, 50000.
    QCOMPARE(corvane::testing::ReadBytes(out),
             std::string("chr1\t99\t200\trenamed\nchr2\t49000\t50000\tcut\n"));

    // Go To: through the zoom history.
    window.Table()->setCurrentIndex(model->index(0, 0));
    const std::size_t zooms = form->Model().ZoomHistory().size();
    // This band covers chr1 99..200 in the whole view and is used for comparison after Go To.
    const viewer::RegionBand wholeView = overlay->regionBands()->front();
    window.GoToButton()->click();
    // The bands follow the picture now shown.
    QVERIFY(overlay->regionBands()->front().right - overlay->regionBands()->front().left >
            wholeView.right - wholeView.left);
    // Go To zooms by adding exactly one entry to the zoom history.
    QCOMPARE(form->Model().ZoomHistory().size(), zooms + 1);
    QVERIFY(form->Model().First().Value() <= 100);
    QVERIFY(form->Model().Last().Value() >= 200);
}

void SessionsTest::geneListAndExportDialogOfferRegions() {
    ProgramDir dir;
    dir.WriteGenome({60000, 50000});
    WriteMarks(dir);
    auto form = ShowForm(dir);
    QVERIFY(WaitForMap(*form));
    // The runner clicks Add Regions instead of waiting for a user, so ShowGeneListDialog returns
    // once the regions have been added.
    form->SetGeneListRunner([](TGeneListDlg& dialog) { dialog.BtnAddRegions()->click(); });
    viewer::SelectionRegion region;
    region.selectedChromosomes = " chr1 chr2 ";
    region.chromosomes = {"chr1", "chr2"};
    // Over chr1 and chr2, the selection 45001..55000 gives two regions. chr2's region ends at its
    // length, 50000.
    region.selFirstNt = 45001;
    region.selLastNt = 55000;
    form->ShowGeneListDialog("", region);
    QCOMPARE(form->Model().Regions().Size(), std::size_t{2});
    QCOMPARE(form->Model().Regions().Items()[1].last, 50000);
    QVERIFY(form->GeneListDialog().LabStatus()->text().startsWith(QStringLiteral("Added 2")));
    QVERIFY(!form->GeneListDialog().BtnAddRegions()->accessibleName().isEmpty());

    ExportImageDialog choose(100, 100);
    QVERIFY(!choose.RegionsBox()->isChecked());
    QVERIFY(!choose.RegionsBox()->accessibleName().isEmpty());
    // The box starts unchecked; checking it sets the regions field of the choice.
    choose.RegionsBox()->setChecked(true);
    ExportChoice choice = choose.Choice();
    QVERIFY(choice.regions);
    // Without the box the file is the map's picture; with it the bands are laid over it.
    const QString plainPath = QString::fromStdString(dir.Path() + "plain.png");
    const QString marked = QString::fromStdString(dir.Path() + "marked.png");
    // The same choice is exported twice, with only the regions flag changed, so any difference
    // between the two files comes from the bands alone.
    choice.regions = false;
    QVERIFY(form->ExportMapImage(plainPath, choice));
    choice.regions = true;
    QVERIFY(form->ExportMapImage(marked, choice));
    const QImage shown = ShownImage(*form).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(QImage(plainPath).convertToFormat(QImage::Format_RGB32), shown);
    // With the bands laid over it, the exported file no longer equals the picture on screen.
    QVERIFY(QImage(marked).convertToFormat(QImage::Format_RGB32) != shown);
}

}  // namespace corvane::ui::testing
