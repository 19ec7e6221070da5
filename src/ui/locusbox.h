#pragma once
// The locus box of the tool bar: a one-line field where the user types a chromosome, a stretch
// or position on one, a gene ID or a gene's name and presses Enter to go there, with a label just
// under it that says why a text names no place. Ctrl+L (anywhere in its window) puts the cursor
// into it with its text selected; Escape puts the text back as it was and leaves the field.
//
// A list under the box (under the message, when there is one) offers rows to go to: while the
// user types, the IDs and names that start with the text, each with its gene's chromosome and
// ID; after Enter on a name that several genes carry, those genes. Up and Down move through it,
// Enter or a click goes to the row's gene, Escape closes it; the focus stays in the box.
//
// The box takes the room the tool bar has left between the control before it and the scale
// caption, up to kWidth, so it never widens the narrowest window; where less than kMinWidth is
// left (a narrow window showing an enormous scale) it is hidden until there is room again. The
// message floats under the box, over the map's empty top band, only while there is one: it goes
// when the text is edited, when the focus leaves the box and when the view goes elsewhere.
// Ctrl+D in the box adds the range in view as a region of interest (onAddRegion).

#include <QLineEdit>
#include <QString>
#include <functional>
#include <string>
#include <vector>

class QLabel;
class QListWidget;

namespace corvane::ui {

// A row of the list under the box.
struct LocusOption {
    QString text;        // the ID or name as spelled (completions), the gene's ID (choices)
    QString detail;      // the gene's chromosome and ID, or its place
    std::string geneId;  // the gene the row goes to
};

// What Enter in the box answers: the problem (empty when it went there), and the genes to
// choose from when the text is a name that several genes carry.
struct LocusReply {
    std::string problem;
    std::vector<LocusOption> choices;
};

class LocusBox : public QLineEdit {
    Q_OBJECT
  public:
    static constexpr int kWidth = 160;
    static constexpr int kMinWidth = 60;

    // The box at (left, top) of parent (the tool bar), with its message label in messageParent
    // (the widget that holds the tool bar and the map).
    LocusBox(QWidget* parent, QWidget* messageParent, int left, int top, int height);

    // Enter: the text goes to onGo, which answers the problem (empty when it went there) and
    // any genes to choose from.
    std::function<LocusReply(const std::string&)> onGo;
    // The completions of the text as typed (none for an empty text).
    std::function<std::vector<LocusOption>(const std::string&)> onComplete;
    // A row picked: goes to the gene of that ID; answers the problem as onGo does.
    std::function<std::string(const std::string&)> onGoToGene;
    // Escape: the field is left (the window gives the focus to the map).
    std::function<void()> onLeave;
    // Ctrl+D: the range in view becomes a region of interest on the chromosome the text names;
    // the answer (empty: added) is shown as the message.
    std::function<std::string(const std::string&)> onAddRegion;

    QLabel* Message() const { return message_; }
    // The list of completions or choices under the box (hidden when it has no rows).
    QListWidget* Options() const { return options_; }
    // The full text of the message (the label shows it elided where the room is short).
    const QString& MessageText() const { return messageText_; }
    // The box takes the room from its left edge up to right (exclusive), at most kWidth.
    void Fit(int right);
    // The box's left edge and top in the tool bar (the tool bar wraps in a narrow window).
    void MoveTo(int left, int top) {
        left_ = left;
        move(left, top);
    }
    // The message and the list go (the view went elsewhere: what they said is past).
    void ClearMessage() {
        HideOptions();
        SetMessage({});
    }

  protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void Go();
    void Complete();
    // Goes to the gene of the list's row.
    void Pick(int row);
    void ShowOptions(const std::vector<LocusOption>& options, bool choosing);
    void HideOptions();
    void SetMessage(const QString& text);
    void PlaceMessage();
    void PlaceOptions();

    QLabel* message_;
    QListWidget* options_;
    std::vector<LocusOption> shown_;  // the rows of options_
    bool choosing_ = false;           // the rows are genes of one name, not completions
    QString messageText_;
    QString restore_;  // the text before the user's typing; Escape puts it back
    int left_ = 0;
};

}  // namespace corvane::ui
