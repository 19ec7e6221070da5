/*
 * Builds the Import Track dialog and runs one track import at a time on the worker. Choosing a
 * source, by Browse or by editing the field, detects its format, refills the kinds that format
 * allows and suggests a track name. Each change of kind picks a menu folder through MenuForKind
 * until the user chooses one. StartImport checks the fields, builds the destination programFolder_
 * + menu/name.kind and starts the worker. Poll, on a timer, feeds the progress bar and calls
 * Finish when the work ends. If rows fall on chromosomes the genome lacks, Finish keeps the dialog
 * open with advice and proposed renames, and the next Import overwrites that same track without
 * asking.
 */
#include "ui/importdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include "genome/genome.h"
#include "platform/error.h"
#include "platform/fs.h"
#include "platform/locale.h"
#include "ui/colourpicker.h"
#include "ui/errorguard.h"

namespace corvane::ui {

namespace {

// Interval of the progress timer: the worker is asked for its progress and whether it is done
// about twenty times a second.
constexpr int kPollMs = 50;

// Pairs a format with the caption shown for it in the format box.
struct FormatChoice {
    import::Format format;
    const char* caption;
};

// The order of the format box's entries. Each entry stores its format's int value as item data,
// which FillKinds, EnableReadFilters and StartImport read back.
constexpr FormatChoice kFormats[] = {
    {import::Format::Bed, "BED"},
    {import::Format::BedGraph, "bedGraph"},
    {import::Format::Wiggle, "wiggle"},
    {import::Format::Gff3, "GFF3"},
    {import::Format::Gtf, "GTF"},
    {import::Format::Vcf, "VCF"},
    {import::Format::Blast, "BLAST tabular"},
    {import::Format::Bam, "BAM (read depth)"},
    {import::Format::Cram, "CRAM (read depth)"},
    {import::Format::Sam, "SAM (read depth)"},
    {import::Format::BigWig, "bigWig"},
    {import::Format::BigBed, "bigBed"},
    {import::Format::Bcf, "BCF"},
};

// The track name a file suggests: its name without ".gz" and without its extension.
QString SuggestedName(const QString& path) {
    // Example: "reads.bedgraph.gz" is chopped to "reads.bedgraph" and gives "reads". A name whose
    // only dot comes first, such as ".bed", stays whole because dot > 0 fails.
    QString name = QFileInfo(path).fileName();
    if (name.endsWith(QStringLiteral(".gz"), Qt::CaseInsensitive))
        name.chop(3);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) : name;
}

// The name a menu of tracks of a kind usually has.
QString MenuNameForKind(const QString& kind) {
    // Kinds other than these four fall back to "Features".
    if (kind == QStringLiteral("blast"))
        return QStringLiteral("Homology");
    if (kind == QStringLiteral("graph"))
        return QStringLiteral("Coverage");
    if (kind == QStringLiteral("expr"))
        return QStringLiteral("Expression");
    if (kind == QStringLiteral("freq"))
        return QStringLiteral("Variants");
    return QStringLiteral("Features");
}

}  // namespace

QString ImportTrackDialog::MenuForKind(const std::string& programFolder,
                                       const std::vector<QString>& menus, const QString& kind) {
    // The menu whose folder holds the most tracks of this kind (the first of equals).
    const std::string suffix = "." + kind.toStdString();
    QString best;
    std::size_t most = 0;
    for (const QString& menu : menus) {
        std::size_t count = 0;
        for (const std::string& name :
             platform::ListFolderNames(programFolder + menu.toStdString() + "/")) {
            if (name.size() > suffix.size() &&
                platform::SameText(name.substr(name.size() - suffix.size()), suffix))
                ++count;
        }
        if (count > most) {
            most = count;
            best = menu;
        }
    }
    if (!best.isEmpty())
        return best;
    // Else the menu named as such menus are, in whatever letter case it has; else that name.
    const QString usual = MenuNameForKind(kind);
    // Returns the existing spelling, so an import does not make a second folder that differs only
    // in letter case.
    for (const QString& menu : menus) {
        if (menu.compare(usual, Qt::CaseInsensitive) == 0)
            return menu;
    }
    // Returned even when no such menu exists yet; FollowKindWithMenu then puts it in the menu
    // box's edit text.
    return usual;
}

namespace {

// An observer for reading the genome's names again after an import: a damaged aliases file was
// reported by the import itself.
class QuietObserver : public import::Observer {
  public:
    // Ignores every line problem.
    void Problem(const import::LineProblem&) override {}
};

}  // namespace

ImportTrackDialog::ImportTrackDialog(std::string programFolder,
                                     const std::vector<std::string>& menuFolders, QWidget* parent)
    : QDialog(parent), programFolder_(std::move(programFolder)) {
    setObjectName(QStringLiteral("ImportTrackDialog"));
    setWindowTitle(QStringLiteral("Import Track"));
    setMinimumWidth(520);

    source_ = new QLineEdit(this);
    source_->setObjectName(QStringLiteral("edSource"));
    auto* browse = new QPushButton(QStringLiteral("Browse..."), this);
    browse->setObjectName(QStringLiteral("btnBrowse"));
    auto* sourceRow = new QHBoxLayout;
    sourceRow->addWidget(source_, 1);
    sourceRow->addWidget(browse);

    format_ = new QComboBox(this);
    format_->setObjectName(QStringLiteral("cbFormat"));
    for (const FormatChoice& f : kFormats)
        format_->addItem(QString::fromLatin1(f.caption), static_cast<int>(f.format));
    kind_ = new QComboBox(this);
    kind_->setObjectName(QStringLiteral("cbKind"));
    menu_ = new QComboBox(this);
    menu_->setObjectName(QStringLiteral("cbMenu"));
    menu_->setEditable(true);
    for (const std::string& folder : menuFolders)
        menu_->addItem(QString::fromStdString(folder));
    // With no menu folders at all, "Imported" is offered as the menu.
    if (menuFolders.empty())
        menu_->setEditText(QStringLiteral("Imported"));
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("edName"));
    colour_ = new ColourPicker(this);
    colour_->setObjectName(QStringLiteral("ColorBox1"));
    // A failure to load the colours leaves the picker without the genome's aliases and does not
    // stop the dialog.
    try {
        // The genome's colour aliases are choices too; without a colours file there are none.
        genome::Genome g;
        genome::LoadColours(g, genome::Folders::For(programFolder_));
        colour_->SetColourTable(g.colourTable);
    } catch (const std::exception&) {
    }
    // Starts as "AF" and is enabled only while the kind is "freq".
    valueKey_ = new QLineEdit(QStringLiteral("AF"), this);
    valueKey_->setObjectName(QStringLiteral("edValueKey"));
    rename_ = new QPlainTextEdit(this);
    rename_->setObjectName(QStringLiteral("edRename"));
    rename_->setAccessibleName(QStringLiteral("Rename chromosomes"));
    rename_->setPlaceholderText(
        QStringLiteral("name in the file, then the chromosome it stands for; one pair a line"));
    rename_->setTabChangesFocus(true);
    // Tall enough for four lines, plus a margin.
    rename_->setFixedHeight(rename_->fontMetrics().lineSpacing() * 4 + 12);

    minMapq_ = new QSpinBox(this);
    minMapq_->setObjectName(QStringLiteral("spMinMapq"));
    // The range is 0 to 255. These read filters are enabled only for alignment formats.
    minMapq_->setRange(0, 255);
    minMapq_->setAccessibleName(QStringLiteral("Minimum mapping quality"));
    duplicates_ = new QCheckBox(QStringLiteral("Count duplicate reads"), this);
    duplicates_->setObjectName(QStringLiteral("chkDuplicates"));
    secondary_ = new QCheckBox(QStringLiteral("Count secondary alignments"), this);
    secondary_->setObjectName(QStringLiteral("chkSecondary"));
    auto* readsRow = new QHBoxLayout;
    readsRow->addWidget(minMapq_);
    readsRow->addWidget(duplicates_);
    readsRow->addWidget(secondary_);
    readsRow->addStretch(1);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("File:"), sourceRow);
    form->addRow(QStringLiteral("Format:"), format_);
    form->addRow(QStringLiteral("Track kind:"), kind_);
    form->addRow(QStringLiteral("Menu:"), menu_);
    form->addRow(QStringLiteral("Name:"), name_);
    form->addRow(QStringLiteral("Colour:"), colour_);
    form->addRow(QStringLiteral("Value (INFO key):"), valueKey_);
    form->addRow(QStringLiteral("Rename:"), rename_);
    form->addRow(QStringLiteral("Reads (minimum mapping quality):"), readsRow);

    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("ProgressBar1"));
    progress_->setRange(0, 1000);
    progress_->setValue(0);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("labStatus"));
    status_->setWordWrap(true);

    import_ = new QPushButton(QStringLiteral("Import"), this);
    import_->setObjectName(QStringLiteral("btnImport"));
    import_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("btnCancel"));
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(import_, QDialogButtonBox::AcceptRole);
    buttons->addButton(cancel_, QDialogButtonBox::RejectRole);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(progress_);
    layout->addWidget(status_);
    layout->addWidget(buttons);

    poll_ = new QTimer(this);
    poll_->setInterval(kPollMs);

    connect(browse, &QPushButton::clicked, this, [this] { Browse(); });
    // Ignored while an import runs, so the format and kinds do not change under a running import.
    connect(source_, &QLineEdit::editingFinished, this, [this] {
        if (!Running())
            SetSource(source_->text());
    });
    connect(format_, &QComboBox::currentIndexChanged, this, [this] { FillKinds(); });
    connect(kind_, &QComboBox::currentIndexChanged, this, [this] {
        valueKey_->setEnabled(kind_->currentText() == QStringLiteral("freq"));
        FollowKindWithMenu();
    });
    // A menu the user picks or types stays whatever the file or kind.
    connect(menu_, &QComboBox::activated, this, [this] { menuChosen_ = true; });
    connect(menu_->lineEdit(), &QLineEdit::textEdited, this, [this] { menuChosen_ = true; });
    connect(import_, &QPushButton::clicked, this, [this] { StartImport(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
    connect(poll_, &QTimer::timeout, this, [this] { Poll(); });
    // The default confirmation is true only when Yes is pressed. It is a public member, so it can
    // be replaced.
    confirmReplace = [this](const QString& path) {
        return QMessageBox::question(
                   this, QStringLiteral("Import Track"),
                   QStringLiteral("\"%1\" exists already. Replace it?").arg(path)) ==
               QMessageBox::Yes;
    };
    // Fills the kinds for the first format in the box and picks the menu for the first kind.
    FillKinds();
}

QString ImportTrackDialog::FileFilter() {
    // Every name the format is known by (import::DetectFormat), and BLAST's tabular output on
    // its own, whose files go by many names.
    return QStringLiteral(
        "Track sources (*.bed *.bedgraph *.bdg *.wig *.wiggle *.gff *.gff3 *.gtf *.vcf *.blast "
        "*.blast6 *.blast7 *.blastn *.blastp *.blastx *.outfmt6 *.m8 *.tsv *.txt *.gz *.bam "
        "*.cram *.sam);;"
        "BLAST tabular (*.blast *.blast6 *.blast7 *.blastn *.blastp *.blastx *.outfmt6 *.m8 "
        "*.tsv *.txt *.gz);;Alignments, as read depth (*.bam *.cram *.sam);;All files (*)");
}

void ImportTrackDialog::Browse() {
    const QString path =
        QFileDialog::getOpenFileName(this, QStringLiteral("Import Track"), QString(), FileFilter());
    if (!path.isEmpty())
        SetSource(path);
}

void ImportTrackDialog::SetSource(const QString& path) {
    source_->setText(path);
    const std::string file = path.toStdString();
    const import::Format format = import::DetectFormat(file);
    const int at = format_->findData(static_cast<int>(format));
    // A format that is not in the box leaves the previous selection, and the status line below
    // asks the user to choose one.
    if (at >= 0)
        format_->setCurrentIndex(at);
    FillKinds();
    // A BED file whose rows carry their own colours is best an expr track.
    if (format == import::Format::Bed && import::BedHasItemRgb(file))
        kind_->setCurrentText(QStringLiteral("expr"));
    // Overwrites any name typed before, each time a source is set.
    name_->setText(SuggestedName(path));
    status_->setText(at >= 0 ? QString()
                             : QStringLiteral("The format is not known from the file's name or "
                                              "content: choose it."));
}

void ImportTrackDialog::FillKinds() {
    const auto format = static_cast<import::Format>(format_->currentData().toInt());
    const QString before = kind_->currentText();
    kind_->clear();
    for (const std::string_view k : import::KindsFor(format))
        kind_->addItem(QString::fromLatin1(k.data(), static_cast<qsizetype>(k.size())));
    // The previous kind is kept when the new format allows it too; otherwise the box stays on its
    // first kind.
    if (kind_->findText(before) >= 0)
        kind_->setCurrentText(before);
    valueKey_->setEnabled(kind_->currentText() == QStringLiteral("freq"));
    EnableReadFilters();
    // Runs last, so the menu follows whichever kind the box ended on.
    FollowKindWithMenu();
}

void ImportTrackDialog::EnableReadFilters() {
    // Only alignment formats (BAM, CRAM, SAM by the captions) use the mapping quality, duplicate
    // and secondary filters.
    const bool reads =
        import::IsAlignmentFormat(static_cast<import::Format>(format_->currentData().toInt()));
    for (QWidget* w : std::initializer_list<QWidget*>{minMapq_, duplicates_, secondary_})
        w->setEnabled(reads);
}

void ImportTrackDialog::FollowKindWithMenu() {
    const QString kind = kind_->currentText();
    // A menu the user chose is never changed, and an empty kind box, as during clear(), has
    // nothing to follow.
    if (menuChosen_ || kind.isEmpty())
        return;
    std::vector<QString> menus;
    for (int i = 0; i < menu_->count(); ++i)
        menus.push_back(menu_->itemText(i));
    const QString menu = MenuForKind(programFolder_, menus, kind);
    const int at = menu_->findText(menu);
    // An existing menu is selected; any other name goes into the edit text.
    if (at >= 0)
        menu_->setCurrentIndex(at);
    else
        menu_->setEditText(menu);
}

void ImportTrackDialog::SetRunning(bool running) {
    for (QWidget* w :
         std::initializer_list<QWidget*>{source_, format_, kind_, menu_, name_, colour_, valueKey_,
                                         rename_, minMapq_, duplicates_, secondary_, import_})
        w->setEnabled(!running);
    // Re-enabling every widget would also enable the value key and read filters, so their own
    // rules are applied again here.
    if (!running) {
        valueKey_->setEnabled(kind_->currentText() == QStringLiteral("freq"));
        EnableReadFilters();
    }
}

void ImportTrackDialog::StartImport() {
    if (Running())
        return;
    const std::string source = source_->text().toStdString();
    std::string menu = menu_->currentText().trimmed().toStdString();
    // An existing menu typed in another letter case is that menu (its folder).
    for (int i = 0; i < menu_->count(); ++i) {
        const std::string existing = menu_->itemText(i).toStdString();
        if (platform::SameText(existing, menu))
            menu = existing;
    }
    const std::string name = name_->text().toStdString();
    const std::string kind = kind_->currentText().toStdString();
    std::string problem;
    if (source.empty())
        problem = "Choose the file to import.";
    else if (menu.empty() || !platform::IsSafeFileName(menu) || menu[0] == '.' || menu[0] == '_')
        problem =
            "A menu is a folder name that does not begin with \".\" or \"_\" and holds "
            "no \"/\" or \"\\\".";
    else if (!platform::IsSafeFileName(name))
        problem = "A track name may not be empty, \".\" or \"..\", nor hold \"/\" or \"\\\".";
    else if (kind.empty())
        problem = "Choose the track kind.";
    if (!problem.empty()) {
        ShowMessage(MessageKind::Error, problem);
        return;
    }
    // Example: programFolder_ "/g/", menu "Coverage", name "reads" and kind "graph" give
    // "/g/Coverage/reads.graph".
    const std::string destination = programFolder_ + menu + "/" + name + "." + kind;

    import::TrackOptions options;
    options.format = static_cast<import::Format>(format_->currentData().toInt());
    options.colour = colour_->SelectedText();
    options.valueKey = valueKey_->text().trimmed().toStdString();
    options.renameText = rename_->toPlainText().toStdString();
    options.minMappingQuality = minMapq_->value();
    options.keepDuplicates = duplicates_->isChecked();
    options.keepSecondary = secondary_->isChecked();
    // The track this dialog has just written is replaced without asking.
    const bool ownTrack = writtenWithUnmatched_ && parents_ == std::vector<std::string>{menu} &&
                          caption_ == name && hint_ == kind;
    if (platform::FileExists(destination)) {
        if (!ownTrack && !confirmReplace(QString::fromStdString(destination)))
            return;
        // force is set for every existing destination once replacement is allowed, whether by the
        // user or as the dialog's own track.
        options.force = true;
    }

    progress_->setValue(0);
    status_->setText(QStringLiteral("Importing..."));
    SetRunning(true);
    // Recorded before the worker starts, so that the next StartImport can recognise the track this
    // import writes.
    parents_ = {menu};
    caption_ = name;
    hint_ = kind;
    // The lambda captures copies of the destination, source and options, so the work holds nothing
    // of the dialog.
    worker_.Start([destination, source, options](import::Observer& progress) {
        return import::ImportTrack(destination, source, options, progress);
    });
    poll_->start();
}

void ImportTrackDialog::Poll() {
    if (const auto permille = worker_.Permille())
        progress_->setValue(*permille);
    if (worker_.Done())
        Finish();
}

void ImportTrackDialog::Finish() {
    poll_->stop();
    // Not const, so that the result can be moved into result_ below.
    auto outcome = worker_.Finish();
    SetRunning(false);
    if (outcome.cancelled) {
        progress_->setValue(0);
        status_->setText(QStringLiteral("Cancelled; nothing was written."));
        return;
    }
    if (!outcome.error.empty()) {
        progress_->setValue(0);
        status_->clear();
        // An error goes to a message box with the problems text appended. The fields stay as they
        // were, so the import can be corrected and started again.
        ShowMessage(MessageKind::Error, outcome.error + outcome.problems);
        return;
    }
    result_ = std::move(outcome.result);
    progress_->setValue(1000);
    summary_ = result_.Summary();
    // Rows on chromosomes the genome does not have: say which, and how to match them, in the
    // dialog, with the likely renames filled in for another import.
    std::string advice;
    // Only an import with rows on unknown chromosomes is given advice; any other import is
    // accepted directly below.
    if (result_.unknownRows > 0) {
        try {
            QuietObserver quiet;
            const import::NameAdvice names =
                import::AdviseOnNames(result_, import::ChromosomeNamesOf(programFolder_, quiet));
            advice = names.Message();
            // The proposed renames are filled in only when the user has not written any, so their
            // own pairs are never overwritten.
            if (rename_->toPlainText().trimmed().isEmpty())
                rename_->setPlainText(QString::fromStdString(names.RenameText()));
        } catch (const std::exception&) {
            // The advice is a help only: the summary still says how many rows were skipped.
        }
    }
    // Also reached when the advice could not be worked out; the summary then stands alone and the
    // dialog is accepted.
    if (advice.empty()) {
        status_->setText(QString::fromStdString(summary_));
        accept();
        return;
    }
    // From now on, reject accepts the dialog and a repeat Import of the same track replaces it
    // without asking.
    writtenWithUnmatched_ = true;
    status_->setText(QString::fromStdString(
        summary_ + "\n\n" + advice +
        "\nPress Import to convert again with the names under Rename, or Done to keep the "
        "track as it is."));
    // The button keeps its reject handler; with writtenWithUnmatched_ set, reject accepts, so Done
    // keeps the written track.
    cancel_->setText(QStringLiteral("Done"));
}

void ImportTrackDialog::reject() {
    // While converting, Cancel stops the conversion; the dialog stays to say so.
    if (Running()) {
        worker_.Cancel();
        return;
    }
    // The track was written: closing keeps it, as an import without unmatched rows would.
    if (writtenWithUnmatched_) {
        accept();
        return;
    }
    QDialog::reject();
}

}  // namespace corvane::ui
