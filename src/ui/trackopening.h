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
    QProgressDialog* progress = nullptr;  // children of the window
    QTimer* poll = nullptr;
};

}  // namespace corvane::ui
