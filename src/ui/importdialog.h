#pragma once
// File > Import Track...: a file of another tool (BED, bedGraph, wiggle, GFF3, GTF, VCF, BLAST
// tabular) converted into a track file of a menu folder, with a progress bar and Cancel.

#include <QDialog>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "import/import.h"
#include "ui/importworker.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTimer;

namespace corvane::ui {

class ColourPicker;

class ImportTrackDialog : public QDialog {
    Q_OBJECT
  public:
    // programFolder: native, ending in '/'. menuFolders: the captions of the existing top-level
    // track folders, offered as destinations (a new name may be typed).
    ImportTrackDialog(std::string programFolder, const std::vector<std::string>& menuFolders,
                      QWidget* parent = nullptr);

    // The file to convert: shows its format (from its name and content), the kinds it can
    // become and a track name from the file's name.
    void SetSource(const QString& path);

    // Starts the conversion off the interface thread; the progress bar follows it, Cancel stops
    // it. On success the dialog is accepted; a failure shows its reason and the dialog stays.
    void StartImport();
    bool Running() const { return worker_.Running(); }

    // Asked before an existing track file is replaced (a yes/no box unless replaced by a test).
    std::function<bool(const QString& path)> confirmReplace;

    // After acceptance: the new track as a menu click names it, and the import's summary.
    const std::vector<std::string>& Parents() const { return parents_; }
    const std::string& Caption() const { return caption_; }
    const std::string& Hint() const { return hint_; }
    const std::string& Summary() const { return summary_; }

    QLineEdit* SourceEdit() const { return source_; }
    QComboBox* FormatBox() const { return format_; }
    QComboBox* KindBox() const { return kind_; }
    QComboBox* MenuBox() const { return menu_; }
    QLineEdit* NameEdit() const { return name_; }
    ColourPicker* ColourBox() const { return colour_; }
    QLineEdit* ValueKeyEdit() const { return valueKey_; }
    // Names in the file and the chromosomes they stand for, one pair a line (as --rename takes
    // them). After an import whose rows named chromosomes the genome does not have, the dialog
    // stays open with the track written: the status says what did not match and the likely
    // chromosomes, this field is filled with them, Import converts again with them, and the
    // Cancel button, now "Done", closes the dialog with the track as written.
    QPlainTextEdit* RenameEdit() const { return rename_; }
    // Alignments (BAM, CRAM, SAM): the read filters, enabled for those formats only.
    QSpinBox* MinMappingQualityBox() const { return minMapq_; }
    QCheckBox* DuplicatesBox() const { return duplicates_; }
    QCheckBox* SecondaryBox() const { return secondary_; }
    QLabel* StatusLabel() const { return status_; }
    QProgressBar* ProgressBar() const { return progress_; }
    QPushButton* ImportButton() const { return import_; }
    QPushButton* CancelButton() const { return cancel_; }

    // The menu a track of kind goes to unless the user chose one: of menus (the folders below
    // programFolder), the one holding the most tracks of that kind; else the one named as such
    // menus usually are ("Homology" for blast, "Coverage" for graph, "Expression" for expr,
    // "Variants" for freq, "Features" for posn), in its own letter case; else that name.
    // The open dialog's file types.
    static QString FileFilter();
    static QString MenuForKind(const std::string& programFolder, const std::vector<QString>& menus,
                               const QString& kind);

  protected:
    void reject() override;

  private:
    void Browse();
    void FillKinds();
    void EnableReadFilters();
    // Until the user picks or types a menu, the menu follows the track kind (MenuForKind).
    void FollowKindWithMenu();
    void Poll();
    void Finish();
    void SetRunning(bool running);

    std::string programFolder_;
    QLineEdit* source_ = nullptr;
    QComboBox* format_ = nullptr;
    QComboBox* kind_ = nullptr;
    QComboBox* menu_ = nullptr;
    QLineEdit* name_ = nullptr;
    ColourPicker* colour_ = nullptr;
    QLineEdit* valueKey_ = nullptr;
    QPlainTextEdit* rename_ = nullptr;
    QSpinBox* minMapq_ = nullptr;
    QCheckBox* duplicates_ = nullptr;
    QCheckBox* secondary_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* import_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QTimer* poll_ = nullptr;
    bool menuChosen_ = false;  // the user picked or typed the menu
    // The track was written, but rows named chromosomes the genome does not have: Cancel is
    // "Done" and accepts, Import replaces the track without asking.
    bool writtenWithUnmatched_ = false;

    ImportWorker<import::TrackResult> worker_;
    import::TrackResult result_;

    std::vector<std::string> parents_;
    std::string caption_;
    std::string hint_;
    std::string summary_;
};

}  // namespace corvane::ui
