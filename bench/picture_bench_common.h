#pragma once
// What the benches of pictures written to files share: a window-less host that prints the
// messages it is given, and the time and the peak memory of one call.

#include <chrono>
#include <cstdio>
#include <string>

#include "bench_tracks.h"
#include "viewer/viewer.h"

namespace corvane::bench {

class PrintingHost : public viewer::ViewerHost {
  public:
    void ShowWarning(const std::string& text) override {
        std::fprintf(stderr, "warning: %s\n", text.c_str());
    }
    void ShowError(const std::string& text) override {
        std::fprintf(stderr, "error: %s\n", text.c_str());
    }
    void BeginBusy() override {}
    void EndBusy() override {}
    void ShowMap(const map::MapCanvas&) override {}
    void ApplyLayout(const map::Layout&) override {}
    void SetScaleCaption(const std::string&) override {}
    void RangeControlsChanged() override {}
    void SetSampleGeneId(const std::string&) override {}
    void EnableSearch() override {}
    viewer::PanelSize PanelClientSize() const override { return {1920, 1000}; }
    void ArmStartupTimer(int) override {}
    void SetImageTop(int) override {}
};

// Milliseconds of one call of f.
template <typename F>
double Ms(F&& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Peak resident size above the level before, in MB, of one call of f; -1 when the peak cannot
// be reset.
template <typename F>
double PeakMb(F&& f) {
    const long before = StatusKb("VmRSS");
    if (!ResetPeak())
        return -1;
    f();
    return static_cast<double>(StatusKb("VmHWM") - before) / 1024.0;
}

}  // namespace corvane::bench
