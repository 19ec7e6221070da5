/*
 * Declares the QtTest classes, one per area of the window. Each is a QObject with Q_OBJECT, so moc
 * lists its private slots for QTest::qExec. Every class except ListingViewTest derives from
 * RecordingTest. Each private slot is one test function, and QtTest runs them in the order they
 * are declared here. The ToolBarTest and TrackSettingsTest slots use recorder_, inherited through
 * RecordingTest, and the ToolBarTest ones end by checking that its messages are empty. A class
 * declared here runs only once main constructs it and hands it to QTest::qExec.
 */
#pragma once
// The QtTest classes of the user interface; ui_tests_main.cpp runs them all.

#include "fixture.h"

namespace corvane::ui::testing {

// QtTest treats a slot named initTestCase, cleanupTestCase, init or cleanup as setup or teardown
// rather than as a test, so a new test slot in any of these classes must not take one of those
// names.
class MenusTest : public RecordingTest {
    Q_OBJECT
  private slots:
    void folderMenusFollowTheFolders();
    void folderNamedLikeAProgramMenuIsTold();
    void trackClicksPutTracksOnDisplay();
    void historyMenuEnablingOnOpening();
    void menuTextEscapesAmpersands();
    void folderMenusFillWhenOpened();
    void emptyListNameIsRefusedAndAddsNoItem();
    void hugeFolderShowsItemsInGroups();
};

class SessionsTest : public RecordingTest {
    Q_OBJECT
  private slots:
    void savedSessionReopensAfterTheFolderMoved();
    void missingPiecesAreNamedInOneMessage();
    void regionsWindowListsEditsAndExports();
    void geneListAndExportDialogOfferRegions();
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
    void chromosomeTooLongIsNamedInOneBox();
    void errorGuardShowsEachErrorOnce();
    void failingRedrawDuringResizesIsShownOnceAfterwards();
};

class MapBandsTest : public RecordingTest {
    Q_OBJECT
  private slots:
    void everyScrollPositionShowsTheWholeMapsRows();
    void outlineStaysOverANewBand();
    void exportOfTheShownPictureIsTheWholeMap();
};

// Each of these slots builds its own ProgramDir and window, so none depends on what the one before
// left behind. Their expected numbers, such as 51000 or 156250 nt/pixel, follow from the genome
// each slot writes.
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

class NavigationTest : public RecordingTest {
    Q_OBJECT
  private slots:
    void locusBoxGoesThereThroughTheZoomHistory();
    void ctrlLReachesTheBoxAndEscapeLeavesIt();
    void tooltipListsTheRowsUnderThePointer();
    void wheelScrollsAndCtrlWheelZooms();
    void saveListingWritesTheListingsBytes();
};

class NamesWindowTest : public RecordingTest {
    Q_OBJECT
  private slots:
    void completionsOfferIdsAndNamesWithTheirGenes();
    void aSharedNameListsItsGenesToChooseFrom();
    void idListStatusSaysHowLinesAreFound();
};

// Derives from QObject directly, so nothing that RecordingTest adds is available to these slots.
class ListingViewTest : public QObject {
    Q_OBJECT
  private slots:
    void linesKeepTheirBytesAndEachIsDecodedOnItsOwn();
    void keysSelectAndCopy();
    void mouseSelectsAndScrolls();
    void drawsFixedPitchWithoutWrapping();
    void accessibleTextReadsTheListing();
    void keysEditTheText();
    void editsKeepTheIndexAcrossStrides();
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
    void exportWritesPngAndBmpThroughTheCore();
    void exportWritesExactFigures();
    void exportRefusesOtherExtensionsAndKeepsOldFiles();
    void exportThatCannotBeWrittenKeepsTheOldFileAndSaysWhy();
    void exportDialogChoices();
};

class CliWindowTest : public RecordingTest {
    Q_OBJECT
  private slots:
    void toolDrawsAndListsWhatTheWindowShows();
};

class ImportDialogTest : public RecordingTest {
    Q_OBJECT
  private slots:
    void formatKindAndNameFollowTheFile();
    void menuFollowsTheTrackKind();
    void importPutsTheTrackInItsMenuAndOnDisplay();
    void readFiltersGoWithAlignments();
    void cancelWritesNothing();
    void failureShowsTheReason();
    void unmatchedNamesAreSaidAndRenamedInTheDialog();
};

class OpenTrackFileTest : public RecordingTest {
    Q_OBJECT
  private slots:
    void openedFilesAreConvertedAndShownByTheirNames();
    void aSessionEntryOpensAsTheMenuDoes();
    void anIndexedBamShowsTheRegionInViewFirst();
    void aFileThatCannotBeOpenedLeavesTheViewAsItWas();
    void cancelLeavesNothingInTheCache();
    void addToMenuImportsTheOpenedFile();
};

// The first slot builds a TrackSettingsDialog with no window, and the first two check a track
// file's bytes after settings are applied. The third drives a ColourPicker on its own.
class TrackSettingsTest : public RecordingTest {
    Q_OBJECT
  private slots:
    void everyControlIsNamedAndFollowsTheTrack();
    void settingsAreWrittenAndTheMapRedrawn();
    void colourPickerOffersAliasesAndAnyColour();
};

class GenomeImportTest : public RecordingTest {
    Q_OBJECT
  private slots:
    void importsAFastaAndOpensTheGenome();
    void cancelLeavesNothingBehind();
};

class AboutTest : public RecordingTest {
    Q_OBJECT
  private slots:
    void aboutBoxContents();
    void namesFollowTheExecutable();
};

class GenomeFoldersTest : public RecordingTest {
    Q_OBJECT
  private slots:
    void openingAnotherGenomeStartsAfresh();
    void recentGenomeGoneKeepsTheOpenOne();
    void recentMenuListsGenomesAndOpensOne();
    void itemsOnlyWithSomeoneToOpenFolders();
};

class StripsTest : public RecordingTest {
    Q_OBJECT
  private slots:
    void namesStandAtTheirBlocks();
    void longNamesAreElidedWithTheWholeNameAsTooltip();
    void fiftyThousandContigsPaintOnlyWhatIsInView();
    void rulerTicksStandAtTheirNucleotides();
    void mapIsTheStriplessMapAtTheSameWidth();
    void picturesWithNamesAndRulerFromWindowAndTool();
};

}  // namespace corvane::ui::testing
