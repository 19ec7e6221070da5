#pragma once
// A drop-down list of the colour identifiers, each with a swatch of its colour.

#include <QColor>
#include <QComboBox>

#include "genome/genome.h"

namespace corvane::ui {

// The screen colour of a colour value 0x00BBGGRR; system colours (0xFF0000nn) take the matching
// colour of the current palette.
QColor ScreenColour(genome::Colour value);

class ColourPicker : public QComboBox {
    Q_OBJECT
  public:
    // Lists genome::PickerColours() with "clBlack" selected.
    explicit ColourPicker(QWidget* parent = nullptr);
    // The colour value of the selected identifier.
    genome::Colour SelectedColour() const;
    // Selects the identifier with this name; false when it is not listed.
    bool SelectColour(const std::string& name);
};

}  // namespace corvane::ui
