/*
 * Provides a colour combo box whose items, in order, are the picker's named colours, aliases from
 * a colour table, custom colours and a final "Other..." entry. Each item carries its colour value
 * as data and its kind under kKindRole. Swatch icons come from mapping each value through the
 * current map palette, and SystemPalette builds such a palette from a Qt palette. Choosing
 * "Other..." asks for a colour through askColour, adds it as a hex custom item and selects it, or
 * goes back to the previous item on cancel. SetColourTable depends on the aliases sitting directly
 * after the named colours.
 */
#include "ui/colourpicker.h"

#include <QColorDialog>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QSignalBlocker>

namespace corvane::ui {

namespace {

// What an item of the list is, under kKindRole.
constexpr int kKindRole = Qt::UserRole + 1;
constexpr int kIdentifier = 0;
constexpr int kAlias = 1;
constexpr int kCustom = 2;
constexpr int kOther = 3;

// The palette role standing in for system colour number index.
QColor SystemColour(const QPalette& palette, int index) {
    // Indices not listed (for example 6, 7, 8, 18 or any beyond 30) fall through to WindowText.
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

// The 16×12 pixmap matches the combo's icon size. The black border is drawn as 15×11 because a 1
// px outline covers one pixel more than the rectangle's width and height.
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

// Each colour is packed with red in bits 0–7, green in bits 8–15, blue in bits 16–23 and the top
// byte zero. For example, QColor(255, 128, 0) becomes 0x000080FF.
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

// This reverses the packing and ignores the top byte.
QColor ScreenColour(map::Colour pixel) {
    return QColor(static_cast<int>(pixel & 0xFFu), static_cast<int>((pixel >> 8) & 0xFFu),
                  static_cast<int>((pixel >> 16) & 0xFFu));
}

ColourPicker::ColourPicker(QWidget* parent) : QComboBox(parent) {
    setIconSize(QSize(16, 12));
    setMaxVisibleItems(24);
    for (const genome::ColourIdentifier& c : genome::PickerColours()) {
        addItem(QString::fromUtf8(c.name.data(), static_cast<qsizetype>(c.name.size())),
                QVariant::fromValue<quint32>(c.value));
        setItemData(count() - 1, kIdentifier, kKindRole);
    }
    // "Other..." carries no colour data. SetPalette skips it by its kind.
    addItem(QStringLiteral("Other..."));
    setItemData(count() - 1, kOther, kKindRole);
    askColour = [this](const QColor& initial) {
        return QColorDialog::getColor(initial, this, QStringLiteral("Colour"));
    };
    SetPalette(map::Palette());
    SelectColour("clBlack");
    // The signal is connected after the initial selection, so building the list never runs Chosen.
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) { Chosen(index); });
}

// The selected text is kept so that the same choice can be reselected after the aliases are
// rebuilt. Blocking signals keeps the removals and insertions from reaching Chosen.
void ColourPicker::SetColourTable(const text::TextList& colourTable) {
    const std::string selected = SelectedText();
    QSignalBlocker quiet(this);
    const int first = static_cast<int>(genome::PickerColours().size());
    // Removing at the same index repeatedly deletes the old aliases, which sit right after the
    // named colours.
    for (int i = 0; i < aliasCount_; ++i)
        removeItem(first);
    aliasCount_ = 0;
    colourTable_ = colourTable;
    for (const std::string& alias : genome::ColourAliases(colourTable)) {
        genome::Colour value = 0;
        try {
            value = genome::ResolveColour(colourTable, alias);
        } catch (const std::exception&) {
            continue;  // an alias of no colour is no choice
        }
        insertItem(first + aliasCount_, QString::fromStdString(alias),
                   QVariant::fromValue<quint32>(value));
        setItemData(first + aliasCount_, kAlias, kKindRole);
        ++aliasCount_;
    }
    // Swatches are redrawn so the new aliases get their icons.
    SetPalette(palette_);
    if (!SelectColour(selected))
        SelectColour("clBlack");
    // previous_ is set by hand because the blocked signals never reached Chosen.
    previous_ = currentIndex();
}

void ColourPicker::SetPalette(const map::Palette& palette) {
    palette_ = palette;
    for (int i = 0; i < count(); ++i) {
        if (itemData(i, kKindRole).toInt() == kOther)
            continue;
        setItemIcon(i, QIcon(Swatch(ScreenColour(palette.Pixel(itemData(i).value<quint32>())))));
    }
}

// While "Other..." is current, the data is invalid and this returns 0.
genome::Colour ColourPicker::SelectedColour() const {
    return currentData().value<quint32>();
}

std::string ColourPicker::SelectedText() const {
    return currentText().toStdString();
}

// Item texts before "Other..." are matched without regard to case. Otherwise the name is resolved
// with an empty table, and a failed resolve returns false with the selection unchanged.
bool ColourPicker::SelectColour(const std::string& name) {
    const QString text = QString::fromStdString(name);
    for (int i = 0; i < OtherIndex(); ++i) {
        if (itemText(i).compare(text, Qt::CaseInsensitive) == 0) {
            setCurrentIndex(i);
            return true;
        }
    }
    genome::Colour value = 0;
    try {
        value = genome::ResolveColour(text::TextList(), name);
    } catch (const std::exception&) {
        return false;
    }
    // A system colour or a special value is kept as the number it is.
    if ((value & 0xFF000000u) != 0) {
        const int at = count() - 1;
        insertItem(at, text, QVariant::fromValue<quint32>(value));
        setItemData(at, kCustom, kKindRole);
        setItemIcon(at, QIcon(Swatch(ScreenColour(palette_.Pixel(value)))));
        setCurrentIndex(at);
        return true;
    }
    // This selection is not blocked, so Chosen records the new index as previous_.
    setCurrentIndex(AddCustom(value));
    return true;
}

int ColourPicker::AddCustom(genome::Colour value) {
    const QColor screen = ScreenColour(value);
    // The text is the colour in uppercase hex. For example, 0x000080FF becomes "#FF8000".
    // MatchFixedString compares without case, so an existing item with that text is reused.
    const QString text = screen.name(QColor::HexRgb).toUpper();
    const int listed = findText(text, Qt::MatchFixedString);
    if (listed >= 0)
        return listed;
    const int at = OtherIndex();
    // Blocking signals keeps the insert's index shifts from reaching Chosen.
    QSignalBlocker quiet(this);
    insertItem(at, text, QVariant::fromValue<quint32>(value));
    setItemData(at, kCustom, kKindRole);
    setItemIcon(at, QIcon(Swatch(screen)));
    return at;
}

void ColourPicker::Chosen(int index) {
    // setCurrentIndex below raises the signal again, and this flag stops that call from asking a
    // second time.
    if (choosing_)
        return;
    // Any index other than "Other...", including -1 for an emptied selection, is simply
    // remembered.
    if (index != OtherIndex() || index < 0) {
        previous_ = index;
        return;
    }
    choosing_ = true;
    const QColor initial = ScreenColour(palette_.Pixel(itemData(previous_).value<quint32>()));
    // Without askColour, the result is an invalid colour, which is treated like a cancel.
    const QColor chosen = askColour ? askColour(initial) : QColor();
    int at = previous_;
    if (chosen.isValid()) {
        at = AddCustom(static_cast<genome::Colour>(chosen.red()) |
                       (static_cast<genome::Colour>(chosen.green()) << 8) |
                       (static_cast<genome::Colour>(chosen.blue()) << 16));
    }
    // On cancel, at is still previous_, so the earlier choice comes back.
    setCurrentIndex(at);
    previous_ = at;
    choosing_ = false;
}

}  // namespace corvane::ui
