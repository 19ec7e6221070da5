#pragma once
// The QtTest classes of the user interface; ui_tests_main.cpp runs them all.

#include "fixture.h"

namespace corvane::ui::testing {

class MenusTest : public RecordingTest {
    Q_OBJECT
  private slots:
    void folderMenusFollowTheFolders();
    void trackClicksPutTracksOnDisplay();
    void historyMenuEnablingOnOpening();
    void menuTextEscapesAmpersands();
    void folderMenusFillWhenOpened();
    void emptyNamedListGetsAVisibleItem();
    void hugeFolderShowsItemsInGroups();
};

class WindowTest : public RecordingTest {
    Q_OBJECT
  private slots:
    void mapColoursReachTheScreen();
    void systemColoursLookAlikeInMapAndPicker();
    void controlsBeforeAndAfterGenesLoad();
    void firstPictureAfterStartUp();
    void rangeControlsRedraw();
    void exagerateToggles();
    void scrollBarMovesPictureAndOverlay();
    void failedStartUpKeepsWindowUsable();
    void errorGuardShowsEachErrorOnce();
    void failingRedrawDuringResizesIsShownOnceAfterwards();
};

class ToolBarTest : public RecordingTest {
    Q_OBJECT
  private slots:
    void rangeFieldsClampOnlyWhenLeftForAnotherControl();
    void onlyButtonsAndArrowKeysStepTheRangeFields();
    void rangeFieldsShowTenDigits();
    void scaleCaptionStaysWhole();
    void toolBarReadableAtEveryWidth();
    void programRangeChangesSettleATypedValue();
};

class SelectionWiringTest : public RecordingTest {
    Q_OBJECT
  private slots:
    void readOutFollowsThePointer();
    void dragDrawsOutlineOverThePictureAndLists();
    void shiftDragZooms();
    void plainDragShowsTheListing();
    void zoomInButtonOfTheDialogZooms();
    void exportWritesFragmentsAndWarnsOfMissingFasta();
    void dialogLayout();
    void toolBarZoomInTakesTheMiddleHalf();
};

class SearchTest : public RecordingTest {
    Q_OBJECT
  private slots:
    void idListDialogLayout();
    void idListDialogKeepsItsContentsAndRefusesUnsafeNames();
    void quickSearchThroughTheWindow();
    void listSearchMakesTheTempMenuAndAddsItems();
};

class ImagesTest : public RecordingTest {
    Q_OBJECT
  private slots:
    void saveMapsFromTheFileMenu();
    void exportWritesPngAndBmpThroughQt();
    void exportRefusesOtherExtensionsAndKeepsOldFiles();
    void exportDialogChoices();
};

class CliWindowTest : public RecordingTest {
    Q_OBJECT
  private slots:
    void toolDrawsAndListsWhatTheWindowShows();
};

class AboutTest : public RecordingTest {
    Q_OBJECT
  private slots:
    void aboutBoxContents();
    void namesFollowTheExecutable();
};

}  // namespace corvane::ui::testing
