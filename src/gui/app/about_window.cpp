/*
 * Defines the version window, which sets its caption, and its global pointer.
 */
#include "app/about_window.h"

TfrmAbout* frmAbout = nullptr;

TfrmAbout::TfrmAbout(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Partivoのバージョン"));
}
