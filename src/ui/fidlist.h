#pragma once
// TFIDs: the ID-list dialog. The user pastes gene IDs (or genes' names), picks the colour of the
// result track and names the list; "Search" closes it with the answers. It is created once and
// keeps its contents between showings. Its status bar says how the pasted lines would be found
// (by ID, by name, not at all), a moment after the text last changed.

#include <QDialog>
#include <functional>
#include <string>

#include "viewer/viewer.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QTimer;

namespace corvane::ui {

class ColourPicker;

class TFIDs : public QDialog {
    Q_OBJECT
  public:
    explicit TFIDs(QWidget* parent = nullptr);

    // The answers as they stand: the pasted text, the colour and the list name.
    viewer::IdListRequest Request() const;

    QPlainTextEdit* Red() const { return red_; }
    ColourPicker* ColorBox1() const { return ColorBox1_; }
    QLineEdit* EdName() const { return edName_; }
    QPushButton* BtnClear() const { return btnClear_; }
    QPushButton* BtnSearch() const { return btnSearch_; }
    QStatusBar* StatusBar() const { return StatusBar1_; }

    // The status for a pasted text ("12 lines: 9 found by ID, 2 by name, 1 not found"); none:
    // the status stays empty.
    std::function<std::string(const std::string&)> onStatus;
    // The status for the text as it stands now, at once.
    void UpdateStatus();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    // "Search": a list name that cannot name the result file is refused with a message and the
    // dialog stays open; otherwise the dialog closes with the result that marks the button.
    void btnSearchClick();

    QPushButton* btnClear_;
    QPlainTextEdit* red_;
    ColourPicker* ColorBox1_;
    QLineEdit* edName_;
    QPushButton* btnSearch_;
    QStatusBar* StatusBar1_;
    QTimer* statusTimer_;  // the status follows the text once typing pauses
};

}  // namespace corvane::ui
