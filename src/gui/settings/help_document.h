// The program's help document, which the settings page's help button and the version window's
// link open in the desktop's browser.
#pragma once

#include <QString>

class QWidget;

namespace partivo::gui {

// index.htm beside the program, else the installed copy (share/partivo/index.htm); en/index.htm
// there while the window speaks English.
QString HelpDocumentPath();

// Opens the help document; an error box over parent says where it should be when it is missing
// or nothing opens it.
void OpenHelpDocument(QWidget* parent);

}  // namespace partivo::gui
