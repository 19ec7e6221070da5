// The main window's messages and modal dialogs: the warnings and errors the viewer raises (held
// during start-up until the window shows its first picture), the gene list dialog and the ID-list
// dialog.

#include <QCoreApplication>
#include <QShowEvent>
#include <QTimer>

#include "ui/GeneList.h"
#include "ui/errorguard.h"
#include "ui/fMain.h"
#include "ui/fidlist.h"

namespace corvane::ui {

// --- messages ------------------------------------------------------------------------------------

void TForm1::ShowWarning(const std::string& text) {
    Say(MessageKind::Warning, text);
}

void TForm1::ShowError(const std::string& text) {
    Say(MessageKind::Error, text);
}

void TForm1::Say(MessageKind kind, const std::string& text) {
    // A modal box during start-up would stand alone on the screen and hold start-up (the gene
    // lists and statistics it writes) until it is answered: it waits for the shown window.
    if (holdMessages_) {
        heldMessages_.emplace_back(kind, text);
        return;
    }
    ShowMessage(kind, text);
}

void TForm1::ReleaseHeldMessages() {
    if (!holdMessages_ || !isVisible()) {
        return;
    }
    holdMessages_ = false;
    const auto held = std::move(heldMessages_);
    heldMessages_.clear();
    for (const auto& [kind, text] : held) {
        ShowMessage(kind, text);
    }
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Start-up ended before the window showed (its timer ran while the window was hidden): the
    // messages follow once the window is on screen.
    if (holdMessages_ && !Timer1_->isActive()) {
        QTimer::singleShot(0, this, [this] { ReleaseHeldMessages(); });
    }
}

// --- dialogs -------------------------------------------------------------------------------------

TGeneListDlg& TForm1::GeneListDialog() {
    if (geneListDlg_ == nullptr) {
        geneListDlg_ = new TGeneListDlg(this);
    }
    if (geneListDlg_->ListingFolder().isEmpty()) {
        geneListDlg_->SetListingFolder(QString::fromStdString(viewer_->Folders().program));
    }
    return *geneListDlg_;
}

bool TForm1::ShowGeneListDialog(const std::string& listing, const viewer::SelectionRegion& region) {
    TGeneListDlg& dialog = GeneListDialog();
    dialog.SetInputs(listing, region);
    dialog.onSaveSeqs = [this] {
        std::string said;
        Guarded([&] { said = viewer_->BtnSaveSeqsClick(); });
        return said;
    };
    dialog.onAddRegions = [this, region] {
        std::string said;
        const std::size_t before = viewer_->Regions().Size();
        Guarded([&] { said = viewer_->AddSelectionRegions(region, {}); });
        const std::size_t added = viewer_->Regions().Size() - before;
        const std::string count =
            "Added " + std::to_string(added) + (added == 1 ? " region." : " regions.");
        return said.empty() ? count : count + " " + said;
    };
    if (geneListRunner_) {
        geneListRunner_(dialog);
    } else {
        dialog.exec();
    }
    dialog.onSaveSeqs = nullptr;
    dialog.onAddRegions = nullptr;
    return dialog.ZoomRequested();
}

std::optional<viewer::IdListRequest> TForm1::ShowIdListDialog() {
    if (FIDs_->exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    // The map repaints where the dialog was before the search starts.
    QCoreApplication::processEvents();
    return FIDs_->Request();
}

}  // namespace corvane::ui
