#pragma once
// TGeneListDlg: the gene list dialog. It shows the listing of a map selection, names the
// selected chromosomes and nucleotide range, exports the selected sequences through the viewer
// and can close with a request to zoom to the range.

#include <QDialog>
#include <QString>
#include <functional>
#include <string>

#include "ui/listingview.h"
#include "viewer/viewer.h"

class QLabel;
class QPushButton;
class QScrollArea;
class QWidget;

namespace corvane::ui {

class TGeneListDlg : public QDialog {
    Q_OBJECT
  public:
    explicit TGeneListDlg(QWidget* parent = nullptr);

    // The inputs of the next showing: the listing (every line followed by '\n') replaces the
    // box's text, one line per line, its bytes kept as given; the region names the chromosomes
    // and the range.
    void SetInputs(const std::string& listing, const viewer::SelectionRegion& region);
    // True when "Zoom In" closed the dialog; false after any other way of closing.
    bool ZoomRequested() const { return zoomRequested_; }
    // Run by "Save Chromosome Sequence(s)"; its answer (where the files went) is shown in the
    // dialog's status line.
    std::function<std::string()> onSaveSeqs;
    // Run by "Add to Regions" (the selection becomes regions of interest); its answer is shown
    // in the status line.
    std::function<std::string()> onAddRegions;
    // "Save Listing..." asks for the file through this (a save dialog unless replaced; tests
    // replace it). An empty answer saves nothing.
    std::function<QString()> askListingFile;
    // The folder the save dialog starts in.
    void SetListingFolder(const QString& folder) { listingFolder_ = folder; }
    const QString& ListingFolder() const { return listingFolder_; }
    // Writes the box's text to path as a tab-separated file: the listing's own bytes for every
    // line the user did not edit (edited lines as UTF-8), each line ended by LF, put in place
    // atomically. A failure is shown in an error box and leaves an old file as it was; true when
    // the file was written.
    bool SaveListing(const QString& path);

    QLabel* LabChroms() const { return labChroms_; }
    QLabel* LabNts() const { return labNts_; }
    QPushButton* BtnSaveSeqs() const { return btnSaveSeqs_; }
    QPushButton* BtnZoomin() const { return btnZoomin_; }
    QPushButton* BtnSaveListing() const { return btnSaveListing_; }
    QPushButton* BtnAddRegions() const { return btnAddRegions_; }
    // The status line under the listing: what the last export did, empty at every showing.
    QLabel* LabStatus() const { return labStatus_; }
    ListingView* Red() const { return red_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void FitChromosomesRow();
    // The standard save dialog; a name without an extension gets ".tsv".
    QString AskListingFile();

    QWidget* panel1_;
    QLabel* labChroms_;
    QLabel* labNts_;
    QPushButton* btnSaveSeqs_;
    QPushButton* btnZoomin_;
    QPushButton* btnSaveListing_;
    QPushButton* btnAddRegions_;
    QString listingFolder_;
    QScrollArea* chromsRow_;
    ListingView* red_;
    QLabel* labStatus_;
    std::string selectedChromosomes_ = " ";
    std::int32_t selFirstNt_ = 0;
    std::int32_t selLastNt_ = 0;
    bool zoomRequested_ = false;
};

}  // namespace corvane::ui
