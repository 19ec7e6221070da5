#pragma once
// TGeneListDlg: the gene list dialog. It shows the listing of a map selection, names the
// selected chromosomes and nucleotide range, exports the selected sequences through the viewer
// and can close with a request to zoom to the range.

#include <QDialog>
#include <functional>
#include <string>

#include "viewer/viewer.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace corvane::ui {

class TGeneListDlg : public QDialog {
    Q_OBJECT
  public:
    explicit TGeneListDlg(QWidget* parent = nullptr);

    // The inputs of the next showing: the listing (every line followed by '\n') replaces the
    // editor's text, one line per line; the region names the chromosomes and the range.
    void SetInputs(const std::string& listing, const viewer::SelectionRegion& region);
    // True when "Zoom In" closed the dialog; false after any other way of closing.
    bool ZoomRequested() const { return zoomRequested_; }
    // Run by "Save Chromosome Sequence(s)".
    std::function<void()> onSaveSeqs;

    QLabel* LabChroms() const { return labChroms_; }
    QLabel* LabNts() const { return labNts_; }
    QPushButton* BtnSaveSeqs() const { return btnSaveSeqs_; }
    QPushButton* BtnZoomin() const { return btnZoomin_; }
    QPlainTextEdit* Red() const { return red_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QWidget* panel1_;
    QLabel* labChroms_;
    QLabel* labNts_;
    QPushButton* btnSaveSeqs_;
    QPushButton* btnZoomin_;
    QPlainTextEdit* red_;
    std::string selectedChromosomes_ = " ";
    std::int32_t selFirstNt_ = 0;
    std::int32_t selLastNt_ = 0;
    bool zoomRequested_ = false;
};

}  // namespace corvane::ui
