// Small helpers of the window tests: files of a given size, tab clicks, the controls of the
// program's other windows by their object names.
#pragma once

#include <cstdint>

#include <QObject>
#include <QString>

class QWidget;

namespace partivo::testing {

class MainFixture;

// Creates (or replaces) the file at path with size zero bytes; false when it cannot.
bool MakeFileOfSize(const QString& path, int64_t size);

// Clicks the tab of the main window's page index, as a user does.
void ClickTab(const MainFixture& main, int index);

// The control of window (the progress, disk-change, version or preset window) called name, as
// MainFixture::Find is for the main window. A window that is missing, or a name that is missing,
// taken twice or of another class, stops the test program with the name.
QObject& FindObjectIn(const QWidget* window, const QString& name);
[[noreturn]] void WrongClassIn(const QWidget* window, const QString& name, const QObject& object,
                               const char* wanted);

template <class T>
T& FindIn(const QWidget* window, const QString& name) {
    QObject& object = FindObjectIn(window, name);
    T* typed = qobject_cast<T*>(&object);
    if (typed == nullptr) WrongClassIn(window, name, object, T::staticMetaObject.className());
    return *typed;
}

}  // namespace partivo::testing
