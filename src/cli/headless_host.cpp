#include "cli/headless_host.h"

#include <limits>

namespace corvane::cli {

void HeadlessHost::ShowWarning(const std::string& text) {
    ++warnings_;
    // A job that draws the map twice (the genome picture, then the view put back) would give
    // the same "File not found" twice: each text is written once.
    if (shownWarnings_.insert(text).second)
        err_ << text << '\n';
}

void HeadlessHost::ShowError(const std::string& text) {
    ++errors_;
    err_ << text << '\n';
}

bool HeadlessHost::ShowGeneListDialog(const std::string& listing, const viewer::SelectionRegion&) {
    listing_ = listing;
    return false;
}

viewer::PanelSize HeadlessHost::PanelClientSize() const {
    // As tall as any map can be: the scroll bar never shows, so the map is panelWidth_ wide.
    return {panelWidth_, std::numeric_limits<int>::max()};
}

}  // namespace corvane::cli
