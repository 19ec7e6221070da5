#pragma once
// The files the main window is opening as they are (fMain_open.cpp): the one converting on its
// thread, those waiting, and the progress window and poll that follow it.

#include <QProgressDialog>
#include <QTimer>
#include <deque>
#include <string>

#include "ui/importworker.h"
#include "viewer/opened_tracks.h"

namespace corvane::ui {

struct TrackOpening {
    ImportWorker<viewer::OpenedTrack> worker;
    std::deque<std::string> queue;
    std::string current;
    // The conversion running is that of the region in view of an indexed BAM or CRAM: once it
    // is shown, the whole file's conversion follows and replaces it.
    bool regionFirst = false;
    // The file whose region was shown: its next conversion is the whole file's.
    std::string regionShown;
    QProgressDialog* progress = nullptr;  // children of the window
    QTimer* poll = nullptr;
};

}  // namespace corvane::ui
