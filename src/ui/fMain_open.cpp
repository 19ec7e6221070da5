// The main window's opening of track files as they are: File > Open Track File..., files dropped
// onto the window, files named on the command line, and an opened file of a reopened session.
// Each is converted (or found in the cache) on a thread of its own, one after the other, while a
// progress window that does not block the map shows how far it is and offers Cancel.

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QMimeData>
#include <QUrl>

#include "import/import.h"
#include "platform/error.h"
#include "ui/errorguard.h"
#include "ui/fMain.h"
#include "ui/imageexport.h"
#include "ui/importdialog.h"
#include "ui/mapwidgets.h"
#include "ui/trackopening.h"
#include "viewer/opened_tracks.h"

namespace corvane::ui {

namespace {

constexpr int kOpenPollMs = 50;

// The local files a drag carries; none when it carries anything else.
std::vector<std::string> DroppedFiles(const QMimeData* data) {
    std::vector<std::string> files;
    if (data == nullptr || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile())
            return {};
        files.push_back(NativePath(url.toLocalFile()));
    }
    return files;
}

}  // namespace

void TForm1::OpenTrackFile1Click() {
    // Rows are matched against the genome's chromosomes: without a genome nothing can be opened.
    if (!viewer_->GenomeLoaded())
        return;
    const QStringList chosen = QFileDialog::getOpenFileNames(
        this, QStringLiteral("Open Track File"), QString(),
        QStringLiteral("Track files (*.bw *.bigwig *.bigWig *.bb *.bigbed *.bigBed *.bcf *.vcf "
                       "*.vcf.gz *.bed *.bed.gz *.bedgraph *.bedGraph *.bdg *.bdg.gz *.wig "
                       "*.wig.gz *.gff3 *.gff3.gz *.gff *.gff.gz *.gtf *.gtf.gz *.blast *.m8);;"
                       "All files (*)"));
    std::vector<std::string> paths;
    for (const QString& path : chosen)
        paths.push_back(NativePath(path));
    OpenTrackFiles(paths);
}

void TForm1::OpenTrackFiles(const std::vector<std::string>& paths) {
    if (paths.empty())
        return;
    if (!opening_) {
        opening_ = std::make_unique<TrackOpening>();
        opening_->poll = new QTimer(this);
        opening_->poll->setInterval(kOpenPollMs);
        connect(opening_->poll, &QTimer::timeout, this, [this] { PollOpening(); });
        opening_->progress = new QProgressDialog(this);
        opening_->progress->setObjectName(QStringLiteral("OpenProgress"));
        opening_->progress->setWindowTitle(QStringLiteral("Open Track File"));
        opening_->progress->setWindowModality(Qt::NonModal);
        opening_->progress->setAutoClose(false);
        opening_->progress->setAutoReset(false);
        opening_->progress->setMinimumDuration(0);
        opening_->progress->setRange(0, 1000);
        connect(opening_->progress, &QProgressDialog::canceled, this, [this] {
            // The file being converted stops, leaving nothing; those waiting are not opened.
            opening_->queue.clear();
            opening_->worker.Cancel();
        });
        opening_->progress->reset();
        opening_->progress->hide();
    }
    for (const std::string& path : paths)
        opening_->queue.push_back(path);
    if (!opening_->worker.Running())
        StartNextOpening();
}

bool TForm1::OpeningTrackFiles() const {
    return opening_ && (opening_->worker.Running() || !opening_->queue.empty());
}

void TForm1::StartNextOpening() {
    TrackOpening& o = *opening_;
    if (o.queue.empty()) {
        o.poll->stop();
        o.progress->reset();
        o.progress->hide();
        return;
    }
    o.current = o.queue.front();
    o.queue.pop_front();
    const std::string program = viewer_->Folders().program;
    const std::string path = o.current;
    // An indexed BAM or CRAM not yet converted: the stretch in view first, read through its
    // index, so that it shows at once; the whole file follows.
    import::TrackOptions options;
    o.regionFirst = false;
    const bool whole = o.regionShown == path;
    o.regionShown.clear();
    if (const auto region = RegionInView();
        !whole && region && import::HasAlignmentIndex(path) &&
        !viewer::CachedTrackFile(program, map::TrackEntry::FromFile(path))) {
        options.region = *region;
        o.regionFirst = true;
        o.regionShown = path;
        o.queue.push_front(path);
    }
    o.progress->setLabelText(
        QStringLiteral("Converting %1 for the map...")
            .arg(QString::fromStdString(map::TrackEntry::FromFile(path).Caption())));
    o.progress->setValue(0);
    o.progress->show();
    o.worker.Start([program, path, options](import::Observer& observer) {
        return viewer::OpenTrackFile(program, path, options, observer);
    });
    o.poll->start();
}

void TForm1::PollOpening() {
    TrackOpening& o = *opening_;
    if (!o.worker.Done()) {
        if (const auto permille = o.worker.Permille())
            o.progress->setValue(*permille);
        return;
    }
    auto outcome = o.worker.Finish();
    if (o.regionFirst) {
        // The region in view is shown now; the whole file's conversion, next in the queue,
        // replaces it and says what it skipped. A region that cannot be read leaves the whole
        // file to say why.
        if (!outcome.cancelled && outcome.error.empty())
            Guarded([&] { viewer_->ShowTrack(outcome.result.entry); });
        else if (outcome.cancelled) {
            o.queue.clear();
            o.regionShown.clear();
        }
        StartNextOpening();
        return;
    }
    if (!outcome.cancelled && outcome.error.empty()) {
        Guarded([&] { viewer_->ShowTrack(outcome.result.entry); });
        const std::string& message = outcome.result.message;
        const std::size_t newline = message.find('\n');
        if (!message.empty())
            SetStatusText(message.substr(0, newline));
        // The names that matched no chromosome are said once, at the conversion.
        if (newline != std::string::npos)
            Say(MessageKind::Warning, message.substr(newline + 1));
    } else if (!outcome.cancelled) {
        Say(MessageKind::Error, outcome.error + outcome.problems);
    } else {
        SetStatusText("Opening " + o.current + " was cancelled");
    }
    StartNextOpening();
}

std::optional<import::TrackOptions::Region> TForm1::RegionInView() const {
    // Only a view narrower than the genome has a region worth reading first: the stretch the
    // range shows on the chromosome at the top of the panel.
    const map::Geometry& g = viewer_->ShownGeometry();
    const genome::Genome& genome = viewer_->Genome();
    if (!viewer_->GenomeLoaded() || (g.first <= 1 && g.last >= genome.genomeSpan))
        return std::nullopt;
    const int top = panScroll_ != nullptr ? panScroll_->ScrollBar()->value() : 0;
    int chromosome = g.ChromosomeAtRow(std::max(top, map::kRowPitch));
    if (chromosome < 1 || chromosome > genome.chromosomeCount)
        chromosome = 1;
    import::TrackOptions::Region region;
    region.chromosome = std::string(genome.ChromosomeName(chromosome));
    region.first = std::max<std::int32_t>(1, g.first);
    region.last = std::max<std::int32_t>(region.first, g.last);
    return region;
}

void TForm1::AddToMenuClick(const std::string& path) {
    if (!viewer_->GenomeLoaded())
        return;
    std::vector<std::string> folders;
    for (const viewer::MenuNode& node : viewer_->FolderMenus()) {
        if (node.caption != "temp")
            folders.push_back(node.caption);
    }
    // The same import as File > Import Track..., from the opened file.
    ImportTrackDialog dialog(viewer_->Folders().program, folders, this);
    dialog.SetSource(QString::fromStdString(path));
    const bool accepted =
        importRunner_ ? importRunner_(dialog) : dialog.exec() == QDialog::Accepted;
    if (!accepted)
        return;
    Guarded([&] {
        viewer_->FolderMenuRefresh(dialog.Parents().front());
        viewer_->TrackMenuClick(dialog.Parents(), dialog.Caption(), dialog.Hint());
    });
    SetStatusText(dialog.Summary());
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    if (viewer_->GenomeLoaded() && !DroppedFiles(event->mimeData()).empty())
        event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
    if (DropFiles(event->mimeData()))
        event->acceptProposedAction();
}

bool TForm1::DropFiles(const QMimeData* dropped) {
    const std::vector<std::string> files = DroppedFiles(dropped);
    if (!viewer_->GenomeLoaded() || files.empty())
        return false;
    OpenTrackFiles(files);
    return true;
}

}  // namespace corvane::ui
