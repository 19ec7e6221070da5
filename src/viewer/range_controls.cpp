#include "viewer/range_controls.h"

#include <algorithm>
#include <utility>

#include "text/numbers.h"

namespace corvane::viewer {

namespace {

constexpr int kRangeIncrement = 1000;

}  // namespace

// ---------------------------------------------------------------------------------------------
// SpinModel

std::int32_t SpinModel::Value() const {
    return text::IntegerOr(text_, min_);
}

std::int32_t SpinModel::Clamp(std::int32_t v) const {
    if (min_ == max_)
        return v;
    // The upper bound first, so that crossed bounds give the lower one.
    if (v > max_)
        v = max_;
    if (v < min_)
        v = min_;
    return v;
}

bool SpinModel::SetValue(std::int32_t v) {
    pending_ = false;
    return Assign(std::to_string(Clamp(v)));
}

bool SpinModel::SetText(std::string text) {
    pending_ = true;
    return Assign(std::move(text));
}

bool SpinModel::Assign(std::string&& text) {
    if (text == text_)
        return false;
    text_ = std::move(text);
    return true;
}

bool SpinModel::Leave() {
    pending_ = false;
    const std::int32_t v = Value();
    if (Clamp(v) == v)
        return false;
    return Assign(std::to_string(Clamp(v)));
}

// ---------------------------------------------------------------------------------------------
// RangeControls

RangeControls::RangeControls(ViewerHost& host, std::function<int()> drawingWidth,
                             std::function<void()> changed)
    : host_(host), drawingWidth_(std::move(drawingWidth)), changed_(std::move(changed)) {}

void RangeControls::SetGenomeSpan(std::int32_t span) {
    seFirstnt_.SetBounds(1, span);
    if (seFirstnt_.SetValue(1))
        SeFirstntChange();
    seLastnt_.SetBounds(1, span);
    if (seLastnt_.SetValue(span))
        SeLastntChange();
    host_.RangeControlsChanged();
}

// ---------------------------------------------------------------------------------------------
// Range controls

void RangeControls::SeFirstntChange() {
    seLastnt_.SetMinValue(
        text::Wrap32(static_cast<std::int64_t>(seFirstnt_.Value()) + drawingWidth_()));
    host_.RangeControlsChanged();
    changed_();
}

void RangeControls::SeLastntChange() {
    seFirstnt_.SetMaxValue(
        text::Wrap32(static_cast<std::int64_t>(seLastnt_.Value()) - drawingWidth_()));
    host_.RangeControlsChanged();
    changed_();
}

namespace {

std::int32_t Stepped(const SpinModel& model, int steps) {
    const std::int64_t v = static_cast<std::int64_t>(model.Value()) +
                           static_cast<std::int64_t>(steps) * kRangeIncrement;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

void RangeControls::SetFirstText(const std::string& text) {
    if (seFirstnt_.SetText(text))
        SeFirstntChange();
}

void RangeControls::SetLastText(const std::string& text) {
    if (seLastnt_.SetText(text))
        SeLastntChange();
}

void RangeControls::StepFirst(int steps) {
    SetFirstValue(Stepped(seFirstnt_, steps));
}

void RangeControls::StepLast(int steps) {
    SetLastValue(Stepped(seLastnt_, steps));
}

void RangeControls::LeaveFirst() {
    if (seFirstnt_.Leave())
        SeFirstntChange();
}

void RangeControls::LeaveLast() {
    if (seLastnt_.Leave())
        SeLastntChange();
}

void RangeControls::SetFirstValue(std::int32_t v) {
    if (seFirstnt_.SetValue(v))
        SeFirstntChange();
}

void RangeControls::SetLastValue(std::int32_t v) {
    if (seLastnt_.SetValue(v))
        SeLastntChange();
}

void RangeControls::SettleTypedRange() {
    if (seFirstnt_.Pending())
        LeaveFirst();
    if (seLastnt_.Pending())
        LeaveLast();
}

void RangeControls::SetRange(std::int32_t first, std::int32_t last, RangeReach reach) {
    SettleTypedRange();
    // Equal bounds mean no clamping at all (before the genome is loaded): left as they are.
    if (seFirstnt_.MinValue() != seFirstnt_.MaxValue()) {
        if (reach == RangeReach::Anywhere) {
            const std::int64_t farthest = std::int64_t{seLastnt_.MaxValue()} - drawingWidth_();
            if (farthest > seFirstnt_.MaxValue())
                seFirstnt_.SetMaxValue(text::Clamp32(farthest));
        } else {
            // The current last less the drawing width as it is now, also when the last's text
            // has not changed since the map was last laid out.
            seFirstnt_.SetMaxValue(
                text::Clamp32(std::int64_t{seLastnt_.Value()} - drawingWidth_()));
        }
    }
    SetFirstValue(first);
    // The last at least the first plus the drawing width, also when the first's text did not
    // change (after loading the last's lower bound is 1): a range narrower than the map is
    // widened from its first, which keeps the scale at 1 or more.
    if (seLastnt_.MinValue() != seLastnt_.MaxValue())
        seLastnt_.SetMinValue(text::Clamp32(std::int64_t{seFirstnt_.Value()} + drawingWidth_()));
    SetLastValue(last);
    // The coupling of the last to the first's upper bound holds again also when the last's
    // text did not change.
    seFirstnt_.SetMaxValue(
        text::Wrap32(static_cast<std::int64_t>(seLastnt_.Value()) - drawingWidth_()));
}

}  // namespace corvane::viewer
