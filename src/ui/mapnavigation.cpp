#include "ui/mapnavigation.h"

#include <QApplication>
#include <QHelpEvent>
#include <QScrollBar>
#include <QStringList>
#include <QToolTip>
#include <QWheelEvent>
#include <cmath>
#include <string>

#include "map/layout.h"
#include "ui/errorguard.h"
#include "ui/listing_lines.h"
#include "ui/mapwidgets.h"
#include "viewer/locus.h"
#include "viewer/viewer.h"

namespace corvane::ui {

namespace {

// One notch of an ordinary wheel, in eighths of a degree.
constexpr int kNotch = 120;

}  // namespace

MapNavigation::MapNavigation(viewer::Viewer& viewer, MapPanel& panel, MapOverlay& overlay)
    : QObject(&panel), viewer_(viewer), panel_(panel), overlay_(overlay) {
    markTimer_.setSingleShot(true);
    connect(&markTimer_, &QTimer::timeout, this, [this] { overlay_.ClearMark(); });
}

void MapNavigation::Wire(MapMouseWidget& widget) {
    widget.onWheel = [this](QWheelEvent* event) { Wheel(*event); };
    widget.onToolTip = [this, &widget](QHelpEvent* event) { ToolTip(*event, widget); };
}

void MapNavigation::Unwire(MapMouseWidget& widget) {
    widget.onWheel = nullptr;
    widget.onToolTip = nullptr;
}

void MapNavigation::Wheel(QWheelEvent& event) {
    event.accept();
    const QPoint angle = event.angleDelta();
    // A wheel turned sideways (or Shift turning it so) has no say on this map.
    const int turned = angle.y() != 0 ? angle.y() : 0;
    if (event.modifiers().testFlag(Qt::ControlModifier)) {
        zoomAngle_ += turned;
        const int notches = zoomAngle_ / kNotch;
        if (notches == 0) {
            return;
        }
        zoomAngle_ -= notches * kNotch;
        const int x = static_cast<int>(std::floor(event.position().x()));
        Guarded([&] { viewer_.WheelZoom(x, notches); });
        return;
    }
    zoomAngle_ = 0;
    QScrollBar* bar = panel_.ScrollBar();
    if (!bar->isVisible()) {
        return;
    }
    int rows = 0;
    if (!event.pixelDelta().isNull()) {
        rows = event.pixelDelta().y();
    } else {
        rows = static_cast<int>(std::lround(static_cast<double>(turned) * map::kRowPitch *
                                            QApplication::wheelScrollLines() / kNotch));
    }
    // Turning away from the user shows what lies above.
    bar->setValue(bar->value() - rows);
}

QString MapNavigation::ToolTipText(int x, int y) const {
    std::optional<viewer::PointerRows> rows;
    Guarded([&] { rows = viewer_.RowsAtPointer(x, y); });
    if (!rows) {
        return {};
    }
    // Each line shown as the listing box shows it: UTF-8 where it is, else its bytes as Latin-1.
    const std::string all = viewer::PointerRowsText(*rows);
    QStringList lines;
    std::string_view rest(all);
    while (true) {
        const std::size_t end = rest.find('\n');
        lines << DecodeLine(rest.substr(0, end));
        if (end == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(end + 1);
    }
    return lines.join(QLatin1Char('\n'));
}

void MapNavigation::ToolTip(QHelpEvent& event, QWidget& widget) {
    const QString text = ToolTipText(event.pos().x(), event.pos().y());
    if (text.isEmpty()) {
        QToolTip::hideText();
        event.ignore();
        return;
    }
    // The tip belongs to this pixel: moving off it takes the tip away, and the next rest shows
    // the rows there.
    // The rows are the file's own text: shown as plain text whatever they hold (a name such as
    // "<b>" is not markup), with their TABs and line breaks.
    QString html = text.toHtmlEscaped();
    html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    QToolTip::showText(
        event.globalPos(),
        QStringLiteral("<p style='white-space:pre'>") + html + QStringLiteral("</p>"), &widget,
        QRect(event.pos(), QSize(1, 1)));
}

void MapNavigation::Reveal(int left, int top, int right, int bottom) {
    QScrollBar* bar = panel_.ScrollBar();
    if (bar->isVisible()) {
        // Through the scroll bar, so the picture, the overlay and the read-out follow.
        bar->setValue(
            viewer::ScrollToShow(top, bottom, bar->value(), panel_.height(), bar->maximum()));
    }
    overlay_.SetMark(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
    markTimer_.start(kMarkMilliseconds);
}

}  // namespace corvane::ui
