#include "map/ruler.h"

#include <algorithm>
#include <limits>

namespace corvane::map {

namespace {

// Decimal digits of v >= 0 grouped by three with ",".
std::string Grouped(std::int64_t v) {
    std::string digits = std::to_string(v);
    std::string out;
    out.reserve(digits.size() + digits.size() / 3);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

// 1, 2, 5, 10, 20, 50, ... : the k-th round step.
std::int64_t RoundStep(int k) {
    static constexpr std::int64_t kMantissa[] = {1, 2, 5};
    std::int64_t power = 1;
    for (int i = 0; i < k / 3; ++i)
        power *= 10;
    return kMantissa[k % 3] * power;
}

// The first multiple of step at or after from (from >= 1).
std::int64_t FirstMultiple(std::int64_t from, std::int64_t step) {
    return (from + step - 1) / step * step;
}

}  // namespace

std::string RulerLabel(std::int64_t p, std::int64_t step) {
    std::int64_t unit = 1;
    const char* name = " bp";
    if (step >= 100000) {
        unit = 1000000;
        name = " Mb";
    } else if (step >= 100) {
        unit = 1000;
        name = " kb";
    }
    const bool negative = p < 0;
    const std::int64_t magnitude = negative ? -p : p;
    std::string text = (negative ? "-" : "") + Grouped(magnitude / unit);
    if (step % unit != 0) {
        // The steps below a unit are tenths of it (100, 200, 500 of 1000), so one decimal is
        // exact for a multiple of the step; a label of any other position keeps its digits.
        std::int64_t rest = magnitude % unit;
        std::int64_t scale = unit / 10;
        text += '.';
        do {
            text += static_cast<char>('0' + rest / scale);
            rest %= scale;
            scale /= 10;
        } while (rest != 0 && scale > 0);
    }
    return text + name;
}

std::vector<RulerTick> RulerTicks(const Geometry& geometry, const LabelWidth& labelWidth, int gap) {
    std::vector<RulerTick> ticks;
    if (geometry.width < 1)
        return ticks;
    const std::int64_t scale = std::max<std::int32_t>(geometry.scale, 1);
    const std::int64_t from = std::max<std::int64_t>(geometry.first, 1);
    const std::int64_t to =
        std::min<std::int64_t>(std::int64_t{geometry.first} + geometry.width * scale - 1,
                               std::numeric_limits<std::int32_t>::max());
    if (to < from)
        return ticks;
    std::int64_t step = 0;
    for (int k = 0;; ++k) {
        step = RoundStep(k);
        // Neighbouring ticks are step div scale columns apart or one more.
        const std::int64_t spacing = step / scale;
        if (spacing < 1)
            continue;
        const std::int64_t firstTick = FirstMultiple(from, step);
        if (firstTick > to)
            break;  // no tick at all: the step before had some and was too dense, take none
        const std::int64_t lastTick = to / step * step;
        const int widest = std::max(labelWidth(RulerLabel(firstTick, step)),
                                    labelWidth(RulerLabel(lastTick, step)));
        if (spacing >= std::int64_t{widest} + gap) {
            for (std::int64_t p = firstTick; p <= to; p += step)
                ticks.push_back({static_cast<std::int32_t>(p), static_cast<int>(geometry.XWide(p)),
                                 RulerLabel(p, step)});
            return ticks;
        }
    }
    // Even a step wider than the shown range leaves its labels too close: the one round
    // position the range holds, when there is one, stands alone.
    step = RoundStep(0);
    for (int k = 0; RoundStep(k) <= to; ++k)
        if (FirstMultiple(from, RoundStep(k)) <= to)
            step = RoundStep(k);
    const std::int64_t p = FirstMultiple(from, step);
    ticks.push_back(
        {static_cast<std::int32_t>(p), static_cast<int>(geometry.XWide(p)), RulerLabel(p, step)});
    return ticks;
}

std::vector<int> RulerLabelLefts(const std::vector<RulerTick>& ticks, const LabelWidth& labelWidth,
                                 int width, int gap) {
    std::vector<int> lefts;
    lefts.reserve(ticks.size());
    int end = std::numeric_limits<int>::min() / 2;  // the right edge of the last label placed
    for (const RulerTick& tick : ticks) {
        const int w = labelWidth(tick.label);
        int left = tick.x - w / 2;
        left = std::max(0, std::min(left, width - w));
        if (left < end + gap || w > width) {
            lefts.push_back(-1);
            continue;
        }
        lefts.push_back(left);
        end = left + w;
    }
    return lefts;
}

}  // namespace corvane::map
