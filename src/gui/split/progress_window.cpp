#include "split/progress_window.h"

TfrmDlgCut* frmDlgCut = nullptr;

TfrmDlgCut::TfrmDlgCut(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Partivo 処理中..."));
}
