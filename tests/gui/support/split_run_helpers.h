// Helpers of the split window tests: the source's sizes, files with known bytes, the run's
// buffer, the progress window's log, and actions that run while a split is on (from the run's
// event pump or a modal window's loop).
#pragma once

#include <cstdint>
#include <functional>

#include <QByteArray>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QObject>
#include <QPlainTextEdit>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include "gui/controls/win_spin_edit.h"
#include "gui/run/progress_window.h"
#include "main_fixture.h"
#include "window_helpers.h"

namespace partivo::testing {

// The source file of the split tests, and the piece size of the floppy preset the main window
// starts with.
constexpr int64_t kMovieSize = 3145728;
constexpr int64_t kFloppy = 1457664;

// size bytes that differ from one position to the next (a byte range shows where it came from).
inline QByteArray PatternData(int64_t size) {
    QByteArray data(static_cast<int>(size), Qt::Uninitialized);
    for (int64_t i = 0; i < size; ++i)
        data[static_cast<int>(i)] = static_cast<char>((i * 7 + i / 251) % 256);
    return data;
}

inline bool WriteBytes(const QString& path, const QByteArray& data) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

inline QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The buffer of the next run, as the settings page sets it: value in unit (0 "B", 1 "KB", 2 "MB").
inline void SetBuffer(const MainFixture& main, int64_t value, int unit) {
    main.Find<TWinSpinEdit>("speMemSize").SetValue(value);
    main.Find<QComboBox>("cboMemSize").setCurrentIndex(unit);
}

// The lines of the progress window's log, first to last, without the line that marks each run's
// start (IsRunSeparator).
inline QStringList LogLines() {
    const QString text = FindIn<QPlainTextEdit>(ProgressWindow(), "txtLog").toPlainText();
    QStringList lines;
    if (text.isEmpty()) return lines;
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (!partivo::gui::IsRunSeparator(line)) lines << line;
    return lines;
}

// Runs step again and again while events are handled (the run's pump, a modal window's loop)
// until it returns true; then stops. Lives as long as the object.
class WhileRunning : public QObject {
  public:
    explicit WhileRunning(std::function<bool()> step) : step_(std::move(step)) {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] {
            if (done_) return;
            if (step_()) {
                done_ = true;
                timer_.stop();
            }
        });
        timer_.start();
    }
    bool Done() const { return done_; }

  private:
    std::function<bool()> step_;
    QTimer timer_;
    bool done_ = false;
};

}  // namespace partivo::testing
