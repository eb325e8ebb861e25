#include "gui_test_main.h"

#include <clocale>
#include <cstdio>
#include <map>
#include <string>

#include <QLocale>

#include "core/app/config.h"
#include "core/text/translate.h"
#include "gui/app/application.h"

namespace partivo::testing {

namespace {

std::map<std::string, GuiTestRun>& GuiTests() {
    static std::map<std::string, GuiTestRun> tests;
    return tests;
}

}  // namespace

bool RegisterGuiTest(const char* sourceFile, GuiTestRun run) {
    std::string name = sourceFile;
    const auto slash = name.find_last_of('/');
    if (slash != std::string::npos) name.erase(0, slash + 1);
    const auto dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    const bool added = GuiTests().emplace(name, run).second;
    if (!added) std::fprintf(stderr, "two window test classes are named %s\n", name.c_str());
    return added;
}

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
    // The tests expect the program's own language; a run in English is asked for by its ctest
    // entry (PARTIVO_TEST_LANGUAGE=en), with the build tree's catalog.
    const bool english = qgetenv("PARTIVO_TEST_LANGUAGE") == "en";
    partivo::UseLanguage(english ? partivo::UiLanguage::English : partivo::UiLanguage::Japanese,
                         partivo::LocaleDirectory(std::string()));
    partivo::gui::SetUpApplication();
}

bool ShowAndWait(QWidget& window) {
    window.show();
    return QTest::qWaitForWindowExposed(&window);
}

bool ShowAndWait(QWidget* window) { return window != nullptr && ShowAndWait(*window); }

}  // namespace partivo::testing

// The class named first runs; QtTest reads the rest of the arguments, the program's name before
// them.
int main(int argc, char** argv) {
    const auto& tests = partivo::testing::GuiTests();
    const auto test = argc > 1 ? tests.find(argv[1]) : tests.end();
    if (test == tests.end()) {
        std::fprintf(stderr, "Usage: %s CLASS [QtTest options]\nCLASS is one of:\n",
                     argc > 0 ? argv[0] : "partivo_gui_tests");
        for (const auto& [name, run] : tests) std::fprintf(stderr, "  %s\n", name.c_str());
        return 2;
    }
    argv[1] = argv[0];
    partivo::testing::GuiTestEnvironment environment;
    int qtArgc = argc - 1;
    QApplication app(qtArgc, argv + 1);
    environment.ApplicationStarted();
    return test->second(qtArgc, argv + 1);
}
