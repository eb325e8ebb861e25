// Renders a widget to a PNG under $PARTIVO_SCREENSHOT_DIR, so that anyone can look at what a
// user would see.
#pragma once

#include <QString>

class QWidget;

namespace partivo::testing {

// Writes <dir>/<name>.png and returns its path; empty (and nothing written) when the variable is
// not set or the file cannot be written.
QString SaveScreenshot(QWidget* widget, const QString& name);

}  // namespace partivo::testing
