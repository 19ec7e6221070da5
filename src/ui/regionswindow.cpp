/*
 * RegionsModel presents the viewer's region list as a seven-column table and reads every cell from
 * viewer_ when the view asks, holding no copy; it writes name and note edits back through the
 * viewer. RegionsWindow builds the dialog around that model: a count label, a table that selects
 * one whole row, action buttons and a status line. Each button goes to a handler that acts on the
 * current row through the viewer inside Guarded. When the viewer's list changes, the owner calls
 * RegionsWindow::Reload, which resets the model (unless the change came from the model's own
 * setData) and refreshes the count and the button states. The file dialogs go through
 * askImportFile and askExportFile when these are set.
 */
#include "ui/regionswindow.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "ui/errorguard.h"
#include "ui/imageexport.h"

namespace corvane::ui {

RegionsModel::RegionsModel(viewer::Viewer& viewer, QObject* parent)
    : QAbstractTableModel(parent), viewer_(viewer) {}

int RegionsModel::rowCount(const QModelIndex& parent) const {
    // The table is flat: only the invisible root has rows, and the count is read from the viewer
    // on every call, never cached.
    return parent.isValid() ? 0 : static_cast<int>(viewer_.Regions().Size());
}

int RegionsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant RegionsModel::data(const QModelIndex& index, int role) const {
    const auto& items = viewer_.Regions().Items();
    if (!index.isValid() || static_cast<std::size_t>(index.row()) >= items.size())
        return {};
    const viewer::Region& r = items[static_cast<std::size_t>(index.row())];
    // This relies on the enum order: First to Genes spans First, Last, Length and Genes, the
    // numeric columns, which are right-aligned; Name, Chromosome and Note keep the default
    // alignment.
    if (role == Qt::TextAlignmentRole && index.column() >= First && index.column() <= Genes)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    // The tooltip shows the same text as the cell, and EditRole gives the in-place editor the
    // current name or note to start from.
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::ToolTipRole)
        return {};
    switch (index.column()) {
        case Name:
            return QString::fromStdString(r.name);
        case Chromosome:
            return QString::fromStdString(viewer_.ChromosomeName(r.chromosome));
        case First:
            return r.first;
        case Last:
            return r.last;
        case Length:
            // The length counts both ends, and the bounds are widened to 64 bits before
            // subtracting. For example, first 100 and last 199 give 100.
            return static_cast<qlonglong>(std::int64_t{r.last} - r.first + 1);
        case Genes:
            return static_cast<qulonglong>(
                viewer_.RegionGeneCount(static_cast<std::size_t>(index.row())));
        case Note:
            return QString::fromStdString(r.note);
        default:
            return {};
    }
}

QVariant RegionsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    // The order of the titles matches the Column enum, and section indexes straight into it.
    static const char* const kTitles[] = {"Name",   "Chromosome", "First", "Last",
                                          "Length", "Genes",      "Note"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(kTitles[section])
                                                 : QVariant();
}

Qt::ItemFlags RegionsModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Only the name and the note can be edited; every other column is derived from the viewer's
    // data.
    if (index.isValid() && (index.column() == Name || index.column() == Note))
        f |= Qt::ItemIsEditable;
    return f;
}

bool RegionsModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Any role other than EditRole, and any row past the end of the viewer's current list, is
    // refused.
    if (role != Qt::EditRole || !index.isValid() ||
        static_cast<std::size_t>(index.row()) >= viewer_.Regions().Size())
        return false;
    const std::string text = value.toString().toStdString();
    const auto row = static_cast<std::size_t>(index.row());
    // While editing_ is set, a Reload that reaches the model skips its reset; the dataChanged
    // below reports the one cell instead.
    editing_ = true;
    Guarded([&] {
        if (index.column() == Name)
            viewer_.RenameRegion(row, text);
        else if (index.column() == Note)
            viewer_.SetRegionNote(row, text);
    });
    editing_ = false;
    // Only the edited cell is repainted, not the whole table.
    emit dataChanged(index, index);
    return true;
}

void RegionsModel::Reload() {
    // A rename or note of our own changed one cell, which dataChanged told already.
    if (editing_)
        return;
    // An empty reset is enough: the views drop everything they hold and query the row count and
    // the cells again from the viewer.
    beginResetModel();
    endResetModel();
}

RegionsWindow::RegionsWindow(viewer::Viewer& viewer, QWidget* parent)
    : QDialog(parent), viewer_(viewer), model_(new RegionsModel(viewer, this)) {
    setObjectName(QStringLiteral("RegionsWindow"));
    setWindowTitle(QStringLiteral("Regions"));
    auto* column = new QVBoxLayout(this);
    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("RegionCount"));
    count_->setAccessibleName(QStringLiteral("Region count"));
    column->addWidget(count_);

    table_ = new QTableView(this);
    table_->setObjectName(QStringLiteral("RegionTable"));
    table_->setAccessibleName(QStringLiteral("Regions of interest"));
    table_->setModel(model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    // A double click is left out of the triggers, so the doubleClicked handler below decides
    // between editing and going to the region.
    table_->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    table_->horizontalHeader()->setStretchLastSection(true);
    // Rows of one height: the table never measures 10,000 rows' contents.
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    column->addWidget(table_, 1);

    auto* buttons = new QHBoxLayout;
    // Creates one button with its object name and an accessible name that has "..." removed.
    // autoDefault is off, so Enter (for example, ending an edit in the table) presses no button.
    const auto button = [&](QPushButton*& out, const char* name, const char* text) {
        out = new QPushButton(QString::fromLatin1(text), this);
        out->setObjectName(QString::fromLatin1(name));
        out->setAccessibleName(QString::fromLatin1(text).remove(QStringLiteral("...")));
        out->setAutoDefault(false);
        buttons->addWidget(out);
    };
    button(goTo_, "RegionGoTo", "Go To");
    button(rename_, "RegionRename", "Rename");
    button(note_, "RegionNote", "Note");
    button(delete_, "RegionDelete", "Delete");
    // The stretch pushes the file actions (import and export) to the right of the row actions.
    buttons->addStretch(1);
    button(import_, "RegionImportBed", "Import BED...");
    button(exportBed_, "RegionExportBed", "Export BED...");
    button(exportFasta_, "RegionExportFasta", "Export FASTA...");
    column->addLayout(buttons);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("RegionStatus"));
    status_->setAccessibleName(QStringLiteral("Status"));
    status_->setWordWrap(true);
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(status_);

    connect(goTo_, &QPushButton::clicked, this, [this] { GoToCurrent(); });
    connect(table_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        // A double click on a name or note edits it; elsewhere it goes to the region.
        if (index.column() != RegionsModel::Name && index.column() != RegionsModel::Note)
            GoToCurrent();
        else
            table_->edit(index);
    });
    connect(rename_, &QPushButton::clicked, this, [this] { EditCurrent(RegionsModel::Name); });
    connect(note_, &QPushButton::clicked, this, [this] { EditCurrent(RegionsModel::Note); });
    connect(delete_, &QPushButton::clicked, this, [this] { DeleteCurrent(); });
    connect(import_, &QPushButton::clicked, this, [this] { Import(); });
    connect(exportBed_, &QPushButton::clicked, this, [this] { Export(false); });
    connect(exportFasta_, &QPushButton::clicked, this, [this] { Export(true); });
    resize(720, 420);
    // The first Reload fills the count label and disables the row buttons when the list is empty.
    Reload();
}

void RegionsWindow::Reload() {
    model_->Reload();
    const std::size_t n = viewer_.Regions().Size();
    count_->setText(QStringLiteral("%1 %2").arg(n).arg(n == 1 ? QStringLiteral("region")
                                                              : QStringLiteral("regions")));
    // Import is left out of this loop because importing works when there are no regions.
    for (QPushButton* b : {goTo_, rename_, note_, delete_, exportBed_, exportFasta_})
        b->setEnabled(n > 0);
}

int RegionsWindow::CurrentRow() const {
    const QModelIndex index = table_->currentIndex();
    return index.isValid() ? index.row() : -1;
}

void RegionsWindow::GoToCurrent() {
    const int row = CurrentRow();
    if (row >= 0)
        Guarded([&] { viewer_.GoToRegion(static_cast<std::size_t>(row)); });
}

void RegionsWindow::DeleteCurrent() {
    const int row = CurrentRow();
    if (row < 0)
        return;
    // After the removal, the current row stays at the same index, or moves to the new last row.
    // For example, deleting row 4 of rows 0 to 4 leaves 4 rows, so the current row becomes min(4,
    // 3) = 3. rowCount reads the viewer, so it already sees the removal.
    Guarded([&] { viewer_.RemoveRegion(static_cast<std::size_t>(row)); });
    const int rows = model_->rowCount();
    if (rows > 0)
        table_->setCurrentIndex(model_->index(std::min(row, rows - 1), 0));
}

void RegionsWindow::EditCurrent(int column) {
    const int row = CurrentRow();
    if (row >= 0)
        table_->edit(model_->index(row, column));
}

void RegionsWindow::Say(const std::string& text) {
    status_->setText(QString::fromStdString(text));
    status_->setToolTip(status_->text());
}

void RegionsWindow::Import() {
    const QString path = askImportFile ? askImportFile()
                                       : QFileDialog::getOpenFileName(
                                             this, QStringLiteral("Import Regions from BED"), {},
                                             QStringLiteral("BED files (*.bed);;All files (*)"));
    if (path.isEmpty())
        return;
    // The number added is the difference in list size. For example, 10 regions before and 13 after
    // give "Added 3 regions."; any text the import returns follows on a new line.
    const std::size_t before = viewer_.Regions().Size();
    std::string said;
    Guarded([&] { said = viewer_.ImportBedRegions(NativePath(path)); });
    const std::size_t added = viewer_.Regions().Size() - before;
    Say("Added " + std::to_string(added) + (added == 1 ? " region." : " regions.") +
        (said.empty() ? "" : "\n" + said));
}

void RegionsWindow::Export(bool fasta) {
    const QString title =
        fasta ? QStringLiteral("Export Regions as FASTA") : QStringLiteral("Export Regions as BED");
    // The file name is appended directly to the program folder string that the viewer reports.
    const QString suggested =
        QString::fromStdString(viewer_.Folders().program) +
        (fasta ? QStringLiteral("regions.fasta") : QStringLiteral("regions.bed"));
    const QString path =
        askExportFile ? askExportFile(title, suggested)
                      : QFileDialog::getSaveFileName(this, title, suggested,
                                                     fasta ? QStringLiteral("FASTA (*.fasta *.fa)")
                                                           : QStringLiteral("BED (*.bed)"));
    if (path.isEmpty())
        return;
    // written is set only after the export call returns inside the guarded block, so an export
    // that throws leaves the status line as it was.
    bool written = false;
    Guarded([&] {
        if (fasta)
            viewer_.ExportRegionsFasta(NativePath(path));
        else
            viewer_.ExportRegionsBed(NativePath(path));
        written = true;
    });
    if (written)
        Say("Written to " + NativePath(path));
}

}  // namespace corvane::ui
