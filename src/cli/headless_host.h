#pragma once
// The window's part of the viewer for a process without a window: a map panel of a given width
// and unbounded height (so no scroll bar takes columns from the map), no timer (the caller runs
// the start-up timer's expiry itself), and message boxes written to standard error with the
// texts the window would show (a warning text once, however often it comes).

#include <optional>
#include <ostream>
#include <set>
#include <string>

#include "viewer/viewer.h"

namespace corvane::cli {

class HeadlessHost : public viewer::ViewerHost {
  public:
    // panelWidth: the map width in pixels. err: where messages go, one per line.
    HeadlessHost(int panelWidth, std::ostream& err) : panelWidth_(panelWidth), err_(err) {}

    int Warnings() const { return warnings_; }
    int Errors() const { return errors_; }
    bool TimerArmed() const { return timerArmed_; }
    // The text the window would have put into its gene ID box (empty when genes are missing).
    const std::string& SampleGeneId() const { return sampleGeneId_; }
    bool SearchEnabled() const { return searchEnabled_; }
    // The listing the gene list dialog was last given, if it was shown.
    const std::optional<std::string>& Listing() const { return listing_; }

    void ShowWarning(const std::string& text) override;
    void ShowError(const std::string& text) override;
    void BeginBusy() override {}
    void EndBusy() override {}
    void ShowMap(const map::MapCanvas&) override {}
    void ApplyLayout(const map::Layout&) override {}
    void SetScaleCaption(const std::string&) override {}
    void RangeControlsChanged() override {}
    void SetSampleGeneId(const std::string& id) override { sampleGeneId_ = id; }
    void EnableSearch() override { searchEnabled_ = true; }
    viewer::PanelSize PanelClientSize() const override;
    void ArmStartupTimer(int) override { timerArmed_ = true; }
    void SetImageTop(int) override {}
    // Keeps the listing; the dialog is closed at once without "Zoom In".
    bool ShowGeneListDialog(const std::string& listing,
                            const viewer::SelectionRegion& region) override;

  private:
    int panelWidth_;
    std::ostream& err_;
    int warnings_ = 0;
    int errors_ = 0;
    bool timerArmed_ = false;
    bool searchEnabled_ = false;
    std::string sampleGeneId_;
    std::optional<std::string> listing_;
    std::set<std::string> shownWarnings_;
};

}  // namespace corvane::cli
