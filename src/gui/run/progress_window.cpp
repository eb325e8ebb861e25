#include "gui/run/progress_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextCursor>
#include <QThread>
#include <QWindow>

#include "gui/common/ui_text.h"
#include "gui/controls/themed_containers.h"
#include "gui/run/stop_question.h"

using partivo::gui::QTr;

namespace {

const QString kSeparatorRule = QStringLiteral("――――");

constexpr int kClientWidth = 372;
constexpr int kClientHeight = 262;

QLabel* AddLabel(QWidget* parent, const QString& text, int x, int y, int width,
                 Qt::Alignment alignment) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(x, y, width, 18);
    label->setAlignment(alignment | Qt::AlignVCenter);
    return label;
}

}  // namespace

TfrmDlgCut::TfrmDlgCut(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QTr("Partivo 処理中..."));
    // A title without system menu, minimise, maximise or close box: a run ends by its stop
    // button only, and the window manager is asked to draw only what works.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(kClientWidth, kClientHeight);
    // The busy arrow says the program is working; the log and the total stay ordinary so that
    // they can be read and selected while it does.
    setCursor(Qt::BusyCursor);

    gbLog = new TXPGroupBox(QTr("処理の状況"), this);
    gbLog->setObjectName(QStringLiteral("gbLog"));
    gbLog->setGeometry(8, 6, kClientWidth - 16, 164);
    txtLog = new QPlainTextEdit(gbLog);
    txtLog->setObjectName(QStringLiteral("txtLog"));
    txtLog->setGeometry(8, 20, kClientWidth - 32, 136);
    txtLog->setReadOnly(true);
    // Long lines (a path and the byte a resume was compared to) wrap, also inside a path with no
    // space in it: the whole line is read without scrolling sideways.
    txtLog->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    txtLog->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    txtLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtLog->setCursor(Qt::ArrowCursor);
    txtLog->viewport()->setCursor(Qt::IBeamCursor);
    // The stop button keeps the keyboard; the log is read with the mouse.
    txtLog->setFocusPolicy(Qt::ClickFocus);

    // Done "/" total at the right, under the log.
    const int row = 176;
    const int right = kClientWidth - 8;
    lblMaxCount = AddLabel(this, QStringLiteral("B"), right - 22, row, 22, Qt::AlignLeft);
    lblMax = AddLabel(this, QStringLiteral("0"), right - 22 - 62, row, 60, Qt::AlignRight);
    Label2 = AddLabel(this, QStringLiteral("/"), right - 22 - 62 - 14, row, 12, Qt::AlignHCenter);
    lblDlgCount =
        AddLabel(this, QStringLiteral("B"), right - 22 - 62 - 14 - 24, row, 22, Qt::AlignLeft);
    lblDlgSize = AddLabel(this, QStringLiteral("0"), right - 22 - 62 - 14 - 24 - 62, row, 60,
                          Qt::AlignRight);
    lblDlgSize->setObjectName(QStringLiteral("lblDlgSize"));
    lblDlgCount->setObjectName(QStringLiteral("lblDlgCount"));
    Label2->setObjectName(QStringLiteral("Label2"));
    lblMax->setObjectName(QStringLiteral("lblMax"));
    lblMaxCount->setObjectName(QStringLiteral("lblMaxCount"));
    lblMax->setCursor(Qt::ArrowCursor);
    lblMaxCount->setCursor(Qt::ArrowCursor);

    pgbDlg = new QProgressBar(this);
    pgbDlg->setObjectName(QStringLiteral("pgbDlg"));
    pgbDlg->setGeometry(8, 198, kClientWidth - 16, 18);
    pgbDlg->setRange(0, 100);
    pgbDlg->setValue(0);
    pgbDlg->setTextVisible(false);

    btnStopCut = new QPushButton(QTr("中止"), this);
    btnStopCut->setObjectName(QStringLiteral("btnStopCut"));
    btnStopCut->setGeometry((kClientWidth - 88) / 2, 226, 88, 28);
    btnStopCut->setDefault(false);
    btnStopCut->setAutoDefault(false);
    connect(btnStopCut, &QPushButton::clicked, this, &TfrmDlgCut::btnStopCutClick);
    // The window opens centred, where the pointer that double-clicked 処理実行 may be: the
    // second click of that double click must not stop the run it started. Presses are watched
    // program-wide for their time stamps.
    btnStopCut->installEventFilter(this);
    QCoreApplication::instance()->installEventFilter(this);
}

namespace partivo::gui {

QString RunSeparator(const QString& job, const QDateTime& when) {
    return kSeparatorRule + QLatin1Char(' ') +
           when.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")) + QLatin1Char(' ') + job +
           QLatin1Char(' ') + kSeparatorRule;
}

bool IsRunSeparator(const QString& line) {
    return line.startsWith(kSeparatorRule + QLatin1Char(' ')) &&
           line.endsWith(QLatin1Char(' ') + kSeparatorRule);
}

}  // namespace partivo::gui

void TfrmDlgCut::SetRunning(bool running) {
    running_ = running;
    holding_ = false;
    if (running && ended_) {
        ended_ = false;
        btnStopCut->setText(QTr("中止"));
        setWindowTitle(QTr("Partivo 処理中..."));
        setCursor(Qt::BusyCursor);
    }
}

void TfrmDlgCut::ShowEnded() {
    ended_ = true;
    // The run is over: the caption no longer says it works.
    setWindowTitle(QTr("Partivo 処理終了"));
    btnStopCut->setText(QTr("閉じる"));
    btnStopCut->setEnabled(true);
    unsetCursor();
}

int TfrmDlgCut::ArmingMilliseconds() {
    return QGuiApplication::styleHints()->mouseDoubleClickInterval();
}

bool TfrmDlgCut::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
        const quint64 stamp = static_cast<QMouseEvent*>(event)->timestamp();
        if (watched == btnStopCut) {
            // The press of a double click that began before the window was there.
            const bool early = pressBeforeShowSeen_ && stamp >= pressBeforeShow_ &&
                               stamp - pressBeforeShow_ < quint64(ArmingMilliseconds());
            swallowingClick_ = early;
            if (early) return true;
        } else if (watched->isWidgetType() || watched->isWindowType()) {
            lastPress_ = stamp;
            pressSeen_ = true;
        }
    } else if (type == QEvent::MouseButtonRelease && watched == btnStopCut && swallowingClick_) {
        if (static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton) swallowingClick_ = false;
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmDlgCut::HoldLastLine(int milliseconds) {
    holding_ = true;
    QElapsedTimer held;
    held.start();
    // Under a window manager a window shown a moment ago may not be on the screen yet, and a
    // window painted before it is would stay black for the whole pause. Only then are events
    // let through (keys and clicks excepted), until it is there or the pause is over.
    QWindow* handle = windowHandle();
    while (handle != nullptr && isVisible() && !handle->isExposed() &&
           held.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
        if (!handle->isExposed()) QThread::msleep(5);
    }
    repaint();
    // The rest of the pause handles nothing: the last line stays as it is.
    const qint64 left = milliseconds - held.elapsed();
    if (left > 0) QThread::msleep(static_cast<unsigned long>(left));
}

void TfrmDlgCut::btnStopCutClick() {
    if (ended_) {
        hide();
        return;
    }
    AbortRequested = true;
}

void TfrmDlgCut::AppendLog(const QString& lines) {
    txtLog->appendPlainText(lines);
    txtLog->moveCursor(QTextCursor::End);
    txtLog->ensureCursorVisible();
}

void TfrmDlgCut::reject() {
    // Esc is the window's cancel key: it presses the stop button.
    if (btnStopCut->isEnabled()) btnStopCut->click();
}

void TfrmDlgCut::showEvent(QShowEvent* event) {
    // Centred on the desktop each time it appears.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect desktop = screen->availableGeometry();
        move(desktop.center() - rect().center());
    }
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        pressBeforeShow_ = lastPress_;
        pressBeforeShowSeen_ = pressSeen_;
        swallowingClick_ = false;
    }
    btnStopCut->setFocus();
}

void TfrmDlgCut::closeEvent(QCloseEvent* event) {
    // Window managers may draw a close box all the same; a running engine needs the window, so
    // the box does what the stop button does, once the user confirms: what is drawn works.
    if (running_) {
        event->ignore();
        if (holding_ || AbortRequested) return;
        AskingToStop = true;
        const bool stop = partivo::gui::ConfirmStopRun(this);
        AskingToStop = false;
        if (stop) btnStopCutClick();
        return;
    }
    // Not through QDialog: its close would press the stop button through reject().
    event->accept();
}
