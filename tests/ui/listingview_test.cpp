// The listing's text box: lines and their decoding, selection with keys and mouse, the
// clipboard, scrolling, drawing and the accessibility interface.

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <functional>

#include "ui/listingview.h"
#include "ui/style.h"
#include "ui_tests.h"

namespace corvane::ui::testing {

namespace {

using Pos = ListingView::Position;

// A shown view of 400 x 200 pixels in the listing's face.
std::unique_ptr<ListingView> ShownView(const std::string& text) {
    // Builds a view that is really on screen, so that CharacterRect, the viewport's size and the
    // scroll bars hold real geometry. The face is set before the text, and the view gets focus so
    // that the key clicks act on it as on the active text box.
    auto view = std::make_unique<ListingView>();
    view->setFont(ListingFont());
    view->resize(400, 200);
    view->SetText(text);
    view->show();
    // A view that never got exposed only warns here; the checks that depend on its geometry then
    // fail on their own.
    if (!QTest::qWaitForWindowExposed(view.get())) {
        qWarning("the view was never exposed");
    }
    view->setFocus();
    return view;
}

QString Clipboard() {
    return QGuiApplication::clipboard()->text();
}

// The centre of the character after at, in viewport coordinates.
QPoint At(const ListingView& view, Pos at) {
    // Takes the cell of the character that follows `at`, one pixel inside its left edge and at its
    // vertical centre, so that a press falls inside that character and not on the border with the
    // one before. For {1, 2} in "row 1\tvalue" the point lies inside 'w', and a drag from there
    // selects from column 2 onwards.
    const QRect r = view.CharacterRect(at);
    return QPoint(r.left() + 1, r.center().y());
}

// The view's lines, offsets and text agree with those of a fresh view of its bytes.
void CompareWithFreshView(const ListingView& view, const char* name) {
    // Rebuilds a view from scratch out of the edited view's bytes. It then requires the same
    // lines, counts, start offsets and the reverse mapping, so an incrementally kept line index
    // that drifted from a full rebuild shows up here. A failing QVERIFY2 returns from this helper
    // only.
    ListingView fresh;
    fresh.SetText(view.Text());
    QVERIFY2(fresh.LineCount() == view.LineCount(), name);
    QVERIFY2(fresh.CharacterCount() == view.CharacterCount(), name);
    QVERIFY2(fresh.toPlainText() == view.toPlainText(), name);
    for (qsizetype i = 0; i < view.LineCount(); ++i) {
        QVERIFY2(fresh.Line(i) == view.Line(i), name);
        QVERIFY2(view.OffsetOf({i, 0}) == fresh.OffsetOf({i, 0}), name);
        // The offset the fresh view gives for a line start must map back, in the edited view, to
        // column 0 of that same line.
        QVERIFY2(view.PositionAt(fresh.OffsetOf({i, 0})) == (Pos{i, 0}), name);
    }
}

}  // namespace

void ListingViewTest::linesKeepTheirBytesAndEachIsDecodedOnItsOwn() {
    struct Case {
        const char* name;
        std::string bytes;
        QStringList lines;
    };
    // Both spellings in the table, the single Latin-1 byte and the two-byte UTF-8 sequence, are
    // expected to show as this one character.
    const QChar e = QChar(0xE9);
    // An empty text and a lone break each give one empty line. A final break closes the last line
    // instead of opening another, so "a\n" is one line and "a\n\n" is two.
    const std::vector<Case> cases = {
        {"empty", "", {QString()}},
        {"one break", "\n", {QString()}},
        {"no final break", "a\nb", {"a", "b"}},
        {"final break closes the last line", "a\n", {"a"}},
        {"empty last line", "a\n\n", {"a", QString()}},
        {"tabs and blanks kept",
         "a\tb\n\nlong   line\n\n",
         {"a\tb", QString(), "long   line", QString()}},
        {"Latin-1 line", "prot\xe9ine\n", {QStringLiteral("prot") + e + QStringLiteral("ine")}},
        {"UTF-8 line", "\xc3\xa9t\xc3\xa9\n", {QString(e) + "t" + e}},
        {"four-byte UTF-8", "\xf0\x9f\x98\x80 x\n", {QString::fromUtf8("\xf0\x9f\x98\x80 x")}},
        // Not well-formed: each such line shows its bytes as Latin-1, its neighbours stay UTF-8.
        {"mixed lines",
         "\xc3\xa9\nprot\xe9ine\n\xc3\xa9\n",
         {QString(e), QStringLiteral("prot") + e + QStringLiteral("ine"), QString(e)}},
        {"surrogate", "\xed\xa0\x80.\n", {QString::fromLatin1("\xed\xa0\x80.")}},
        {"overlong", "\xc0\xaf\n", {QString::fromLatin1("\xc0\xaf")}},
        {"above U+10FFFF", "\xf4\x90\x80\x80\n", {QString::fromLatin1("\xf4\x90\x80\x80")}},
        {"cut sequence", "cut \xe2\x82\n", {QString::fromLatin1("cut \xe2\x82")}},
        {"stray continuation", "\x80x\n", {QString::fromLatin1("\x80x")}},
        {"CR kept", "a\r\nb\n", {"a\r", "b"}},
    };
    // Many lines, so that offsets are counted across the index's strides.
    Case many{"300 mixed lines", {}, {}};
    // Cycles through three kinds of line: i % 3 == 0 gives a Latin-1 line with a tab, 1 gives a
    // UTF-8 line with a four-byte sequence, and 2 gives an empty line. For example, i = 4 gives
    // the UTF-8 kind ending in "4".
    for (int i = 0; i < 300; ++i) {
        const std::string n = std::to_string(i);
        if (i % 3 == 0) {
            many.bytes += "r" + n + "\t\xe9\n";
            many.lines << QStringLiteral("r") + QString::fromStdString(n) + QStringLiteral("\t") +
                              e;
        } else if (i % 3 == 1) {
            many.bytes += "\xc3\xa9\xf0\x9f\x98\x80" + n + "\n";
            many.lines << QString(e) + QString::fromUtf8("\xf0\x9f\x98\x80") +
                              QString::fromStdString(n);
        } else {
            many.bytes += "\n";
            many.lines << QString();
        }
    }
    std::vector<Case> all = cases;
    all.push_back(many);
    // One view is reused for every case, so each SetText must drop all lines of the case before
    // it; a leftover line would change LineCount.
    ListingView view;
    for (const Case& c : all) {
        view.SetText(c.bytes);
        QCOMPARE(view.Text(), c.bytes);
        QCOMPARE(view.LineCount(), c.lines.size());
        for (qsizetype i = 0; i < c.lines.size(); ++i) {
            QVERIFY2(view.Line(i) == c.lines[i], c.name);
        }
        // Plain text has one '\n' between lines and none after the last, so the final break of the
        // bytes is not counted: "a\n" gives "a" (size 1), and "a\n\n" gives "a\n" (size 2).
        const QString text = c.lines.join(QLatin1Char('\n'));
        QVERIFY2(view.toPlainText() == text, c.name);
        // Bytes that are not well-formed UTF-8 are expected to come out as Latin-1 characters,
        // never as replacement characters.
        QVERIFY2(!text.contains(QChar::ReplacementCharacter), c.name);
        QCOMPARE(view.CharacterCount(), text.size());
        // Every offset there and back; every piece of a short text, pieces of a long one.
        const qsizetype step = text.size() > 100 ? 37 : 1;
        // Runs up to and including text.size(), so the position just past the last character must
        // also survive the round trip.
        for (qsizetype from = 0; from <= text.size(); ++from) {
            QCOMPARE(view.OffsetOf(view.PositionAt(from)), from);
        }
        for (qsizetype from = 0; from <= text.size(); from += step) {
            for (qsizetype to = from; to <= text.size(); to += step) {
                QVERIFY2(view.TextBetween(from, to) == text.mid(from, to - from), c.name);
            }
        }
        // Each line starts where the lines before it and their breaks end.
        qsizetype start = 0;
        for (qsizetype i = 0; i < c.lines.size(); ++i) {
            QCOMPARE(view.OffsetOf({i, 0}), start);
            QCOMPARE(view.PositionAt(start), (Pos{i, 0}));
            // The offset of a line's break maps to the end of that line, {i, length}; only the
            // offset one past it maps to {i + 1, 0}.
            QCOMPARE(view.PositionAt(start + c.lines[i].size()), (Pos{i, c.lines[i].size()}));
            start += c.lines[i].size() + 1;
        }
    }
}

void ListingViewTest::keysSelectAndCopy() {
    auto view = ShownView("chr1\t100\tg1\nchr2\t2000\tg22\nlast line\n");
    // Cleared first, so the empty result after Ctrl+C with no selection cannot come from text left
    // on the clipboard by an earlier test.
    QGuiApplication::clipboard()->clear();
    QCOMPARE(view->CursorPosition(), Pos{});
    QTest::keyClick(view.get(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(Clipboard(), QString());  // nothing selected, nothing copied

    QTest::keyClick(view.get(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(view.get(), Qt::Key_C, Qt::ControlModifier);
    // Select-all copies the plain text, which has no break after "last line".
    QCOMPARE(Clipboard(), QStringLiteral("chr1\t100\tg1\nchr2\t2000\tg22\nlast line"));

    // Shift with the movement keys, from the start of the second line.
    QTest::keyClick(view.get(), Qt::Key_Home, Qt::ControlModifier);
    // From the start of the text, Down lands at the start of the second line with no selection.
    QTest::keyClick(view.get(), Qt::Key_Down);
    QCOMPARE(view->CursorPosition(), (Pos{1, 0}));
    QVERIFY(!view->HasSelection());
    // Shift+End stops before the line's break.
    QTest::keyClick(view.get(), Qt::Key_End, Qt::ShiftModifier);
    QCOMPARE(view->SelectedText(), QStringLiteral("chr2\t2000\tg22"));
    // The first Shift+Right takes the break and the second takes the 'l', growing the selection
    // from its anchor at {1, 0}.
    QTest::keyClick(view.get(), Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(view.get(), Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(view->SelectedText(), QStringLiteral("chr2\t2000\tg22\nl"));
    // Shift+Up moves the cursor from {2, 1} to {1, 1} while the anchor stays at {1, 0}, so only
    // "c" is selected and copied.
    QTest::keyClick(view.get(), Qt::Key_Up, Qt::ShiftModifier);
    QTest::keyClick(view.get(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(Clipboard(), QStringLiteral("c"));
    // A plain arrow key ends the selection at its side.
    QTest::keyClick(view.get(), Qt::Key_Left);
    // With a selection, Left puts the cursor at the selection's left end, here the anchor {1, 0},
    // and drops the selection.
    QCOMPARE(view->CursorPosition(), (Pos{1, 0}));
    QVERIFY(!view->HasSelection());
    // Ctrl+Shift+Right selects by words; Ctrl+Shift+End to the end.
    QTest::keyClick(view.get(), Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
    // A word step takes the word together with the tab that follows it.
    QCOMPARE(view->SelectedText(), QStringLiteral("chr2\t"));
    QTest::keyClick(view.get(), Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
    // Ctrl+Shift+End keeps the anchor at {1, 0} and moves the cursor to the end of the text, {2,
    // 9}.
    QCOMPARE(view->SelectedText(), QStringLiteral("chr2\t2000\tg22\nlast line"));
    // Up and down keep the column as drawn: from column 3 of "last line" to the end of the
    // short first line's cells.
    QTest::keyClick(view.get(), Qt::Key_Home);
    QTest::keyClick(view.get(), Qt::Key_Right);
    QTest::keyClick(view.get(), Qt::Key_Right);
    QTest::keyClick(view.get(), Qt::Key_Right);
    QTest::keyClick(view.get(), Qt::Key_Up);
    QTest::keyClick(view.get(), Qt::Key_Up);
    QCOMPARE(view->CursorPosition(), (Pos{0, 3}));
    // Past the ends nothing moves.
    QTest::keyClick(view.get(), Qt::Key_Home, Qt::ControlModifier);
    // At {0, 0} neither Left nor Up has anywhere to go.
    QTest::keyClick(view.get(), Qt::Key_Left);
    QTest::keyClick(view.get(), Qt::Key_Up);
    QCOMPARE(view->CursorPosition(), Pos{});
}

void ListingViewTest::mouseSelectsAndScrolls() {
    std::string text;
    // 1000 lines of "row i\tvalue", far more than the 200-pixel box shows, so that the view can
    // scroll.
    for (int i = 0; i < 1000; ++i) {
        text += "row " + std::to_string(i) + "\tvalue\n";
    }
    auto view = ShownView(text);
    QWidget* port = view->viewport();
    // A drag from inside row 1 to inside row 2.
    const QPoint from = At(*view, {1, 2});
    const QPoint to = At(*view, {2, 3});
    // Mouse events go to the viewport, whose coordinates At returns. A press at {1, 2} and a
    // release at {2, 3} select "w 1\tvalue\nrow".
    Send(port, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, from);
    Send(port, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, Qt::NoModifier, to);
    Send(port, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, Qt::NoModifier, to);
    QCOMPARE(view->SelectedText(), QStringLiteral("w 1\tvalue\nrow"));
    // Shift+click extends from the same anchor.
    Send(port, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier,
         At(*view, {0, 0}));
    // Shift+click keeps the earlier anchor {1, 2} and moves the other end to {0, 0}, so the
    // selection now runs backwards to the start.
    Send(port, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, Qt::ShiftModifier,
         At(*view, {0, 0}));
    QCOMPARE(view->SelectedText(), QStringLiteral("row 0\tvalue\nro"));
    // Double click: the word.
    QTest::mouseDClick(port, Qt::LeftButton, Qt::NoModifier, At(*view, {3, 7}));
    // Column 7 of "row 3\tvalue" is inside "value", and a double click there selects just that
    // word, without the tab.
    QCOMPARE(view->SelectedText(), QStringLiteral("value"));

    // Dragging below the box keeps selecting downwards and scrolls.
    QScrollBar* v = view->verticalScrollBar();
    QCOMPARE(v->value(), 0);
    // The view scrolls by whole lines, so the range stops where the last line reaches the bottom.
    // For example, a 180-pixel viewport with 18-pixel lines gives a maximum of 1000 - 10 = 990.
    QCOMPARE(v->maximum(), 1000 - port->height() / (view->CharacterRect({0, 0}).height()));
    Send(port, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier,
         At(*view, {0, 0}));
    Send(port, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, Qt::NoModifier,
         QPoint(10, port->height() + 30));
    // The pointer is held 30 pixels below the viewport and no further events are sent; qWaitFor
    // spins the event loop for up to 3 seconds while the view keeps scrolling on its own.
    QVERIFY(QTest::qWaitFor([&] { return v->value() > 3; }, 3000));
    Send(port, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, Qt::NoModifier,
         QPoint(10, port->height() + 30));
    // The selection's end has been carried below the lines that were visible at first.
    QVERIFY(view->CursorPosition().line > port->height() / view->CharacterRect({0, 0}).height());

    // The wheel and the keys scroll both ways.
    const int before = v->value();
    // A vertical angle delta of -120 is one notch towards the user, which is expected to raise the
    // scroll value.
    QWheelEvent down(QPointF(50, 50), port->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120),
                     Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(port, &down);
    QVERIFY(v->value() > before);
    // Ctrl+End scrolls to the maximum and puts the cursor at {999, 13}: "row 999\tvalue" is 13
    // characters long, and no line follows the final break.
    QTest::keyClick(view.get(), Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(v->value(), v->maximum());
    QCOMPARE(view->CursorPosition(), (Pos{999, 13}));
    // PageUp moves the cursor up by exactly one page step of lines.
    QTest::keyClick(view.get(), Qt::Key_PageUp);
    QCOMPARE(view->CursorPosition().line, 999 - v->pageStep());
}

void ListingViewTest::drawsFixedPitchWithoutWrapping() {
    // A line far wider than the box, tabs every 8 cells.
    const std::string wide = "a\tbc\t" + std::string(300, 'W') + "\n";
    auto view = ShownView(wide + "iiii\n");
    const QFontMetricsF metrics(view->font());
    // What the user sees: every character as wide as the next.
    QCOMPARE(metrics.horizontalAdvance(QLatin1Char('i')),
             metrics.horizontalAdvance(QLatin1Char('W')));
    QVERIFY(DrawsFixedPitch(view->font()));
    QVERIFY(!DrawsFixedPitch(DesignFont()));  // a proportional face is told apart
    // Tab stops every 8 cells; a cell is the face's advance.
    const double cell = metrics.horizontalAdvance(QString(100, QLatin1Char('M'))) / 100.0;
    const int x0 = view->CharacterRect({0, 0}).left();
    // Each drawn position is allowed one pixel of rounding.
    QVERIFY(qAbs(view->CharacterRect({0, 2}).left() - x0 - 8 * cell) <= 1);   // after the tab
    QVERIFY(qAbs(view->CharacterRect({0, 5}).left() - x0 - 16 * cell) <= 1);  // after the second
    QVERIFY(qAbs(view->CharacterRect({0, 6}).left() - x0 - 17 * cell) <= 1);
    QCOMPARE(view->LineCount(), 2);  // no wrapping
    QScrollBar* h = view->horizontalScrollBar();
    // The horizontal range must reach the end of the 316-cell line, so the line scrolls instead of
    // wrapping.
    QVERIFY(h->maximum() >= 316 * cell - view->viewport()->width());

    // The text is drawn in the text colour; a selected line on the highlight.
    QImage shot = view->viewport()->grab().toImage();
    // Counts the pixels darker than mid-grey in r, bounds included; a drawn glyph inside r leaves
    // at least one.
    auto darkIn = [&](const QRect& r) {
        int dark = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                dark += qGray(shot.pixel(x, y)) < 128 ? 1 : 0;
        return dark;
    };
    const QRect firstW = view->CharacterRect({0, 5}).united(view->CharacterRect({0, 8}));
    QVERIFY(darkIn(firstW) > 0);
    // The second call extends from {1, 0}, selecting the whole "iiii".
    view->SetCursorPosition({1, 0});
    view->SetCursorPosition({1, 4}, true);
    shot = view->viewport()->grab().toImage();
    const QRect selected = view->CharacterRect({1, 0}).united(view->CharacterRect({1, 3}));
    const QColor highlight = view->palette().color(QPalette::Highlight);
    // Inside the selection, at the bottom row of its cells, the pixel is the palette's highlight.
    QCOMPARE(QColor(shot.pixel(selected.left() + 1, selected.bottom())), highlight);
    // Three cells past the end of the line the highlight is gone: the selection is painted only as
    // far as the line's characters.
    QVERIFY(QColor(shot.pixel(selected.right() + qRound(3 * cell), selected.bottom())) !=
            highlight);

    // Scrolled to the right, the end of the wide line is in sight and drawn.
    QTest::keyClick(view.get(), Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(view.get(), Qt::Key_End);
    QVERIFY(h->value() > 0);
    // Column 304 is the last W; after scrolling, its cell must lie inside the viewport and show
    // ink.
    const QRect last = view->CharacterRect({0, 304});
    QVERIFY(view->viewport()->rect().contains(last.center()));
    shot = view->viewport()->grab().toImage();
    QVERIFY(darkIn(last) > 0);
}

void ListingViewTest::accessibleTextReadsTheListing() {
    auto view = ShownView("posn\tt\\genes\tclRed\nchr2\t4901\tprot\xe9ine\n\n");
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(view.get());
    QVERIFY(iface != nullptr);
    QAccessibleTextInterface* text = iface->textInterface();
    QVERIFY(text != nullptr);
    const QString all = view->toPlainText();
    // The empty last line makes the plain text end in one '\n', which is the break before that
    // line.
    QCOMPARE(all, QStringLiteral("posn\tt\\genes\tclRed\nchr2\t4901\tprot") + QChar(0xE9) +
                      QStringLiteral("ine\n"));
    QCOMPARE(text->characterCount(), all.size());
    QCOMPARE(text->text(0, text->characterCount()), all);
    QCOMPARE(iface->text(QAccessible::Value), all);
    QVERIFY(!iface->state().readOnly);
    QVERIFY(iface->state().editable);
    QVERIFY(iface->state().multiLine);
    int start = -1;
    int end = -1;
    QCOMPARE(text->textAtOffset(25, QAccessible::LineBoundary, &start, &end),
             QStringLiteral("chr2\t4901\tprot") + QChar(0xE9) + QStringLiteral("ine\n"));
    QCOMPARE(start, 19);
    QCOMPARE(text->textBeforeOffset(25, QAccessible::LineBoundary, &start, &end),
             QStringLiteral("posn\tt\\genes\tclRed\n"));
    QCOMPARE(text->textAfterOffset(3, QAccessible::LineBoundary, &start, &end),
             text->textAtOffset(25, QAccessible::LineBoundary, &start, &end));
    // Offset 21 is inside "chr2".
    QCOMPARE(text->textAtOffset(21, QAccessible::WordBoundary, &start, &end),
             QStringLiteral("chr2"));
    // Selection both ways.
    text->setSelection(0, 19, 23);
    QCOMPARE(view->SelectedText(), QStringLiteral("chr2"));
    view->SetCursorPosition({0, 0});
    view->SetCursorPosition({0, 4}, true);
    QCOMPARE(text->selectionCount(), 1);
    text->selection(0, &start, &end);
    QCOMPARE(start, 0);
    QCOMPARE(end, 4);
    // The reported cursor is the selection's moving end, {0, 4}, as offset 4.
    QCOMPARE(text->cursorPosition(), 4);
    // Where a character is drawn and which character is at a point agree.
    const QRect r = text->characterRect(20);
    // One pixel inside the top-left corner of character 20's rectangle maps back to offset 20.
    QCOMPARE(text->offsetAtPoint(r.topLeft() + QPoint(1, 1)), 20);
    // Edits through the interface reach the text, and the text read back follows them.
    QAccessibleEditableTextInterface* editable = iface->editableTextInterface();
    QVERIFY(editable != nullptr);
    editable->replaceText(19, 23, QStringLiteral("chrX"));
    editable->insertText(0, QStringLiteral("# \n"));
    editable->deleteText(all.size() + 2, all.size() + 3);  // the last line break
    QCOMPARE(view->Text(), std::string("# \nposn\tt\\genes\tclRed\nchrX\t4901\tprot\xc3\xa9ine\n"));
    QCOMPARE(text->text(0, text->characterCount()), view->toPlainText());
    QCOMPARE(iface->text(QAccessible::Value), view->toPlainText());
}

void ListingViewTest::keysEditTheText() {
    // An empty view, since each case below sets its own text.
    auto view = ShownView({});
    ListingView& v = *view;
    // Each character as a key press carrying its text, as a keyboard layout delivers it.
    auto type = [&](const char* keys) {
        // Sends each character as key text with Qt::Key_unknown, so a non-ASCII character reaches
        // the view as text rather than as a key code.
        for (const QChar c : QString::fromUtf8(keys)) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(&v, &press);
        }
    };
    auto key = [&](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(&v, k, m);
    };
    // The second call with true extends from the cursor set just before, so `from` stays the
    // anchor even when it lies after `to`.
    auto select = [&](Pos from, Pos to) {
        v.SetCursorPosition(from);
        v.SetCursorPosition(to, true);
    };
    // Puts the text on the clipboard, then pastes it with Ctrl+V at the cursor or over the
    // selection.
    auto paste = [&](const char* text) {
        QGuiApplication::clipboard()->setText(QString::fromUtf8(text));
        key(Qt::Key_V, Qt::ControlModifier);
    };
    struct Case {
        const char* name;
        std::string text;
        std::function<void()> edit;
        std::string expected;
        Pos cursor;
    };
    const std::vector<Case> cases = {
        {"typing inserts at the cursor",
         "abc\ndef\n",
         [&] {
             v.SetCursorPosition({0, 1});
             type("XY");
         },
         "aXYbc\ndef\n",
         {0, 3}},
        {"typing replaces the selection",
         "abc\ndef\n",
         [&] {
             // A backwards selection from {1, 1} to {0, 1} covers "bc\nd", and "Z" replaces it,
             // leaving "aZef".
             select({1, 1}, {0, 1});
             type("Z");
         },
         "aZef\n",
         {0, 2}},
        {"Backspace at a line start joins the lines",
         "abc\ndef\n",
         [&] {
             v.SetCursorPosition({1, 0});
             key(Qt::Key_Backspace);
         },
         "abcdef\n",
         {0, 3}},
        {"Backspace at the very start does nothing",
         "abc\n",
         [&] {
             v.SetCursorPosition({0, 0});
             key(Qt::Key_Backspace);
         },
         "abc\n",
         {0, 0}},
        {"Backspace removes a surrogate pair whole",
         "\xf0\x9f\x98\x80x\n",
         [&] {
             // The four-byte sequence takes two UTF-16 columns, so {0, 2} is just after it, and
             // one Backspace removes both units.
             v.SetCursorPosition({0, 2});
             key(Qt::Key_Backspace);
         },
         "x\n",
         {0, 0}},
        {"Delete at a line end joins the lines",
         "abc\ndef",
         [&] {
             // The text has no final break, and it still has none after the join.
             v.SetCursorPosition({0, 3});
             key(Qt::Key_Delete);
         },
         "abcdef",
         {0, 3}},
        {"Delete over lines",
         "l1\nl2\nl3\nl4\n",
         [&] {
             // Removes "1\nl2\nl", from after the first 'l' to after the 'l' of "l3", leaving
             // "l3".
             select({0, 1}, {2, 1});
             key(Qt::Key_Delete);
         },
         "l3\nl4\n",
         {0, 1}},
        {"Backspace over everything",
         "a\nb\n",
         [&] {
             // Select-all covers "a\nb", the plain text without the final break, so deleting it
             // leaves an empty line that still ends in a break.
             key(Qt::Key_A, Qt::ControlModifier);
             key(Qt::Key_Backspace);
         },
         "\n",
         {0, 0}},
        {"Enter splits the line",
         "abc\n",
         [&] {
             v.SetCursorPosition({0, 1});
             key(Qt::Key_Return);
         },
         "a\nbc\n",
         {1, 0}},
        {"paste of two lines",
         "abc\ndef\n",
         [&] {
             // "a" + "x\ny" + "bc": the cursor ends just after the pasted 'y', at {1, 1}.
             v.SetCursorPosition({0, 1});
             paste("x\ny");
         },
         "ax\nybc\ndef\n",
         {1, 1}},
        {"pasted CR LF breaks lines once",
         "abc\n",
         [&] {
             select({0, 1}, {0, 2});
             // The selected "b" is replaced. Each CR LF pair gives one break, and the cursor ends
             // after the last one at {2, 0}.
             paste("x\r\ny\r\n");
         },
         "ax\ny\nc\n",
         {2, 0}},
        {"cut",
         "abc\ndef\n",
         [&] {
             select({0, 1}, {1, 2});
             key(Qt::Key_X, Qt::ControlModifier);
             QCOMPARE(Clipboard(), QStringLiteral("bc\nde"));
         },
         "af\n",
         {0, 1}},
        // An edited Latin-1 line keeps its characters, written as UTF-8; its untouched
        // neighbours and untouched pieces keep their bytes.
        {"typing in a Latin-1 line",
         "x\nprot\xe9ine\n",
         [&] {
             // Column 8 is the end of the eight-character Latin-1 line; typing there rewrites the
             // whole line in UTF-8.
             v.SetCursorPosition({1, 8});
             type("s");
         },
         "x\nprot\xc3\xa9ines\n",
         {1, 9}},
        {"typing beside a Latin-1 line",
         "x\nprot\xe9ine\n",
         [&] { type("A"); },
         "Ax\nprot\xe9ine\n",
         {0, 1}},
        {"Enter after a Latin-1 line",
         "prot\xe9ine\n",
         [&] {
             v.SetCursorPosition({0, 8});
             // The line itself is not changed, so it keeps its single Latin-1 byte, and only a
             // break is added after it.
             key(Qt::Key_Enter);
         },
         "prot\xe9ine\n\n",
         {1, 0}},
        // "\xc3\xa9" alone would read as UTF-8: the piece shown as Latin-1 is written as UTF-8.
        {"split of a Latin-1 line into a UTF-8-looking piece",
         "\xc3\xa9\xe9\n",
         [&] {
             // The line is not well-formed, so it shows three Latin-1 characters, and {0, 2}
             // splits after the first two. The untouched tail keeps its one byte.
             v.SetCursorPosition({0, 2});
             key(Qt::Key_Return);
         },
         "\xc3\x83\xc2\xa9\n\xe9\n",
         {1, 0}},
        {"typing non-ASCII",
         "ab",
         [&] {
             v.SetCursorPosition({0, 1});
             // The two UTF-8 bytes make a single character, so the cursor moves only to column 2,
             // and the text still has no final break.
             type("\xc3\xa9");
         },
         "a\xc3\xa9"
         "b",
         {0, 2}},
    };
    // One view serves every case, so each SetText must also reset the previous case's edits,
    // cursor and selection.
    for (const Case& c : cases) {
        v.SetText(c.text);
        QVERIFY2(v.Text() == c.text, c.name);  // unedited: the very bytes
        const QString shownBefore = v.toPlainText();
        c.edit();
        QVERIFY2(v.Text() == c.expected, c.name);
        // OriginalText keeps the bytes last given to SetText, whatever the edits did.
        QVERIFY2(v.OriginalText() == c.text, c.name);
        // An edit that changed nothing, such as Backspace at the very start, must not count as an
        // edit.
        QVERIFY2(v.IsEdited() == (c.expected != c.text), c.name);
        QVERIFY2(v.CursorPosition() == c.cursor, c.name);
        QVERIFY2(!v.HasSelection(), c.name);
        CompareWithFreshView(v, c.name);
        if (c.expected == c.text) {
            QVERIFY2(v.toPlainText() == shownBefore, c.name);
        }
    }
    // An edited Latin-1 line shows the same characters as before, plus what was typed.
    v.SetText("prot\xe9ine\n");
    v.SetCursorPosition({0, 8});
    type("s");
    QCOMPARE(v.Line(0), QStringLiteral("prot") + QChar(0xE9) + QStringLiteral("ines"));
    // A new listing drops the edits.
    v.SetText("new\n");
    QVERIFY(!v.IsEdited());
    QCOMPARE(v.Text(), std::string("new\n"));
    QCOMPARE(v.Line(0), QStringLiteral("new"));
}

void ListingViewTest::editsKeepTheIndexAcrossStrides() {
    // Edits far apart in a listing of many lines, mixed UTF-8 and Latin-1, each checked against
    // a fresh view of the resulting bytes.
    std::string text;
    // Even lines are Latin-1 with a tab, and odd lines are UTF-8 with a four-byte sequence, over
    // 500 lines.
    for (int i = 0; i < 500; ++i) {
        text += i % 2 == 0 ? "r" + std::to_string(i) + "\t\xe9\n"
                           : "\xc3\xa9\xf0\x9f\x98\x80" + std::to_string(i) + "\n";
    }
    auto view = ShownView(text);
    ListingView& v = *view;
    struct Step {
        const char* name;
        Pos from;
        Pos to;
        QString text;
    };
    const Step steps[] = {
        {"type on a stride's last line", {63, 1}, {63, 1}, QStringLiteral("abc")},
        {"split a line", {10, 2}, {10, 2}, QStringLiteral("\n")},
        {"join two lines", {129, 0}, {128, 7}, QString()},
        {"remove a hundred lines", {150, 1}, {250, 2}, QStringLiteral("-")},
        {"paste many lines", {5, 0}, {5, 0}, QStringLiteral("p\n").repeated(70)},
        {"replace lines by as many", {300, 0}, {302, 1}, QStringLiteral("a\nb\nc")},
        {"edit the last line",
         {v.LineCount() - 1, 0},
         {v.LineCount() - 1, 0},
         QStringLiteral("end")},
    };
    for (const Step& s : steps) {
        const QString before = v.toPlainText();
        // The offsets are taken before the edit, with min and max so that a range given end-first
        // still gives a <= b.
        const qsizetype a = v.OffsetOf(std::min(s.from, s.to));
        const qsizetype b = v.OffsetOf(std::max(s.from, s.to));
        v.ReplaceRange(s.from, s.to, s.text);
        // The expected text is the old text with [a, b) replaced by the step's text.
        QVERIFY2(v.toPlainText() == before.left(a) + s.text + before.mid(b), s.name);
        // Steps run in sequence on the same view, so each step's positions refer to the lines left
        // by the steps before it.
        CompareWithFreshView(v, s.name);
    }
}

}  // namespace corvane::ui::testing
