/*
 * Builds the export dialog's widgets and reads them back as an ExportChoice; it also provides two
 * helpers for file names. One helper maps a file's extension to an image format name, the other
 * turns a path into the bytes the system uses for it. The dialog keeps no state beyond its
 * widgets, so Choice reflects whatever they hold each time it is called.
 */
#include "ui/imageexport.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "map/picture.h"
#include "platform/error.h"

namespace corvane::ui {

ExportImageDialog::ExportImageDialog(int shownWidth, int shownHeight, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("ExportImageDialog"));
    setWindowTitle(QStringLiteral("Export Map Image"));
    auto* column = new QVBoxLayout(this);
    column->addWidget(new QLabel(QStringLiteral("Which picture do you want to export?"), this));
    shown_ = new QRadioButton(
        QStringLiteral("The map as shown (%1 x %2 pixels)").arg(shownWidth).arg(shownHeight), this);
    shown_->setObjectName(QStringLiteral("ShownPicture"));
    // With no map shown, either size is zero or less, so the shown picture cannot be chosen.
    shown_->setEnabled(shownWidth > 0 && shownHeight > 0);
    column->addWidget(shown_);
    auto* row = new QHBoxLayout;
    whole_ = new QRadioButton(QStringLiteral("The whole genome, width in pixels:"), this);
    whole_->setObjectName(QStringLiteral("WholeGenome"));
    width_ = new QSpinBox(this);
    width_->setObjectName(QStringLiteral("PictureWidth"));
    // The range runs from 100 to 30000 pixels in steps of 1000, starting at 10000 like
    // ExportChoice's default.
    width_->setRange(kMinExportWidth, kMaxExportWidth);
    width_->setSingleStep(1000);
    width_->setValue(10000);
    row->addWidget(whole_);
    row->addWidget(width_);
    column->addLayout(row);
    (shown_->isEnabled() ? shown_ : whole_)->setChecked(true);
    width_->setEnabled(whole_->isChecked());
    // Keeps the width box enabled exactly while the whole-genome choice is checked.
    connect(whole_, &QRadioButton::toggled, width_, &QSpinBox::setEnabled);
    annotate_ = new QCheckBox(QStringLiteral("with names and ruler"), this);
    annotate_->setObjectName(QStringLiteral("WithNamesAndRuler"));
    annotate_->setChecked(false);
    column->addWidget(annotate_);
    legend_ = new QCheckBox(QStringLiteral("with a legend (tracks, colours and scale)"), this);
    legend_->setObjectName(QStringLiteral("WithLegend"));
    legend_->setAccessibleName(QStringLiteral("With a legend"));
    legend_->setChecked(false);
    column->addWidget(legend_);
    regions_ = new QCheckBox(QStringLiteral("with the regions of interest"), this);
    regions_->setObjectName(QStringLiteral("WithRegions"));
    regions_->setAccessibleName(QStringLiteral("With the regions of interest"));
    regions_->setChecked(false);
    column->addWidget(regions_);
    // An SVG or PDF figure's print size: a journal's column width, or one point per pixel.
    auto* print = new QHBoxLayout;
    print->addWidget(
        new QLabel(QStringLiteral("SVG or PDF print width (mm, 0: one point per pixel):"), this));
    pageWidth_ = new QDoubleSpinBox(this);
    pageWidth_->setObjectName(QStringLiteral("PageWidth"));
    pageWidth_->setDecimals(1);
    // 0 is the lowest value and stands for one point per pixel.
    pageWidth_->setRange(0, map::kMaxPageWidthMm);
    pageWidth_->setValue(0);
    print->addWidget(pageWidth_);
    column->addLayout(print);
    auto* only = new QHBoxLayout;
    only->addWidget(
        new QLabel(QStringLiteral("Only the chromosomes (names separated by commas):"), this));
    chromosomes_ = new QLineEdit(this);
    chromosomes_->setObjectName(QStringLiteral("OnlyChromosomes"));
    chromosomes_->setPlaceholderText(QStringLiteral("all"));
    only->addWidget(chromosomes_);
    column->addLayout(only);
    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    column->addWidget(buttons_);
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

ExportChoice ExportImageDialog::Choice() const {
    // Widths below the least print width count as none.
    const double mm = pageWidth_->value() >= map::kMinPageWidthMm ? pageWidth_->value() : 0;
    // Aggregate initialisation follows ExportChoice's field order: wholeGenome, width, annotate,
    // pageWidthMm, chromosomes, legend, regions. Reordering the fields there would silently swap
    // these values.
    return {whole_->isChecked(),
            width_->value(),
            annotate_->isChecked(),
            mm,
            chromosomes_->text().trimmed().toStdString(),
            legend_->isChecked(),
            regions_->isChecked()};
}

QByteArray ImageFormatFor(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    // The suffix is compared in lower case. For example, "Map.PNG" gives "PNG" and "map.tar.svgz"
    // gives "SVGZ", while "map.jpg" or a name without an extension gives an empty array.
    for (const char* format : {"png", "bmp", "svg", "svgz", "pdf"}) {
        if (suffix == QLatin1String(format)) {
            return QByteArray(format).toUpper();
        }
    }
    return {};
}

std::string NativePath(const QString& path) {
    // Uses Qt's file name encoding, so names outside ASCII reach the core spelled as the file
    // system expects them.
    return QFile::encodeName(path).toStdString();
}

}  // namespace corvane::ui
