#pragma once
// A ViewerHost that records what the viewer asks of the window.

#include <string>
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
    int layouts = 0;
    int timerArms = 0;
    int timerMs = 0;
    int imageTop = 0;
    std::string scaleCaption;
    std::string sampleId;
    bool searchEnabled = false;
    map::Layout lastLayout;
    viewer::PanelSize panel{1000, 600};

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
};

}  // namespace corvane::testing
