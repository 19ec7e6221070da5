#pragma once
// A ViewerHost that records what the viewer asks of the window.

#include <cstddef>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "viewer/viewer.h"

namespace corvane::testing {

class FakeHost : public viewer::ViewerHost {
  public:
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    std::vector<std::string> events;  // order of the calls that matter for start-up
    int busyDepth = 0;
    int maxBusyDepth = 0;
    int shows = 0;
    // ShowMapRows calls: the bands shown as the view scrolled, by their first rows.
    std::vector<int> bandTops;
    int layouts = 0;
    int timerArms = 0;
    int timerMs = 0;
    int imageTop = 0;
    int idleRequests = 0;  // RequestIdleWork calls
    std::string scaleCaption;
    std::string sampleId;
    bool searchEnabled = false;
    map::Layout lastLayout;
    viewer::PanelSize panel{1000, 600};
    std::int64_t mapRowsLimit = std::numeric_limits<std::int32_t>::max();
    // What the ID-list dialog answers (nullopt: closed without "Search"), and how often it ran.
    std::optional<viewer::IdListRequest> idListAnswer;
    int idListShown = 0;
    // FolderMenuChanged calls: index and created.
    std::vector<std::pair<std::size_t, bool>> menuChanges;

    std::string status;
    int statusWrites = 0;
    std::optional<std::pair<viewer::Point, viewer::Point>> outline;
    int outlineClears = 0;
    // The gene list dialog: every showing's listing and region; its answer comes from
    // onGeneList (false, "closed", when unset), which may press the export button.
    std::vector<std::string> listings;
    std::vector<viewer::SelectionRegion> regions;
    std::function<bool()> onGeneList;
    int regionsChanged = 0;  // RegionsChanged calls

    void ShowError(const std::string& text) override {
        errors.push_back(text);
        events.push_back("error:" + text);
    }
    void ShowWarning(const std::string& text) override { warnings.push_back(text); }
    void BeginBusy() override {
        ++busyDepth;
        if (busyDepth > maxBusyDepth)
            maxBusyDepth = busyDepth;
    }
    void EndBusy() override { --busyDepth; }
    void ShowMap(const map::MapCanvas&) override { ++shows; }
    void ShowMapRows(const map::MapCanvas& band) override { bandTops.push_back(band.Top()); }
    void ApplyLayout(const map::Layout& layout) override {
        ++layouts;
        lastLayout = layout;
    }
    void SetScaleCaption(const std::string& caption) override { scaleCaption = caption; }
    void RangeControlsChanged() override {}
    void SetSampleGeneId(const std::string& id) override {
        sampleId = id;
        events.push_back("sample:" + id);
    }
    void EnableSearch() override {
        searchEnabled = true;
        events.push_back("enable-search");
    }
    viewer::PanelSize PanelClientSize() const override { return panel; }
    void ArmStartupTimer(int milliseconds) override {
        ++timerArms;
        timerMs = milliseconds;
        events.push_back("timer");
    }
    void SetImageTop(int top) override { imageTop = top; }
    void RequestIdleWork() override { ++idleRequests; }
    std::int64_t MapRowsLimit() const override { return mapRowsLimit; }
    void SetStatusText(const std::string& text) override {
        status = text;
        ++statusWrites;
    }
    void ShowSelectionOutline(viewer::Point from, viewer::Point to) override {
        outline = std::make_pair(from, to);
    }
    void ClearSelectionOutline() override {
        outline.reset();
        ++outlineClears;
    }
    bool ShowGeneListDialog(const std::string& listing,
                            const viewer::SelectionRegion& region) override {
        listings.push_back(listing);
        regions.push_back(region);
        return onGeneList ? onGeneList() : false;
    }
    std::optional<viewer::IdListRequest> ShowIdListDialog() override {
        ++idListShown;
        return idListAnswer;
    }
    void RegionsChanged() override { ++regionsChanged; }
    void FolderMenuChanged(std::size_t index, bool created) override {
        menuChanges.emplace_back(index, created);
    }
};

}  // namespace corvane::testing
