// Renders a widget to a PNG under $PARTIVO_SCREENSHOT_DIR, so that anyone can look at what a
// user would see. Without the variable (a test run by hand) no screenshot is wanted.
#pragma once

#include <QString>

class QWidget;

namespace partivo::testing {

// Writes <dir>/<name>.png. True when it was written or none is wanted; false when one is wanted
// and it could not be written.
bool SaveScreenshot(QWidget* widget, const QString& name);

}  // namespace partivo::testing
