#pragma once
// The value range a graph track is drawn with, as its header 2 holds it, and the robust range
// that reads real data: from 0 (or the smallest value, when that is negative) to a high quantile
// of the values, so that a few outliers do not flatten every other row. Values above the range
// are drawn at its top in black, as the graph reader draws them.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::tracks {

// The quantile of the robust range: 99.5 % of the values lie at or below its top.
inline constexpr double kAutoRangeQuantile = 0.995;

// Collects values in bounded memory and answers quantiles: exactly while it holds at most
// kExactValues values, then from a histogram over the bits of each value's float form
// (2^20 bins, 8 MB), whose answers lie within 0.05 % above the true quantile.
class ValueQuantiles {
  public:
    static constexpr std::size_t kExactValues = std::size_t{1} << 20;

    ValueQuantiles();
    ~ValueQuantiles();
    ValueQuantiles(ValueQuantiles&&) noexcept;
    ValueQuantiles& operator=(ValueQuantiles&&) noexcept;

    void Add(double value);
    // Add for each value in turn, in one pass.
    void AddAll(std::span<const double> values);
    // From now on only the count and the smallest and largest values are kept (Quantile then
    // answers the largest): for a range that is not chosen from the values, which need not be
    // kept then.
    void KeepExtremesOnly() { extremesOnly_ = true; }
    std::uint64_t Count() const { return count_; }
    double Smallest() const { return smallest_; }
    double Largest() const { return largest_; }
    // The smallest value v such that at least the fraction q of the values are <= v (the
    // histogram's answer rounded to 4 significant digits, never beyond the largest value). 0
    // without values.
    double Quantile(double q) const;

  private:
    void ToHistogram();
    std::uint64_t count_ = 0;
    double smallest_ = 0;
    double largest_ = 0;
    std::vector<double> exact_;
    std::vector<std::uint64_t> bins_;  // empty while exact
    bool extremesOnly_ = false;
};

// How a graph's range is settled.
enum class GraphRangeMode {
    Full,   // the file's smallest value to its largest (or 0): no range in header 2
    Auto,   // the robust range, computed from the values and written as numbers
    Fixed,  // the given min and max
};

struct GraphRange {
    GraphRangeMode mode = GraphRangeMode::Full;
    double min = 0;
    double max = 0;
};

// The robust range of the values: min(0, smallest) to the kAutoRangeQuantile quantile. When
// that range is empty (all values equal, no values) the full range is the answer.
GraphRange AutoRange(const ValueQuantiles& values);

// The text of header 2 for a range, '#' included, no line end: "#min\tA\tmax\tB" for Fixed,
// "#min\tA\tmax\tB\trange\tauto" for Auto (the marker names how it was chosen), "#range\tfull"
// for Full (no min or max: the reader takes the file's range). Numbers use separator.
std::string GraphRangeHeader(const GraphRange& range, char separator);
// The numbers of header 2's text (every '#' removed, trimmed) as the graph reader takes them:
// each of "min" and "max" (letter case ignored) followed by its number, the last one given
// counting; a number that does not parse, or a keyword with nothing after it, is 0; a keyword
// not given is none. automatic: "range auto" stands in it.
struct GraphHeaderNumbers {
    std::optional<long double> min;
    std::optional<long double> max;
    bool automatic = false;
};
GraphHeaderNumbers ReadGraphHeaderNumbers(std::string_view headerText, char separator);
// Reads header 2's text as the graph reader does, with the "range auto" / "range full" marker.
GraphRange ParseGraphRangeHeader(std::string_view headerText, char separator);

}  // namespace corvane::tracks
