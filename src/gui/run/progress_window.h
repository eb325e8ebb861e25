// The window of a running split, join or restore: the log of every run since the program
// started, the bytes done and the total, the bar and the stop button. It is created once and
// shown and hidden by the run's host; the stop button is the only way back into a running engine.
#pragma once

#include <atomic>

#include <QDialog>
#include <QString>

class QDateTime;

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class TXPGroupBox;

// The line the log gets at the start of each run, so that no line of an earlier run reads as
// this one's: the time and the job ("分割").
namespace partivo::gui {
QString RunSeparator(const QString& job, const QDateTime& when);
bool IsRunSeparator(const QString& line);
}  // namespace partivo::gui

class TfrmDlgCut : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmDlgCut(QWidget* parent = nullptr);

    TXPGroupBox* gbLog = nullptr;
    QPlainTextEdit* txtLog = nullptr;
    QLabel* lblDlgSize = nullptr;   // bytes done: number
    QLabel* lblDlgCount = nullptr;  // bytes done: unit
    QLabel* Label2 = nullptr;       // "/"
    QLabel* lblMax = nullptr;       // total: number
    QLabel* lblMaxCount = nullptr;  // total: unit
    QProgressBar* pgbDlg = nullptr;
    QPushButton* btnStopCut = nullptr;

    // Set by the stop button, cleared when a run starts, read by the engine after every chunk
    // (on the engine's own thread).
    std::atomic<bool> AbortRequested{false};
    // The stop question of the close box is open: the engine waits for its answer.
    std::atomic<bool> AskingToStop{false};

    void btnStopCutClick();

    // A run is on between the host's BeginProgress and EndProgress: the window cannot be closed
    // then, only stopped. A close asked for while the job still works (the close box some window
    // managers draw all the same) is a stop once the user confirms it; in the end pause, when
    // the job is done, it is ignored.
    void SetRunning(bool running);
    bool Running() const { return running_; }

    // Appends lines (one, or several separated by line feeds) to the log in one go and scrolls
    // the last into view.
    void AppendLog(const QString& lines);

    // The end of a run whose log holds a line to read (a warning): the window stays until the
    // user closes it, its button now 閉じる, while the main window is back for the next run.
    void ShowEnded();

    // The pause at the end of a run: the window stays as it is for milliseconds, painted with
    // its last line also when the window manager puts it on the screen only now; no key or click
    // is handled.
    void HoldLastLine(int milliseconds);

    // A press on the stop button that follows the last press made before the window appeared
    // by less than this (the double-click time) is the second click of a double click on
    // 処理実行: it is ignored.
    static int ArmingMilliseconds();

  public slots:
    // Esc presses the stop button; the window never closes itself.
    void reject() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    bool running_ = false;
    bool ended_ = false;    // kept open after its run: the button closes the window
    bool holding_ = false;  // in the end pause: the job is done, nothing is left to stop
    // Time stamps of mouse presses anywhere in the program: the last one, and the last one
    // before the window was shown.
    quint64 lastPress_ = 0;
    bool pressSeen_ = false;
    quint64 pressBeforeShow_ = 0;
    bool pressBeforeShowSeen_ = false;
    bool swallowingClick_ = false;  // a press that came too early: its release is swallowed too
};
