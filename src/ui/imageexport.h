#pragma once
// "Export Map Image...": the map as a PNG or BMP file for slides and papers, written through
// Qt's image writer. The picture is either the one shown or the whole genome at a chosen width,
// drawn by the same core rendering as "Save Genome Map".

#include <QDialog>
#include <QImage>
#include <QString>

#include "map/canvas.h"

class QRadioButton;
class QSpinBox;
class QDialogButtonBox;

namespace corvane::ui {

inline constexpr int kMinExportWidth = 100;
inline constexpr int kMaxExportWidth = 30000;

struct ExportChoice {
    bool wholeGenome = false;
    int width = 10000;  // of the whole-genome picture
};

// Asks which picture to export: the shown one, or the whole genome with its width.
class ExportImageDialog : public QDialog {
    Q_OBJECT
  public:
    ExportImageDialog(int shownWidth, int shownHeight, QWidget* parent = nullptr);
    ExportChoice Choice() const;

    QRadioButton* ShownButton() const { return shown_; }
    QRadioButton* WholeButton() const { return whole_; }
    QSpinBox* WidthBox() const { return width_; }
    QDialogButtonBox* Buttons() const { return buttons_; }

  private:
    QRadioButton* shown_;
    QRadioButton* whole_;
    QSpinBox* width_;
    QDialogButtonBox* buttons_;
};

// The image format of a file name by its extension, ignoring letter case: "PNG" for .png, "BMP"
// for .bmp, empty otherwise.
QByteArray ImageFormatFor(const QString& path);

// The canvas as an image over the canvas's own pixels, without a copy: canvas pixels 0x00BBGGRR
// are the bytes red, green, blue, unused in memory. Valid while the canvas lives unchanged.
QImage CanvasView(const map::MapCanvas& canvas);

// Writes image to path in the format its extension names, through QImageWriter into a QSaveFile,
// so an existing file is replaced only by a complete new one. Throws corvane::Error with
// "Cannot create file "<path>". <reason>" on failure, or when the extension names no format.
void WriteImageFile(const QString& path, const QImage& image);

}  // namespace corvane::ui
