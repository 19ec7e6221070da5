#pragma once
// "Export Map Image...": the map as a PNG or BMP file for slides and papers. The picture is
// either the one shown or the whole genome at a chosen width, drawn by the same core rendering
// as "Save Genome Map" and written by the core's picture files (map/picture.h): atomically, the
// whole genome band by band, with the same PNG encoder as the command-line tool.

#include <QDialog>
#include <QString>
#include <string>

#include "map/canvas.h"

class QCheckBox;
class QRadioButton;
class QSpinBox;
class QDoubleSpinBox;
class QLineEdit;
class QDialogButtonBox;

namespace corvane::ui {

inline constexpr int kMinExportWidth = 100;
inline constexpr int kMaxExportWidth = 30000;

struct ExportChoice {
    bool wholeGenome = false;
    int width = 10000;  // of the whole-genome picture
    // The chromosome names at the map's left and a ruler above it; the map stays exact.
    bool annotate = false;
    // The print width of an SVG or PDF figure in millimetres; 0: one point per pixel.
    double pageWidthMm = 0;
    // Only the chromosomes named here (names separated by ','); empty: all.
    std::string chromosomes = {};
    // A legend under the map: each track on display, its colour and caption, then the scale.
    bool legend = false;
    // The regions of interest as translucent bands over the map; off, the picture is the map's.
    bool regions = false;
};

// Asks which picture to export: the shown one, or the whole genome with its width; and whether
// with the names and the ruler (off unless ticked: the plain picture is the exact map).
class ExportImageDialog : public QDialog {
    Q_OBJECT
  public:
    ExportImageDialog(int shownWidth, int shownHeight, QWidget* parent = nullptr);
    ExportChoice Choice() const;

    QRadioButton* ShownButton() const { return shown_; }
    QRadioButton* WholeButton() const { return whole_; }
    QSpinBox* WidthBox() const { return width_; }
    QCheckBox* AnnotateBox() const { return annotate_; }
    QCheckBox* LegendBox() const { return legend_; }
    QCheckBox* RegionsBox() const { return regions_; }
    QDoubleSpinBox* PageWidthBox() const { return pageWidth_; }
    QLineEdit* ChromosomesBox() const { return chromosomes_; }
    QDialogButtonBox* Buttons() const { return buttons_; }

  private:
    QRadioButton* shown_;
    QRadioButton* whole_;
    QSpinBox* width_;
    QCheckBox* annotate_;
    QCheckBox* legend_;
    QCheckBox* regions_;
    QDoubleSpinBox* pageWidth_;
    QLineEdit* chromosomes_;
    QDialogButtonBox* buttons_;
};

// The image format of a file name by its extension, ignoring letter case: "PNG" for .png, "BMP"
// for .bmp, "SVG" for .svg, "SVGZ" for .svgz, "PDF" for .pdf, empty otherwise.
QByteArray ImageFormatFor(const QString& path);

// A file name as the system spells it (Qt's encoding of file names).
std::string NativePath(const QString& path);

}  // namespace corvane::ui
