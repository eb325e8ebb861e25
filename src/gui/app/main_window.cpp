#include "app/main_window.h"

TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("Partivo"));
    setFixedSize(440, 285);
}
