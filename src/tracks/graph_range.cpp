// Robust graph ranges: quantiles in bounded memory, and header 2 written and read.

#include "tracks/graph_range.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "platform/locale.h"
#include "text/fields.h"
#include "text/numbers.h"

namespace corvane::tracks {

namespace {

constexpr int kBinShift = 12;  // 32 - 20 bits of the key
constexpr std::size_t kBins = std::size_t{1} << 20;

// The float form of v as an unsigned key that orders like the values.
std::uint32_t Key(double v) {
    const auto bits = std::bit_cast<std::uint32_t>(static_cast<float>(v));
    return (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
}

double FromKey(std::uint32_t key) {
    const std::uint32_t bits = (key & 0x80000000u) != 0 ? key & 0x7FFFFFFFu : ~key;
    return static_cast<double>(std::bit_cast<float>(bits));
}

double RoundSignificant(double v, int digits) {
    if (v == 0 || !std::isfinite(v))
        return v;
    const double e = std::floor(std::log10(std::fabs(v))) - (digits - 1);
    const double scale = std::pow(10.0, e);
    return std::round(v / scale) * scale;
}

}  // namespace

ValueQuantiles::ValueQuantiles() = default;
ValueQuantiles::~ValueQuantiles() = default;
ValueQuantiles::ValueQuantiles(ValueQuantiles&&) noexcept = default;
ValueQuantiles& ValueQuantiles::operator=(ValueQuantiles&&) noexcept = default;

void ValueQuantiles::Add(double value) {
    if (std::isnan(value))
        return;
    if (count_ == 0) {
        smallest_ = largest_ = value;
    } else {
        smallest_ = std::min(smallest_, value);
        largest_ = std::max(largest_, value);
    }
    ++count_;
    if (extremesOnly_)
        return;
    if (bins_.empty()) {
        exact_.push_back(value);
        if (exact_.size() > kExactValues)
            ToHistogram();
        return;
    }
    ++bins_[Key(value) >> kBinShift];
}

void ValueQuantiles::AddAll(std::span<const double> values) {
    std::size_t k = 0;
    // The first value sets the extremes; each later one moves them as Add does (the earlier of
    // equal values stays).
    for (; k < values.size() && count_ == 0; ++k)
        Add(values[k]);
    double smallest = smallest_;
    double largest = largest_;
    std::uint64_t count = count_;
    const std::size_t from = k;
    for (; k < values.size(); ++k) {
        const double v = values[k];
        if (std::isnan(v))
            continue;
        smallest = std::min(smallest, v);
        largest = std::max(largest, v);
        ++count;
    }
    smallest_ = smallest;
    largest_ = largest;
    count_ = count;
    if (extremesOnly_)
        return;
    // Values that will pass the exact limit get room for exactly that many, not the double
    // that growing one by one would take.
    if (bins_.empty() && exact_.size() + (values.size() - from) > exact_.capacity() &&
        exact_.size() + (values.size() - from) > kExactValues / 2)
        exact_.reserve(kExactValues + 1);
    for (k = from; k < values.size(); ++k) {
        const double v = values[k];
        if (std::isnan(v))
            continue;
        if (bins_.empty()) {
            exact_.push_back(v);
            if (exact_.size() > kExactValues)
                ToHistogram();
        } else {
            ++bins_[Key(v) >> kBinShift];
        }
    }
}

void ValueQuantiles::ToHistogram() {
    bins_.assign(kBins, 0);
    for (const double v : exact_)
        ++bins_[Key(v) >> kBinShift];
    std::vector<double>().swap(exact_);
}

double ValueQuantiles::Quantile(double q) const {
    if (count_ == 0)
        return 0;
    if (extremesOnly_)
        return largest_;
    // The rank (1-based) of the answer: the first value with at least q of them at or below.
    const auto rank = static_cast<std::uint64_t>(std::clamp<double>(
        std::ceil(q * static_cast<double>(count_)), 1.0, static_cast<double>(count_)));
    if (bins_.empty()) {
        std::vector<double> values = exact_;
        const auto at = values.begin() + static_cast<std::ptrdiff_t>(rank - 1);
        std::nth_element(values.begin(), at, values.end());
        return *at;
    }
    std::uint64_t seen = 0;
    for (std::size_t bin = 0; bin < kBins; ++bin) {
        seen += bins_[bin];
        if (seen >= rank) {
            const auto top =
                static_cast<std::uint32_t>((bin << kBinShift) | ((1u << kBinShift) - 1));
            const double edge = RoundSignificant(FromKey(top), 4);
            return std::clamp(edge, smallest_, largest_);
        }
    }
    return largest_;
}

GraphRange AutoRange(const ValueQuantiles& values) {
    GraphRange r;
    if (values.Count() == 0)
        return r;
    const double low = std::min(0.0, values.Smallest());
    const double high = values.Quantile(kAutoRangeQuantile);
    if (!(high > low))
        return r;  // nothing to spread: the file's own range
    r.mode = GraphRangeMode::Auto;
    r.min = low;
    r.max = high;
    return r;
}

std::string GraphRangeHeader(const GraphRange& range, char separator) {
    if (range.mode == GraphRangeMode::Full)
        return "#range\tfull";
    std::string h = "#min\t" + text::FormatGeneral(range.min, separator) + "\tmax\t" +
                    text::FormatGeneral(range.max, separator);
    if (range.mode == GraphRangeMode::Auto)
        h += "\trange\tauto";
    return h;
}

GraphHeaderNumbers ReadGraphHeaderNumbers(std::string_view headerText, char separator) {
    GraphHeaderNumbers n;
    bool takeMin = false;
    bool takeMax = false;
    bool takeRange = false;
    text::ForEachField(headerText, text::kTab, [&](std::string_view f) {
        if (takeMin)
            n.min = text::DecimalOr(f, separator, 0);
        if (takeMax)
            n.max = text::DecimalOr(f, separator, 0);
        if (takeRange)
            n.automatic = platform::SameText(f, "auto");
        takeMin = platform::SameText(f, "min");
        takeMax = platform::SameText(f, "max");
        takeRange = platform::SameText(f, "range");
        return true;
    });
    // A "min" or "max" as the last field names a missing number: 0.
    if (takeMin)
        n.min = 0;
    if (takeMax)
        n.max = 0;
    return n;
}

GraphRange ParseGraphRangeHeader(std::string_view headerText, char separator) {
    const GraphHeaderNumbers n = ReadGraphHeaderNumbers(headerText, separator);
    const long double min = n.min.value_or(0);
    const long double max = n.max.value_or(0);
    GraphRange r;
    r.min = static_cast<double>(min);
    r.max = static_cast<double>(max);
    // Both ends 0: the reader takes the file's range, whatever else the header says.
    r.mode = min == 0 && max == 0 ? GraphRangeMode::Full
             : n.automatic        ? GraphRangeMode::Auto
                                  : GraphRangeMode::Fixed;
    return r;
}

}  // namespace corvane::tracks
