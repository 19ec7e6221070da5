#pragma once
// Track Settings...: the colour of a track on display (header 1 of its file) and, for a graph,
// its value range (header 2: auto, the file's minimum to maximum, or given ends), written into
// the track file itself. Reading the values for "auto" and rewriting the file run off the
// interface thread; the dialog is accepted when the file is written.

#include <QDialog>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "text/textlist.h"
#include "tracks/track_look.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace corvane::ui {

class ColourPicker;

class TrackSettingsDialog : public QDialog {
    Q_OBJECT
  public:
    // programFolder: native, ending in '/'. entries: the tracks on display (display-list
    // entries); current: the one shown first. colourTable: the genome's colour aliases.
    TrackSettingsDialog(std::string programFolder, const std::vector<std::string>& entries,
                        const std::string& current, const text::TextList& colourTable,
                        QWidget* parent = nullptr);
    ~TrackSettingsDialog() override;

    // Shows the settings of entry i of the list.
    void SelectTrack(int index);
    // Writes the settings shown into the track file (off the interface thread); a failure
    // shows its reason in the dialog and keeps it open.
    void Apply();
    bool Running() const { return worker_.joinable(); }
    // The entry whose file was written, once accepted.
    const std::string& Entry() const { return entry_; }

    QComboBox* TrackBox() const { return track_; }
    ColourPicker* ColourBox() const { return colour_; }
    QComboBox* RangeBox() const { return range_; }
    QLineEdit* MinEdit() const { return min_; }
    QLineEdit* MaxEdit() const { return max_; }
    QLabel* StatusLabel() const { return status_; }
    QPushButton* OkButton() const { return ok_; }

  protected:
    void reject() override;

  private:
    void RangeChanged();
    void Poll();
    std::string PathOf(int index) const;

    std::string programFolder_;
    std::vector<std::string> entries_;
    tracks::TrackLook look_;  // as read from the file shown
    QComboBox* track_ = nullptr;
    ColourPicker* colour_ = nullptr;
    QLabel* colourNote_ = nullptr;
    QComboBox* range_ = nullptr;
    QLineEdit* min_ = nullptr;
    QLineEdit* max_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QTimer* poll_ = nullptr;
    std::string entry_;

    std::thread worker_;
    std::atomic<bool> done_{false};      // asks the worker to stop
    std::atomic<bool> finished_{false};  // the worker is done
    bool cancelling_ = false;
    std::mutex mutex_;  // guards error_ until done_
    std::string error_;
};

}  // namespace corvane::ui
