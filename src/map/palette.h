#pragma once
// How colour values become pixels.
//
// Colour values are 0x00BBGGRR, except the system colour values 0xFF000000 + k, which denote
// the platform's current user-interface colour number k (clBtnFace is 0xFF00000F, the button
// face). A Palette holds those interface colours. The window fills one from the toolkit's
// palette at start-up and hands it to the viewer; without a window (tests, a command-line
// tool) the fixed colours of a light interface theme stand in. The map canvas paints through
// its palette, so the bitmap, what the screen shows and saved images all carry the converted
// colours, and the colour picker shows its swatches through the same palette.

#include <array>
#include <cstdint>

namespace corvane::map {

using Colour = std::uint32_t;

class Palette {
  public:
    // System colour indexes 0 to 30 (the highest identifier, clMenuBar, is 30).
    static constexpr int kSystemColourCount = 31;
    using SystemColours = std::array<Colour, kSystemColourCount>;

    // The fixed light interface colours.
    Palette();
    explicit Palette(const SystemColours& system) : system_(system) {}

    const SystemColours& System() const { return system_; }

    // The pixel (0x00BBGGRR) that a colour value paints: a system colour value with an index
    // below kSystemColourCount gives that interface colour; any other value its low 24 bits
    // (so clNone, 0x1FFFFFFF, paints white and clDefault, 0x20000000, black).
    Colour Pixel(Colour value) const {
        const Colour index = value & 0xFFu;
        if ((value & 0xFFFFFF00u) == kSystemBase && index < kSystemColourCount)
            return system_[index];
        return value & 0xFFFFFFu;
    }

    friend bool operator==(const Palette&, const Palette&) = default;

  private:
    static constexpr Colour kSystemBase = 0xFF000000u;
    SystemColours system_;
};

}  // namespace corvane::map
