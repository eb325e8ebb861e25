// A walk over every window and page of the program in the language of the run (Japanese, and
// English in the run its ctest entry asks for): every text a user can see or hear in the language
// shown, and every control the keyboard reaches named for those who listen.
#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include "config_folder.h"
#include "core/app/config.h"
#include "core/text/translate.h"
#include "fake_dialogs.h"
#include "gui/app/application.h"
#include "gui/controls/elided_label.h"
#include "gui/controls/page_control.h"
#include "gui/controls/themed_containers.h"
#include "gui/run/disk_change_window.h"
#include "gui/run/progress_window.h"
#include "gui/settings/about_window.h"
#include "gui/settings/help_document.h"
#include "gui/split/cut_size_window.h"
#include "gui_test_main.h"
#include "main_fixture.h"
#include "screenshot.h"
#include "split_run_helpers.h"

using partivo::testing::AboutWindow;
using partivo::testing::CutSizeWindow;
using partivo::testing::DiskChangeWindow;
using partivo::testing::MainFixture;
using partivo::testing::ProgressWindow;
using partivo::testing::SaveScreenshot;
using partivo::testing::ShowAndWait;

namespace {

bool English() { return partivo::CurrentLanguage() == partivo::UiLanguage::English; }

// A text and where it was seen.
struct Seen {
    QString where;
    QString text;
};

QString Where(const QObject* object, const char* what) {
    return QStringLiteral("%1 %2 %3")
        .arg(QLatin1String(object->metaObject()->className()), object->objectName(),
             QLatin1String(what));
}

void AddMenu(const QMenu* menu, QList<Seen>& seen) {
    seen << Seen{Where(menu, "title"), menu->title()};
    for (const QAction* action : menu->actions()) {
        seen << Seen{Where(menu, "item"), action->text()}
             << Seen{Where(menu, "tip"), action->toolTip()};
        if (action->menu() != nullptr) AddMenu(action->menu(), seen);
    }
}

// Every text of window that the user can meet while it shows its present page: its title, the
// captions, labels, group titles, list lines and headers, tabs, tooltips and menus of its visible
// controls.
QList<Seen> TextsOf(QWidget* window) {
    QList<Seen> seen;
    seen << Seen{Where(window, "title"), window->windowTitle()};
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(window) || widget->window() != window) continue;
        seen << Seen{Where(widget, "tooltip"), widget->toolTip()}
             << Seen{Where(widget, "accessible name"), widget->accessibleName()};
        if (auto* label = qobject_cast<QLabel*>(widget))
            seen << Seen{Where(widget, "text"), label->text()};
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            seen << Seen{Where(widget, "caption"), button->text()};
        if (auto* group = qobject_cast<QGroupBox*>(widget))
            seen << Seen{Where(widget, "title"), group->title()};
        if (auto* edit = qobject_cast<QLineEdit*>(widget))
            seen << Seen{Where(widget, "placeholder"), edit->placeholderText()};
        if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            for (int i = 0; i < combo->count(); ++i)
                seen << Seen{Where(widget, "item"), combo->itemText(i)};
        }
        if (auto* list = qobject_cast<QListWidget*>(widget)) {
            for (int i = 0; i < list->count(); ++i)
                seen << Seen{Where(widget, "line"), list->item(i)->text()};
        }
        if (auto* tree = qobject_cast<QTreeWidget*>(widget)) {
            for (int i = 0; i < tree->columnCount(); ++i)
                seen << Seen{Where(widget, "header"), tree->headerItem()->text(i)};
        }
        if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
            for (int i = 0; i < tabs->count(); ++i)
                seen << Seen{Where(widget, "tab"), tabs->tabText(i)};
        }
    }
    for (const QMenu* menu : window->findChildren<QMenu*>()) AddMenu(menu, seen);
    return seen;
}

const QRegularExpression kJapanese(
    QStringLiteral("[\\x{3000}-\\x{30FF}\\x{4E00}-\\x{9FFF}\\x{FF00}-\\x{FFEF}]"));

// The English words of the Japanese window: names of products, formats, units and commands, and
// the one English item of the language list. Any other word there would be a text left
// untranslated from Qt or a stray caption.
const QStringList kWordsOfJapanese = {
    QStringLiteral("B"),
    QStringLiteral("KB"),
    QStringLiteral("MB"),
    QStringLiteral("GB"),
    QStringLiteral("Byte"),
    QStringLiteral("OK"),
    QStringLiteral("Partivo"),
    QStringLiteral("English"),
    QStringLiteral("FAT"),
    QStringLiteral("FAT32"),
    QStringLiteral("MO"),
    QStringLiteral("CD-R"),
    QStringLiteral("DVD"),
    QStringLiteral("R"),
    QStringLiteral("DL"),
    QStringLiteral("BD-R"),
    QStringLiteral("Telegram"),
    QStringLiteral("Premium"),
    QStringLiteral("Discord"),
    QStringLiteral("par2"),
    QStringLiteral("LANG"),
    QStringLiteral("movie.avi"),
    QStringLiteral("PARTIVO_PIECE"),
    QStringLiteral("cp"),
    QStringLiteral("bin"),
    QStringLiteral("sh"),
    QStringLiteral("c"),
    QStringLiteral("media"),
    QStringLiteral("usb"),
    QStringLiteral("Copyright"),
    QStringLiteral("C"),
    QStringLiteral("Version"),
    QStringLiteral("CD"),
    QStringLiteral("BD"),
    QStringLiteral("CSV"),
    QStringLiteral("Ver"),
};

// What is wrong with the texts in the language of the run.
QStringList LanguageProblems(const QList<Seen>& seen) {
    QStringList problems;
    static const QRegularExpression word(
        QStringLiteral("[A-Za-z][A-Za-z0-9_.]*[A-Za-z0-9]|[A-Za-z]"));
    for (const Seen& s : seen) {
        QString text = s.text;
        // Rich text's tags and addresses are no words a user reads.
        // Rich text's tags, addresses, file names and the shortcut letters of captions ("(&F)",
        // "(F)") are no words a user reads.
        text.remove(QRegularExpression(QStringLiteral(
            "<[^>]*>|https?://\\S+|[\\w.]+\\.(htm|ini|bat|sh|sha256|par2|\\d+)\\b|\\(&?[A-Z]\\)")));
        if (English()) {
            // Each language is named in its own language in the list of languages.
            if (s.where.contains(QLatin1String("cboLanguage item")) &&
                text == QStringLiteral("日本語"))
                continue;
            if (text.contains(kJapanese)) problems << s.where + QStringLiteral(": ") + s.text;
        } else {
            // Japanese texts with the English words a Japanese user expects in them.
            QRegularExpressionMatchIterator it = word.globalMatch(text);
            while (it.hasNext()) {
                const QString found = it.next().captured();
                if (!kWordsOfJapanese.contains(found))
                    problems << s.where + QStringLiteral(": '") + found + QStringLiteral("' in ") +
                                    s.text;
            }
        }
    }
    return problems;
}

// Every control of window that the keyboard reaches, with the name a screen reader says for it:
// a name with at least one letter, in the language of the run.
QStringList AccessibilityProblems(QWidget* window) {
    QStringList problems;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(window) || widget->window() != window) continue;
        if (widget->focusPolicy() == Qt::NoFocus || widget->focusProxy() != nullptr) continue;
        // The editor inside a spin box or an editable combo box is read as part of it.
        if (qobject_cast<QAbstractSpinBox*>(widget->parentWidget()) != nullptr ||
            qobject_cast<QComboBox*>(widget->parentWidget()) != nullptr)
            continue;
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
        QString name = face != nullptr ? face->text(QAccessible::Name) : QString();
        bool letter = false;
        for (const QChar c : name) letter = letter || c.isLetter();
        // On Linux a combo box's name is its current item; what it is comes from the label that
        // it is labelled by (the label's buddy), which AT-SPI reports with it.
        if (!letter && face != nullptr) {
            for (const auto& relation : face->relations(QAccessible::Label)) {
                name = relation.first->text(QAccessible::Name);
                for (const QChar c : name) letter = letter || c.isLetter();
            }
        }
        if (!letter)
            problems << Where(widget, "is named") + QStringLiteral(" '") + name + QLatin1Char('\'');
        else if (English() && name.contains(kJapanese))
            problems << Where(widget, "is named in Japanese") + QStringLiteral(": ") + name;
    }
    return problems;
}

// The information line shortened to fit (for a short file name it shows whole).
QStringList InformationCut(const MainFixture& main) {
    const auto& information = main.Find<TElidedLabel>("lblVirtual");
    if (information.ShownText() == information.text()) return {};
    return {QStringLiteral("information line cut: ") + information.ShownText()};
}

// Shortcut letters ("&F") that two visible controls of window share: Alt and the letter would
// reach only one of them.
QStringList ShortcutClashes(QWidget* window) {
    QStringList problems;
    QMap<QChar, QString> taken;
    static const QRegularExpression shortcut(QStringLiteral("&([^&\\s])"));
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(window) || widget->window() != window) continue;
        QString caption;
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) caption = button->text();
        if (auto* label = qobject_cast<QLabel*>(widget); label != nullptr && label->buddy())
            caption = label->text();
        const QRegularExpressionMatch match = shortcut.match(caption);
        if (!match.hasMatch()) continue;
        const QChar letter = match.captured(1).at(0).toLower();
        if (taken.contains(letter))
            problems
                << QStringLiteral("'%1' of %2 and of %3").arg(letter).arg(taken[letter], caption);
        else
            taken.insert(letter, caption);
    }
    return problems;
}

}  // namespace

class LanguageTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        source_ = dir_.filePath(QStringLiteral("movie.avi"));
        QFile file(source_);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(3145728));
        qInfo("language of the run: %s", English() ? "English" : "Japanese");
    }

    // Every page of the main window, the main window's menus, and the program's other windows:
    // their texts in the language of the run, and a name for each control the keyboard reaches.
    void everyWindowSpeaksTheLanguageAndNamesItsControls() {
        MainFixture main({source_});
        QVERIFY(ShowAndWait(main.Window()));
        QStringList problems;
        TPageControl& pages = main.Find<TPageControl>("pgcMain");
        QList<Seen> seen;
        for (int page = 0; page < pages.count(); ++page) {
            pages.setCurrentIndex(page);
            seen << TextsOf(&main.Window());
            problems << AccessibilityProblems(&main.Window());
            problems << ShortcutClashes(&main.Window()) << InformationCut(main);
        }
        // The normal split's other two size panels.
        pages.setCurrentIndex(0);
        for (int mode : {1, 2}) {
            main.Find<TXPRadioGroup>("rgSet1").SetItemIndex(mode);
            seen << TextsOf(&main.Window());
            problems << AccessibilityProblems(&main.Window());
        }
        main.Find<TXPRadioGroup>("rgSet1").SetItemIndex(0);
        // The split at line ends in each of its modes, with a header: its longest lines.
        pages.setCurrentWidget(&main.Find<TXPTabSheet>("tbsCutLine"));
        main.Find<QCheckBox>("chkLineHeader5").setChecked(true);
        for (int mode : {0, 1, 2}) {
            main.Find<TXPRadioGroup>("rgSet5").SetItemIndex(mode);
            seen << TextsOf(&main.Window());
            problems << AccessibilityProblems(&main.Window()) << InformationCut(main);
        }
        main.Find<QCheckBox>("chkLineHeader5").setChecked(false);
        // The information line shows what the core forecasts, in the same language.
        const QString information = main.Find<TElidedLabel>("lblVirtual").text();
        QVERIFY2(!information.isEmpty(), "no information line");
        seen << Seen{QStringLiteral("information line"), information};

        QList<QWidget*> windows = {ProgressWindow(), DiskChangeWindow(), AboutWindow(),
                                   CutSizeWindow()};
        windows << main.Window().findChild<QDialog*>(QStringLiteral("dlgEachCommand"));
        for (QWidget* window : windows) {
            QVERIFY(window != nullptr);
            QVERIFY(ShowAndWait(window));
            seen << TextsOf(window);
            problems << AccessibilityProblems(window);
            problems << ShortcutClashes(window);
            QVERIFY(SaveScreenshot(window, QStringLiteral("language_") + window->objectName() +
                                               QLatin1String(window->metaObject()->className())));
            window->hide();
        }
        problems << LanguageProblems(seen);
        problems.removeDuplicates();
        // The walk saw the texts it is meant to see.
        QVERIFY(seen.size() > 200);
        for (const QString& problem : problems) qWarning("%s", qPrintable(problem));
        QVERIFY2(problems.isEmpty(), qPrintable(QString::number(problems.size()) +
                                                QStringLiteral(" problems, each above")));
    }

    // A split through the window: the core's log lines in the progress window are in the
    // window's language, the run's separator line among them; the files are the same in both.
    void runLogSpeaksTheLanguage() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString source = dir.filePath(QStringLiteral("movie.avi"));
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(3145728));
        file.close();
        MainFixture main({source});
        QVERIFY(ShowAndWait(main.Window()));
        partivo::testing::FakeDialogs dialogs;  // no question may come
        QTest::mouseClick(&main.Find<QPushButton>("btnCut"), Qt::LeftButton);
        const QString folder = dir.path() + QLatin1Char('/');
        const QStringList expected =
            English() ? QStringList{QStringLiteral("Split by size: 1457664 bytes"),
                                    QStringLiteral("Source: ") + source,
                                    QStringLiteral("Destination: ") + folder,
                                    QStringLiteral("Splitting... movie.000"),
                                    QStringLiteral("Splitting... movie.001"),
                                    QStringLiteral("Splitting... movie.002"),
                                    QStringLiteral("Writing the batch file... "),
                                    QStringLiteral("Done.")}
                      : QStringList{QStringLiteral("1457664Byteノーマル分割"),
                                    QStringLiteral("読み取り元:") + source,
                                    QStringLiteral("保存先:") + folder,
                                    QStringLiteral("分割中... movie.000"),
                                    QStringLiteral("分割中... movie.001"),
                                    QStringLiteral("分割中... movie.002"),
                                    QStringLiteral("バッチファイルを作成しています... "),
                                    QStringLiteral("処理が終了しました。")};
        QCOMPARE(partivo::testing::LogLines(), expected);
        const QString log =
            partivo::testing::FindIn<QPlainTextEdit>(ProgressWindow(), "txtLog").toPlainText();
        QCOMPARE(log.contains(kJapanese), !English());
        QCOMPARE(partivo::testing::ReadBytes(dir.filePath(QStringLiteral("movie.bat"))),
                 QByteArray("COPY /B \"movie.000\"+\"movie.001\"+\"movie.002\" \"movie.avi\"\r\n"));
    }

    // The language comes from partivo.ini's Language when the program starts: 1 Japanese,
    // 2 English, 0 (or none) the environment, which is C.UTF-8 in these tests: Japanese.
    void storedChoiceDecidesAtStart_data() {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<int>("language");
        const int ja = static_cast<int>(partivo::UiLanguage::Japanese);
        const int en = static_cast<int>(partivo::UiLanguage::English);
        QTest::newRow("japanese") << QByteArray("[Window]\r\nLanguage=1\r\n") << ja;
        QTest::newRow("english") << QByteArray("[Window]\r\nLanguage=2\r\n") << en;
        QTest::newRow("automatic") << QByteArray("[Window]\r\nLanguage=0\r\n") << ja;
        QTest::newRow("none_stored") << QByteArray() << ja;
        QTest::newRow("out_of_range") << QByteArray("[Window]\r\nLanguage=7\r\n") << ja;
    }
    void storedChoiceDecidesAtStart() {
        QFETCH(QByteArray, ini);
        QFETCH(int, language);
        const partivo::UiLanguage before = partivo::CurrentLanguage();
        const QByteArray savedLanguage = qgetenv("LANGUAGE");
        const bool hadLanguage = qEnvironmentVariableIsSet("LANGUAGE");
        // An English run has set LANGUAGE=en for itself: the environment here is LC_ALL alone.
        qunsetenv("LANGUAGE");
        {
            partivo::testing::ScopedConfigFolder config;
            if (!ini.isEmpty()) QVERIFY(config.Write(QStringLiteral("partivo.ini"), ini));
            partivo::gui::ChooseLanguage();
        }
        const partivo::UiLanguage chosen = partivo::CurrentLanguage();
        // The run's own language again, for the tests after this one.
        partivo::UseLanguage(before, partivo::LocaleDirectory(std::string()));
        if (hadLanguage)
            qputenv("LANGUAGE", savedLanguage);
        else
            qunsetenv("LANGUAGE");
        QCOMPARE(static_cast<int>(chosen), language);
    }

    // Qt's own texts (a field's menu, the file dialogs) follow: Japanese from Qt's catalogue in a
    // Japanese run, Qt's English in an English one.
    void qtTextsFollowTheLanguage() {
        const QString undo = QCoreApplication::translate("QLineEdit", "&Undo");
        const bool catalogue = QFileInfo::exists(
            QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_ja.qm"));
        if (English())
            QCOMPARE(undo, QStringLiteral("&Undo"));
        else if (catalogue)
            QVERIFY2(undo.contains(kJapanese), qPrintable(undo));
        else
            QSKIP("Qt's Japanese catalogue (qt6-translations-l10n) is not installed");
    }

    // The help button opens the page in the language shown: en/index.htm beside index.htm.
    void helpPageInTheLanguageShown() {
        const QString path = partivo::gui::HelpDocumentPath();
        QVERIFY2(path.endsWith(QLatin1String("index.htm")), qPrintable(path));
        QCOMPARE(path.endsWith(QLatin1String("/en/index.htm")), English());
    }

    // The walk finds what it looks for: a caption in the other language and a control without a
    // name are reported.
    void walkReportsWhatItLooksFor() {
        QWidget window;
        new QLabel(English() ? QStringLiteral("分割") : QStringLiteral("Split"), &window);
        auto* browse = new QPushButton(QStringLiteral("..."), &window);
        browse->move(0, 40);
        QVERIFY(ShowAndWait(window));
        QCOMPARE(LanguageProblems(TextsOf(&window)).size(), 1);
        QStringList unnamed = AccessibilityProblems(&window);
        QCOMPARE(unnamed.size(), 1);
        browse->setAccessibleName(QStringLiteral("Browse"));
        QVERIFY(AccessibilityProblems(&window).isEmpty());
        QVERIFY(ShortcutClashes(&window).isEmpty());
        auto* first = new QPushButton(QStringLiteral("&Open"), &window);
        auto* second = new QPushButton(QStringLiteral("&Save"), &window);
        first->move(0, 80);
        second->move(0, 120);
        first->show();
        second->show();
        QVERIFY(ShortcutClashes(&window).isEmpty());
        second->setText(QStringLiteral("&Other"));
        QCOMPARE(ShortcutClashes(&window).size(), 1);
    }

  private:
    QTemporaryDir dir_;
    QString source_;
};

PARTIVO_GUI_TEST_MAIN(LanguageTest)
#include "tst_language.moc"
