#pragma once
// A drop-down list of the colour identifiers, each with a swatch of its colour.

#include <QColor>
#include <QComboBox>
#include <QPalette>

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
    // Lists genome::PickerColours() with "clBlack" selected, with swatches in the fixed
    // interface colours until SetPalette.
    explicit ColourPicker(QWidget* parent = nullptr);
    // Shows every swatch as the map paints its colour under palette.
    void SetPalette(const map::Palette& palette);
    // The colour value of the selected identifier.
    genome::Colour SelectedColour() const;
    // Selects the identifier with this name; false when it is not listed.
    bool SelectColour(const std::string& name);
};

}  // namespace corvane::ui
