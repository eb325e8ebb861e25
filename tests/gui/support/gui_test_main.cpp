#include "gui_test_main.h"

#include <clocale>

#include <QLocale>

#include "gui/app/application.h"

namespace partivo::testing {

GuiTestEnvironment::GuiTestEnvironment() {
    qputenv("LC_ALL", "C.UTF-8");
    std::setlocale(LC_ALL, "C.UTF-8");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("PARTIVO_TEST_FAST_END", "1");
    config_ = std::make_unique<QTemporaryDir>();
    if (!config_->isValid()) qFatal("no temporary folder for the settings files");
    qputenv("PARTIVO_CONFIG_DIR", config_->path().toLocal8Bit());
    // Qt keeps what its file dialogs last showed (their columns, their view) in the desktop's
    // own settings: a fresh folder, so that no test sees what another run or the user left.
    qtConfig_ = std::make_unique<QTemporaryDir>();
    if (!qtConfig_->isValid()) qFatal("no temporary folder for Qt's settings");
    qputenv("XDG_CONFIG_HOME", qtConfig_->path().toLocal8Bit());
}

void GuiTestEnvironment::ApplicationStarted() {
    std::setlocale(LC_ALL, "C.UTF-8");
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    partivo::gui::SetUpApplication();
}

bool ShowAndWait(QWidget& window) {
    window.show();
    return QTest::qWaitForWindowExposed(&window);
}

bool ShowAndWait(QWidget* window) { return window != nullptr && ShowAndWait(*window); }

}  // namespace partivo::testing
