#include "ui/GeneList.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "ui/style.h"

namespace corvane::ui {

namespace {

constexpr int kClientWidth = 642;
constexpr int kClientHeight = 404;
constexpr int kPanelHeight = 27;

QFont ListingFont() {
    // Courier New where it is installed, else the system's fixed-pitch face.
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPixelSize(11);
    return font;
}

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
    labChroms_ = new QLabel(QStringLiteral("Chromosomes: "), panel1_);
    labChroms_->setObjectName(QStringLiteral("labChroms"));
    labChroms_->move(16, 8);
    labChroms_->adjustSize();
    labNts_ = new QLabel(QStringLiteral("Nucleotides: "), panel1_);
    labNts_->setObjectName(QStringLiteral("labNts"));
    labNts_->move(184, 8);
    labNts_->adjustSize();
    btnSaveSeqs_ = new QPushButton(QStringLiteral("Save Chromosome Sequence(s)"), panel1_);
    btnSaveSeqs_->setObjectName(QStringLiteral("btnSaveSeqs"));
    btnSaveSeqs_->setGeometry(352, 2, 177, 25);
    btnSaveSeqs_->setAutoDefault(false);
    btnZoomin_ = new QPushButton(QStringLiteral("Zoom In"), panel1_);
    btnZoomin_->setObjectName(QStringLiteral("btnZoomin"));
    btnZoomin_->setGeometry(560, 2, 75, 25);
    btnZoomin_->setAutoDefault(false);

    red_ = new QPlainTextEdit(this);
    red_->setObjectName(QStringLiteral("red"));
    red_->setFont(ListingFont());
    red_->setLineWrapMode(QPlainTextEdit::NoWrap);
    red_->setWordWrapMode(QTextOption::NoWrap);
    red_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    red_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    red_->setReadOnly(false);
    QPalette white = red_->palette();
    white.setColor(QPalette::Base, Qt::white);
    red_->setPalette(white);

    column->addWidget(panel1_);
    column->addWidget(red_, 1);
    resize(kClientWidth, kClientHeight);

    connect(btnZoomin_, &QPushButton::clicked, this, [this] {
        zoomRequested_ = true;
        accept();
    });
    connect(btnSaveSeqs_, &QPushButton::clicked, this, [this] {
        if (onSaveSeqs) {
            onSaveSeqs();
        }
    });
}

void TGeneListDlg::SetInputs(const std::string& listing, const viewer::SelectionRegion& region) {
    // The lines joined with line breaks: the last line's break is no line of its own.
    std::string_view text = listing;
    if (!text.empty() && text.back() == '\n') {
        text.remove_suffix(1);
    }
    red_->setPlainText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    selectedChromosomes_ = region.selectedChromosomes;
    selFirstNt_ = region.selFirstNt;
    selLastNt_ = region.selLastNt;
}

void TGeneListDlg::showEvent(QShowEvent* event) {
    zoomRequested_ = false;
    labChroms_->setText(QStringLiteral("Chromosomes: ") +
                        QString::fromStdString(selectedChromosomes_));
    labChroms_->adjustSize();
    labNts_->setText(QStringLiteral("Nucleotides: %1 - %2").arg(selFirstNt_).arg(selLastNt_));
    labNts_->adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    QDialog::showEvent(event);
}

}  // namespace corvane::ui
