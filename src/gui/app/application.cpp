#include "gui/app/application.h"

#include <vector>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QTranslator>

#include "core/app/config.h"
#include "core/app/settings.h"
#include "core/io/inifile.h"
#include "core/text/translate.h"
#include "gui/app/main_window.h"
#include "gui/controls/focus_style.h"
#include "gui/run/disk_change_window.h"
#include "gui/run/progress_window.h"
#include "gui/settings/about_window.h"
#include "gui/split/cut_size_window.h"

namespace partivo::gui {

namespace {

bool TakesTypedLetters(const QObject* widget) {
    return qobject_cast<const QLineEdit*>(widget) != nullptr ||
           qobject_cast<const QComboBox*>(widget) != nullptr ||
           qobject_cast<const QAbstractItemView*>(widget) != nullptr ||
           qobject_cast<const QPlainTextEdit*>(widget) != nullptr ||
           qobject_cast<const QTextEdit*>(widget) != nullptr;
}

bool IsUnusedAltLetter(const QKeyEvent& event) {
    const Qt::KeyboardModifiers held =
        event.modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier);
    if (held != Qt::AltModifier) return false;
    const QString typed = event.text();
    return !typed.isEmpty() && typed.at(0).isPrint();
}

// Alt plus a letter is a shortcut or nothing. Shortcuts have been matched before a key press
// reaches a widget, so what arrives here would only type the letter into a field or jump to an
// item starting with it.
class AltLetterFilter : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && TakesTypedLetters(watched) &&
            IsUnusedAltLetter(*static_cast<QKeyEvent*>(event))) {
            event->accept();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

void ChooseLanguage() {
    IniFile ini(ConfigDirectory(ExecutableDirectory()) + "partivo.ini");
    ini.Load();
    const Settings settings = ReadSettings(ini);
    UseLanguage(static_cast<UiLanguage>(settings.Language), LocaleDirectory(ExecutableDirectory()));
}

void LoadQtTranslations() {
    // The application owns them: a guard that a finished application has deleted reads null.
    static std::vector<QPointer<QTranslator>> installed;
    for (const QPointer<QTranslator>& translator : installed) {
        if (translator.isNull()) continue;
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
    installed.clear();
    if (CurrentLanguage() != UiLanguage::Japanese) return;
    // Qt's own texts (file dialogs, a field's menu, the buttons Qt adds) in Japanese, from the
    // catalogues installed with Qt. Without them Qt's texts stay English; nothing else changes.
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const QString& catalogue : {QStringLiteral("qtbase_ja"), QStringLiteral("qt_ja")}) {
        auto* translator = new QTranslator(QCoreApplication::instance());
        if (translator->load(catalogue, folder)) {
            QCoreApplication::installTranslator(translator);
            installed.push_back(translator);
        } else {
            delete translator;
        }
    }
}

void SetUpApplication() {
    // The name only, no display name: on X11 and Wayland Qt would append a display name to
    // every window's caption, and each window's caption is exactly its own text.
    QApplication::setApplicationName(QStringLiteral("Partivo"));
    // The taskbar knows the windows by the desktop file (partivo.desktop), which also names the
    // entry that shows a run's progress.
    QGuiApplication::setDesktopFileName(QStringLiteral("partivo"));
    LoadQtTranslations();
    static bool filtering = false;
    if (!filtering) {
        filtering = true;
        QCoreApplication::instance()->installEventFilter(
            new AltLetterFilter(QCoreApplication::instance()));
    }
    // The keyboard's place shows at every Tab stop, over the desktop's style.
    if (qobject_cast<TKeyboardFocusStyle*>(QApplication::style()) == nullptr)
        QApplication::setStyle(new TKeyboardFocusStyle);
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
    progress_ = std::make_unique<TfrmDlgCut>();
    diskChange_ = std::make_unique<TfrmDiskSet>();
    about_ = std::make_unique<TfrmAbout>();
    cutSize_ = std::make_unique<TfrmCutSize>();
    main_->UseWindows({progress_.get(), diskChange_.get(), about_.get(), cutSize_.get()});
}

// The main window goes first: nothing of it may outlive the windows it was handed.
ApplicationWindows::~ApplicationWindows() { main_.reset(); }

}  // namespace partivo::gui
