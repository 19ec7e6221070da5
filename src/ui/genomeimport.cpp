/*
 * Builds the Import Genome dialog and runs one genome import at a time. StartImport checks the
 * fields, asks before replacing an existing _data folder, hands the import to the worker and
 * starts the timer. Poll then reads the worker's progress on the interface thread and, once the
 * work is done, collects the outcome. The inputs and Browse buttons are disabled while an import
 * runs. Cancel stops a running import rather than closing the dialog, and a successful import
 * accepts it with Folder and Summary set.
 */
#include "ui/genomeimport.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/fs.h"

namespace corvane::ui {

namespace {

// Interval of the progress timer: the worker is asked for its progress and whether it is done
// about twenty times a second.
constexpr int kPollMs = 50;

// Gives a line edit an object name, by which it can be found, and an accessible name; the parent
// owns it through Qt's parent-child ownership.
QLineEdit* Field(QWidget* parent, const char* name, const char* accessible) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setAccessibleName(QString::fromLatin1(accessible));
    return edit;
}

}  // namespace

ImportGenomeDialog::ImportGenomeDialog(const QString& startIn, QWidget* parent)
    : QDialog(parent), startIn_(startIn) {
    setObjectName(QStringLiteral("ImportGenomeDialog"));
    setWindowTitle(QStringLiteral("Import Genome"));
    setMinimumWidth(560);

    fasta_ = Field(this, "edFasta", "FASTA file");
    annotation_ = Field(this, "edAnnotation", "Annotation file (GFF3 or GTF)");
    annotation_->setPlaceholderText(QStringLiteral("optional: GFF3 or GTF"));
    folderEdit_ = Field(this, "edFolder", "Genome folder");
    // A row of a field and its Browse button, which asks with chooser.
    const auto row = [this](QLineEdit* edit, const char* name, const char* accessible,
                            std::function<QString()> chooser) {
        auto* browse = new QPushButton(QStringLiteral("Browse..."), this);
        browse->setObjectName(QString::fromLatin1(name));
        browse->setAccessibleName(QString::fromLatin1(accessible));
        // Kept so that SetRunning can disable every Browse button while an import runs.
        browse_.push_back(browse);
        // The edit and chooser are captured by value. An empty path means the chooser was
        // cancelled, so the field keeps its text.
        connect(browse, &QPushButton::clicked, this, [edit, chooser] {
            const QString path = chooser();
            if (!path.isEmpty())
                edit->setText(path);
        });
        auto* layout = new QHBoxLayout;
        layout->addWidget(edit, 1);
        layout->addWidget(browse);
        return layout;
    };
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("FASTA:"),
                 row(fasta_, "btnBrowseFasta", "Browse for the FASTA file", [this] {
                     return QFileDialog::getOpenFileName(
                         this, QStringLiteral("FASTA file"), startIn_,
                         QStringLiteral("FASTA (*.fa *.fasta *.fna *.fa.gz *.fasta.gz *.fna.gz);;"
                                        "All files (*)"));
                 }));
    form->addRow(QStringLiteral("Annotation:"),
                 row(annotation_, "btnBrowseAnnotation", "Browse for the annotation file", [this] {
                     return QFileDialog::getOpenFileName(
                         this, QStringLiteral("Annotation file"), startIn_,
                         QStringLiteral("GFF3 or GTF (*.gff3 *.gff *.gtf *.gff3.gz *.gff.gz "
                                        "*.gtf.gz);;All files (*)"));
                 }));
    form->addRow(QStringLiteral("Genome folder:"),
                 row(folderEdit_, "btnBrowseFolder", "Browse for the genome folder", [this] {
                     // Whether or not the chosen folder ends in '/', StartImport adds the slash
                     // itself.
                     return QFileDialog::getExistingDirectory(this, QStringLiteral("Genome folder"),
                                                              startIn_);
                 }));

    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("ProgressBar1"));
    progress_->setAccessibleName(QStringLiteral("Progress"));
    // The bar counts in permille, matching worker_.Permille(). Poll sets it to 1000 on success and
    // to 0 on cancel or error.
    progress_->setRange(0, 1000);
    progress_->setValue(0);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("labStatus"));
    status_->setAccessibleName(QStringLiteral("Status"));
    status_->setWordWrap(true);
    import_ = new QPushButton(QStringLiteral("Import"), this);
    import_->setObjectName(QStringLiteral("btnImport"));
    import_->setAccessibleName(QStringLiteral("Import"));
    import_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("btnCancel"));
    cancel_->setAccessibleName(QStringLiteral("Cancel"));
    auto* buttons = new QDialogButtonBox(this);
    // The box's accepted and rejected signals are left unconnected; the buttons' own clicked
    // signals below drive StartImport and reject.
    buttons->addButton(import_, QDialogButtonBox::AcceptRole);
    buttons->addButton(cancel_, QDialogButtonBox::RejectRole);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(progress_);
    layout->addWidget(status_);
    layout->addWidget(buttons);

    poll_ = new QTimer(this);
    poll_->setInterval(kPollMs);
    // StartImport starts the timer and Poll stops it once the worker is done.
    connect(poll_, &QTimer::timeout, this, [this] { Poll(); });
    connect(import_, &QPushButton::clicked, this, [this] { StartImport(); });
    // Goes through the reject override, so a running import is cancelled rather than the dialog
    // closed.
    connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
    // The default confirmation is true only when Yes is pressed. It is a public member, so it can
    // be replaced.
    confirmReplace = [this](const QString& dataFolder) {
        return QMessageBox::question(
                   this, QStringLiteral("Import Genome"),
                   QStringLiteral("\"%1\" holds a genome already. Replace it?").arg(dataFolder)) ==
               QMessageBox::Yes;
    };
}

// Cancel is not in this list, so it stays usable to stop a running import.
void ImportGenomeDialog::SetRunning(bool running) {
    for (QWidget* w : std::initializer_list<QWidget*>{fasta_, annotation_, folderEdit_, import_})
        w->setEnabled(!running);
    for (QPushButton* b : browse_)
        b->setEnabled(!running);
}

void ImportGenomeDialog::StartImport() {
    // A second click, or Enter, while the worker runs is ignored.
    if (Running())
        return;
    import::GenomeOptions options;
    options.fasta = fasta_->text().trimmed().toStdString();
    options.annotation = annotation_->text().trimmed().toStdString();
    std::string folder = folderEdit_->text().trimmed().toStdString();
    if (options.fasta.empty() || folder.empty()) {
        status_->setText(QStringLiteral("Choose the FASTA file and the genome folder."));
        return;
    }
    // Normalises the folder so that the _data path has a single slash: "/home/g" becomes
    // "/home/g/" and "/home/g/_data" is checked.
    if (folder.back() != '/')
        folder += '/';
    // Refusing the replacement returns with the dialog unchanged. Agreeing sets force so that the
    // import may overwrite the existing genome.
    if (platform::FolderExists(folder + "_data")) {
        if (!confirmReplace(QString::fromStdString(folder + "_data")))
            return;
        options.force = true;
    }
    progress_->setValue(0);
    status_->setText(QStringLiteral("Importing..."));
    SetRunning(true);
    folder_ = folder;
    // The lambda captures copies of folder and options, so the work holds no reference to the
    // dialog's locals or widgets.
    worker_.Start([folder, options](import::Observer& progress) {
        return import::ImportGenome(folder, options, progress);
    });
    poll_->start();
}

void ImportGenomeDialog::Poll() {
    // No value yet leaves the bar where it was.
    if (const auto permille = worker_.Permille())
        progress_->setValue(*permille);
    if (!worker_.Done())
        return;
    // Stopped before Finish so that no later tick collects the outcome a second time.
    poll_->stop();
    const auto outcome = worker_.Finish();
    SetRunning(false);
    if (outcome.cancelled) {
        progress_->setValue(0);
        status_->setText(QStringLiteral("Cancelled; nothing was written."));
        return;
    }
    if (!outcome.error.empty()) {
        progress_->setValue(0);
        // The error is followed by the problems text and stays in the dialog, so the fields can be
        // corrected and Import pressed again.
        status_->setText(QString::fromStdString(outcome.error + outcome.problems));
        return;
    }
    progress_->setValue(1000);
    summary_ = outcome.result.Summary();
    status_->setText(QString::fromStdString(summary_));
    accept();
}

// Escape and the Cancel button both come here.
void ImportGenomeDialog::reject() {
    // While importing, Cancel stops the import; the dialog stays to say so.
    if (Running()) {
        worker_.Cancel();
        return;
    }
    QDialog::reject();
}

}  // namespace corvane::ui
