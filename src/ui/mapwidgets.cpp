#include "ui/mapwidgets.h"

#include <QHelpEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QResizeEvent>
#include <QWheelEvent>
#include <algorithm>
#include <cstring>

#include "map/layout.h"

namespace corvane::ui {

namespace {

// The canvas's pixels into image, which has its size and Format_RGB32.
void ConvertInto(const map::MapCanvas& canvas, QImage& image) {
    const int width = canvas.Width();
    const int height = canvas.Height();
    for (int y = 0; y < height; ++y) {
        const map::Colour* source = canvas.Row(canvas.Top() + y);
        auto* target = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const map::Colour c = source[x];
            target[x] = 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
        }
    }
}

}  // namespace

QImage ToImage(const map::MapCanvas& canvas) {
    if (canvas.Width() <= 0 || canvas.Height() <= 0) {
        return {};
    }
    QImage image(canvas.Width(), canvas.Height(), QImage::Format_RGB32);
    ConvertInto(canvas, image);
    return image;
}

void MapMouseWidget::mousePressEvent(QMouseEvent* event) {
    if (onPress) {
        onPress(event);
    }
}

void MapMouseWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    if (onDoubleClick) {
        onDoubleClick(event);
    }
}

void MapMouseWidget::mouseMoveEvent(QMouseEvent* event) {
    if (onMove) {
        onMove(event);
    }
}

void MapMouseWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (onRelease) {
        onRelease(event);
    }
}

bool MapMouseWidget::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip && onToolTip) {
        onToolTip(static_cast<QHelpEvent*>(event));
        return true;
    }
    return QWidget::event(event);
}

void MapMouseWidget::wheelEvent(QWheelEvent* event) {
    if (onWheel) {
        onWheel(event);
    } else {
        QWidget::wheelEvent(event);
    }
}

MapPicture::MapPicture(QWidget* parent) : MapMouseWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void MapPicture::SetImage(QImage image, int top) {
    image_ = std::move(image);
    top_ = top;
    update();
}

void MapPicture::SetBand(const map::MapCanvas& band) {
    if (band.Width() <= 0 || band.Height() <= 0) {
        SetImage({}, band.Top());
        return;
    }
    // A shared image would be copied on the first write: only one held alone is reused.
    if (image_.size() != QSize(band.Width(), band.Height()) || !image_.isDetached() ||
        image_.format() != QImage::Format_RGB32) {
        image_ = QImage(band.Width(), band.Height(), QImage::Format_RGB32);
    }
    ConvertInto(band, image_);
    top_ = band.Top();
    update();
}

void MapPicture::paintEvent(QPaintEvent* event) {
    if (image_.isNull()) {
        return;
    }
    QPainter painter(this);
    const QRect placed = image_.rect().translated(0, top_);
    const QRect area = event->rect().intersected(placed);
    if (area.isEmpty()) {
        return;
    }
    painter.drawImage(area.topLeft(), image_, area.translated(0, -top_));
}

MapOverlay::MapOverlay(QWidget* parent) : MapMouseWidget(parent) {
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    // The read-out follows the pointer without a button held.
    setMouseTracking(true);
}

void MapOverlay::SetOutline(QPoint from, QPoint to) {
    if (hasOutline_ && from == from_ && to == to_) {
        return;
    }
    hasOutline_ = true;
    from_ = from;
    to_ = to;
    update();
}

void MapOverlay::ClearOutline() {
    if (!hasOutline_) {
        return;
    }
    hasOutline_ = false;
    update();
}

void MapOverlay::SetMark(QRect area) {
    mark_ = area;
    update();
}

void MapOverlay::ClearMark() {
    if (mark_.isNull()) {
        return;
    }
    mark_ = QRect();
    update();
}

void MapOverlay::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    if (!mark_.isNull()) {
        // A frame two pixels wide just inside the area and a faint wash over it.
        QColor colour = palette().color(QPalette::Highlight);
        painter.setPen(Qt::NoPen);
        QColor wash = colour;
        wash.setAlpha(40);
        painter.fillRect(mark_, wash);
        painter.setBrush(Qt::NoBrush);
        QPen frame(colour);
        frame.setWidth(2);
        frame.setJoinStyle(Qt::MiterJoin);
        painter.setPen(frame);
        painter.drawRect(mark_.adjusted(1, 1, -1, -1));
    }
    if (!hasOutline_) {
        return;
    }
    QPen pen(Qt::black);
    pen.setStyle(Qt::DotLine);
    pen.setWidth(0);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The corners' columns and rows from the smaller up to, not including, the larger.
    const int left = std::min(from_.x(), to_.x());
    const int top = std::min(from_.y(), to_.y());
    const int right = std::max(from_.x(), to_.x());
    const int bottom = std::max(from_.y(), to_.y());
    painter.drawRect(left, top, std::max(right - left - 1, 0), std::max(bottom - top - 1, 0));
}

MapPanel::MapPanel(QWidget* parent)
    : QWidget(parent), scrollBar_(new QScrollBar(Qt::Vertical, this)) {
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setAutoFillBackground(true);
    scrollBar_->setObjectName(QStringLiteral("VScrollBar"));
    // The panel's white must not reach the scroll bar through palette propagation.
    scrollBar_->setPalette(QPalette());
    scrollBar_->setPageStep(0);
    scrollBar_->hide();
}

void MapPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    scrollBar_->setGeometry(width() - map::kScrollBarWidth, 0, map::kScrollBarWidth, height());
    scrollBar_->raise();
    if (onResize) {
        inResize_ = true;
        onResize();
        inResize_ = false;
    }
}

void ToolPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (onResize) {
        onResize();
    }
}

}  // namespace corvane::ui
