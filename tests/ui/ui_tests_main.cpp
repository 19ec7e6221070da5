// Runs every QtTest class of the user interface in one application.

#include <QApplication>
#include <QTest>

#include "ui_tests.h"

// Runs each test class in turn inside one QApplication, which must exist before any widget is made
// and outlives every test. Each test object sits in its own block, so it is destroyed before the
// next class starts. QTest::qExec returns a nonzero count when any of that class's test functions
// fail, and failures adds these up; the process exits with 1 if any failed, 0 otherwise. Every
// qExec gets the same argc and argv, so command-line options apply to each class. Classes run in
// the order written here, which differs from the header's, and a new class runs only once a block
// is added for it.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int failures = 0;
    {
        corvane::ui::testing::MenusTest test;
        failures += QTest::qExec(&test, argc, argv);
    }
    {
        corvane::ui::testing::GenomeImportTest test;
        failures += QTest::qExec(&test, argc, argv);
    }
    {
        corvane::ui::testing::OpenTrackFileTest test;
        failures += QTest::qExec(&test, argc, argv);
    }
    {
        corvane::ui::testing::TrackSettingsTest test;
        failures += QTest::qExec(&test, argc, argv);
    }
    {
        corvane::ui::testing::WindowTest test;
        failures += QTest::qExec(&test, argc, argv);
    }
    {
        corvane::ui::testing::MapBandsTest test;
        failures += QTest::qExec(&test, argc, argv);
    }
    {
        corvane::ui::testing::ToolBarTest test;
        failures += QTest::qExec(&test, argc, argv);
    }
    {
        corvane::ui::testing::SelectionWiringTest test;
        failures += QTest::qExec(&test, argc, argv);
    }
    {
        corvane::ui::testing::NavigationTest test;
        failures += QTest::qExec(&test, argc, argv);
    }
    {
        corvane::ui::testing::NamesWindowTest test;
        failures += QTest::qExec(&test, argc, argv);
    }
    {
        corvane::ui::testing::ListingViewTest test;
        failures += QTest::qExec(&test, argc, argv);
    }
    {
        corvane::ui::testing::SearchTest test;
        failures += QTest::qExec(&test, argc, argv);
    }
    {
        corvane::ui::testing::ImagesTest test;
        failures += QTest::qExec(&test, argc, argv);
    }
    {
        corvane::ui::testing::CliWindowTest test;
        failures += QTest::qExec(&test, argc, argv);
    }
    {
        corvane::ui::testing::ImportDialogTest test;
        failures += QTest::qExec(&test, argc, argv);
    }
    {
        corvane::ui::testing::AboutTest test;
        failures += QTest::qExec(&test, argc, argv);
    }
    {
        corvane::ui::testing::GenomeFoldersTest test;
        failures += QTest::qExec(&test, argc, argv);
    }
    {
        corvane::ui::testing::SessionsTest test;
        failures += QTest::qExec(&test, argc, argv);
    }
    {
        corvane::ui::testing::StripsTest test;
        failures += QTest::qExec(&test, argc, argv);
    }
    return failures == 0 ? 0 : 1;
}
