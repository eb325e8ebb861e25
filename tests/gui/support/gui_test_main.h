// The start of every window test class: the same machine for every run, whoever runs it.
// PARTIVO_GUI_TEST_MAIN(Test) stands where QTEST_MAIN would. Every class links into one program,
// partivo_gui_tests, whose first argument names the class by its file (`partivo_gui_tests
// tst_settings -v2`); the class then runs alone in its process, with a QApplication of its own.
//
// - The locale the expected texts are written in: Japanese numbers ("1.39MB", "2,305,843,...")
//   whatever LC_ALL or LANG say, and the C library in C.UTF-8.
// - A fresh settings folder for the program (PARTIVO_CONFIG_DIR), never the user's own
//   ~/.config/partivo, and one for Qt's own (XDG_CONFIG_HOME), both removed at the end.
// - The offscreen platform when none is named, and the short closing pause of the window tests.
#pragma once

#include <memory>

#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>

namespace partivo::testing {

class GuiTestEnvironment {
  public:
    // Before the QApplication exists (it reads the environment when it starts).
    GuiTestEnvironment();
    // After the QApplication exists: the locale it took from the system is replaced.
    void ApplicationStarted();

    QString ConfigFolder() const { return config_->path(); }

  private:
    std::unique_ptr<QTemporaryDir> config_;
    std::unique_ptr<QTemporaryDir> qtConfig_;  // XDG_CONFIG_HOME: Qt's own settings
};

// The classes of the program, by the name of their file without the extension ("tst_settings").
using GuiTestRun = int (*)(int argc, char** argv);
bool RegisterGuiTest(const char* sourceFile, GuiTestRun run);

// Shows a window and waits until it is on screen; false when it does not come.
[[nodiscard]] bool ShowAndWait(QWidget& window);
[[nodiscard]] bool ShowAndWait(QWidget* window);

}  // namespace partivo::testing

#define PARTIVO_GUI_TEST_MAIN(TestObject)                                                    \
    namespace {                                                                              \
    int RunGuiTest(int argc, char** argv) {                                                  \
        TestObject test;                                                                     \
        QTEST_SET_MAIN_SOURCE_PATH                                                           \
        return QTest::qExec(&test, argc, argv);                                              \
    }                                                                                        \
    const bool kGuiTestRegistered = partivo::testing::RegisterGuiTest(__FILE__, RunGuiTest); \
    }
