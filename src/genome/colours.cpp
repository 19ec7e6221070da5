/*
 * Maps colour words of the genome data to numeric colours, and colours back to names or storable
 * text. A word is first looked up as an alias in the colour table, then matched against the fixed
 * identifier table ignoring letter case, then read as #RRGGBB text or as an integer.
 * ColourResolver puts a cache in front of that lookup. The same identifier table also supplies the
 * picker list and the names found by value.
 */
#include <array>
#include <string>
#include <vector>

#include "genome/genome.h"
#include "platform/error.h"
#include "platform/locale.h"
#include "text/numbers.h"

namespace corvane::genome {

namespace {

// Adds k to a fixed base value; the system entries below call it with k from 0 to 30, skipping 25.
constexpr Colour System(Colour k) {
    return 0xFF000000u + k;
}

// Order: the sixteen basic colours, four extras, the two special values, the system colours.
// The picker list is this table without the two special values.
constexpr std::array<ColourIdentifier, 52> kIdentifiers{{
    {"clBlack", 0x000000},
    {"clMaroon", 0x000080},
    {"clGreen", 0x008000},
    {"clOlive", 0x008080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},
    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0},
    {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},
    {"clMedGray", 0xA4A0A0},
    {"clNone", 0x1FFFFFFF},
    {"clDefault", 0x20000000},
    {"clScrollBar", System(0)},
    {"clBackground", System(1)},
    {"clActiveCaption", System(2)},
    {"clInactiveCaption", System(3)},
    {"clMenu", System(4)},
    {"clWindow", System(5)},
    {"clWindowFrame", System(6)},
    {"clMenuText", System(7)},
    {"clWindowText", System(8)},
    {"clCaptionText", System(9)},
    {"clActiveBorder", System(10)},
    {"clInactiveBorder", System(11)},
    {"clAppWorkSpace", System(12)},
    {"clHighlight", System(13)},
    {"clHighlightText", System(14)},
    {"clBtnFace", System(15)},
    {"clBtnShadow", System(16)},
    {"clGrayText", System(17)},
    {"clBtnText", System(18)},
    {"clInactiveCaptionText", System(19)},
    {"clBtnHighlight", System(20)},
    {"cl3DDkShadow", System(21)},
    {"cl3DLight", System(22)},
    {"clInfoText", System(23)},
    {"clInfoBk", System(24)},
    {"clHotLight", System(26)},
    {"clGradientActiveCaption", System(27)},
    {"clGradientInactiveCaption", System(28)},
    {"clMenuHighlight", System(29)},
    {"clMenuBar", System(30)},
}};

// The two special values sit at indices 20 and 21, so both constants must follow the order of the
// table above.
constexpr std::size_t kFixedCount = 20;
constexpr std::size_t kSpecialCount = 2;

}  // namespace

std::span<const ColourIdentifier> ColourIdentifiers() {
    return kIdentifiers;
}

std::span<const ColourIdentifier> PickerColours() {
    // Built once, on the first call, by copying every entry except those at indices 20 and 21; the
    // picker keeps the table's order and holds 50 entries.
    static const auto picker = [] {
        std::array<ColourIdentifier, kIdentifiers.size() - kSpecialCount> list{};
        std::size_t j = 0;
        for (std::size_t i = 0; i < kIdentifiers.size(); ++i) {
            if (i >= kFixedCount && i < kFixedCount + kSpecialCount)
                continue;
            list[j++] = kIdentifiers[i];
        }
        return list;
    }();
    return picker;
}

std::optional<std::string_view> ColourIdentifierName(Colour value) {
    // Searches in table order, so the first entry with an equal value gives the name.
    for (const ColourIdentifier& id : kIdentifiers) {
        if (id.value == value)
            return id.name;
    }
    return std::nullopt;
}

Colour ResolveColour(const text::TextList& colourTable, std::string_view word) {
    // One level of aliasing: the alias's value is not looked up again.
    std::string resolved;
    const int alias = colourTable.IndexOfName(word);
    // The alias's value is copied into resolved before word points at it, so the view stays valid
    // for the lookups below.
    if (alias >= 0) {
        resolved = text::ValuePart(colourTable[alias]);
        word = resolved;
    }
    for (const ColourIdentifier& id : kIdentifiers) {
        if (platform::SameText(id.name, word))
            return id.value;
    }
    if (auto v = ParseHashColour(word))
        return *v;
    if (auto v = text::ParseInteger(word))
        return static_cast<Colour>(*v);
    // Reached only when the word is neither an identifier, nor #RRGGBB text, nor an integer.
    throw Error("'" + MessageText(word) + "' is not a valid integer value");
}

std::optional<Colour> ParseHashColour(std::string_view text) {
    // Needs exactly seven characters starting with '#'; a single non-hex digit rejects the whole
    // text.
    if (text.size() != 7 || text[0] != '#')
        return std::nullopt;
    Colour rgb = 0;
    for (const char c : text.substr(1)) {
        int digit = 0;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        // For '#102030' the loop builds 0x102030, and the byte swap below turns it into 0x302010.
        rgb = (rgb << 4) | static_cast<Colour>(digit);
    }
    // Red comes first in the text and goes into the low byte.
    return ((rgb >> 16) & 0xFFu) | (rgb & 0xFF00u) | ((rgb & 0xFFu) << 16);
}

std::string ColourNumberText(Colour colour) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "$";
    // Always writes eight hex digits after '$', the highest nibble first: 0x302010 gives
    // '$00302010'.
    for (int shift = 28; shift >= 0; shift -= 4)
        out.push_back(kHex[(colour >> shift) & 15u]);
    return out;
}

std::string StorableColourText(std::string_view text) {
    // Only #RRGGBB text is rewritten, so '#102030' becomes '$00302010'; names and other numbers
    // are kept as written.
    if (auto v = ParseHashColour(text))
        return ColourNumberText(*v);
    return std::string(text);
}

std::vector<std::string> ColourAliases(const text::TextList& colourTable) {
    std::vector<std::string> aliases;
    for (int i = 0; i < colourTable.Count(); ++i) {
        const std::string& line = colourTable[i];
        const std::size_t eq = line.find('=');
        // A line without '=' or with an empty name part defines no alias.
        if (eq == std::string::npos || eq == 0)
            continue;
        std::string name = line.substr(0, eq);
        bool seen = false;
        // Duplicates are found ignoring letter case, and the first spelling is kept, in table
        // order.
        for (const std::string& a : aliases)
            seen = seen || platform::SameText(a, name);
        if (!seen)
            aliases.push_back(std::move(name));
    }
    return aliases;
}

Colour ColourResolver::Resolve(std::string_view word) {
    // The word is copied into the member key_ to search the cache by string; reusing the member
    // avoids building a new string on every call.
    key_.assign(word);
    auto it = cache_.find(key_);
    if (it != cache_.end())
        return it->second;
    const Colour colour = ResolveColour(table_, word);  // a failure throws and is not remembered
    cache_.emplace(key_, colour);
    return colour;
}

}  // namespace corvane::genome
