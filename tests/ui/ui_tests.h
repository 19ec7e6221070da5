#pragma once
// The QtTest classes of the user interface; ui_tests_main.cpp runs them all.

#include <QObject>
#include <memory>

#include "fixture.h"

namespace corvane::ui::testing {

class MenusTest : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();
    void folderMenusFollowTheFolders();
    void trackClicksPutTracksOnDisplay();
    void historyMenuEnablingOnOpening();
    void menuTextEscapesAmpersands();

  private:
    std::unique_ptr<MessageRecorder> recorder_;
};

class WindowTest : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();
    void mapColoursReachTheScreen();
    void controlsBeforeAndAfterGenesLoad();
    void firstPictureAfterStartUp();
    void rangeControlsRedraw();
    void exagerateToggles();
    void scrollBarMovesPictureAndOverlay();
    void failedStartUpKeepsWindowUsable();
    void errorGuardShowsEachErrorOnce();

  private:
    std::unique_ptr<MessageRecorder> recorder_;
};

class AboutTest : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();
    void aboutBoxContents();
    void namesFollowTheExecutable();

  private:
    std::unique_ptr<MessageRecorder> recorder_;
};

}  // namespace corvane::ui::testing
