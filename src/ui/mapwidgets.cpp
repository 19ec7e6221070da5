#include "ui/mapwidgets.h"

#include <QHelpEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QResizeEvent>
#include <QWheelEvent>
#include <algorithm>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "map/layout.h"

namespace corvane::ui {

namespace {

// One canvas pixel, 0x00BBGGRR, as an opaque RGB32 pixel, 0xFFRRGGBB.
inline QRgb ToRgb32(map::Colour c) {
    return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

// count canvas pixels as RGB32 pixels.
void ConvertPixels(const map::Colour* source, QRgb* target, int count) {
    int x = 0;
#if defined(__SSE2__)
    // Four pixels at a time: red and blue are the low bytes of the two 16-bit halves of a
    // pixel, so exchanging the halves of the red-and-blue bytes puts each where the other was.
    const __m128i redBlue = _mm_set1_epi32(0x00FF00FF);
    const __m128i green = _mm_set1_epi32(0x0000FF00);
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (; x + 4 <= count; x += 4) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + x));
        __m128i swapped = _mm_and_si128(c, redBlue);
        swapped = _mm_shufflelo_epi16(swapped, _MM_SHUFFLE(2, 3, 0, 1));
        swapped = _mm_shufflehi_epi16(swapped, _MM_SHUFFLE(2, 3, 0, 1));
        const __m128i out = _mm_or_si128(_mm_or_si128(swapped, _mm_and_si128(c, green)), opaque);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + x), out);
    }
#endif
    for (; x < count; ++x)
        target[x] = ToRgb32(source[x]);
}

// Rows [from, to) of the canvas (0 is its top row) into the same rows of image, which has its
// size and Format_RGB32.
void ConvertInto(const map::MapCanvas& canvas, QImage& image, int from, int to) {
    for (int y = from; y < to; ++y) {
        ConvertPixels(canvas.Row(canvas.Top() + y), reinterpret_cast<QRgb*>(image.scanLine(y)),
                      canvas.Width());
    }
}

}  // namespace

QImage ToImage(const map::MapCanvas& canvas) {
    if (canvas.Width() <= 0 || canvas.Height() <= 0) {
        return {};
    }
    QImage image(canvas.Width(), canvas.Height(), QImage::Format_RGB32);
    ConvertInto(canvas, image, 0, canvas.Height());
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
    spare_ = QImage();
    band_ = nullptr;
    converted_.clear();
    unconverted_ = 0;
    top_ = top;
    update();
}

void MapPicture::SetBand(const map::MapCanvas& band) {
    if (band.Width() <= 0 || band.Height() <= 0) {
        SetImage({}, band.Top());
        return;
    }
    band_ = &band;
    converted_.assign(static_cast<std::size_t>(band.Height()), false);
    unconverted_ = band.Height();
    top_ = band.Top();
    // A shared image would be copied on the first write: only one held alone is reused. The
    // rows in view and the band around them alternate as the view scrolls: the image of the
    // other size is kept aside for the next band of that size.
    const QSize size(band.Width(), band.Height());
    const auto reusable = [&size](const QImage& image) {
        return image.size() == size && image.isDetached() && image.format() == QImage::Format_RGB32;
    };
    if (!reusable(image_) && reusable(spare_)) {
        image_.swap(spare_);
    } else if (!reusable(image_)) {
        spare_ = std::exchange(image_, QImage(size, QImage::Format_RGB32));
        // Fresh memory is faulted in page by page as it is first written: all of it now, rather
        // than a few rows at a time in later scroll steps.
        ConvertRows(0, band.Height());
    }
    update();
}

void MapPicture::ConvertRows(int from, int to) const {
    if (band_ == nullptr)
        return;
    from = std::max(from, 0);
    to = std::min(to, image_.height());
    // Each run of rows not yet converted in one go.
    int y = from;
    while (y < to) {
        if (converted_[static_cast<std::size_t>(y)]) {
            ++y;
            continue;
        }
        int end = y;
        while (end < to && !converted_[static_cast<std::size_t>(end)]) {
            converted_[static_cast<std::size_t>(end)] = true;
            ++end;
        }
        ConvertInto(*band_, image_, y, end);
        unconverted_ -= end - y;
        y = end;
    }
    if (unconverted_ == 0) {
        // Every row is the image's: the canvas is no longer needed.
        band_ = nullptr;
        converted_.clear();
    }
}

const QImage& MapPicture::Image() const {
    ConvertRows(0, image_.height());
    return image_;
}

void MapPicture::paintEvent(QPaintEvent* event) {
    if (image_.isNull()) {
        return;
    }
    const QRect placed = image_.rect().translated(0, top_);
    const QRect area = event->rect().intersected(placed);
    if (area.isEmpty()) {
        return;
    }
    const QRect source = area.translated(0, -top_);
    ConvertRows(source.top(), source.bottom() + 1);
    QPainter painter(this);
    painter.drawImage(area.topLeft(), image_, source);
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

void MapOverlay::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    if (const std::vector<viewer::RegionBand>* bands = regionBands ? regionBands() : nullptr) {
        // Only the bands in the area to paint: the rows in view of a map of thousands.
        const QRect area = event->rect();
        const QColor colour(static_cast<int>(viewer::kRegionColour & 0xFF),
                            static_cast<int>((viewer::kRegionColour >> 8) & 0xFF),
                            static_cast<int>((viewer::kRegionColour >> 16) & 0xFF),
                            viewer::kRegionAlpha);
        auto it = std::partition_point(
            bands->begin(), bands->end(),
            [&](const viewer::RegionBand& b) { return b.bottom <= area.top(); });
        for (; it != bands->end() && it->top <= area.bottom(); ++it) {
            const QRect band(it->left, it->top, it->right - it->left, it->bottom - it->top);
            if (band.intersects(area)) {
                painter.fillRect(band.intersected(area), colour);
            }
        }
    }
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
