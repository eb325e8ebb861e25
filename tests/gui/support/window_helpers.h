// Small helpers of the window tests: files of a given size, tab clicks.
#pragma once

#include <cstdint>

#include <QString>

namespace partivo::testing {

class MainFixture;

// Creates (or replaces) the file at path with size zero bytes; false when it cannot.
bool MakeFileOfSize(const QString& path, int64_t size);

// Clicks the tab of the main window's page index, as a user does.
void ClickTab(const MainFixture& main, int index);

}  // namespace partivo::testing
