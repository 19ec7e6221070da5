#include "ui/GeneList.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/fs.h"
#include "ui/errorguard.h"
#include "ui/imageexport.h"
#include "ui/style.h"

namespace corvane::ui {

namespace {

constexpr int kClientWidth = 642;
constexpr int kClientHeight = 404;
constexpr int kPanelHeight = 27;
// The chromosome names take as many lines as they need up to this many; beyond, their row
// scrolls.
constexpr int kMostChromosomeLines = 4;
constexpr int kLabelLeft = 16;
constexpr int kButtonGap = 6;

// The busy pointer for the scope's lifetime, restored also when an exception leaves it.
class BusyCursor {
  public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace

TGeneListDlg::TGeneListDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("GeneListDlg"));
    setWindowTitle(QStringLiteral("Gene List Dialog"));
    setFont(DesignFont());
    setModal(true);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    panel1_ = new QWidget(this);
    panel1_->setObjectName(QStringLiteral("Panel1"));
    panel1_->setFixedHeight(kPanelHeight);
    // The range sits left of the buttons, where even the widest range fits; the chromosome
    // names get a row of their own under them, wrapped at blanks.
    labNts_ = new QLabel(QStringLiteral("Nucleotides: "), panel1_);
    labNts_->setObjectName(QStringLiteral("labNts"));
    labNts_->move(kLabelLeft, 8);
    labNts_->adjustSize();
    labNts_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    chromsRow_ = new QScrollArea(this);
    chromsRow_->setObjectName(QStringLiteral("Panel2"));
    chromsRow_->setFrameShape(QFrame::NoFrame);
    chromsRow_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chromsRow_->setWidgetResizable(true);
    labChroms_ = new QLabel(QStringLiteral("Chromosomes: "));
    labChroms_->setObjectName(QStringLiteral("labChroms"));
    labChroms_->setWordWrap(true);
    labChroms_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    labChroms_->setContentsMargins(kLabelLeft, 2, 8, 4);
    labChroms_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    chromsRow_->setWidget(labChroms_);

    btnSaveSeqs_ = new QPushButton(QStringLiteral("Save Chromosome Sequence(s)"), panel1_);
    btnSaveSeqs_->setObjectName(QStringLiteral("btnSaveSeqs"));
    btnSaveSeqs_->setGeometry(352, 2, 177, 25);
    btnSaveSeqs_->setAutoDefault(false);
    btnZoomin_ = new QPushButton(QStringLiteral("Zoom In"), panel1_);
    btnZoomin_->setObjectName(QStringLiteral("btnZoomin"));
    btnZoomin_->setGeometry(560, 2, 75, 25);
    btnZoomin_->setAutoDefault(false);

    // The listing's own button left of the specified ones, in the room the range leaves.
    btnSaveListing_ = new QPushButton(QStringLiteral("Save Listing..."), panel1_);
    btnSaveListing_->setObjectName(QStringLiteral("btnSaveListing"));
    btnSaveListing_->setAutoDefault(false);
    const int saveWidth = btnSaveListing_->sizeHint().width();
    btnSaveListing_->setGeometry(btnSaveSeqs_->x() - kButtonGap - saveWidth, 2, saveWidth, 25);
    // The selection as regions of interest, left of the listing's button.
    btnAddRegions_ = new QPushButton(QStringLiteral("Add to Regions"), panel1_);
    btnAddRegions_->setObjectName(QStringLiteral("btnAddRegions"));
    btnAddRegions_->setAccessibleName(QStringLiteral("Add to Regions"));
    btnAddRegions_->setAutoDefault(false);
    const int addWidth = btnAddRegions_->sizeHint().width();
    btnAddRegions_->setGeometry(btnSaveListing_->x() - kButtonGap - addWidth, 2, addWidth, 25);

    red_ = new ListingView(this);
    red_->setObjectName(QStringLiteral("red"));
    red_->setFont(ListingFont());
    red_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    red_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette white = red_->palette();
    white.setColor(QPalette::Base, Qt::white);
    red_->setPalette(white);

    // A status line under the listing: where an export wrote its files.
    labStatus_ = new QLabel(this);
    labStatus_->setObjectName(QStringLiteral("labStatus"));
    labStatus_->setAccessibleName(QStringLiteral("Status"));
    labStatus_->setContentsMargins(kLabelLeft, 2, 8, 2);
    labStatus_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    labStatus_->setMinimumWidth(0);
    labStatus_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    labStatus_->setFixedHeight(labStatus_->fontMetrics().height() + 4);

    column->addWidget(panel1_);
    column->addWidget(chromsRow_);
    column->addWidget(red_, 1);
    column->addWidget(labStatus_);
    resize(kClientWidth, kClientHeight);

    connect(btnZoomin_, &QPushButton::clicked, this, [this] {
        zoomRequested_ = true;
        accept();
    });
    connect(btnSaveListing_, &QPushButton::clicked, this, [this] {
        const QString path = askListingFile ? askListingFile() : AskListingFile();
        if (!path.isEmpty()) {
            SaveListing(path);
        }
    });
    connect(btnAddRegions_, &QPushButton::clicked, this, [this] {
        if (onAddRegions) {
            const QString said = QString::fromStdString(onAddRegions());
            labStatus_->setText(said);
            labStatus_->setToolTip(said);
        }
    });
    connect(btnSaveSeqs_, &QPushButton::clicked, this, [this] {
        if (onSaveSeqs) {
            labStatus_->clear();
            const QString said = QString::fromStdString(onSaveSeqs());
            labStatus_->setText(said);
            labStatus_->setToolTip(said);
        }
    });
}

void TGeneListDlg::SetInputs(const std::string& listing, const viewer::SelectionRegion& region) {
    // The previous listing goes before the new one is copied, so that two never live at once.
    red_->SetText({});
    red_->SetText(listing);
    labStatus_->clear();
    labStatus_->setToolTip({});
    selectedChromosomes_ = region.selectedChromosomes;
    selFirstNt_ = region.selFirstNt;
    selLastNt_ = region.selLastNt;
}

void TGeneListDlg::showEvent(QShowEvent* event) {
    zoomRequested_ = false;
    labChroms_->setText(QStringLiteral("Chromosomes: ") +
                        QString::fromStdString(selectedChromosomes_));
    labNts_->setText(QStringLiteral("Nucleotides: %1 - %2").arg(selFirstNt_).arg(selLastNt_));
    labNts_->adjustSize();
    FitChromosomesRow();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    QDialog::showEvent(event);
}

void TGeneListDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    FitChromosomesRow();
}

void TGeneListDlg::FitChromosomesRow() {
    // As high as the wrapped names need, at most kMostChromosomeLines lines; the text box
    // below takes the rest.
    const int lineHeight = labChroms_->fontMetrics().lineSpacing();
    const QMargins margins = labChroms_->contentsMargins();
    const int most = kMostChromosomeLines * lineHeight + margins.top() + margins.bottom();
    int needed = labChroms_->heightForWidth(width());
    if (needed > most) {
        needed = labChroms_->heightForWidth(width() -
                                            chromsRow_->verticalScrollBar()->sizeHint().width());
    }
    const int height = std::min(needed, most);
    if (chromsRow_->minimumHeight() != height || chromsRow_->maximumHeight() != height) {
        chromsRow_->setFixedHeight(height);
        layout()->activate();  // the text box takes its new place at once
    }
}

QString TGeneListDlg::AskListingFile() {
    // The program folder ends in '/'; a folder the user chose does not.
    QString folder = listingFolder_.isEmpty() ? QDir::homePath() : listingFolder_;
    if (!folder.endsWith(QLatin1Char('/'))) {
        folder += QLatin1Char('/');
    }
    const QString start = folder + QStringLiteral("listing.tsv");
    QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Save Listing"), start,
        QStringLiteral("Tab-separated text (*.tsv *.txt);;All files (*)"));
    if (path.isEmpty()) {
        return path;
    }
    // A name without an extension gets the one of the file type.
    if (QFileInfo(path).suffix().isEmpty()) {
        path += QStringLiteral(".tsv");
    }
    listingFolder_ = QFileInfo(path).absolutePath();
    return path;
}

bool TGeneListDlg::SaveListing(const QString& path) {
    bool written = false;
    Guarded([&] {
        const BusyCursor busy;
        platform::AtomicFileWriter out(NativePath(path));
        if (red_->IsEdited()) {
            out.Write(red_->Text());
        } else {
            out.Write(red_->OriginalText());
        }
        out.Commit();
        written = true;
    });
    return written;
}

}  // namespace corvane::ui
