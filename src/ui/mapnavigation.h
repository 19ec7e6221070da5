#pragma once
// What the map does besides the press, move and release of the pointer: the mouse wheel
// (scrolling, and zooming with Ctrl held), the tooltip that lists the rows under a resting
// pointer, and the brief mark over a place the locus box went to.

#include <QObject>
#include <QPoint>
#include <QString>
#include <QTimer>

class QHelpEvent;
class QWheelEvent;

namespace corvane::viewer {
class Viewer;
}

namespace corvane::ui {

class MapOverlay;
class MapPanel;
class MapMouseWidget;

class MapNavigation : public QObject {
    Q_OBJECT
  public:
    // How long a place gone to stays marked.
    static constexpr int kMarkMilliseconds = 1500;

    MapNavigation(viewer::Viewer& viewer, MapPanel& panel, MapOverlay& overlay);

    // Hands the wheel and tooltip events of widget (in map pixels) to this object.
    void Wire(MapMouseWidget& widget);
    void Unwire(MapMouseWidget& widget);

    // A wheel turn over the map at position (map pixels). Without Ctrl the map scrolls through
    // its scroll bar, by the desktop's lines a notch at one lane (20 rows) a line (or by the
    // pixels a touchpad gives); with Ctrl it zooms (Viewer::WheelZoom), a notch at a time.
    void Wheel(QWheelEvent& event);
    // The tooltip at a resting pointer: the rows under it (Viewer::RowsAtPointer), or none.
    void ToolTip(QHelpEvent& event, QWidget& widget);
    // The text the tooltip shows for the pointer at (x, y); empty when it shows none.
    QString ToolTipText(int x, int y) const;
    // Scrolls the map so rows top..bottom are in view and marks the area briefly on the overlay.
    void Reveal(int left, int top, int right, int bottom);

  private:
    viewer::Viewer& viewer_;
    MapPanel& panel_;
    MapOverlay& overlay_;
    QTimer markTimer_;
    int zoomAngle_ = 0;  // eighths of a degree turned with Ctrl held and not yet a whole notch
};

}  // namespace corvane::ui
