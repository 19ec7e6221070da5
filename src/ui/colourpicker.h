#pragma once
// A drop-down list of colours, each with a swatch: the colour identifiers, the aliases of the
// genome's colour table, any colour chosen with "Other..." (a standard colour dialog) as #RRGGBB.

#include <QColor>
#include <QComboBox>
#include <QPalette>
#include <functional>
#include <string>

#include "genome/genome.h"
#include "map/palette.h"

namespace corvane::ui {

// The interface colours of a toolkit palette, by system colour index: what system colour values
// (clBtnFace, ...) paint on the map and show in the picker.
map::Palette SystemPalette(const QPalette& palette);
// The screen colour of a pixel 0x00BBGGRR.
QColor ScreenColour(map::Colour pixel);

class ColourPicker : public QComboBox {
    Q_OBJECT
  public:
    // Lists genome::PickerColours() and "Other..." with "clBlack" selected, with swatches in
    // the fixed interface colours until SetPalette.
    explicit ColourPicker(QWidget* parent = nullptr);
    // Lists the aliases of colourTable (those that resolve to a colour) after the identifiers,
    // in place of any listed before; the selection is kept where it is still listed.
    void SetColourTable(const text::TextList& colourTable);
    // Shows every swatch as the map paints its colour under palette.
    void SetPalette(const map::Palette& palette);
    // The colour value of the selection.
    genome::Colour SelectedColour() const;
    // The selection as colour text: an identifier, an alias or #RRGGBB.
    std::string SelectedText() const;
    // Selects the listed identifier or alias of this name (letter case ignored), else a colour
    // text the integer rule or #RRGGBB reads (added to the list as #RRGGBB where it is a plain
    // colour); false, with the selection unchanged, for anything else.
    bool SelectColour(const std::string& name);
    // Asks for a colour when "Other..." is chosen: an invalid colour means none was chosen.
    // A QColorDialog unless replaced (by a test).
    std::function<QColor(const QColor& initial)> askColour;

  private:
    int OtherIndex() const { return count() - 1; }
    int AddCustom(genome::Colour value);
    void Chosen(int index);
    map::Palette palette_;
    text::TextList colourTable_;
    int aliasCount_ = 0;
    int previous_ = 0;
    bool choosing_ = false;
};

}  // namespace corvane::ui
