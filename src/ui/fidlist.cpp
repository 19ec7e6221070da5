/*
 * Builds the ID-list dialog at fixed pixel positions in a window of fixed size: a button panel
 * across the top, the editor down the right edge between that panel and the status bar, and the
 * colour, name and Search controls on the left. Each edit restarts a single-shot timer, and when
 * it fires the onStatus callback turns the text into the status line. Search checks the list name
 * before it accepts, and Request reads the fields as they stand at that moment. Each showing
 * refreshes the status and centres the dialog on the primary screen.
 */
#include "ui/fidlist.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QWidget>

#include "selection/search.h"
#include "ui/colourpicker.h"
#include "ui/errorguard.h"

namespace corvane::ui {

namespace {

// The client area in pixels; every geometry below is placed against these sizes.
constexpr int kClientWidth = 420;
constexpr int kClientHeight = 321;
constexpr int kPanelHeight = 41;
constexpr int kStatusHeight = 19;
// With these numbers the editor sits at x = 420 - 112 = 308 and is 321 - 41 - 19 = 261 pixels
// tall.
constexpr int kEditorWidth = 112;
// The pause in typing after which the status follows the text.
constexpr int kStatusDelayMs = 250;

// A pixel size keeps the text in step with the fixed pixel layout on any screen; the style hint
// picks a sans serif face when the family is absent.
QFont PixelFont(const char* family, int pixels) {
    QFont font(QString::fromUtf8(family));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixels);
    return font;
}

QLabel* LabelAt(QWidget* parent, const char* name, const QString& text, int left, int top,
                const QFont& font) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromUtf8(name));
    label->setFont(font);
    label->move(left, top);
    // adjustSize comes after setFont so that the label is sized for the font it will actually use.
    label->adjustSize();
    return label;
}

}  // namespace

TFIDs::TFIDs(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FIDs"));
    setWindowTitle(QStringLiteral("Display IDs in list"));
    // Only a close box in the title bar.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFont(PixelFont("Tahoma", 11));
    setFixedSize(kClientWidth, kClientHeight);

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setGeometry(0, 0, kClientWidth, kPanelHeight);
    btnClear_ = new QPushButton(QStringLiteral("Clear List"), panel);
    btnClear_->setObjectName(QStringLiteral("btnClear"));
    btnClear_->setGeometry(328, 10, 75, 25);
    // With auto-default off, neither button becomes the dialog's default, so pressing Enter does
    // not press it.
    btnClear_->setAutoDefault(false);

    red_ = new QPlainTextEdit(this);
    red_->setObjectName(QStringLiteral("red"));
    red_->setGeometry(kClientWidth - kEditorWidth, kPanelHeight, kEditorWidth,
                      kClientHeight - kPanelHeight - kStatusHeight);
    red_->setLineWrapMode(QPlainTextEdit::NoWrap);
    red_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    red_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    const QFont labelFont = PixelFont("Comic Sans MS", 16);
    auto* label1 =
        new QLabel(QStringLiteral("Cut and Paste your list of gene IDs into the editor on the "
                                  "right:\n\nUse one line for each ID"),
                   this);
    label1->setObjectName(QStringLiteral("Label1"));
    label1->setFont(labelFont);
    label1->setWordWrap(true);
    label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label1->setGeometry(8, 47, 261, 92);

    LabelAt(this, "Label2", QStringLiteral("Select Colour: "), 8, 176, labelFont);
    ColorBox1_ = new ColourPicker(this);
    ColorBox1_->setObjectName(QStringLiteral("ColorBox1"));
    ColorBox1_->setGeometry(136, 176, 145, ColorBox1_->sizeHint().height());

    LabelAt(this, "Label4", QStringLiteral("List name: "), 8, 216, labelFont);
    edName_ = new QLineEdit(this);
    edName_->setObjectName(QStringLiteral("edName"));
    edName_->setGeometry(136, 216, 145, edName_->sizeHint().height());

    LabelAt(this, "Label3", QStringLiteral("Find and Display all IDs: "), 8, 264, labelFont);
    btnSearch_ = new QPushButton(QStringLiteral("Search"), this);
    btnSearch_->setObjectName(QStringLiteral("btnSearch"));
    btnSearch_->setGeometry(206, 263, 75, 25);
    btnSearch_->setAutoDefault(false);

    StatusBar1_ = new QStatusBar(this);
    StatusBar1_->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1_->setSizeGripEnabled(false);
    StatusBar1_->setGeometry(0, kClientHeight - kStatusHeight, kClientWidth, kStatusHeight);
    StatusBar1_->setAccessibleName(QStringLiteral("How the lines are found"));

    statusTimer_ = new QTimer(this);
    statusTimer_->setSingleShot(true);
    statusTimer_->setInterval(kStatusDelayMs);
    connect(statusTimer_, &QTimer::timeout, this, [this] { UpdateStatus(); });
    // Each change restarts the timer, so the status is worked out only 250 ms after the last edit.
    connect(red_, &QPlainTextEdit::textChanged, statusTimer_, qOverload<>(&QTimer::start));

    // Clearing also changes the text, and the status then empties once the timer fires.
    connect(btnClear_, &QPushButton::clicked, red_, &QPlainTextEdit::clear);
    connect(btnSearch_, &QPushButton::clicked, this, [this] { btnSearchClick(); });
}

viewer::IdListRequest TFIDs::Request() const {
    viewer::IdListRequest request;
    request.ids = red_->toPlainText().toStdString();
    request.colour = ColorBox1_->SelectedColour();
    request.name = edName_->text().toStdString();
    return request;
}

void TFIDs::UpdateStatus() {
    // Stopping the timer keeps a pending timeout from working the status out again after a direct
    // call.
    statusTimer_->stop();
    const std::string text = red_->toPlainText().toStdString();
    std::string status;
    // With no callback or no text, the status line is cleared.
    if (onStatus && !text.empty()) {
        Guarded([&] { status = onStatus(text); });
    }
    StatusBar1_->showMessage(QString::fromStdString(status));
}

void TFIDs::btnSearchClick() {
    // ListNameProblem returns a message only when the name is unusable.
    if (const auto problem = selection::ListNameProblem(edName_->text().toStdString())) {
        ShowMessage(MessageKind::Warning, *problem);
        edName_->setFocus();
        return;
    }
    accept();
}

void TFIDs::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Refreshed on each showing so that the status matches the current text without waiting for an
    // edit.
    UpdateStatus();
    // Centred on the screen, whatever window it was opened from.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
}

}  // namespace corvane::ui
