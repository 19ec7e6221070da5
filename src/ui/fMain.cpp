#include "ui/fMain.h"
#include "ui/trackopening.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>
#include <utility>

#include "map/layout.h"
#include "ui/About.h"
#include "ui/GeneList.h"
#include "ui/colourpicker.h"
#include "ui/errorguard.h"
#include "ui/fidlist.h"
#include "ui/imageexport.h"
#include "ui/importdialog.h"
#include "ui/locusbox.h"
#include "ui/mapnavigation.h"
#include "ui/mapstrips.h"
#include "ui/mapwidgets.h"
#include "ui/menus.h"
#include "ui/rangespinbox.h"
#include "ui/regionswindow.h"
#include "ui/style.h"

namespace corvane::ui {

namespace {

// The window's design width; right-anchored controls keep their distance from the right edge
// that they have at this width.
constexpr int kDesignClientWidth = 694;
constexpr int kDesignClientHeight = 726;
constexpr int kScaleLabelLeft = 576;
constexpr int kToolBarHeight = 40;
// A window too narrow for the tool bar's one row gets more rows, this far apart.
constexpr int kToolBarRowPitch = 30;
// Digits the range fields show in full: every value of a signed 32-bit field.
constexpr int kRangeDigits = 10;
// The design's gap between neighbouring controls of the tool bar.
constexpr int kToolBarGap = 6;

QLabel* PlacedLabel(QWidget* parent, const char* name, const char* text, int left, int top) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setObjectName(QString::fromUtf8(name));
    label->move(left, top);
    label->adjustSize();
    return label;
}

template <class Widget>
Widget* Placed(Widget* widget, const char* name, int left, int top, int width, int height) {
    widget->setObjectName(QString::fromUtf8(name));
    widget->setGeometry(left, top, width, height);
    return widget;
}

// The last pixel column a control shows something in: for a label, the end of its caption
// without trailing blanks.
int ShownRight(const QWidget& control) {
    if (const auto* label = qobject_cast<const QLabel*>(&control)) {
        const QString shown = label->text().trimmed();
        return label->x() + label->contentsRect().left() +
               label->fontMetrics().horizontalAdvance(shown) - 1;
    }
    return control.geometry().right();
}

QAction* NamedAction(QMenu* menu, const char* name, const QString& text) {
    QAction* action = menu->addAction(text);
    action->setObjectName(QString::fromUtf8(name));
    return action;
}

std::optional<viewer::MouseButton> ButtonOf(const QMouseEvent& event) {
    switch (event.button()) {
        case Qt::LeftButton:
            return viewer::MouseButton::Left;
        case Qt::RightButton:
            return viewer::MouseButton::Right;
        case Qt::MiddleButton:
            return viewer::MouseButton::Middle;
        default:
            return std::nullopt;
    }
}

// The keys and the buttons held (at a release, the released button is no longer held).
viewer::ShiftState ShiftOf(const QMouseEvent& event, bool doubleClick) {
    viewer::ShiftState s;
    const Qt::KeyboardModifiers keys = event.modifiers();
    const Qt::MouseButtons buttons = event.buttons();
    s.shift = keys.testFlag(Qt::ShiftModifier);
    s.alt = keys.testFlag(Qt::AltModifier);
    s.ctrl = keys.testFlag(Qt::ControlModifier);
    s.left = buttons.testFlag(Qt::LeftButton);
    s.right = buttons.testFlag(Qt::RightButton);
    s.middle = buttons.testFlag(Qt::MiddleButton);
    s.doubleClick = doubleClick;
    return s;
}

// The pixel under the pointer (positions may be fractional on scaled screens).
QPoint PixelOf(const QMouseEvent& event) {
    const QPointF p = event.position();
    return {static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y()))};
}

}  // namespace

TForm1::TForm1(std::string programFolder, std::string executablePath, tracks::RecordStore* records,
               QWidget* parent)
    : QMainWindow(parent),
      viewer_(std::make_unique<viewer::Viewer>(*this, std::move(programFolder),
                                               std::move(executablePath), records)) {
    setObjectName(QStringLiteral("Form1"));
    setFont(DesignFont());
    setWindowTitle(QString::fromStdString(viewer_->Caption()));

    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    setCentralWidget(central);
    CreateToolBar();
    CreateMapArea();
    column->addWidget(Panel1_);
    column->addWidget(PlaceStrips(central, panScroll_, namesStrip_, rulerStrip_), 1);

    statusText_ = new QLabel(this);
    statusText_->setObjectName(QStringLiteral("StatusText"));
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    statusBar()->addWidget(statusText_, 1);

    Timer1_ = new QTimer(this);
    Timer1_->setObjectName(QStringLiteral("Timer1"));
    Timer1_->setSingleShot(true);
    connect(Timer1_, &QTimer::timeout, this, [this] {
        Guarded([this] { viewer_->Timer1Timer(); });
        // The genes' names are indexed on a thread of their own, ready when the user first types
        // a name; start-up did not wait for them.
        Guarded([this] { viewer_->PrepareGenes(); });
        // With the first picture on screen, the folder menus fill while the user looks at it.
        if (menuFill_ != nullptr) {
            menuFill_->Start(folderMenus_);
        }
        // Start-up is complete and its first picture on screen: what it had to say, over it.
        ReleaseHeldMessages();
    });

    idleWork_ = new QTimer(this);
    idleWork_->setObjectName(QStringLiteral("IdleWork"));
    idleWork_->setSingleShot(true);
    idleWork_->setInterval(0);
    connect(idleWork_, &QTimer::timeout, this,
            [this] { Guarded([this] { viewer_->ExtendBand(); }); });

    CreateDesignMenus();
    setAcceptDrops(true);
    resize(kDesignClientWidth, kDesignClientHeight);
    FIDs_ = new TFIDs(this);
    FIDs_->onStatus = [this](const std::string& pasted) {
        const selection::ListSearchCounts counts = viewer_->CountListSearch(pasted);
        return counts.byId + counts.byName + counts.notFound == 0 ? std::string() : counts.Text();
    };
    ApplyPalette();

    Guarded([this] { viewer_->FormCreate(); });

    // The menus are complete also after a failed start-up: whatever folders were found, the
    // history menu and Help.
    CreateGeneratedMenus();
    RangeControlsChanged();
}

TForm1::~TForm1() {
    if (opening_)
        opening_->poll->stop();
    // Children are destroyed after the viewer; none of their events may reach it.
    panScroll_->onResize = nullptr;
    Panel1_->onResize = nullptr;
    for (RangeSpinBox* spin : {seFirstnt_, seLastnt_}) {
        spin->onTextEdited = nullptr;
        spin->onStep = nullptr;
        spin->onLeave = nullptr;
    }
    for (MapMouseWidget* widget :
         {static_cast<MapMouseWidget*>(Image_), static_cast<MapMouseWidget*>(labImage_)}) {
        widget->onPress = nullptr;
        widget->onDoubleClick = nullptr;
        widget->onMove = nullptr;
        widget->onRelease = nullptr;
        navigation_->Unwire(*widget);
    }
    locusBox_->onGo = nullptr;
    locusBox_->onComplete = nullptr;
    locusBox_->onGoToGene = nullptr;
    locusBox_->onLeave = nullptr;
    FIDs_->onStatus = nullptr;
    locusBox_->onAddRegion = nullptr;
    labImage_->regionBands = nullptr;
    Timer1_->stop();
    idleWork_->stop();
    panScroll_->ScrollBar()->blockSignals(true);
    // The picture shows the viewer's canvas: it lets go of it before the viewer goes.
    Image_->ReleaseBand();
    // The names come from the viewer: none is asked for once it is gone.
    namesStrip_->SetMap(map::Geometry(), false);
}

void TForm1::ApplyPalette() {
    const map::Palette colours = SystemPalette(palette());
    ColorBox1_->SetPalette(colours);
    if (FIDs_ != nullptr) {
        FIDs_->ColorBox1()->SetPalette(colours);
    }
    Guarded([&] { viewer_->SetPalette(colours); });
}

void TForm1::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // The window's palette follows the application's: a change of theme arrives here.
    if (event->type() == QEvent::PaletteChange && ColorBox1_ != nullptr) {
        ApplyPalette();
    }
}

void TForm1::CreateToolBar() {
    Panel1_ = new ToolPanel(centralWidget());
    Panel1_->setObjectName(QStringLiteral("Panel1"));
    Panel1_->setFixedHeight(kToolBarHeight);

    QLabel* label2 = PlacedLabel(Panel1_, "Label2", "Find Gene ID: ", 8, 14);
    edfgid_ = Placed(new QLineEdit(QStringLiteral("fg00001"), Panel1_), "edfgid", 83, 11, 78, 21);
    edfgid_->setEnabled(false);
    ColorBox1_ = Placed(new ColourPicker(Panel1_), "ColorBox1", 167, 11, 105, 22);
    ColorBox1_->setEnabled(false);
    btnQuickSearch_ = Placed(new QPushButton(QStringLiteral("Quick Search"), Panel1_),
                             "btnQuickSearch", 278, 10, 75, 25);
    btnQuickSearch_->setEnabled(false);
    connect(btnQuickSearch_, &QPushButton::clicked, this, [this] {
        Guarded([this] {
            viewer_->QuickSearch(edfgid_->text().toStdString(), ColorBox1_->SelectedColour());
        });
    });

    // The range fields show every digit of the largest value a field can hold (ten digits);
    // where that is wider than the design's 75 pixels, the controls to their right move along
    // with the design's gaps between them.
    QLabel* label4 = PlacedLabel(Panel1_, "Label4", "firstnt: ", 359, 13);
    seFirstnt_ = Placed(new RangeSpinBox(Panel1_), "seFirstnt", 396, 10, 75, 22);
    const int fieldWidth = std::max(75, seFirstnt_->WidthForDigits(kRangeDigits));
    seFirstnt_->resize(fieldWidth, 22);
    QLabel* label5 = PlacedLabel(Panel1_, "Label5", "lastnt:", 396 + fieldWidth + 6, 13);
    seLastnt_ = Placed(new RangeSpinBox(Panel1_), "seLastnt", label5->x() + 37, 10, fieldWidth, 22);

    WireRangeControl(*seFirstnt_, &viewer::Viewer::SetFirstText, &viewer::Viewer::StepFirst,
                     &viewer::Viewer::LeaveFirst);
    WireRangeControl(*seLastnt_, &viewer::Viewer::SetLastText, &viewer::Viewer::StepLast,
                     &viewer::Viewer::LeaveLast);

    lbScale_ = PlacedLabel(Panel1_, "lbScale", "Scale (nt/pixel): ", kScaleLabelLeft, 13);
    // The caption keeps the right edge that the design caption has, so a longer scale grows
    // to the left instead of running off the window.
    scaleRightMargin_ = std::max(0, kDesignClientWidth - (kScaleLabelLeft + lbScale_->width()));
    // Zooms to the middle half of the shown range.
    Button1_ = Placed(new QPushButton(QStringLiteral("Zoom in"), Panel1_), "Button1",
                      seLastnt_->x() + fieldWidth + 6, 9, 50, 25);
    connect(Button1_, &QPushButton::clicked, this,
            [this] { Guarded([this] { viewer_->Button1Click(); }); });
    Panel1_->onResize = [this] { PlaceScaleLabel(); };

    // Where a caption is wider in the window's face than the design allowed for, the controls
    // after it move right just enough that none covers what the one before it shows (a
    // caption's trailing blank may lie under the field it names).
    QWidget* const order[] = {label2,     edfgid_, ColorBox1_, btnQuickSearch_, label4,
                              seFirstnt_, label5,  seLastnt_,  Button1_};
    for (std::size_t i = 1; i < std::size(order); ++i) {
        const int room = ShownRight(*order[i - 1]) + 1;
        if (order[i]->x() < room) {
            order[i]->move(room, order[i]->y());
        }
    }

    // The groups that keep together when a narrow window wraps the tool bar, each a caption with
    // its control or a control alone, at their places in the one-row design.
    const std::vector<std::vector<QWidget*>> groups = {
        {label2, edfgid_, ColorBox1_, btnQuickSearch_},
        {label4, seFirstnt_},
        {label5, seLastnt_},
        {Button1_}};
    toolGroups_.clear();
    for (const auto& members : groups) {
        ToolGroup group;
        group.left = members.front()->x();
        group.right = ShownRight(*members.back());
        for (QWidget* w : members) {
            group.members.emplace_back(w, w->pos());
        }
        toolGroups_.push_back(std::move(group));
    }

    // The locus box after "Zoom in", in the room left before the scale caption.
    locusBox_ = new LocusBox(Panel1_, centralWidget(),
                             Button1_->geometry().right() + 1 + kToolBarGap, 11, 21);
    locusBox_->onGo = [this](const std::string& text) {
        LocusReply reply;
        Guarded([&] {
            std::vector<viewer::Locus> choices;
            reply.problem = viewer_->GoToLocus(text, &choices);
            for (const viewer::Locus& l : choices) {
                reply.choices.push_back(
                    {QString::fromStdString(l.geneId),
                     QString::fromStdString(l.name + ":" + std::to_string(l.first) + "-" +
                                            std::to_string(l.last)),
                     l.geneId});
            }
        });
        return reply;
    };
    locusBox_->onComplete = [this](const std::string& text) {
        std::vector<LocusOption> options;
        Guarded([&] {
            for (const genome::GeneMatch& m : viewer_->CompleteLocus(text)) {
                options.push_back(
                    {QString::fromUtf8(m.text.data(), static_cast<int>(m.text.size())),
                     QString::fromStdString(std::string(m.chromosome) + "  " + std::string(m.id)),
                     std::string(m.id)});
            }
        });
        return options;
    };
    locusBox_->onGoToGene = [this](const std::string& id) {
        std::string problem;
        Guarded([&] { problem = viewer_->GoToGene(id); });
        return problem;
    };
    locusBox_->onLeave = [this] { labImage_->setFocus(Qt::OtherFocusReason); };
    locusBox_->onAddRegion = [this](const std::string& text) {
        std::string problem;
        Guarded([&] { problem = viewer_->AddViewRegion(text); });
        return problem;
    };

    // The window is never narrower than the tool bar with the widest scale caption there can
    // be between "Zoom in" and the caption's right margin, so no control ever covers another.
    const QString shown = lbScale_->text();
    lbScale_->setText(QString::fromStdString(map::ScaleCaption(INT32_MAX)));
    lbScale_->adjustSize();
    widestCaption_ = lbScale_->width();
    lbScale_->setText(shown);
    lbScale_->adjustSize();
    // The narrowest tool bar holds its widest group, or the locus box and the widest caption, on
    // a row; a narrower window than the one-row design wraps onto more rows (PlaceScaleLabel).
    int narrowest = toolGroups_.front().left + TailWidth();
    for (const ToolGroup& g : toolGroups_) {
        narrowest =
            std::max(narrowest, toolGroups_.front().left + g.right - g.left + 1 + kToolBarGap);
    }
    Panel1_->setMinimumWidth(narrowest);
}

int TForm1::TailWidth() const {
    return LocusBox::kMinWidth + kToolBarGap + widestCaption_ + scaleRightMargin_;
}

void TForm1::WireRangeControl(RangeSpinBox& spin,
                              void (viewer::Viewer::*setText)(const std::string&),
                              void (viewer::Viewer::*step)(int), void (viewer::Viewer::*leave)()) {
    // After every user action the widgets show the model's texts again, so a refused or
    // corrected input never leaves a text on screen that the viewer does not hold.
    spin.onTextEdited = [this, setText](const std::string& text) {
        Guarded([&] { (*viewer_.*setText)(text); });
        RangeControlsChanged();
    };
    spin.onStep = [this, step](int steps) {
        Guarded([&] { (*viewer_.*step)(steps); });
        RangeControlsChanged();
    };
    spin.onLeave = [this, leave] {
        Guarded([&] { (*viewer_.*leave)(); });
        RangeControlsChanged();
    };
}

void TForm1::CreateMapArea() {
    panScroll_ = new MapPanel(centralWidget());
    panScroll_->setObjectName(QStringLiteral("panScroll"));
    Image_ = Placed(new MapPicture(panScroll_), "Image", 20, 20, 105, 105);
    labImage_ = Placed(new MapOverlay(panScroll_), "labImage", 20, 20, 105, 105);
    labImage_->raise();
    // The regions of interest over the picture, never in it.
    labImage_->regionBands = [this] { return &viewer_->ShownRegionBands(); };
    WireMapMouse(*Image_);
    WireMapMouse(*labImage_);
    navigation_ = new MapNavigation(*viewer_, *panScroll_, *labImage_);
    navigation_->Wire(*Image_);
    navigation_->Wire(*labImage_);
    panScroll_->ScrollBar()->raise();
    connect(panScroll_->ScrollBar(), &QScrollBar::valueChanged, this,
            [this](int position) { Guarded([&] { viewer_->VScrollBarChange(position); }); });
    namesStrip_ = new NamesStrip([this](int i) { return viewer_->Genome().ChromosomeName(i); },
                                 centralWidget());
    rulerStrip_ = new RulerStrip(centralWidget());
    // A right click on a track's lane (on the map or beside it on the names) offers its
    // settings.
    const auto laneMenu = [this](QWidget* widget, QPoint at, int mapRow) {
        const std::optional<std::string> entry = TrackAtRow(mapRow);
        if (!entry)
            return;
        QMenu menu(this);
        menu.setObjectName(QStringLiteral("LaneMenu"));
        // An opened file's lane offers its import into a menu folder instead: its settings
        // would be written into the cache's conversion, which is made again from the file.
        const int lane = viewer_->ShownGeometry().LaneAtRow(mapRow);
        const tracks::DisplayList& list = viewer_->DisplayList();
        if (lane >= 0 && lane < static_cast<int>(list.size()) &&
            list[static_cast<std::size_t>(lane)].IsFile()) {
            QAction* add = menu.addAction(QStringLiteral("Add to Menu..."));
            add->setObjectName(QStringLiteral("LaneAddToMenu"));
            if (menu.exec(widget->mapToGlobal(at)) == add)
                AddToMenuClick(*entry);
            return;
        }
        QAction* settings = menu.addAction(QStringLiteral("Track Settings..."));
        settings->setObjectName(QStringLiteral("LaneTrackSettings"));
        if (menu.exec(widget->mapToGlobal(at)) == settings)
            TrackSettingsClick(*entry);
    };
    labImage_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(labImage_, &QWidget::customContextMenuRequested, this,
            [this, laneMenu](QPoint at) { laneMenu(labImage_, at, at.y()); });
    namesStrip_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(namesStrip_, &QWidget::customContextMenuRequested, this, [this, laneMenu](QPoint at) {
        laneMenu(namesStrip_, at, at.y() + namesStrip_->Scroll());
    });
    panScroll_->onResize = [this] {
        // The resize arrives in the middle of the window's geometry pass: a failing redraw is
        // reported once the pass is over, and once for all the steps of a resize.
        const MessageDeferral deferred;
        Guarded([this] { viewer_->PanScrollResize(); });
    };
}

void TForm1::WireMapMouse(MapMouseWidget& widget) {
    auto press = [this](QMouseEvent* event, bool doubleClick) {
        const auto button = ButtonOf(*event);
        if (!button) {
            return;
        }
        const QPoint p = PixelOf(*event);
        Guarded(
            [&] { viewer_->ImageMouseDown(*button, ShiftOf(*event, doubleClick), p.x(), p.y()); });
    };
    widget.onPress = [press](QMouseEvent* event) { press(event, false); };
    widget.onDoubleClick = [press](QMouseEvent* event) { press(event, true); };
    widget.onMove = [this](QMouseEvent* event) {
        const QPoint p = PixelOf(*event);
        Guarded([&] { viewer_->ImageMouseMove(ShiftOf(*event, false), p.x(), p.y()); });
    };
    widget.onRelease = [this](QMouseEvent* event) {
        const auto button = ButtonOf(*event);
        if (!button) {
            return;
        }
        const QPoint p = PixelOf(*event);
        Guarded([&] { viewer_->ImageMouseUp(*button, ShiftOf(*event, false), p.x(), p.y()); });
    };
}

void TForm1::CreateDesignMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("File"));
    file->setObjectName(QStringLiteral("File1"));
    QAction* saveGenomeMap = NamedAction(file, "SaveGenomeMap1", QStringLiteral("Save Genome Map"));
    connect(saveGenomeMap, &QAction::triggered, this,
            [this] { Guarded([this] { viewer_->SaveGenomeMap1Click(); }); });
    QAction* saveMap = NamedAction(file, "SaveMap1", QStringLiteral("Save Screen Map"));
    connect(saveMap, &QAction::triggered, this,
            [this] { Guarded([this] { viewer_->SaveMap1Click(); }); });
    QAction* exportImage =
        NamedAction(file, "ExportMapImage1", QStringLiteral("Export Map Image..."));
    connect(exportImage, &QAction::triggered, this, [this] { ExportMapImage1Click(); });
    QAction* openTrackFile =
        NamedAction(file, "OpenTrackFile1", QStringLiteral("Open Track File..."));
    connect(openTrackFile, &QAction::triggered, this, [this] { OpenTrackFile1Click(); });
    QAction* importTrack = NamedAction(file, "ImportTrack1", QStringLiteral("Import Track..."));
    connect(importTrack, &QAction::triggered, this, [this] { ImportTrack1Click(); });
    QAction* importGenome = NamedAction(file, "ImportGenome1", QStringLiteral("Import Genome..."));
    connect(importGenome, &QAction::triggered, this, [this] { ImportGenome1Click(); });
    QAction* trackSettings =
        NamedAction(file, "TrackSettings1", QStringLiteral("Track Settings..."));
    connect(trackSettings, &QAction::triggered, this, [this] { TrackSettingsClick(); });
    file->addSeparator()->setObjectName(QStringLiteral("N8"));
    exagerate1_ = NamedAction(file, "exagerate1", QStringLiteral("exagerate"));
    exagerate1_->setCheckable(true);
    connect(exagerate1_, &QAction::triggered, this, [this] {
        Guarded([this] { viewer_->Exagerate1Click(); });
        exagerate1_->setChecked(viewer_->Exaggerate());
    });
    // Records of unchanged track files stand in for their text; unchecked, every redraw reads
    // the text. Disabled when the environment switched records off for the process.
    QAction* records = NamedAction(file, "TrackRecords1", QStringLiteral("Keep Track Records"));
    records->setCheckable(true);
    records->setChecked(viewer_->TrackRecords());
    records->setEnabled(viewer_->TrackRecords());
    connect(records, &QAction::triggered, this, [this](bool on) { viewer_->SetTrackRecords(on); });
    file->addSeparator()->setObjectName(QStringLiteral("N7"));
    QAction* exit = NamedAction(file, "Exit1", QStringLiteral("E&xit"));
    connect(exit, &QAction::triggered, this, &QWidget::close);

    Search1_ = menuBar()->addMenu(QStringLiteral("Search"));
    Search1_->setObjectName(QStringLiteral("Search1"));
    Search1_->menuAction()->setEnabled(false);
    QAction* search2 = NamedAction(Search1_, "Search2", QStringLiteral("Search..."));
    connect(search2, &QAction::triggered, this,
            [this] { Guarded([this] { viewer_->Search2Click(); }); });
    QAction* regions = NamedAction(Search1_, "Regions1", QStringLiteral("Regions..."));
    connect(regions, &QAction::triggered, this, [this] {
        RegionsWindow& window = Regions();
        window.show();
        window.raise();
        window.activateWindow();
    });
    Search1_->addSeparator()->setObjectName(QStringLiteral("N6"));
}

void TForm1::CreateGeneratedMenus() {
    trackClick_ = [this](const std::vector<std::string>& parents, const std::string& caption,
                         const std::string& hint) {
        Guarded([&] { viewer_->TrackMenuClick(parents, caption, hint); });
    };
    menuSource_ = [this](const std::vector<std::string>& captions) {
        const std::vector<viewer::MenuNode>* items = nullptr;
        Guarded([&] { items = viewer_->MenuItems(captions); });
        return items;
    };
    folderMenus_ = AddFolderMenus(*menuBar(), viewer_->FolderMenus(), menuSource_, trackClick_);
    menuFill_ = new BackgroundMenuFill(this);

    historyMenu_ = menuBar()->addMenu(QStringLiteral("Reset"));
    historyMenu_->setObjectName(QStringLiteral("HistoryMenu"));
    undoGeneDisplay_ =
        NamedAction(historyMenu_, "UndoLastGeneDisplay1", QStringLiteral("Undo Last Gene Display"));
    undoZoom_ = NamedAction(historyMenu_, "UndoLastZoom1", QStringLiteral("Undo Last Zoom"));
    zoomFullyOut_ = NamedAction(historyMenu_, "ZoomFullyOut1", QStringLiteral("Zoom Fully Out"));
    reset_ = NamedAction(historyMenu_, "Reset1", QStringLiteral("Reset"));
    connect(undoGeneDisplay_, &QAction::triggered, this,
            [this] { Guarded([this] { viewer_->UndoLastGeneDisplay(); }); });
    connect(undoZoom_, &QAction::triggered, this,
            [this] { Guarded([this] { viewer_->UndoLastZoom(); }); });
    connect(zoomFullyOut_, &QAction::triggered, this,
            [this] { Guarded([this] { viewer_->ZoomFullyOut(); }); });
    connect(reset_, &QAction::triggered, this, [this] { Guarded([this] { viewer_->Reset(); }); });
    connect(historyMenu_, &QMenu::aboutToShow, this, [this] { UpdateHistoryMenu(); });
    UpdateHistoryMenu();

    QMenu* help = menuBar()->addMenu(QStringLiteral("Help"));
    help->setObjectName(QStringLiteral("Help1"));
    QAction* about = NamedAction(help, "About1", MenuText(viewer_->HelpAboutCaption()));
    connect(about, &QAction::triggered, this, [this] {
        if (aboutBox_ != nullptr) {
            aboutBox_->exec();
        }
    });
}

void TForm1::UpdateHistoryMenu() {
    Guarded([this] {
        const viewer::HistoryMenuState state = viewer_->UpdateHistoryMenu();
        undoGeneDisplay_->setEnabled(state.undoLastGeneDisplay);
        undoZoom_->setEnabled(state.undoLastZoom);
        zoomFullyOut_->setEnabled(state.zoomFullyOut);
        reset_->setEnabled(state.reset);
    });
}

void TForm1::PlaceScaleLabel() {
    // The groups in order, each on the row it fits; then the locus box and the scale caption,
    // on the last row if they fit there, else on a row of their own. A longer caption may move
    // them to their own row, a shorter one takes them back only when the width changes: the
    // tool bar's height follows the caption one way only, so a redraw that changes the caption
    // and the map's height cannot go back and forth.
    const int width = Panel1_->width();
    const bool widthChanged = width != toolBarWidth_;
    toolBarWidth_ = width;
    const int start = toolGroups_.empty() ? 0 : toolGroups_.front().left;
    int row = 0;
    int end = -1;  // the last column used on the row; -1: the row is empty
    int previousRight = 0;
    for (const ToolGroup& g : toolGroups_) {
        int left = end < 0 ? g.left : end + (g.left - previousRight);
        if (end >= 0 && left + (g.right - g.left) >= width - kToolBarGap) {
            ++row;
            left = start;
        }
        for (const auto& [w, at] : g.members) {
            w->move(left + at.x() - g.left, at.y() + row * kToolBarRowPitch);
        }
        end = left + g.right - g.left;
        previousRight = g.right;
    }
    lbScale_->adjustSize();
    const int tail = LocusBox::kMinWidth + kToolBarGap + lbScale_->width() + scaleRightMargin_;
    const bool ownRow = end >= 0 && end + 1 + kToolBarGap + tail > width;
    tailOwnRow_ = ownRow || (tailOwnRow_ && !widthChanged);
    if (tailOwnRow_) {
        ++row;
        end = start - 1 - kToolBarGap;
    }
    lbScale_->move(std::max(0, width - scaleRightMargin_ - lbScale_->width()),
                   13 + row * kToolBarRowPitch);
    if (locusBox_ != nullptr) {
        locusBox_->MoveTo(end + 1 + kToolBarGap, 11 + row * kToolBarRowPitch);
        locusBox_->Fit(lbScale_->x() - kToolBarGap);
    }
    Panel1_->setFixedHeight(kToolBarHeight + row * kToolBarRowPitch);
}

std::string TForm1::StatusText() const {
    return statusText_->text().toStdString();
}

}  // namespace corvane::ui
