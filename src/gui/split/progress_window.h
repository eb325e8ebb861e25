// The window of a running split, join or restore: the log of every run since the program
// started, the bytes done and the total, the bar and the stop button. It is created once and
// shown and hidden by the run's host; the stop button is the only way back into a running engine.
#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class TXPGroupBox;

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

    // Set by the stop button, cleared when a run starts, read by the engine after every chunk.
    bool AbortRequested = false;

    void btnStopCutClick();

    // A run is on between the host's BeginProgress and EndProgress: the window cannot be closed
    // then, only stopped.
    void SetRunning(bool running) { running_ = running; }
    bool Running() const { return running_; }

    // Appends a line to the log and scrolls it into view.
    void AppendLog(const QString& line);

  public slots:
    // Esc presses the stop button; the window never closes itself.
    void reject() override;

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    bool running_ = false;
};

extern TfrmDlgCut* frmDlgCut;
