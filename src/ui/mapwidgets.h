#pragma once
// The widgets of the map area: the panel that holds the map, the picture that shows the map
// bitmap unscaled, and the transparent overlay above it.

#include <QImage>
#include <QPoint>
#include <QScrollBar>
#include <QWidget>
#include <functional>
#include <vector>

class QHelpEvent;
class QWheelEvent;

#include "map/canvas.h"
#include "viewer/regions.h"

namespace corvane::ui {

// The canvas as an image of the same size (a band's rows from its top row). Canvas pixels are
// 0x00BBGGRR, RGB32 pixels 0xAARRGGBB: red and blue change places, so 0x0000FF shows red.
QImage ToImage(const map::MapCanvas& canvas);

// A widget of the map that hands its pointer events to its owner, in its own pixel
// coordinates (those of the map bitmap). A double click arrives as onDoubleClick, not as a
// second press.
class MapMouseWidget : public QWidget {
    Q_OBJECT
  public:
    explicit MapMouseWidget(QWidget* parent = nullptr) : QWidget(parent) {}
    std::function<void(QMouseEvent*)> onPress;
    std::function<void(QMouseEvent*)> onDoubleClick;
    std::function<void(QMouseEvent*)> onMove;
    std::function<void(QMouseEvent*)> onRelease;
    std::function<void(QWheelEvent*)> onWheel;
    // A tooltip is asked for at a resting pointer; without a handler there is none.
    std::function<void(QHelpEvent*)> onToolTip;

  protected:
    bool event(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// Shows an image unscaled with its top-left corner at (0, top): a band of the map's rows in a
// widget as tall as the whole map. Nothing is painted outside the image.
class MapPicture : public MapMouseWidget {
    Q_OBJECT
  public:
    explicit MapPicture(QWidget* parent = nullptr);
    void SetImage(QImage image, int top = 0);
    // Shows the canvas (a band of the map's rows) at its top row, without a copy: the widget
    // refers to the canvas, which must stay alive and unchanged until the next SetBand,
    // SetImage or ReleaseBand. Its rows become the image's as they are first painted (or
    // asked for by Image()), so a band drawn as the view scrolls converts only the rows in
    // view, into the image held when that has the same size, or into the one of the size shown
    // before (a scroll step allocates nothing).
    void SetBand(const map::MapCanvas& band);
    // Shows nothing and lets go of the canvas.
    void ReleaseBand() { SetImage({}); }
    // The band as an RGB32 image, every row converted.
    const QImage& Image() const;
    int ImageTop() const { return top_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    // Rows [from, to) of the image (0 is its top row) hold the canvas's pixels once this returns.
    void ConvertRows(int from, int to) const;
    // The image is a cache of the canvas's pixels: painting fills it row by row.
    mutable QImage image_;
    QImage spare_;  // the image of the band size shown before this one, kept for reuse
    mutable const map::MapCanvas* band_ = nullptr;  // the canvas, while rows remain to convert
    mutable std::vector<bool> converted_;           // per row of the image, while band_ is set
    mutable int unconverted_ = 0;                   // rows of converted_ still false
    int top_ = 0;
};

// A transparent widget placed exactly over the picture to receive the mouse. It paints nothing
// but the regions of interest, the selection outline (a dotted black rectangle) and a place
// gone to, so the picture itself is never touched.
class MapOverlay : public MapMouseWidget {
    Q_OBJECT
  public:
    explicit MapOverlay(QWidget* parent = nullptr);
    // The outline with from and to as opposite corners, in place of any shown.
    void SetOutline(QPoint from, QPoint to);
    void ClearOutline();
    bool HasOutline() const { return hasOutline_; }
    QPoint OutlineFrom() const { return from_; }
    QPoint OutlineTo() const { return to_; }
    // A place marked for a moment (a locus gone to): a frame in the highlight colour over the
    // area, drawn over the picture like the outline, never into it.
    void SetMark(QRect area);
    void ClearMark();
    bool HasMark() const { return !mark_.isNull(); }
    QRect Mark() const { return mark_; }
    // The regions of interest as bands in map pixels (sorted by top, as viewer::RegionBands
    // makes them), painted translucent under the mark and the outline; asked at every paint.
    std::function<const std::vector<viewer::RegionBand>*()> regionBands;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    bool hasOutline_ = false;
    QPoint from_;
    QPoint to_;
    QRect mark_;
};

// The white map panel. Its vertical scroll bar stays at the right edge, full height.
class MapPanel : public QWidget {
    Q_OBJECT
  public:
    explicit MapPanel(QWidget* parent = nullptr);
    QScrollBar* ScrollBar() const { return scrollBar_; }
    std::function<void()> onResize;
    // True while the panel handles a resize (within the window's geometry pass).
    bool InResize() const { return inResize_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    QScrollBar* scrollBar_;
    bool inResize_ = false;
};

// A panel of absolutely placed controls; onResize lets the owner keep right-anchored controls
// at their distance from the right edge.
class ToolPanel : public QWidget {
    Q_OBJECT
  public:
    explicit ToolPanel(QWidget* parent = nullptr) : QWidget(parent) {}
    std::function<void()> onResize;

  protected:
    void resizeEvent(QResizeEvent* event) override;
};

}  // namespace corvane::ui
