/*
 * A modal dialog edits one track's look: its colour and, for graph tracks, its value range, which
 * it writes back to the track's file on a worker thread. Choosing an entry reads that look from
 * the file resolved against the program folder, and enables only the controls that the track's
 * kind uses. OK checks the inputs, disables the controls and starts the thread; a timer then polls
 * finished_ to join the thread, and then either accepts, shows the error, or completes a pending
 * cancel. done_ is the stop flag handed to the reading and writing calls, and mutex_ guards error_
 * between the thread and Poll. The destructor stops and joins a thread that is still running.
 */
#include "ui/tracksettings.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/error.h"
#include "platform/fs.h"
#include "platform/locale.h"
#include "text/numbers.h"
#include "ui/colourpicker.h"

namespace corvane::ui {

namespace {

// While the worker runs, finished_ is checked every 50 ms.
constexpr int kPollMs = 50;

// The range choices, in the list's order.
constexpr int kAuto = 0;
constexpr int kFull = 1;
constexpr int kGiven = 2;

// Formats with the system decimal separator, the same one that Apply passes to ParseDecimal, so a
// shown value reads back unchanged.
QString Number(double v) {
    return QString::fromStdString(text::FormatGeneral(v, platform::DecimalSeparator()));
}

}  // namespace

TrackSettingsDialog::TrackSettingsDialog(std::string programFolder,
                                         const std::vector<std::string>& entries,
                                         const std::string& current,
                                         const text::TextList& colourTable, QWidget* parent)
    : QDialog(parent), programFolder_(std::move(programFolder)), entries_(entries) {
    setObjectName(QStringLiteral("TrackSettingsDialog"));
    setWindowTitle(QStringLiteral("Track Settings"));
    setMinimumWidth(440);

    track_ = new QComboBox(this);
    track_->setObjectName(QStringLiteral("cbTrack"));
    track_->setAccessibleName(QStringLiteral("Track"));
    for (const std::string& e : entries_)
        track_->addItem(QString::fromStdString(e));
    colour_ = new ColourPicker(this);
    colour_->setObjectName(QStringLiteral("ColorBox1"));
    colour_->setAccessibleName(QStringLiteral("Colour"));
    colour_->SetColourTable(colourTable);
    colourNote_ = new QLabel(this);
    colourNote_->setObjectName(QStringLiteral("labColourNote"));
    colourNote_->setAccessibleName(QStringLiteral("About the colour"));
    colourNote_->setWordWrap(true);
    range_ = new QComboBox(this);
    range_->setObjectName(QStringLiteral("cbRange"));
    range_->setAccessibleName(QStringLiteral("Value range"));
    range_->addItem(QStringLiteral("auto (0 to the 99.5th percentile)"));
    range_->addItem(QStringLiteral("the file's minimum to maximum"));
    range_->addItem(QStringLiteral("from min to max"));
    auto* validator = new QDoubleValidator(this);
    validator->setLocale(QLocale::system());
    min_ = new QLineEdit(this);
    min_->setObjectName(QStringLiteral("edMin"));
    min_->setAccessibleName(QStringLiteral("Range minimum"));
    max_ = new QLineEdit(this);
    max_->setObjectName(QStringLiteral("edMax"));
    max_->setAccessibleName(QStringLiteral("Range maximum"));
    auto* ends = new QHBoxLayout;
    auto* minLabel = new QLabel(QStringLiteral("min"), this);
    minLabel->setBuddy(min_);
    auto* maxLabel = new QLabel(QStringLiteral("max"), this);
    maxLabel->setBuddy(max_);
    ends->addWidget(minLabel);
    ends->addWidget(min_, 1);
    ends->addWidget(maxLabel);
    ends->addWidget(max_, 1);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Track:"), track_);
    form->addRow(QStringLiteral("Colour:"), colour_);
    form->addRow(QString(), colourNote_);
    form->addRow(QStringLiteral("Range:"), range_);
    form->addRow(QString(), ends);

    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("labStatus"));
    status_->setAccessibleName(QStringLiteral("Status"));
    status_->setWordWrap(true);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(QStringLiteral("btnOK"));
    ok_->setAccessibleName(QStringLiteral("OK"));
    ok_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("btnCancel"));
    cancel_->setAccessibleName(QStringLiteral("Cancel"));
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(ok_, QDialogButtonBox::AcceptRole);
    buttons->addButton(cancel_, QDialogButtonBox::RejectRole);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(status_);
    layout->addWidget(buttons);

    // The timer only starts in Apply, once a worker thread exists.
    poll_ = new QTimer(this);
    poll_->setInterval(kPollMs);
    connect(poll_, &QTimer::timeout, this, [this] { Poll(); });
    connect(track_, &QComboBox::currentIndexChanged, this, [this](int i) { SelectTrack(i); });
    connect(range_, &QComboBox::currentIndexChanged, this, [this] { RangeChanged(); });
    connect(ok_, &QPushButton::clicked, this, [this] { Apply(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });

    // The entry named by current is preselected, or the first entry if current is not in the list.
    // Signals are blocked so that SelectTrack runs exactly once, from the explicit call below.
    // That call also covers index 0, where setCurrentIndex changes nothing and would emit no
    // signal.
    const auto at = std::find(entries_.begin(), entries_.end(), current);
    const int index = at == entries_.end() ? 0 : static_cast<int>(at - entries_.begin());
    {
        const QSignalBlocker quiet(track_);
        track_->setCurrentIndex(index);
    }
    SelectTrack(index);
}

TrackSettingsDialog::~TrackSettingsDialog() {
    // Setting done_ asks the running read or write to stop. The join must finish before the
    // members go, because the thread's lambda uses this.
    if (worker_.joinable()) {
        // The file stays as it was: the rewrite stops between pieces.
        done_ = true;
        worker_.join();
    }
}

std::string TrackSettingsDialog::PathOf(int index) const {
    // An index outside the list (for example, -1 from an empty list) gives an empty path, which
    // callers treat as "no file".
    if (index < 0 || index >= static_cast<int>(entries_.size()))
        return {};
    // An entry that cannot be resolved also gives an empty path.
    return platform::ResolveEntry(programFolder_, entries_[static_cast<std::size_t>(index)])
        .value_or(std::string());
}

void TrackSettingsDialog::SelectTrack(int index) {
    status_->clear();
    // The look is reset first, so a failed read leaves the default look rather than the previous
    // track's.
    look_ = tracks::TrackLook();
    const std::string path = PathOf(index);
    bool readable = !path.empty();
    if (readable) {
        try {
            look_ = tracks::ReadTrackLook(path, platform::DecimalSeparator());
        } catch (const std::exception& e) {
            status_->setText(QString::fromStdString(e.what()));
            readable = false;
        }
    } else if (index >= 0) {
        status_->setText(QStringLiteral("The track's file is not found."));
    }
    const bool colour = readable && tracks::KindHasColour(look_.kind);
    colour_->setEnabled(colour);
    // Falls back to clBlack when the look has no colour or when the picker does not know the
    // stored one.
    if (colour && !colour_->SelectColour(look_.colour.empty() ? "clBlack" : look_.colour))
        colour_->SelectColour("clBlack");
    colourNote_->setText(
        look_.kind == "expr" ? QStringLiteral("The rows of an expr track carry their own colours.")
        : look_.kind == "freq" ? QStringLiteral("The base colour; the classes keep theirs.")
                               : QString());
    colourNote_->setVisible(!colourNote_->text().isEmpty());
    const bool graph = readable && look_.kind == "graph";
    range_->setEnabled(graph);
    {
        const QSignalBlocker quiet(range_);
        // Auto maps to kAuto and Fixed to kGiven; any other mode shows kFull. Signals are blocked
        // so that RangeChanged runs once, below, after min and max are filled.
        range_->setCurrentIndex(look_.range.mode == tracks::GraphRangeMode::Auto    ? kAuto
                                : look_.range.mode == tracks::GraphRangeMode::Fixed ? kGiven
                                                                                    : kFull);
    }
    // min and max are shown for a graph in Auto or Fixed mode; in Full mode they stay empty.
    min_->setText(graph && look_.range.mode != tracks::GraphRangeMode::Full
                      ? Number(look_.range.min)
                      : QString());
    max_->setText(graph && look_.range.mode != tracks::GraphRangeMode::Full
                      ? Number(look_.range.max)
                      : QString());
    RangeChanged();
    // OK is enabled only when the track can be read and has at least one setting to change.
    ok_->setEnabled(readable && (colour || graph));
}

void TrackSettingsDialog::RangeChanged() {
    // The two number fields are editable only when the range list is enabled and "from min to max"
    // is chosen.
    const bool given = range_->isEnabled() && range_->currentIndex() == kGiven;
    min_->setEnabled(given);
    max_->setEnabled(given);
}

void TrackSettingsDialog::Apply() {
    // A second OK while the file is being written is ignored.
    if (Running())
        return;
    const std::string path = PathOf(track_->currentIndex());
    if (path.empty())
        return;
    // Starts from the look read when the track was chosen, so everything except the colour and the
    // range is written back as it was read.
    tracks::TrackLook look = look_;
    look.colour = colour_->SelectedText();
    const bool graph = look_.kind == "graph";
    bool automatic = false;
    if (graph) {
        const char separator = platform::DecimalSeparator();
        switch (range_->currentIndex()) {
            case kAuto:
                automatic = true;
                break;
            case kFull:
                look.range = tracks::GraphRange();
                break;
            // This branch is kGiven. Both texts must parse and max must be strictly above min. For
            // example, 0 and 250 pass, while 5 and 5 are refused and leave the dialog open.
            default: {
                const auto min =
                    text::ParseDecimal(min_->text().trimmed().toStdString(), separator);
                const auto max =
                    text::ParseDecimal(max_->text().trimmed().toStdString(), separator);
                if (!min || !max || !(*max > *min)) {
                    status_->setText(QStringLiteral(
                        "The range needs two numbers, min below max (as in 0 and 250)."));
                    return;
                }
                look.range = {tracks::GraphRangeMode::Fixed, static_cast<double>(*min),
                              static_cast<double>(*max)};
            }
        }
    }
    // Cancel stays enabled, so the user can still stop the writing.
    for (QWidget* w : std::initializer_list<QWidget*>{track_, colour_, range_, min_, max_, ok_})
        w->setEnabled(false);
    status_->setText(automatic ? QStringLiteral("Reading the values and writing the track...")
                               : QStringLiteral("Writing the track..."));
    // Indexing is in range here, because a non-empty path means currentIndex was a valid entry.
    entry_ = entries_[static_cast<std::size_t>(track_->currentIndex())];
    done_ = false;
    error_.clear();
    // The lambda takes its own copies of path, look and automatic, and changes look only for the
    // automatic range. finished_ is set only after error_ is stored under the lock, so Poll never
    // reads an error that has not been stored yet.
    worker_ = std::thread([this, path, look, automatic]() mutable {
        std::string error;
        try {
            const char separator = platform::DecimalSeparator();
            if (automatic)
                look.range = tracks::AutoRangeOfFile(path, separator, &done_);
            tracks::WriteTrackLook(path, look, separator, &done_);
        } catch (const std::exception& e) {
            error = e.what();
        }
        {
            std::lock_guard lock(mutex_);
            error_ = std::move(error);
        }
        finished_ = true;
    });
    poll_->start();
}

void TrackSettingsDialog::Poll() {
    // Nothing happens while the worker is still running; the timer tries again after kPollMs.
    if (!finished_)
        return;
    poll_->stop();
    worker_.join();
    // finished_ is cleared for the next Apply.
    finished_ = false;
    std::string error;
    {
        std::lock_guard lock(mutex_);
        error = error_;
    }
    // A cancel requested during the write closes the dialog whatever the outcome.
    if (cancelling_) {
        cancelling_ = false;
        QDialog::reject();
        return;
    }
    // On an error, SelectTrack reads the file again and re-enables the controls according to the
    // track's kind. track_ is re-enabled here because SelectTrack leaves it alone.
    if (!error.empty()) {
        status_->setText(QString::fromStdString(error));
        SelectTrack(track_->currentIndex());
        track_->setEnabled(true);
        return;
    }
    accept();
}

void TrackSettingsDialog::reject() {
    // While the file is written, Cancel stops the writing; the file stays as it was.
    if (Running()) {
        cancelling_ = true;
        done_ = true;
        return;
    }
    QDialog::reject();
}

}  // namespace corvane::ui
