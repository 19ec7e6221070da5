#pragma once
// The Regions window (Search > Regions...): the regions of interest in a table (name,
// chromosome, first, last, length, the number of genes each touches, note) with their count; a row
// is gone to (through the zoom history) by a double click or "Go To", renamed and given a note in
// place, deleted; regions come in from a BED file and go out as BED and as FASTA of every region.
// The table reads the viewer's list as it is drawn (a model, not a copy per row), so 10,000 regions
// cost nothing until they are scrolled into view.

#include <QAbstractTableModel>
#include <QDialog>
#include <functional>

#include "viewer/viewer.h"

class QLabel;
class QPushButton;
class QTableView;

namespace corvane::ui {

class RegionsModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Column { Name, Chromosome, First, Last, Length, Genes, Note, ColumnCount };
    explicit RegionsModel(viewer::Viewer& viewer, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The name and the note are edited in place (Viewer::RenameRegion, SetRegionNote).
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    // The viewer's list changed: the table reads it again.
    void Reload();

  private:
    viewer::Viewer& viewer_;
    bool editing_ = false;  // a setData of ours is changing the list
};

class RegionsWindow : public QDialog {
    Q_OBJECT
  public:
    explicit RegionsWindow(viewer::Viewer& viewer, QWidget* parent = nullptr);

    // The viewer's list changed (ViewerHost::RegionsChanged).
    void Reload();
    // The selected row, or -1.
    int CurrentRow() const;
    void GoToCurrent();
    void DeleteCurrent();
    // How the file dialogs are asked (a standard dialog unless replaced; tests replace them):
    // the file to read a BED file from, the file to write BED and FASTA to. Empty: cancelled.
    std::function<QString()> askImportFile;
    std::function<QString(const QString& title, const QString& suggested)> askExportFile;

    QTableView* Table() const { return table_; }
    RegionsModel* Model() const { return model_; }
    QLabel* CountLabel() const { return count_; }
    QLabel* StatusLabel() const { return status_; }
    QPushButton* GoToButton() const { return goTo_; }
    QPushButton* RenameButton() const { return rename_; }
    QPushButton* NoteButton() const { return note_; }
    QPushButton* DeleteButton() const { return delete_; }
    QPushButton* ImportButton() const { return import_; }
    QPushButton* ExportBedButton() const { return exportBed_; }
    QPushButton* ExportFastaButton() const { return exportFasta_; }

  private:
    void EditCurrent(int column);
    void Import();
    void Export(bool fasta);
    void Say(const std::string& text);

    viewer::Viewer& viewer_;
    RegionsModel* model_;
    QTableView* table_;
    QLabel* count_;
    QLabel* status_;
    QPushButton* goTo_;
    QPushButton* rename_;
    QPushButton* note_;
    QPushButton* delete_;
    QPushButton* import_;
    QPushButton* exportBed_;
    QPushButton* exportFasta_;
};

}  // namespace corvane::ui
