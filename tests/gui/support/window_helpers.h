// Small helpers of the window tests: files of a given size, tab clicks.
#pragma once

#include <cstdint>

#include <QString>

class TfrmMain;

namespace partivo::testing {

// Creates (or replaces) the file at path with size zero bytes; false when it cannot.
bool MakeFileOfSize(const QString& path, int64_t size);

// Clicks the tab of page index, as a user does.
void ClickTab(TfrmMain& window, int index);

}  // namespace partivo::testing
