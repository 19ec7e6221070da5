#include "ui/mapwidgets.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QResizeEvent>
#include <cstring>

#include "map/layout.h"

namespace corvane::ui {

QImage ToImage(const map::MapCanvas& canvas) {
    const int width = canvas.Width();
    const int height = canvas.Height();
    if (width <= 0 || height <= 0) {
        return {};
    }
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        const map::Colour* source = canvas.Row(y);
        auto* target = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const map::Colour c = source[x];
            target[x] = 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
        }
    }
    return image;
}

MapPicture::MapPicture(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void MapPicture::SetImage(QImage image) {
    image_ = std::move(image);
    update();
}

void MapPicture::paintEvent(QPaintEvent* event) {
    if (image_.isNull()) {
        return;
    }
    QPainter painter(this);
    const QRect area = event->rect().intersected(image_.rect());
    painter.drawImage(area.topLeft(), image_, area);
}

MapOverlay::MapOverlay(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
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
        onResize();
    }
}

void ToolPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (onResize) {
        onResize();
    }
}

}  // namespace corvane::ui
