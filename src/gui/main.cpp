/*
 * Starts the program: language first, then application set-up, then the windows, which get the
 * arguments without the program's name.
 */
#include <QApplication>

#include "gui/app/application.h"
#include "gui/app/main_window.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    partivo::gui::ChooseLanguage();
    partivo::gui::SetUpApplication();
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    partivo::gui::ApplicationWindows windows(arguments);
    windows.Main().show();
    return app.exec();
}
