#include "ui/colourpicker.h"

#include <QPainter>
#include <QPalette>
#include <QPixmap>

namespace corvane::ui {

namespace {

// The palette role standing in for system colour number index.
QColor SystemColour(const QPalette& palette, int index) {
    switch (index) {
        case 0:   // scroll bar
        case 15:  // button face
        case 22:  // 3D light
        case 30:  // menu bar
            return palette.color(QPalette::Button);
        case 1:   // desktop
        case 12:  // application work space
            return palette.color(QPalette::Dark);
        case 2:   // active caption
        case 13:  // highlight
        case 26:  // hot light
        case 27:  // gradient active caption
        case 29:  // menu highlight
            return palette.color(QPalette::Active, QPalette::Highlight);
        case 3:   // inactive caption
        case 28:  // gradient inactive caption
            return palette.color(QPalette::Inactive, QPalette::Highlight);
        case 4:  // menu
        case 5:  // window
            return palette.color(QPalette::Base);
        case 9:   // caption text
        case 14:  // highlight text
            return palette.color(QPalette::HighlightedText);
        case 16:  // button shadow
            return palette.color(QPalette::Mid);
        case 17:  // grey text
            return palette.color(QPalette::Disabled, QPalette::Text);
        case 19:  // inactive caption text
            return palette.color(QPalette::Inactive, QPalette::HighlightedText);
        case 20:  // button highlight
            return palette.color(QPalette::Light);
        case 21:  // 3D dark shadow
            return palette.color(QPalette::Shadow);
        case 23:  // tooltip text
            return palette.color(QPalette::ToolTipText);
        case 24:  // tooltip background
            return palette.color(QPalette::ToolTipBase);
        case 10:  // active border
        case 11:  // inactive border
            return palette.color(QPalette::Window);
        default:  // window frame, menu text, window text, button text
            return palette.color(QPalette::WindowText);
    }
}

QPixmap Swatch(const QColor& colour) {
    QPixmap pixmap(16, 12);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.fillRect(0, 0, 16, 12, colour);
    painter.setPen(Qt::black);
    painter.drawRect(0, 0, 15, 11);
    return pixmap;
}

}  // namespace

map::Palette SystemPalette(const QPalette& palette) {
    map::Palette::SystemColours system{};
    for (int k = 0; k < map::Palette::kSystemColourCount; ++k) {
        const QColor c = SystemColour(palette, k);
        system[static_cast<std::size_t>(k)] = static_cast<map::Colour>(c.red()) |
                                              (static_cast<map::Colour>(c.green()) << 8) |
                                              (static_cast<map::Colour>(c.blue()) << 16);
    }
    return map::Palette(system);
}

QColor ScreenColour(map::Colour pixel) {
    return QColor(static_cast<int>(pixel & 0xFFu), static_cast<int>((pixel >> 8) & 0xFFu),
                  static_cast<int>((pixel >> 16) & 0xFFu));
}

ColourPicker::ColourPicker(QWidget* parent) : QComboBox(parent) {
    setIconSize(QSize(16, 12));
    for (const genome::ColourIdentifier& c : genome::PickerColours()) {
        addItem(QString::fromUtf8(c.name.data(), static_cast<qsizetype>(c.name.size())),
                QVariant::fromValue<quint32>(c.value));
    }
    SetPalette(map::Palette());
    SelectColour("clBlack");
}

void ColourPicker::SetPalette(const map::Palette& palette) {
    for (int i = 0; i < count(); ++i) {
        setItemIcon(i, QIcon(Swatch(ScreenColour(palette.Pixel(itemData(i).value<quint32>())))));
    }
}

genome::Colour ColourPicker::SelectedColour() const {
    return currentData().value<quint32>();
}

bool ColourPicker::SelectColour(const std::string& name) {
    const int index = findText(QString::fromStdString(name), Qt::MatchExactly);
    if (index < 0) {
        return false;
    }
    setCurrentIndex(index);
    return true;
}

}  // namespace corvane::ui
