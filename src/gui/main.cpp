#include <QApplication>

#include "app/application.h"
#include "app/main_window.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    partivo::gui::SetUpApplication();
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    partivo::gui::ApplicationWindows windows(arguments);
    windows.Main().show();
    return app.exec();
}
