/*
 * Titles the preset editor's dialog and holds its global pointer.
 */
#include "sizes/cut_size_window.h"

// While this is null, TfrmMain::CutSizeEditor creates and reuses its own.
TfrmCutSize* frmCutSize = nullptr;

TfrmCutSize::TfrmCutSize(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("分割サイズの追加と編集"));
}
