#pragma once
// The About box: program name, version, a notice and credits, and an OK button.

#include <QDialog>
#include <string>

class QLabel;
class QPushButton;

namespace corvane::ui {

class TAboutBox : public QDialog {
    Q_OBJECT
  public:
    // name: the program name shown as the product name and in the caption "About " + name.
    explicit TAboutBox(const std::string& name, QWidget* parent = nullptr);

    QLabel* ProductName() const { return productName_; }
    QLabel* Version() const { return version_; }
    QLabel* Commit() const { return commit_; }
    QLabel* Comments() const { return comments_; }
    QPushButton* OKButton() const { return okButton_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QLabel* productName_;
    QLabel* version_;
    QLabel* commit_;
    QLabel* comments_;
    QPushButton* okButton_;
};

// The program's icon, drawn at the given size: chromosome bars carrying coloured track marks.
QPixmap ProgramIconPixmap(int width, int height);

}  // namespace corvane::ui
