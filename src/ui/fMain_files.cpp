// The main window's file commands that hand work to a dialog and then to the viewer: importing
// a track and exporting the map as an image.

#include <QFileDialog>
#include <QFileInfo>

#include "map/picture.h"
#include "map/subset.h"
#include "platform/error.h"
#include "platform/fs.h"
#include "ui/colourpicker.h"
#include "ui/errorguard.h"
#include "ui/fMain.h"
#include "ui/genomeimport.h"
#include "ui/imageexport.h"
#include "ui/importdialog.h"
#include "ui/tracksettings.h"

namespace corvane::ui {

// --- Import Track --------------------------------------------------------------------------------

void TForm1::ImportTrack1Click() {
    // Rows are matched against the genome's chromosomes: without a genome there is nothing to
    // import into.
    if (!viewer_->GenomeLoaded()) {
        return;
    }
    std::vector<std::string> folders;
    for (const viewer::MenuNode& node : viewer_->FolderMenus()) {
        if (node.caption != "temp") {
            folders.push_back(node.caption);
        }
    }
    ImportTrackDialog dialog(viewer_->Folders().program, folders, this);
    const bool accepted =
        importRunner_ ? importRunner_(dialog) : dialog.exec() == QDialog::Accepted;
    if (!accepted) {
        return;
    }
    Guarded([&] {
        viewer_->FolderMenuRefresh(dialog.Parents().front());
        viewer_->TrackMenuClick(dialog.Parents(), dialog.Caption(), dialog.Hint());
    });
    SetStatusText(dialog.Summary());
}

// --- Import Genome -------------------------------------------------------------------------------

void TForm1::ImportGenome1Click() {
    // The choosers start beside the open genome, where others are likely kept.
    const std::string program = viewer_->Folders().program;
    const QString start = QString::fromStdString(
        program.empty() ? std::string()
                        : platform::FolderOf(program.substr(0, program.size() - 1)));
    ImportGenomeDialog dialog(start, this);
    const bool accepted =
        genomeImportRunner_ ? genomeImportRunner_(dialog) : dialog.exec() == QDialog::Accepted;
    if (!accepted) {
        return;
    }
    SetStatusText(dialog.Summary());
    if (genomeFolderHooks_.open) {
        // Opening the genome replaces this window: nothing may run here after it.
        const auto open = genomeFolderHooks_.open;
        open(dialog.Folder());
    }
}

// --- Track Settings ------------------------------------------------------------------------------

std::optional<std::string> TForm1::TrackAtRow(int y) const {
    const tracks::DisplayList& list = viewer_->DisplayList();
    const map::Geometry& g = viewer_->ShownGeometry();
    if (list.empty() || y < map::kRowPitch)
        return std::nullopt;
    const int chromosome = g.ChromosomeAtRow(y);
    if (chromosome < 1 || chromosome > viewer_->Genome().chromosomeCount)
        return std::nullopt;
    const int lane = g.LaneAtRow(y);
    if (lane < 0 || lane >= static_cast<int>(list.size()))
        return std::nullopt;
    return list[static_cast<std::size_t>(lane)].Text();
}

void TForm1::TrackSettingsClick(const std::string& entry) {
    // Without a genome there is no track to set.
    if (!viewer_->GenomeLoaded()) {
        return;
    }
    const tracks::DisplayList& list = viewer_->DisplayList();
    if (list.empty()) {
        ShowMessage(MessageKind::Warning,
                    "No track is on display: choose one from a track menu first.");
        return;
    }
    TrackSettingsDialog dialog(viewer_->Folders().program, map::TextsOf(list),
                               entry.empty() ? list.back().Text() : entry,
                               viewer_->Genome().colourTable, this);
    dialog.ColourBox()->SetPalette(SystemPalette(palette()));
    const bool accepted =
        settingsRunner_ ? settingsRunner_(dialog) : dialog.exec() == QDialog::Accepted;
    if (!accepted)
        return;
    // The file changed: the map is drawn from it again.
    Guarded([this] { viewer_->PanScrollResize(); });
    SetStatusText("Settings written into " + dialog.Entry());
}

// --- Export Map Image ----------------------------------------------------------------------------

void TForm1::ExportMapImage1Click() {
    // Without a genome there is no map to export.
    if (!viewer_->GenomeLoaded()) {
        return;
    }
    const map::Geometry& shown = viewer_->ShownGeometry();
    ExportImageDialog choose(shown.width, shown.height, this);
    if (choose.exec() != QDialog::Accepted) {
        return;
    }
    const ExportChoice choice = choose.Choice();
    const QString png = QStringLiteral("PNG image (*.png)");
    const QString bmp = QStringLiteral("BMP image (*.bmp)");
    const QString svg = QStringLiteral("SVG figure (*.svg)");
    const QString svgz = QStringLiteral("SVG figure, compressed (*.svgz)");
    const QString pdf = QStringLiteral("PDF figure (*.pdf)");
    QString filter = png;
    const QString start =
        QString::fromStdString(viewer_->Folders().program) +
        (choice.wholeGenome ? QStringLiteral("genome_map.png") : QStringLiteral("screen_map.png"));
    QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Export Map Image"), start,
        QStringList{png, bmp, svg, svgz, pdf}.join(QStringLiteral(";;")), &filter);
    if (path.isEmpty()) {
        return;
    }
    // A name without an extension takes the one of the chosen file type.
    if (QFileInfo(path).suffix().isEmpty()) {
        path += filter == bmp    ? QStringLiteral(".bmp")
                : filter == svg  ? QStringLiteral(".svg")
                : filter == svgz ? QStringLiteral(".svgz")
                : filter == pdf  ? QStringLiteral(".pdf")
                                 : QStringLiteral(".png");
    }
    ExportMapImage(path, choice);
}

bool TForm1::ExportMapImage(const QString& path, const ExportChoice& choice) {
    bool written = false;
    Guarded([&] {
        if (ImageFormatFor(path).isEmpty()) {
            throw Error(
                "The picture can be exported as PNG, BMP, SVG or PDF: please give the file "
                "name the extension .png, .bmp, .svg, .svgz or .pdf.");
        }
        // Drawn and written band by band: a genome of many contigs needs no more memory. The
        // shown picture is drawn again from what it was drawn from, so with names and ruler it
        // is the file the tool writes for the same view.
        const std::string name = NativePath(path);
        map::PictureOptions figure;
        figure.pageWidthMm = choice.pageWidthMm;
        figure.legend = choice.legend;
        figure.chromosomes = map::ChromosomeNumbers(viewer_->Genome(), choice.chromosomes);
        map::PictureFileWriter out(
            name, map::PictureFormatOf(name).value_or(map::PictureFormat::Png), figure);
        const map::Annotation annotation =
            choice.annotate ? map::Annotation::NamesAndRuler : map::Annotation::None;
        if (choice.wholeGenome) {
            written = viewer_->RenderGenomeMap(choice.width, out, map::kBandBytes, annotation,
                                               choice.regions);
        } else {
            written = viewer_->RenderShown(out, map::kBandBytes, annotation, choice.regions);
            if (!written) {
                throw CannotCreateFile(name, "There is no picture to write.");
            }
        }
    });
    return written;
}

}  // namespace corvane::ui
