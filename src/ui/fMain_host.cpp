// The main window's side of ViewerHost: what the viewer asks of the window (the picture and its
// strips, the layout, the range controls, the status bar, the overlay, the menus).

#include "ui/fMain.h"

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
#include "ui/style.h"

namespace corvane::ui {

// --- ViewerHost ------------------------------------------------------------------------------

void TForm1::BeginBusy() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void TForm1::EndBusy() {
    QApplication::restoreOverrideCursor();
}

void TForm1::ShowMap(const map::MapCanvas& picture) {
    Image_->SetBand(picture);
    // The outline and a place's mark belonged to the picture they were drawn over.
    labImage_->ClearOutline();
    labImage_->ClearMark();
    // The regions' bands follow the new picture's range and rows.
    if (!viewer_->Regions().Empty()) {
        labImage_->update();
    }
    UpdateStrips(&picture);
}

void TForm1::UpdateStrips(const map::MapCanvas* shown) {
    if (shown != nullptr) {
        const bool onScreen = shown->Width() > 0 && shown->Height() > 0;
        namesStrip_->SetMap(viewer_->Geometry(), onScreen);
        rulerStrip_->SetMap(viewer_->Geometry(), onScreen);
    }
    namesStrip_->SetScroll(panScroll_->ScrollBar()->value());
}

void TForm1::ShowMapRows(const map::MapCanvas& band) {
    Image_->SetBand(band);
}

void TForm1::ApplyLayout(const map::Layout& layout) {
    Image_->setGeometry(0, -layout.scrollPosition, layout.width, layout.height);
    labImage_->setGeometry(0, -layout.scrollPosition, layout.width, layout.height);
    QScrollBar* bar = panScroll_->ScrollBar();
    {
        // The layout places the map itself (at its top, or where a zoom keeps it); the bar must
        // not report the move.
        const QSignalBlocker block(bar);
        if (layout.scrollBarVisible) {
            bar->setRange(0, layout.scrollMax);
            bar->setPageStep(layout.scrollPage);
            bar->setSingleStep(layout.scrollStep);
        }
        bar->setValue(layout.scrollPosition);
        bar->setVisible(layout.scrollBarVisible);
    }
    SetScaleCaption(map::ScaleCaption(layout.scale));
    UpdateStrips(nullptr);
}

void TForm1::SetScaleCaption(const std::string& caption) {
    lbScale_->setText(QString::fromStdString(caption));
    PlaceScaleLabel();
}

void TForm1::RangeControlsChanged() {
    seFirstnt_->ShowText(viewer_->First().Text());
    seLastnt_->ShowText(viewer_->Last().Text());
    // The view went elsewhere: a message about a locus that named no place is past.
    if (locusBox_ != nullptr) {
        locusBox_->ClearMessage();
    }
}

void TForm1::SetSampleGeneId(const std::string& id) {
    if (!id.empty()) {
        edfgid_->setText(QString::fromStdString(id));
    }
}

void TForm1::EnableSearch() {
    edfgid_->setEnabled(true);
    ColorBox1_->SetColourTable(viewer_->Genome().colourTable);
    if (FIDs_ != nullptr)
        FIDs_->ColorBox1()->SetColourTable(viewer_->Genome().colourTable);
    ColorBox1_->setEnabled(true);
    btnQuickSearch_->setEnabled(true);
    Search1_->menuAction()->setEnabled(true);
}

viewer::PanelSize TForm1::PanelClientSize() const {
    return {panScroll_->width(), panScroll_->height()};
}

void TForm1::ArmStartupTimer(int milliseconds) {
    Timer1_->start(milliseconds);
}

void TForm1::RequestIdleWork() {
    if (!idleWork_->isActive()) {
        idleWork_->start();
    }
}

void TForm1::SetImageTop(int top) {
    Image_->move(0, top);
    labImage_->move(0, top);
    UpdateStrips(nullptr);
}

std::int64_t TForm1::MapRowsLimit() const {
    // The picture and the overlay are as tall as the map; Qt caps a widget's height here.
    return QWIDGETSIZE_MAX;
}

void TForm1::SetStatusText(const std::string& text) {
    statusText_->setText(QString::fromStdString(text));
}

void TForm1::ShowSelectionOutline(viewer::Point from, viewer::Point to) {
    labImage_->SetOutline(QPoint(from.x, from.y), QPoint(to.x, to.y));
}

void TForm1::ClearSelectionOutline() {
    labImage_->ClearOutline();
}

void TForm1::RevealMapArea(int left, int top, int right, int bottom) {
    navigation_->Reveal(left, top, right, bottom);
}

void TForm1::FolderMenuChanged(std::size_t index, bool created) {
    const std::vector<viewer::MenuNode>& folders = viewer_->FolderMenus();
    if (index >= folders.size() || (!created && index >= folderMenus_.size())) {
        return;
    }
    QMenu* menu = FolderMenu(*menuBar(), folders[index], menuSource_, trackClick_);
    const auto at = folderMenus_.begin() + static_cast<std::ptrdiff_t>(index);
    if (created) {
        QAction* before =
            at != folderMenus_.end() ? (*at)->menuAction() : historyMenu_->menuAction();
        menuBar()->insertMenu(before, menu);
        folderMenus_.insert(at, menu);
        return;
    }
    QMenu* old = *at;
    menuBar()->insertMenu(old->menuAction(), menu);
    menuBar()->removeAction(old->menuAction());
    old->deleteLater();
    *at = menu;
}

}  // namespace corvane::ui
