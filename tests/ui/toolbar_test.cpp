// The tool bar's range fields and scale caption: when a typed value is clamped, what steps the
// fields, how wide they are and where the caption stands.

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QStyleOptionSpinBox>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>

#include "fixture.h"
#include "ui/locusbox.h"
#include "ui/mapstrips.h"
#include "ui/mapwidgets.h"
#include "ui/rangespinbox.h"
#include "ui_tests.h"

namespace corvane::ui::testing {

namespace {

// The width a line edit has for its text: its contents without the text margins and the two
// pixels it keeps free on either side.
int TextRoom(const QLineEdit& edit) {
    QStyleOptionFrame option;
    option.initFrom(&edit);
    option.rect = edit.rect();
    option.lineWidth = edit.hasFrame()
                           ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit)
                           : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    const QRect contents =
        edit.style()->subElementRect(QStyle::SE_LineEditContents, &option, &edit);
    return contents.marginsRemoved(edit.textMargins()).width() - 2 * 2;
}

// What a control shows: a label its caption without trailing blanks (a blank may lie under the
// field the caption names), any other control its whole rectangle.
QRect Shown(const QWidget& w) {
    if (const auto* label = qobject_cast<const QLabel*>(&w)) {
        const int width = label->fontMetrics().horizontalAdvance(label->text().trimmed());
        return {label->x() + label->contentsRect().left(), label->y(), width, label->height()};
    }
    return w.geometry();
}

// A ready window over two chromosomes (span 51,000) whose firstnt was stepped once, so that
// lastnt's lower bound is 1001 + the drawing width.
struct SteppedForm {
    ProgramDir dir;
    std::unique_ptr<TForm1> form;
    RangeSpinBox* first = nullptr;
    RangeSpinBox* last = nullptr;
    std::string clamped;  // what a too-small lastnt is clamped to

    SteppedForm() {
        dir.WriteGenome({50000, 30000});
        form = ShowForm(dir);
        if (!WaitForMap(*form)) {
            qFatal("no first picture");
        }
        first = Find<RangeSpinBox>(*form, "seFirstnt");
        last = Find<RangeSpinBox>(*form, "seLastnt");
        QTest::keyClick(first, Qt::Key_Up);
        clamped = std::to_string(form->Model().Last().MinValue());
    }
};

}  // namespace

void ToolBarTest::rangeFieldsClampOnlyWhenLeftForAnotherControl() {
    SteppedForm s;
    QCOMPARE(s.first->Text(), std::string("1001"));
    // Focus changes by their reason: leaving for another control of the window clamps; a menu,
    // a popup or another window taking the focus does not.
    const struct {
        Qt::FocusReason reason;
        bool clamps;
    } rows[] = {
        {Qt::TabFocusReason, true},           {Qt::BacktabFocusReason, true},
        {Qt::MouseFocusReason, true},         {Qt::ShortcutFocusReason, true},
        {Qt::OtherFocusReason, true},         {Qt::PopupFocusReason, false},
        {Qt::ActiveWindowFocusReason, false}, {Qt::MenuBarFocusReason, false},
    };
    for (const auto& row : rows) {
        TypeInto(s.last, "7");
        QFocusEvent out(QEvent::FocusOut, row.reason);
        QApplication::sendEvent(s.last, &out);
        const std::string expected = row.clamps ? s.clamped : std::string("7");
        QCOMPARE(s.form->Model().Last().Text(), expected);
        QCOMPARE(s.last->Text(), expected);
    }
    // Enter takes the value as it is left.
    TypeInto(s.last, "7");
    QTest::keyClick(s.last, Qt::Key_Return);
    QCOMPARE(s.last->Text(), s.clamped);

    // The real thing: typing 7, then opening the File menu keeps the 7; a click into the other
    // field then clamps it.
    s.form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(s.form.get()));
    s.last->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(s.last->hasFocus());
    TypeInto(s.last, "7");
    QMenu* file = s.form->findChild<QMenu*>(QStringLiteral("File1"));
    file->popup(s.form->mapToGlobal(QPoint(10, 10)));
    QTRY_VERIFY(file->isVisible());
    QCOMPARE(s.last->Text(), std::string("7"));
    file->close();
    QTRY_VERIFY(!file->isVisible());
    QCOMPARE(s.last->Text(), std::string("7"));
    QCOMPARE(s.form->Model().Last().Text(), std::string("7"));
    QTest::mouseClick(s.first, Qt::LeftButton, {}, QPoint(5, s.first->height() / 2));
    QTRY_VERIFY(s.first->hasFocus());
    QCOMPARE(s.last->Text(), s.clamped);

    // Tab from the field clamps too.
    s.last->setFocus(Qt::MouseFocusReason);
    TypeInto(s.last, "7");
    QTest::keyClick(s.last, Qt::Key_Tab);
    QTRY_VERIFY(!s.last->hasFocus());
    QCOMPARE(s.last->Text(), s.clamped);
    QVERIFY(recorder_->messages.empty());
}

void ToolBarTest::onlyButtonsAndArrowKeysStepTheRangeFields() {
    SteppedForm s;
    const QImage before = Find<MapPicture>(*s.form, "Image")->Image();
    // Three wheel notches each way over firstnt, which has the focus, and over lastnt, which
    // does not and must not take it.
    s.form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(s.form.get()));
    s.first->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(s.first->hasFocus());
    for (RangeSpinBox* spin : {s.first, s.last}) {
        const std::string text = spin->Text();
        const QPointF inside(spin->width() / 2.0, spin->height() / 2.0);
        for (int notch = 0; notch < 3; ++notch) {
            for (const int delta : {120, -120}) {
                QWheelEvent wheel(inside, spin->mapToGlobal(inside), QPoint(), QPoint(0, delta),
                                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(spin, &wheel);
            }
        }
        QCOMPARE(spin->Text(), text);
        QCOMPARE(spin->hasFocus(), spin == s.first);
        // Page keys do nothing either.
        QTest::keyClick(spin, Qt::Key_PageUp);
        QTest::keyClick(spin, Qt::Key_PageDown);
        QCOMPARE(spin->Text(), text);
    }
    QCOMPARE(s.form->Model().First().Text(), std::string("1001"));
    QCOMPARE(Find<MapPicture>(*s.form, "Image")->Image(), before);

    // Arrow keys and the up/down buttons step by 1000.
    QTest::keyClick(s.first, Qt::Key_Up);
    QCOMPARE(s.first->Text(), std::string("2001"));
    QTest::keyClick(s.first, Qt::Key_Down);
    QCOMPARE(s.first->Text(), std::string("1001"));
    QStyleOptionSpinBox option;
    option.initFrom(s.first);
    option.rect = s.first->rect();
    option.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
    option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    option.buttonSymbols = QAbstractSpinBox::UpDownArrows;
    option.frame = true;
    const QRect up = s.first->style()->subControlRect(QStyle::CC_SpinBox, &option,
                                                      QStyle::SC_SpinBoxUp, s.first);
    QTest::mouseClick(s.first, Qt::LeftButton, {}, up.center());
    QCOMPARE(s.first->Text(), std::string("2001"));
    QCOMPARE(s.form->Model().First().Text(), std::string("2001"));
    QVERIFY(recorder_->messages.empty());
}

void ToolBarTest::rangeFieldsShowTenDigits() {
    ProgramDir dir;
    dir.WriteGenome({300000000});
    auto form = ShowForm(dir);
    auto* first = Find<RangeSpinBox>(*form, "seFirstnt");
    auto* last = Find<RangeSpinBox>(*form, "seLastnt");
    QCOMPARE(last->Text(), std::string("300001000"));
    for (RangeSpinBox* spin : {first, last}) {
        const QLineEdit* edit = spin->findChild<QLineEdit*>();
        const QFontMetrics metrics(edit->font());
        // The cursor after the text takes one more pixel.
        for (const char* text : {"300001000", "2147483647", "8888888888", "1111111111"}) {
            QVERIFY2(metrics.horizontalAdvance(QString::fromUtf8(text)) + 1 <= TextRoom(*edit),
                     qPrintable(spin->objectName() + QStringLiteral(" cuts ") + text));
        }
    }
    // The wider fields push the controls to their right along; nothing overlaps.
    const char* order[] = {"seFirstnt", "Label5", "seLastnt", "Button1"};
    for (int i = 0; i + 1 < 4; ++i) {
        const QWidget* left = Find<QWidget>(*form, order[i]);
        const QWidget* right = Find<QWidget>(*form, order[i + 1]);
        QVERIFY2(left->geometry().right() < right->geometry().left(), order[i]);
    }
    QCOMPARE(first->y(), 10);
    QCOMPARE(first->x(), 396);
    QVERIFY(recorder_->messages.empty());
}

void ToolBarTest::scaleCaptionStaysWhole() {
    ProgramDir dir;
    dir.WriteGenome({300000000});
    auto form = ShowForm(dir);
    auto* panel = Find<QWidget>(*form, "Panel1");
    auto* label = Find<QLabel>(*form, "lbScale");
    const int designRight = label->geometry().right() - panel->width();
    for (const int width : {1920, 900}) {
        form->resize(width, 700);
        QTRY_COMPARE(panel->width(), width);
        for (const std::string caption : {"Scale (nt/pixel): ", "Scale: 1 nt/pixel",
                                          "Scale: 156250 nt/pixel", "Scale: 2147483647 nt/pixel"}) {
            form->SetScaleCaption(caption);
            const QString text = QString::fromStdString(caption);
            QCOMPARE(label->text(), text);
            // Whole, and right-aligned: the caption grows to the left.
            QVERIFY(label->width() >= label->fontMetrics().horizontalAdvance(text));
            QCOMPARE(label->geometry().right() - panel->width(), designRight);
            QVERIFY(label->geometry().right() < panel->width());
            QVERIFY(label->x() >= 0);
        }
    }
    // The layout's own caption for a 300,000,000-nt genome on a map 1920 pixels wide (the
    // window's width less the names at the map's left).
    form->resize(1920 + NamesStrip::kWidth, 700);
    QVERIFY(WaitForMap(*form));
    QTRY_COMPARE(label->text(), QStringLiteral("Scale: 156250 nt/pixel"));
    QVERIFY(label->geometry().right() < panel->width());
    QVERIFY(recorder_->messages.empty());
}

// At every width the window allows, with the shortest and the longest scale caption, no control
// of the tool bar covers another, each lies inside the tool bar and shows its whole text.
void ToolBarTest::toolBarReadableAtEveryWidth() {
    ProgramDir dir;
    dir.WriteGenome({300000000});
    auto form = ShowForm(dir);
    QVERIFY(WaitForMap(*form));
    auto* panel = Find<QWidget>(*form, "Panel1");
    const int narrowest = panel->minimumWidth();
    QVERIFY(narrowest > 0);
    // Narrow enough for any screen: the tool bar wraps onto more rows instead of being cut.
    QVERIFY2(narrowest <= 400, qPrintable(QString::number(narrowest)));
    auto* locus = Find<QWidget>(*form, "edLocus");
    auto* map = Find<QWidget>(*form, "panScroll");
    for (const int width : {360, 400, 500, 640, 694, 760, 800, 900, 1200, 1920}) {
        form->resize(width, 700);
        QTRY_COMPARE(panel->width(), std::max(width, narrowest));
        // The locus box is there at every width, and the map starts below the tool bar.
        QVERIFY2(locus->isVisible(), qPrintable(QString::number(width)));
        QVERIFY(locus->width() >= LocusBox::kMinWidth);
        QTRY_VERIFY(map->mapTo(form.get(), QPoint(0, 0)).y() >=
                    panel->mapTo(form.get(), QPoint(0, panel->height())).y());
        // One row where the design fits.
        if (width >= 1200) {
            QCOMPARE(panel->height(), 40);
        }
        for (const char* caption : {"Scale: 1 nt/pixel", "Scale: 2147483647 nt/pixel"}) {
            form->SetScaleCaption(caption);
            const QString where = QStringLiteral("%1 px, %2: ").arg(width).arg(caption);
            std::vector<const QWidget*> controls;
            for (const QWidget* w : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (w->isVisible()) {
                    controls.push_back(w);
                }
            }
            QVERIFY(controls.size() >= 10);
            for (const QWidget* w : controls) {
                const QString name = where + w->objectName();
                QVERIFY2(panel->rect().contains(w->geometry()), qPrintable(name + " is cut"));
                for (const QWidget* other : controls) {
                    QVERIFY2(w == other || !Shown(*w).intersects(Shown(*other)),
                             qPrintable(name + " covers " + other->objectName()));
                }
                if (const auto* label = qobject_cast<const QLabel*>(w)) {
                    QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <=
                                 label->contentsRect().width(),
                             qPrintable(name + " cuts its text"));
                }
                if (const auto* button = qobject_cast<const QPushButton*>(w)) {
                    QStyleOptionButton option;
                    option.initFrom(button);
                    option.text = button->text();
                    const QRect room = button->style()->subElementRect(
                        QStyle::SE_PushButtonContents, &option, button);
                    QVERIFY2(
                        button->fontMetrics().horizontalAdvance(button->text()) <= room.width(),
                        qPrintable(name + " cuts its text"));
                }
            }
        }
    }
    QVERIFY(recorder_->messages.empty());
}

// A value typed into lastnt without Tab or Enter, then a range change of the program: the typed
// value is settled as leaving the field would settle it, and the new range starts where it was
// asked to (never below 1). Opening a menu still takes nothing.
void ToolBarTest::programRangeChangesSettleATypedValue() {
    ProgramDir dir;
    dir.WriteGenome({50000, 30000});
    auto form = ShowForm(dir);
    QVERIFY(WaitForMap(*form));
    auto* first = Find<RangeSpinBox>(*form, "seFirstnt");
    auto* last = Find<RangeSpinBox>(*form, "seLastnt");
    auto* overlay = Find<MapOverlay>(*form, "labImage");
    const viewer::Viewer& model = form->Model();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));

    // Reset from the menu, after the menu was opened with the typed value in place.
    last->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(last->hasFocus());
    TypeInto(last, "1000");
    QMenu* history = TopLevel(*form->menuBar(), "Reset")->menu();
    history->popup(form->mapToGlobal(QPoint(10, 10)));
    QTRY_VERIFY(history->isVisible());
    QCOMPARE(last->Text(), std::string("1000"));
    Find<QAction>(*form, "Reset1")->trigger();
    history->close();
    QCOMPARE(first->Text(), std::string("1"));
    QCOMPARE(last->Text(), std::string("51000"));
    QCOMPARE(model.Geometry().first, 1);
    // The read-out at X=0 starts at nucleotide 1.
    Send(overlay, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, Qt::NoModifier, QPoint(0, 30));
    QVERIFY2(form->StatusText().find(": nt=1-") != std::string::npos, form->StatusText().c_str());

    // A Shift drag over the picture drawn for the typed range.
    last->setFocus(Qt::MouseFocusReason);
    TypeInto(last, "1500");
    const int width = model.Geometry().width;
    const std::int32_t scale = model.Scale();
    const std::int32_t from = 1 + 100 * scale;
    Drag(overlay, QPoint(100, 30), QPoint(500, 30), Qt::ShiftModifier);
    QCOMPARE(first->Text(), std::to_string(from));
    QCOMPARE(last->Text(), std::to_string(std::max<std::int32_t>(1 + 500 * scale, from + width)));

    // The tool bar's Zoom in with a first typed below 1: the middle half of 1..51000.
    form->Model().ZoomFullyOut();
    first->setFocus(Qt::MouseFocusReason);
    TypeInto(first, "-5000");
    QTest::mouseClick(Find<QPushButton>(*form, "Button1"), Qt::LeftButton);
    QCOMPARE(first->Text(), std::string("12751"));
    QCOMPARE(last->Text(), std::string("38250"));
    QVERIFY(recorder_->messages.empty());
}

}  // namespace corvane::ui::testing
