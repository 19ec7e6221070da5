// The number rules: the integer rule, decimals and the general format. The inline readers
// (whole fields, and 8 bytes at a time inside a buffer) must answer as the full parsers do, and
// a formatted value must read back as a number within the 15 digits it was written with.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz_input.h"
#include "text/numbers.h"

using namespace corvane;

namespace {

void CheckText(std::string_view t, char separator) {
    const auto full = text::ParseDecimal(t, separator);
    const long double viaInline = text::DecimalOr(t, separator, -12345.0L);
    const long double expected = full ? *full : -12345.0L;
    if (!(viaInline == expected || (std::isnan(viaInline) && std::isnan(expected))))
        fuzz::Fail("DecimalOr differs from ParseDecimal");
    const auto integer = text::ParseInteger(t);
    if (text::IntegerOr(t, -777) != (integer ? *integer : -777))
        fuzz::Fail("IntegerOr differs from ParseInteger");

    // The 8-byte readers, on a copy followed by digits that must not be taken for part of it.
    std::string padded(t);
    padded += "12345678";
    const std::string_view field(padded.data(), t.size());
    const char* end = padded.data() + padded.size();
    std::int32_t quick = 0;
    if (text::detail::QuickIntegerAt(field, end, quick) && (!integer || *integer != quick))
        fuzz::Fail("QuickIntegerAt differs from ParseInteger");
    text::detail::QuickDecimalParts parts;
    if (text::detail::SplitQuickDecimalAt(field, separator, end, parts)) {
        if (!full || text::detail::QuickDecimalValue(parts) != *full)
            fuzz::Fail("SplitQuickDecimalAt differs from ParseDecimal");
        const double estimate = text::detail::QuickDecimalEstimate(parts);
        if (std::fabs(estimate - static_cast<double>(*full)) >
            std::fabs(static_cast<double>(*full)) * 0x1p-48)
            fuzz::Fail("QuickDecimalEstimate too far off");
    }

    if (full && std::isfinite(*full)) {
        const std::string written = text::FormatGeneral(*full, separator);
        const auto back = text::ParseDecimal(written, separator);
        if (!back)
            fuzz::Fail("FormatGeneral wrote what ParseDecimal cannot read: " + written);
        const long double diff = std::fabs(*back - *full);
        // 15 significant digits; subnormals have fewer bits of their own.
        if (diff > std::fabs(*full) * 1e-14L && diff > 1e-4940L)
            fuzz::Fail("FormatGeneral lost the value: " + written);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view t(reinterpret_cast<const char*>(data), size);
    CheckText(t, '.');
    CheckText(t, ',');
    // Any bit pattern of an extended-precision value formats without failing.
    if (size >= sizeof(long double)) {
        long double v;
        std::memcpy(&v, data, sizeof v);
        const std::string written = text::FormatGeneral(v, '.');
        if (std::isfinite(v) && !text::ParseDecimal(written, '.'))
            fuzz::Fail("FormatGeneral of a finite value does not read back: " + written);
    }
    return 0;
}
