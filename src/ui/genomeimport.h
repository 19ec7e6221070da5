#pragma once
// File > Import Genome...: a FASTA file and an optional annotation (GFF3 or GTF) become the
// genome of a folder (its _data), with a progress bar and Cancel, by the same import as
// `corvane-cli import genome`. The import runs off the interface thread; a cancelled or failed
// import leaves nothing behind.

#include <QDialog>
#include <functional>
#include <string>

#include "import/import.h"
#include "ui/importworker.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace corvane::ui {

class ImportGenomeDialog : public QDialog {
    Q_OBJECT
  public:
    // startIn: where the file and folder choosers start.
    explicit ImportGenomeDialog(const QString& startIn, QWidget* parent = nullptr);

    // Starts the import; a missing field or a refused replacement is said in the dialog.
    void StartImport();
    bool Running() const { return worker_.Running(); }

    // Asked before an existing genome (a _data folder) is replaced whole (a yes/no box unless
    // replaced by a test).
    std::function<bool(const QString& dataFolder)> confirmReplace;

    // After acceptance: the genome folder (native, ending in '/') and the import's summary.
    const std::string& Folder() const { return folder_; }
    const std::string& Summary() const { return summary_; }

    QLineEdit* FastaEdit() const { return fasta_; }
    QLineEdit* AnnotationEdit() const { return annotation_; }
    QLineEdit* FolderEdit() const { return folderEdit_; }
    QProgressBar* ProgressBar() const { return progress_; }
    QLabel* StatusLabel() const { return status_; }
    QPushButton* ImportButton() const { return import_; }
    QPushButton* CancelButton() const { return cancel_; }

  protected:
    void reject() override;

  private:
    void Poll();
    void SetRunning(bool running);

    QString startIn_;
    QLineEdit* fasta_ = nullptr;
    QLineEdit* annotation_ = nullptr;
    QLineEdit* folderEdit_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* import_ = nullptr;
    QPushButton* cancel_ = nullptr;
    std::vector<QPushButton*> browse_;
    QTimer* poll_ = nullptr;

    ImportWorker<import::GenomeResult> worker_;

    std::string folder_;
    std::string summary_;
};

}  // namespace corvane::ui
