#include "gui/app/application.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>

#include "gui/app/about_window.h"
#include "gui/app/main_window.h"
#include "gui/sizes/cut_size_window.h"
#include "gui/split/disk_change_window.h"
#include "gui/split/progress_window.h"

TfrmMain* frmMain = nullptr;

namespace partivo::gui {

void SetUpApplication() {
    QApplication::setApplicationName(QStringLiteral("Partivo"));
    QApplication::setApplicationDisplayName(QStringLiteral("Partivo"));
    QFont font = QApplication::font();
    // A Japanese gothic where one is installed; the desktop's own font fills in otherwise.
    QStringList families;
    const QStringList installed = QFontDatabase::families();
    for (const QString& family : {QStringLiteral("Noto Sans CJK JP"), QStringLiteral("IPAPGothic"),
                                  QStringLiteral("IPA Pゴシック"), QStringLiteral("VL PGothic")}) {
        if (installed.contains(family)) families << family;
    }
    if (!families.isEmpty()) {
        families << font.family();
        font.setFamilies(families);
    }
    font.setPixelSize(12);
    QApplication::setFont(font);
}

ApplicationWindows::ApplicationWindows(const QStringList& arguments) {
    main_ = std::make_unique<TfrmMain>(arguments);
    frmMain = main_.get();
    progress_ = std::make_unique<TfrmDlgCut>();
    frmDlgCut = progress_.get();
    diskChange_ = std::make_unique<TfrmDiskSet>();
    frmDiskSet = diskChange_.get();
    about_ = std::make_unique<TfrmAbout>();
    frmAbout = about_.get();
    cutSize_ = std::make_unique<TfrmCutSize>();
    frmCutSize = cutSize_.get();
}

ApplicationWindows::~ApplicationWindows() {
    frmCutSize = nullptr;
    frmAbout = nullptr;
    frmDiskSet = nullptr;
    frmDlgCut = nullptr;
    frmMain = nullptr;
}

}  // namespace partivo::gui
