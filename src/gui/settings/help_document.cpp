#include "gui/settings/help_document.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include "core/app/config.h"
#include "core/text/translate.h"
#include "gui/common/dialogs.h"
#include "gui/common/ui_text.h"

namespace partivo::gui {

QString HelpDocumentPath() {
    // The page in the language shown: the Japanese index.htm, or en/index.htm beside it.
    const QString page = CurrentLanguage() == UiLanguage::English ? QStringLiteral("en/index.htm")
                                                                  : QStringLiteral("index.htm");
    const QString folder = QString::fromStdString(ExecutableDirectory());
    const QString besideProgram = folder + page;
    if (QFileInfo::exists(besideProgram)) return besideProgram;
    // Installed: bin/partivo with share/partivo/index.htm, or anywhere the data folders say.
    const QString installed = QDir::cleanPath(folder + QStringLiteral("../share/partivo/") + page);
    if (QFileInfo::exists(installed)) return installed;
    const QString located = QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                                   QStringLiteral("partivo/") + page);
    return located.isEmpty() ? besideProgram : located;
}

void OpenHelpDocument(QWidget* parent) {
    const QString path = HelpDocumentPath();
    // A missing page, or no program that shows it: the user learns where the page should be.
    if (QFileInfo::exists(path) && QDesktopServices::openUrl(QUrl::fromLocalFile(path))) return;
    Dialogs::Current().ShowError(parent, QTr("ヘルプを表示できません。\r\n") + path);
}

}  // namespace partivo::gui
