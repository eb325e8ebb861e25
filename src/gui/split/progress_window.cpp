#include "gui/split/progress_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextCursor>

#include "gui/controls/themed_containers.h"

TfrmDlgCut* frmDlgCut = nullptr;

namespace {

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
    setWindowTitle(QStringLiteral("Partivo 処理中..."));
    // A title without system menu or close box: a run ends by its stop button only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(kClientWidth, kClientHeight);
    // The busy arrow says the program is working; the log and the total stay ordinary so that
    // they can be read and selected while it does.
    setCursor(Qt::BusyCursor);

    gbLog = new TXPGroupBox(QStringLiteral("処理の状況"), this);
    gbLog->setObjectName(QStringLiteral("gbLog"));
    gbLog->setGeometry(8, 6, kClientWidth - 16, 164);
    txtLog = new QPlainTextEdit(gbLog);
    txtLog->setObjectName(QStringLiteral("txtLog"));
    txtLog->setGeometry(8, 20, kClientWidth - 32, 136);
    txtLog->setReadOnly(true);
    txtLog->setLineWrapMode(QPlainTextEdit::NoWrap);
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

    btnStopCut = new QPushButton(QStringLiteral("中止"), this);
    btnStopCut->setObjectName(QStringLiteral("btnStopCut"));
    btnStopCut->setGeometry((kClientWidth - 88) / 2, 226, 88, 28);
    btnStopCut->setDefault(false);
    btnStopCut->setAutoDefault(false);
    connect(btnStopCut, &QPushButton::clicked, this, &TfrmDlgCut::btnStopCutClick);
}

void TfrmDlgCut::btnStopCutClick() { AbortRequested = true; }

void TfrmDlgCut::AppendLog(const QString& line) {
    txtLog->appendPlainText(line);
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
    btnStopCut->setFocus();
}

void TfrmDlgCut::closeEvent(QCloseEvent* event) {
    // The window manager may still offer a close; a running engine needs the window.
    if (running_) {
        event->ignore();
        return;
    }
    // Not through QDialog: its close would press the stop button through reject().
    event->accept();
}
