// Renders every page of the main window and every other window to PNG, and checks that the
// controls of each page lie inside the page and do not overlap their neighbours.
#include <iterator>

#include <QAbstractButton>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

#include "gui/controls/page_control.h"
#include "gui/controls/themed_containers.h"
#include "gui/run/disk_change_window.h"
#include "gui/run/progress_window.h"
#include "gui/settings/about_window.h"
#include "gui/split/cut_size_window.h"
#include "gui_test_main.h"
#include "main_fixture.h"
#include "screenshot.h"

using partivo::testing::AboutWindow;
using partivo::testing::CutSizeWindow;
using partivo::testing::DiskChangeWindow;
using partivo::testing::MainFixture;
using partivo::testing::ProgressWindow;
using partivo::testing::SaveScreenshot;

using partivo::testing::ShowAndWait;

namespace {

// Visible direct children of container that stick out of it or overlap a sibling.
QStringList LayoutProblems(QWidget* container, const QString& where) {
    QStringList problems;
    QList<QWidget*> children;
    for (QObject* object : container->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (child != nullptr && !child->isHidden() && !child->isWindow()) children << child;
    }
    const QRect inside = container->rect();
    for (int i = 0; i < children.size(); ++i) {
        QWidget* a = children[i];
        const QString name =
            QStringLiteral("%1 %2 '%3'")
                .arg(where, a->metaObject()->className(),
                     a->objectName().isEmpty() ? a->property("text").toString() : a->objectName());
        if (!inside.contains(a->geometry()))
            problems << name + QStringLiteral(" leaves its container");
        // A label whose text needs more room than it has is cut off.
        if (auto* label = qobject_cast<QLabel*>(a)) {
            if (!label->wordWrap() && label->sizeHint().width() > label->width() + 1)
                problems << name + QStringLiteral(" is too narrow for its text");
        }
        if (auto* button = qobject_cast<QAbstractButton*>(a)) {
            // Push buttons ask for a minimum width whatever their caption; what counts is the text.
            const int needed = qobject_cast<QPushButton*>(a) != nullptr
                                   ? button->fontMetrics().horizontalAdvance(
                                         button->text().remove(QLatin1Char('&'))) +
                                         8
                                   : button->sizeHint().width();
            if (needed > button->width() + 1)
                problems << name + QStringLiteral(" is too narrow for its caption (%1 < %2)")
                                       .arg(button->width())
                                       .arg(needed);
            // A radio button or check box lower than a line of its text cuts its circle and
            // the underline of its shortcut letter.
            if (qobject_cast<QPushButton*>(a) == nullptr &&
                button->height() < button->fontMetrics().height())
                problems << name + QStringLiteral(" is too low for its caption (%1 < %2)")
                                       .arg(button->height())
                                       .arg(button->fontMetrics().height());
        }
        // Tabs wider than their bar scroll, and a tab at either end is cut.
        if (auto* tabs = qobject_cast<QTabWidget*>(a)) {
            if (tabs->tabBar()->sizeHint().width() > tabs->width())
                problems << name + QStringLiteral(" cuts its tabs (%1 < %2)")
                                       .arg(tabs->width())
                                       .arg(tabs->tabBar()->sizeHint().width());
        }
        // A column heading wider than its column is cut (the last column takes the rest).
        if (auto* tree = qobject_cast<QTreeView*>(a)) {
            const QHeaderView* header = tree->header();
            for (int column = 0; column + 1 < header->count(); ++column) {
                const QString text = tree->model()->headerData(column, Qt::Horizontal).toString();
                const int needed = header->fontMetrics().horizontalAdvance(text) + 8;
                if (header->sectionSize(column) < needed)
                    problems << name + QStringLiteral(" cuts its heading '%1' (%2 < %3)")
                                           .arg(text)
                                           .arg(header->sectionSize(column))
                                           .arg(needed);
            }
        }
        // A list whose lines are wider than it is cuts them and scrolls sideways.
        if (auto* list = qobject_cast<QListWidget*>(a)) {
            if (list->horizontalScrollBar()->maximum() > 0)
                problems << name + QStringLiteral(" cuts its lines (%1 pixels)")
                                       .arg(list->horizontalScrollBar()->maximum());
        }
        for (int j = i + 1; j < children.size(); ++j) {
            if (a->geometry().intersects(children[j]->geometry()))
                problems << name + QStringLiteral(" overlaps ") +
                                children[j]->metaObject()->className();
        }
        if (auto* group = qobject_cast<QGroupBox*>(a)) problems << LayoutProblems(group, name);
    }
    return problems;
}

}  // namespace

class ScreenshotTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        QFile file(dir_.filePath(QStringLiteral("movie.avi")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(3145728));
    }

    void everyPageAndWindow() {
        MainFixture main({dir_.filePath(QStringLiteral("movie.avi"))});
        QVERIFY(ShowAndWait(main.Window()));
        QCOMPARE(main.Window().size(), QSize(440, 285));

        const char* const names[] = {"tbsCutNorm",  "tbsCutN",     "tbsCutHurf", "tbsCutLine",
                                     "tbsJoinNorm", "tbsJoinPlus", "tbsSetting"};
        QCOMPARE(main.Find<TPageControl>("pgcMain").count(), int(std::size(names)));
        QStringList problems =
            LayoutProblems(main.Window().centralWidget(), QStringLiteral("window"));
        TPageControl& pages = main.Find<TPageControl>("pgcMain");
        for (int page = 0; page < pages.count(); ++page) {
            pages.setCurrentIndex(page);
            QWidget* sheet = pages.widget(page);
            QVERIFY(sheet->isVisible());
            problems << LayoutProblems(sheet, QString::fromLatin1(names[page]));
            QVERIFY(SaveScreenshot(
                &main.Window(),
                QStringLiteral("main_%1_%2").arg(page).arg(QLatin1String(names[page]))));
        }
        // Page 0's other two size panels.
        pages.setCurrentIndex(0);
        for (int mode : {1, 2}) {
            main.Find<TXPRadioGroup>("rgSet1").SetItemIndex(mode);
            problems << LayoutProblems(&main.Find<TXPTabSheet>("tbsCutNorm"),
                                       QStringLiteral("tbsCutNorm mode %1").arg(mode));
            QVERIFY(SaveScreenshot(&main.Window(),
                                   QStringLiteral("main_0_tbsCutNorm_mode%1").arg(mode)));
        }
        main.Find<TXPRadioGroup>("rgSet1").SetItemIndex(0);
        // The line page's other two modes, each with its own field.
        pages.setCurrentIndex(MainFixture::kPageCutLine);
        for (int mode : {0, 2}) {
            main.Find<TXPRadioGroup>("rgSet5").SetItemIndex(mode);
            problems << LayoutProblems(&main.Find<TXPTabSheet>("tbsCutLine"),
                                       QStringLiteral("tbsCutLine mode %1").arg(mode));
            QVERIFY(SaveScreenshot(&main.Window(),
                                   QStringLiteral("main_3_tbsCutLine_mode%1").arg(mode)));
        }
        main.Find<TXPRadioGroup>("rgSet5").SetItemIndex(1);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));

        // The program's other windows, whose captions and labels must fit as the main window's.
        QStringList windowProblems;
        for (QWidget* window : std::initializer_list<QWidget*>{ProgressWindow(), DiskChangeWindow(),
                                                               AboutWindow(), CutSizeWindow()}) {
            QVERIFY(window != nullptr);
            QVERIFY(ShowAndWait(window));
            QVERIFY(SaveScreenshot(window, QString::fromLatin1(window->metaObject()->className())));
            windowProblems << LayoutProblems(window,
                                             QLatin1String(window->metaObject()->className()));
            window->hide();
        }
        QVERIFY2(windowProblems.isEmpty(), qPrintable(windowProblems.join(QLatin1Char('\n'))));
    }

  private:
    QTemporaryDir dir_{QDir::tempPath() + QStringLiteral("/partivo-XXXXXX")};
};

PARTIVO_GUI_TEST_MAIN(ScreenshotTest)
#include "tst_screenshots.moc"
