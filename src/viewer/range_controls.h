#pragma once
// The two range controls above the map: the first and the last nucleotide of the view, each an
// integer spin edit, coupled so that the last stays at least the drawing width beyond the first.

#include <cstdint>
#include <functional>
#include <string>

#include "viewer/host.h"

namespace corvane::viewer {

// How a range set from code is clamped by the range controls (RangeControls::SetRange).
enum class RangeReach { ByControls, Anywhere };

// An integer spin edit's model: bounds, text and the value rules of the range controls.
// Setting a value clamps it into [MinValue, MaxValue] unless the bounds are equal; where the
// bounds cross (MaxValue below MinValue) the lower bound wins, so the first nucleotide never
// goes below 1 and the last never below the first plus the drawing width. Reading the value
// parses the text by the integer rule and gives MinValue for a text that is not an integer;
// leaving the field replaces an out-of-range text by the clamped value (a text that is not an
// integer reads as MinValue, which is in range, so it stays as typed). A typed text stays
// pending until the field is left or a value is set.
class SpinModel {
  public:
    std::int32_t MinValue() const { return min_; }
    std::int32_t MaxValue() const { return max_; }
    void SetBounds(std::int32_t min, std::int32_t max) {
        min_ = min;
        max_ = max;
    }
    void SetMinValue(std::int32_t v) { min_ = v; }
    void SetMaxValue(std::int32_t v) { max_ = v; }
    const std::string& Text() const { return text_; }
    std::int32_t Value() const;
    std::int32_t Clamp(std::int32_t v) const;
    // Each returns true when the text changed (which raises the control's change event).
    // SetValue is the program's setting; SetText is the user's typing, which stays pending.
    bool SetValue(std::int32_t v);
    bool SetText(std::string text);
    // On leaving the field: an out-of-range value is replaced by the clamped value. Returns true
    // when the text changed.
    bool Leave();
    // Typed and not yet confirmed by leaving the field (or replaced by a set value).
    bool Pending() const { return pending_; }

  private:
    bool Assign(std::string&& text);

    std::int32_t min_ = 0;
    std::int32_t max_ = 0;
    std::string text_ = "0";
    bool pending_ = false;
};

// The first and last nucleotide controls and the rules that couple them. Every change of a
// control's text raises its change event: the other control's bound follows, the host is told
// (RangeControlsChanged), then changed() runs (the viewer redraws once the map is ready).
class RangeControls {
  public:
    // drawingWidth: the picture's width in pixels, which the last stays beyond the first.
    RangeControls(ViewerHost& host, std::function<int()> drawingWidth,
                  std::function<void()> changed);

    const SpinModel& First() const { return seFirstnt_; }
    const SpinModel& Last() const { return seLastnt_; }
    // The genome was loaded: both controls span 1..span, the first at 1, the last at span.
    void SetGenomeSpan(std::int32_t span);
    // Text typed into a control (raises its change event when the text changed).
    void SetFirstText(const std::string& text);
    void SetLastText(const std::string& text);
    // Up/down buttons and arrow keys: value +/- steps x 1000, clamped.
    void StepFirst(int steps);
    void StepLast(int steps);
    // Leaving a control: an out-of-range text is replaced by the clamped value.
    void LeaveFirst();
    void LeaveLast();
    // Setting from code, as the history commands and zooms do: first, then last.
    void SetFirstValue(std::int32_t v);
    void SetLastValue(std::int32_t v);
    // A value typed into a range control and not yet confirmed is taken as leaving the field
    // would take it. Every range change the program makes (the history commands, the zooms)
    // runs this first, so a half-typed value never sets the bounds the new range is clamped by.
    // Opening a menu does not: the typed text stays as it is until something uses it.
    void SettleTypedRange();
    // Sets both range controls from code, first then last, after settling typed values.
    // RangeReach::ByControls: each is clamped by the bounds it has (the first at most the current
    // last less the drawing width, then the last at least the new first plus that width), as the
    // zooms of a drag, of the gene list dialog and of the tool bar, and the history commands,
    // set the range. RangeReach::Anywhere: the first may go as far right as the last can reach
    // (its upper bound less the drawing width), so the locus box and the wheel show the range
    // they computed even from a narrower one.
    void SetRange(std::int32_t first, std::int32_t last, RangeReach reach);

  private:
    void SeFirstntChange();
    void SeLastntChange();

    ViewerHost& host_;
    std::function<int()> drawingWidth_;
    std::function<void()> changed_;
    SpinModel seFirstnt_;
    SpinModel seLastnt_;
};

}  // namespace corvane::viewer
