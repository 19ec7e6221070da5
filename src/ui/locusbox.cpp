/*
 * A QLineEdit that hands its text to callbacks set by its owner and shows their answers in a
 * floating label and a list, both children of messageParent, so they can lie over the map outside
 * the tool bar. Typing clears the message and asks onComplete for rows. Enter goes through onGo,
 * and a picked row goes through onGoToGene; each answer's problem becomes the message, and an
 * empty one makes the current text what Escape puts back. PlaceMessage always ends in
 * PlaceOptions, because the list's top depends on whether the message shows.
 */
#include "ui/locusbox.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPalette>
#include <QShortcut>
#include <algorithm>

namespace corvane::ui {

namespace {

constexpr int kGap = 6;

}  // namespace

LocusBox::LocusBox(QWidget* parent, QWidget* messageParent, int left, int top, int height)
    : QLineEdit(parent),
      message_(new QLabel(messageParent)),
      options_(new QListWidget(messageParent)),
      left_(left) {
    setObjectName(QStringLiteral("edLocus"));
    // The box starts kWidth wide; Fit later narrows or hides it to the room the tool bar leaves.
    setGeometry(left, top, kWidth, height);
    setPlaceholderText(QStringLiteral("Go to locus (Ctrl+L)"));
    setAccessibleName(QStringLiteral("Locus"));
    setToolTip(
        QStringLiteral("A chromosome (II), a stretch (II:100,000-120,000), a position "
                       "(II:150000), a gene ID or a gene's name; Enter goes there"));
    setClearButtonEnabled(false);
    message_->setObjectName(QStringLiteral("labLocus"));
    message_->setAccessibleName(QStringLiteral("Locus message"));
    QPalette warning = message_->palette();
    // Dark red text on the tooltip background, with a box frame, so the message stands apart from
    // the map under it.
    warning.setColor(QPalette::WindowText, QColor(0xA0, 0x00, 0x00));
    warning.setColor(QPalette::Window, warning.color(QPalette::ToolTipBase));
    message_->setPalette(warning);
    message_->setAutoFillBackground(true);
    message_->setFrameShape(QFrame::Box);
    message_->setMargin(2);
    message_->hide();
    // The list never takes the focus: the user goes on typing in the box.
    options_->setObjectName(QStringLiteral("lstLocus"));
    options_->setAccessibleName(QStringLiteral("Locus completions"));
    options_->setFocusPolicy(Qt::NoFocus);
    options_->setSelectionMode(QAbstractItemView::SingleSelection);
    options_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    options_->hide();
    connect(options_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { Pick(options_->row(item)); });
    connect(this, &QLineEdit::returnPressed, this, [this] { Go(); });
    // The message spoke of the text as it was; the completions follow the text.
    connect(this, &QLineEdit::textEdited, this, [this] {
        SetMessage({});
        Complete();
    });
    auto* reach = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_L), this);
    // The shortcut works anywhere in the window, not only while the box has the focus.
    reach->setContext(Qt::WindowShortcut);
    connect(reach, &QShortcut::activated, this, [this] {
        setFocus(Qt::ShortcutFocusReason);
        selectAll();
    });
}

void LocusBox::focusInEvent(QFocusEvent* event) {
    // The text on entering the box is what Escape puts back, unless a successful Go or Pick
    // replaces it.
    restore_ = text();
    QLineEdit::focusInEvent(event);
}

void LocusBox::focusOutEvent(QFocusEvent* event) {
    // The field's own context menu keeps the message; anywhere else the message would stand over
    // the map long after the user turned away from the box.
    if (event->reason() != Qt::PopupFocusReason) {
        HideOptions();
        SetMessage({});
    }
    QLineEdit::focusOutEvent(event);
}

void LocusBox::keyPressEvent(QKeyEvent* event) {
    // The list takes Up, Down, Escape and Enter only while it shows and no modifier is held. Enter
    // with no current row falls through, so QLineEdit emits returnPressed and Go runs on the typed
    // text.
    if (options_->isVisible() && event->modifiers() == Qt::NoModifier) {
        const int rows = options_->count();
        const int row = options_->currentRow();
        switch (event->key()) {
            case Qt::Key_Escape:
                HideOptions();
                event->accept();
                return;
            case Qt::Key_Down:
                // From no current row (-1), Down selects row 0, and on the last row it stays
                // there.
                options_->setCurrentRow(std::min(row + 1, rows - 1));
                event->accept();
                return;
            case Qt::Key_Up:
                options_->setCurrentRow(std::max(row - 1, 0));
                event->accept();
                return;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                if (row >= 0) {
                    Pick(row);
                    event->accept();
                    return;
                }
                break;
            default:
                break;
        }
    }
    // Reached only when the list is hidden, since the list's own Escape returned above.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        setText(restore_);
        SetMessage({});
        if (onLeave) {
            onLeave();
        }
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_D && event->modifiers() == Qt::ControlModifier) {
        if (onAddRegion) {
            // The answer replaces the message; an empty answer clears it.
            SetMessage(QString::fromStdString(onAddRegion(text().toStdString())));
        }
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void LocusBox::Go() {
    HideOptions();
    if (!onGo) {
        return;
    }
    const LocusReply reply = onGo(text().toStdString());
    SetMessage(QString::fromStdString(reply.problem));
    if (!reply.choices.empty()) {
        // Choices among several genes stand ready with their first row current.
        ShowOptions(reply.choices, true);
    }
    if (reply.problem.empty()) {
        // Only a successful go makes the text what Escape puts back.
        restore_ = text();
    }
}

void LocusBox::Complete() {
    if (!onComplete || text().trimmed().isEmpty()) {
        HideOptions();
        return;
    }
    ShowOptions(onComplete(text().toStdString()), false);
}

void LocusBox::Pick(int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= shown_.size()) {
        return;
    }
    // Copied because HideOptions clears shown_ before the row is used.
    const LocusOption option = shown_[static_cast<std::size_t>(row)];
    if (!choosing_) {
        // Completions put their spelling into the box; gene choices keep the name the user typed.
        setText(option.text);
    }
    HideOptions();
    const std::string problem = onGoToGene ? onGoToGene(option.geneId) : std::string();
    SetMessage(QString::fromStdString(problem));
    if (problem.empty()) {
        restore_ = text();
    }
}

void LocusBox::ShowOptions(const std::vector<LocusOption>& options, bool choosing) {
    // A box hidden by Fit shows no list either.
    if (options.empty() || isHidden()) {
        HideOptions();
        return;
    }
    shown_ = options;
    choosing_ = choosing;
    options_->setAccessibleName(choosing ? QStringLiteral("Genes of this name")
                                         : QStringLiteral("Locus completions"));
    options_->clear();
    for (const LocusOption& o : shown_) {
        auto* item = new QListWidgetItem(QStringLiteral("%1   %2").arg(o.text, o.detail), options_);
        item->setToolTip(item->text());
    }
    // A choice is to be made: the first gene stands ready for Enter. Completions wait for Down,
    // so that Enter goes to the text as typed.
    options_->setCurrentRow(choosing ? 0 : -1);
    PlaceOptions();
}

void LocusBox::HideOptions() {
    options_->hide();
    options_->clear();
    shown_.clear();
}

void LocusBox::PlaceOptions() {
    QWidget* area = options_->parentWidget();
    if (shown_.empty() || isHidden() || area == nullptr) {
        options_->hide();
        return;
    }
    // Under the message when there is one, else under the box; as wide as its rows.
    const int top = message_->isVisible() ? message_->geometry().bottom() + 1
                                          : mapTo(area, QPoint(0, height() + 2)).y();
    const int frame = 2 * options_->frameWidth();
    const int most = std::max(area->width(), 0);
    // At least as wide as the box, wide enough for its rows plus frame and padding, and never
    // wider than the area.
    const int width =
        std::min(std::max(options_->sizeHintForColumn(0) + frame + 4, this->width()), most);
    const int rowHeight = std::max(options_->sizeHintForRow(0), 1);
    // Tall enough for every row but cut to the room below top, and never shorter than one row.
    const int height = std::min(static_cast<int>(shown_.size()) * rowHeight + frame,
                                std::max(area->height() - top, rowHeight + frame));
    // Aligned with the box's left edge, moved left when it would pass the area's right edge, never
    // past 0.
    const int left = std::max(std::min(mapTo(area, QPoint(0, 0)).x(), area->width() - width), 0);
    options_->setGeometry(left, top, width, height);
    options_->setVisible(true);
    options_->raise();
}

void LocusBox::SetMessage(const QString& text) {
    messageText_ = text;
    message_->setToolTip(text);
    message_->setAccessibleDescription(text);
    PlaceMessage();
}

void LocusBox::Fit(int right) {
    // With left_ at 400, a right of 440 leaves 40, less than kMinWidth, so the box hides; a right
    // of 700 gives the full 160.
    const int width = std::min(right - left_, kWidth);
    setGeometry(left_, y(), std::max(width, 0), height());
    setVisible(width >= kMinWidth);
    PlaceMessage();
}

void LocusBox::PlaceMessage() {
    QWidget* area = message_->parentWidget();
    // Hiding the message also moves the list up under the box through PlaceOptions.
    if (messageText_.isEmpty() || isHidden() || area == nullptr) {
        message_->hide();
        message_->clear();
        PlaceOptions();
        return;
    }
    // Under the box, as wide as its text; moved left where the window ends first, and cut
    // short only where the whole window is too narrow for it.
    const QPoint under = mapTo(area, QPoint(0, height() + 2));
    const QMargins frame = message_->contentsMargins();
    const int extra = 2 * message_->margin() + frame.left() + frame.right() + 2;
    const int most = std::max(area->width(), 0);
    const QString shown =
        message_->fontMetrics().elidedText(messageText_, Qt::ElideRight, std::max(most - extra, 0));
    message_->setText(shown);
    const int width = std::min(message_->fontMetrics().horizontalAdvance(shown) + extra, most);
    const int left = std::max(std::min(under.x(), area->width() - width), 0);
    message_->setGeometry(left, under.y(), width, message_->sizeHint().height());
    message_->setVisible(true);
    message_->raise();
    // Called after the message is placed, since the list's top is the message's bottom when it
    // shows.
    PlaceOptions();
}

}  // namespace corvane::ui
