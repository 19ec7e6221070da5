/*
 * Builds a fixed-size About dialog on a white background: a bevelled panel holds a drawn program
 * icon, the product name, the version, a notice, the build commit and a block of navy comment
 * text, with an OK button below that accepts the dialog. BevelPanel paints the two-bevel border,
 * PlacedLabel positions and sizes single-line labels, and ProgramIconPixmap draws the icon at
 * whatever size it is asked for. After the base show handling, showEvent moves the box to the
 * centre of the primary screen.
 */
#include "ui/About.h"

#include <qdrawutil.h>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include "build_info.h"
#include "ui/style.h"

namespace corvane::ui {

namespace {

// The dialog cannot be resized, so every child is placed at absolute coordinates. The panel spans
// 8 to 273 vertically and the button 279 to 304, leaving 8 px of margin at the bottom.
constexpr int kClientWidth = 338;
constexpr int kClientHeight = 312;

// A panel with a lowered outer and a raised inner bevel.
class BevelPanel : public QFrame {
  public:
    explicit BevelPanel(QWidget* parent) : QFrame(parent) {}

  protected:
    // This replaces QFrame's own frame drawing entirely. First a sunken 1 px shade is drawn on the
    // full rect, then a raised one inset by 1 px on each side, which gives the lowered outer and
    // raised inner bevel.
    void paintEvent(QPaintEvent* /*event*/) override {
        QPainter painter(this);
        qDrawShadePanel(&painter, rect(), palette(), true, 1);
        qDrawShadePanel(&painter, rect().adjusted(1, 1, -1, -1), palette(), false, 1);
    }
};

// The label is sized to its text in the font it has now. A caller that changes the font afterwards
// must call adjustSize again, as the product name does.
QLabel* PlacedLabel(QWidget* parent, const QString& text, int left, int top) {
    auto* label = new QLabel(text, parent);
    label->move(left, top);
    label->adjustSize();
    return label;
}

}  // namespace

QPixmap ProgramIconPixmap(int width, int height) {
    QPixmap pixmap(width, height);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Four chromosome bars of different lengths, in the map's backbone colour with a darker rim.
    const double barHeight = height / 9.0;
    // Each bar's length is a fraction of the 0.88 × width drawing span, which starts at 0.06 ×
    // width.
    const double lengths[] = {0.92, 0.74, 0.84, 0.56};
    const QColor backbone(245, 245, 220);
    const QColor rim(150, 140, 100);
    const QColor marks[] = {QColor(200, 30, 30), QColor(20, 120, 40), QColor(30, 60, 190),
                            QColor(210, 140, 0)};
    // The height is cut into nine slices, and bars fill the odd ones: tops at 1, 3, 5 and 7 ×
    // barHeight. For a height of 97, barHeight ≈ 10.8, so the last bar runs from about 75.4 to
    // 86.2.
    for (int i = 0; i < 4; ++i) {
        const double top = barHeight * (1 + 2 * i);
        const QRectF bar(width * 0.06, top, width * 0.88 * lengths[i], barHeight);
        painter.setPen(QPen(rim, 1));
        painter.setBrush(backbone);
        painter.drawRoundedRect(bar, barHeight / 2, barHeight / 2);
        // Track marks: thin coloured ticks across the bar, spaced by a simple rule of our own.
        for (int k = 0; k < 5; ++k) {
            // A tick sits at 0.12 + 0.19k of the bar width, nudged by 0, 0.03 or 0.06 according to
            // (i + k) % 3. For i = 0 and k = 4 that is 0.91 of the bar. The loop stops at the
            // first tick that falls within 3 px of the bar's right end.
            const double x = bar.left() + bar.width() * (0.12 + 0.19 * k + 0.03 * ((i + k) % 3));
            if (x > bar.right() - 3) {
                break;
            }
            // Colours rotate with (i + k) % 4, so each bar starts one colour further on. Ticks
            // reach 2 px above and below the bar.
            painter.setPen(QPen(marks[(i + k) % 4], 2.2));
            painter.drawLine(QPointF(x, top - 2), QPointF(x, top + barHeight + 2));
        }
    }
    // A centromere-like waist on the first bar.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    // Drawn after every bar, with no pen, these white dots notch the top and bottom edges of the
    // first bar at the same x.
    painter.drawEllipse(QPointF(width * 0.45, barHeight * 1.0), 2.5, 2.5);
    painter.drawEllipse(QPointF(width * 0.45, barHeight * 2.0), 2.5, 2.5);
    return pixmap;
}

TAboutBox::TAboutBox(const std::string& name, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AboutBox"));
    const QString program = QString::fromStdString(name);
    setWindowTitle(QStringLiteral("About ") + program);
    setFont(DesignFont());
    setFixedSize(kClientWidth, kClientHeight);
    // The white Window colour, together with auto-fill, paints the background. Children that take
    // their palette from the dialog show it as well.
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    auto* panel = new BevelPanel(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setGeometry(8, 8, 321, 265);

    auto* icon = new QLabel(panel);
    icon->setObjectName(QStringLiteral("ProgramIcon"));
    icon->setGeometry(8, 8, 75, 97);
    // The pixmap is drawn at exactly the label's size, so it is not scaled.
    icon->setPixmap(ProgramIconPixmap(75, 97));

    productName_ = PlacedLabel(panel, program, 143, 24);
    productName_->setObjectName(QStringLiteral("ProductName"));
    QFont bold = productName_->font();
    bold.setBold(true);
    bold.setPixelSize(16);
    productName_->setFont(bold);
    // PlacedLabel sized this label for the old font; it is sized again for the bold 16 px one.
    productName_->adjustSize();

    version_ = PlacedLabel(
        panel, QStringLiteral("Version: ") + QString::fromStdString(std::string(build::kVersion)),
        128, 50);
    version_->setObjectName(QStringLiteral("Version"));

    auto* notice = new QLabel(QStringLiteral("A genome map viewer for Linux"), panel);
    notice->setObjectName(QStringLiteral("Notice"));
    notice->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The label is one text line high and 224 px wide, with its text centred between x 89 and 313
    // inside the panel.
    notice->setGeometry(89, 69, 224, notice->sizeHint().height());

    // The commit this build comes from, under the notice and beside the icon: with a "-dirty"
    // mark it is too long to follow the version, and a long one wraps onto a second line.
    commit_ = new QLabel(
        QStringLiteral("Built from commit ") + QString::fromStdString(std::string(build::kCommit)),
        panel);
    commit_->setObjectName(QStringLiteral("Commit"));
    commit_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    commit_->setWordWrap(true);
    // 26 px leaves room for a second wrapped line.
    commit_->setGeometry(89, 84, 224, 26);

    comments_ = new QLabel(panel);
    comments_->setObjectName(QStringLiteral("Comments"));
    comments_->setGeometry(8, 111, 305, 146);
    comments_->setWordWrap(true);
    comments_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette navy = comments_->palette();
    navy.setColor(QPalette::WindowText, QColor(0, 0, 128));
    comments_->setPalette(navy);
    comments_->setText(
        QStringLiteral("Draws every chromosome of the genome as a bar and lays the track files "
                       "of the folders beside the genome over it: positions, similarity hits, "
                       "frequencies, classed values and graphs.\n\n"
                       "Drag over the map to list what it covers, export sequence fragments, "
                       "search gene identifiers and save the map as an image.\n\n"
                       "Written in C++ with the Qt toolkit."));

    okButton_ = new QPushButton(QStringLiteral("OK"), this);
    okButton_->setObjectName(QStringLiteral("OKButton"));
    okButton_->setGeometry(128, 279, 75, 25);
    // As default and auto-default button, OK is triggered by Enter.
    okButton_->setDefault(true);
    okButton_->setAutoDefault(true);
    connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);
}

void TAboutBox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centred on the screen, whatever window it was opened from.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // The centre is computed from the widget's own size. If there is no primary screen, the
        // position is left as it was.
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
}

}  // namespace corvane::ui
