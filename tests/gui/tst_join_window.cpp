// The join page's list, the drop targets of the main window, the special restore page's preview,
// and Execute on both pages, driven on the real main window.
#include <stdexcept>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDropEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QtTest>

#include "core/join/combine_data.h"
#include "fake_dialogs.h"
#include "gui/app/main_window.h"
#include "gui/controls/drop_target.h"
#include "gui/controls/page_control.h"
#include "gui/run/progress_window.h"
#include "gui_test_main.h"
#include "main_fixture.h"
#include "screenshot.h"
#include "window_helpers.h"

using partivo::testing::DialogKind;
using partivo::testing::FakeDialogs;
using partivo::testing::LoneMainFixture;
using partivo::testing::MainFixture;
using partivo::testing::ProgressWindow;

using partivo::testing::FindIn;
using partivo::testing::ShowAndWait;

namespace {

// QVERIFY2 and QCOMPARE return from this helper only, so a failed write marks the test as failed
// while the caller runs on. An existing file is replaced, and the destructor of QFile closes it,
// so the bytes are on disk once the call returns.
void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The marker for a file that cannot be opened keeps a file that was never written apart from an
// empty one: a comparison with expected bytes then fails and shows "<missing>" in the output.
QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QByteArray("<missing>");
    return file.readAll();
}

// Sends a drag of local files over widget and drops it at point, as the desktop does; true when
// the widget took the drop.
// File managers offer the addresses as plain text too, which a text field would insert.
bool DropFiles(QWidget* widget, const QStringList& paths, const QPoint& point = QPoint(10, 10)) {
    // Both events hold a pointer to this object and do not own it, so it has to live until the
    // drop has been delivered. sendEvent is synchronous, which makes a local enough.
    QMimeData mime;
    QList<QUrl> urls;
    QStringList addresses;
    for (const QString& path : paths) {
        urls << QUrl::fromLocalFile(path);
        addresses << urls.last().toString();
    }
    mime.setUrls(urls);
    mime.setText(addresses.join(QLatin1Char('\n')));
    // The enter event has to come first: Qt offers it to the widget and then to its parents, and
    // gives the drop to the one that accepted it. Positions are translated on the way up, so point
    // is in the coordinates of the widget passed in.
    QDragEnterEvent enter(point, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &enter);
    // A refused enter ends the drag, as on a desktop, where no drop follows. A false result
    // therefore means refused at the enter or at the drop.
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(point), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &drop);
    return drop.isAccepted();
}

// Notes, for every error box, whether the main window was back and the progress window gone.
class WindowStateDialogs : public FakeDialogs {
  public:
    explicit WindowStateDialogs(QWidget* main) : main_(main) {}
    void ShowError(QWidget* parent, const QString& text) override {
        // The state is taken before the base class handles the box, so it is the state at the
        // moment the program asked for it. All three conditions must hold at once: main window
        // visible, main window enabled, progress window hidden.
        mainBack << (main_->isVisible() && main_->isEnabled() && !ProgressWindow()->isVisible());
        FakeDialogs::ShowError(parent, text);
    }
    // One entry for each error box in the order they came; warnings and file dialogs add none.
    // last() thus belongs to the latest error.
    QList<bool> mainBack;

  private:
    // Not owned. The window has to outlive this object for as long as errors can be shown.
    QWidget* main_;
};

// Empty parts are skipped, so a line break at the end of the log does not hide the last real line.
// An empty log gives an empty string, which fails a comparison instead of reading past the list.
QString LastLogLine() {
    const QStringList lines = FindIn<QPlainTextEdit>(ProgressWindow(), "txtLog")
                                  .toPlainText()
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines.isEmpty() ? QString() : lines.last();
}

}  // namespace

// QtTest calls init() and cleanup() around each test function, and around each row of a
// data-driven one, so every test starts with a new folder, five new files and a new main window.
// The tests refer to files by index in paths_: 0 is c.bin (3 bytes), 1 a.txt (1), 2 E.dat (5), 3
// b.bin (2), 4 d (4). The sums in the expected texts come from these sizes.
class JoinWindowTest : public QObject {
    Q_OBJECT
  private slots:
    // The folder and files are made before the window, and the window is shown before the test
    // body runs, since many tests check visibility, focus or drops on it.
    void init() {
        dir_.reset(new QTemporaryDir);
        QVERIFY(dir_->isValid());
        // Five files of sizes 3, 1, 5, 2 and 4 bytes, named so that name and size orders differ.
        const QList<QPair<QString, int>> files = {
            {"c.bin", 3}, {"a.txt", 1}, {"E.dat", 5}, {"b.bin", 2}, {"d", 4}};
        // The test object is the same for all tests, so the paths of the previous folder have to
        // go first. Without this, index 0 would still name a file of a deleted folder.
        paths_.clear();
        for (const auto& [name, size] : files) {
            const QString path = dir_->filePath(name);
            // Each file is filled with the first letter of its name: c.bin holds "ccc", E.dat
            // "EEEEE". A joined file therefore shows which pieces went in and in which order.
            WriteBytes(path, QByteArray(size, name.at(0).toLatin1()));
            paths_ << path;
        }
        main_ = std::make_unique<MainFixture>();
        QVERIFY(ShowAndWait(main_->Window()));
    }

    // The window goes before the folder, so nothing in it still refers to files when QTemporaryDir
    // deletes them. QtTest calls this after a failed test too, so the next one starts fresh.
    void cleanup() {
        main_.reset();
        dir_.reset();
    }

    // ---- The list ---------------------------------------------------------------------------

    void addingAppendsOrInsertsAboveTheFirstSelectedRow() {
        // The information line speaks for the page that is shown, so the join page has to be in
        // front before the forecast in lblVirtual can be checked.
        main_->Find<TPageControl>("pgcMain").SetActivePageIndex(MainFixture::kPageJoinPlus);
        main_->AddJoinFiles({paths_[0], paths_[1]});
        QCOMPARE(RowPaths(), (QStringList{paths_[0], paths_[1]}));
        QTreeWidgetItem* first = JoinList().topLevelItem(0);
        // Columns of this list: 0 the file name, 1 the extension with its dot, 2 the size, 3 the
        // full path. RowNames() and RowPaths() read columns 0 and 3.
        QCOMPARE(first->text(0), QStringLiteral("c.bin"));
        QCOMPARE(first->text(1), QStringLiteral(".bin"));
        QCOMPARE(first->text(2), QStringLiteral("3"));
        QCOMPARE(first->textAlignment(2) & Qt::AlignHorizontal_Mask, int(Qt::AlignRight));
        QCOMPARE(JoinList().topLevelItem(1)->text(0), QStringLiteral("a.txt"));
        QCOMPARE(main_->Find<QLabel>("lblVirtual").text(), QStringLiteral("4Bで1個に結合"));

        // With the second row selected, the dialog's file lands above it, and two files of one
        // call keep their order above it.
        Select({2});
        FakeDialogs dialogs;
        // Answers are queued before the click, because the click runs the handler, dialog
        // included, before it returns. Verify() afterwards checks the dialogs against what was
        // expected.
        dialogs.ExpectOpen(paths_[2]);
        main_->Find<QToolButton>("sbAddItem").click();
        QVERIFY(dialogs.Verify());
        QCOMPARE(dialogs.Shown().first().filter, QStringLiteral("全てのファイル(*.*)|*.*"));
        // The list is now c.bin, E.dat, a.txt, with a.txt still selected but in row 3. The two
        // files go in above it, giving c.bin, E.dat, b.bin, d, a.txt and the selection in row 5;
        // the sizes 3 + 5 + 2 + 4 + 1 make 15.
        main_->AddJoinFiles({paths_[3], paths_[4]});
        QCOMPARE(RowPaths(), (QStringList{paths_[0], paths_[2], paths_[3], paths_[4], paths_[1]}));
        QCOMPARE(SelectedRows(), (QList<int>{5}));
        QCOMPARE(main_->Find<QLabel>("lblVirtual").text(), QStringLiteral("15Bで1個に結合"));

        // The same file twice gives two rows; a file that does not exist is added with size 0.
        JoinList().clearSelection();
        // With no selection the files are appended: five rows become seven, and the missing file
        // is the last, index 6.
        main_->AddJoinFiles({paths_[0], dir_->filePath(QStringLiteral("gone.bin"))});
        QCOMPARE(RowPaths().count(paths_[0]), 2);
        QCOMPARE(JoinList().topLevelItem(6)->text(2), QStringLiteral("0"));

        // Cancel in the dialog adds nothing.
        dialogs.ExpectOpen(std::nullopt);
        // The menu's action is used here in place of the tool button, so both ways into the add
        // dialog are covered.
        main_->Find<QAction>("ppAdd").trigger();
        QVERIFY(dialogs.Verify());
        QCOMPARE(JoinList().topLevelItemCount(), 7);
    }

    void theCommandLineFillsTheJoinList() {
        const QString folder = dir_->filePath(QStringLiteral("folder"));
        QVERIFY(QDir().mkpath(folder));
        // Relative arguments are taken in their long form, against the current folder.
        const QString previous = QDir::currentPath();
        // The current folder belongs to the whole process. It is changed only while the window is
        // constructed, so that the bare name "c.bin" can be found.
        QVERIFY(QDir::setCurrent(dir_->path()));
        LoneMainFixture<TfrmMain> window({QStringLiteral("c.bin"), folder, paths_[1], paths_[0]});
        // Put back before the first comparison, because a failing QCOMPARE leaves the function at
        // once and would let later tests run in a folder that cleanup() deletes.
        QDir::setCurrent(previous);
        QCOMPARE(window.Find<TPageControl>("pgcMain").currentIndex(),
                 int(MainFixture::kPageJoinPlus));
        QStringList rows;
        for (int i = 0; i < window.Find<QTreeWidget>("lvCombine").topLevelItemCount(); ++i)
            rows << window.Find<QTreeWidget>("lvCombine").topLevelItem(i)->text(3);
        // Four arguments give three rows: the folder is left out, the order of the arguments is
        // kept, and c.bin is there twice. That makes 3 + 1 + 3 = 7 bytes in the line below.
        QCOMPARE(rows, (QStringList{paths_[0], paths_[1], paths_[0]}));
        QCOMPARE(window.Find<QLabel>("lblVirtual").text(), QStringLiteral("7Bで1個に結合"));
    }

    // The file managers' actions name the page: "--join" takes even one file to the join page,
    // "--split" takes the first file to the split page whatever follows.
    void theCommandLineNamesThePage() {
        LoneMainFixture<TfrmMain> join({QStringLiteral("--join"), paths_[2]});
        QCOMPARE(join.Find<TPageControl>("pgcMain").currentIndex(),
                 int(MainFixture::kPageJoinPlus));
        QCOMPARE(join.Find<QTreeWidget>("lvCombine").topLevelItemCount(), 1);
        QCOMPARE(join.Find<QTreeWidget>("lvCombine").topLevelItem(0)->text(3), paths_[2]);
        LoneMainFixture<TfrmMain> split({QStringLiteral("--split"), paths_[1], paths_[0]});
        QCOMPARE(split.Find<TPageControl>("pgcMain").currentIndex(),
                 int(MainFixture::kPageCutNorm));
        QCOMPARE(split.Find<QLineEdit>("EditReadFrom1").text(), paths_[1]);
        QCOMPARE(split.Find<QTreeWidget>("lvCombine").topLevelItemCount(), 0);
    }

    // ---- Whole sets --------------------------------------------------------------------------

    // Any member of a split's set, dropped or opened, brings the set's pieces in order.
    void wholeSetFromAnyMember_data() {
        // "member" is the one file of the set that is handed over and "drop" is the way it
        // arrives, so the rows cover both the drop handler and the add dialog.
        QTest::addColumn<QString>("member");
        QTest::addColumn<bool>("drop");
        QTest::newRow("checksum dropped") << QStringLiteral("movie.sha256") << true;
        QTest::newRow("batch opened") << QStringLiteral("movie.bat") << false;
        QTest::newRow("script dropped") << QStringLiteral("movie.sh") << true;
        QTest::newRow("last piece opened") << QStringLiteral("movie.002") << false;
    }
    void wholeSetFromAnyMember() {
        QFETCH(QString, member);
        QFETCH(bool, drop);
        // The set is made by a real split in the main window, which leaves the split page in
        // front. The join page therefore has to be chosen after this call.
        const QString folder = SplitMovie();
        main_->Find<TPageControl>("pgcMain").SetActivePageIndex(MainFixture::kPageJoinPlus);
        FakeDialogs dialogs;
        if (drop) {
            // The drop goes to the viewport, because a scroll area such as QTreeWidget takes its
            // drag events there and not on the outer widget.
            QVERIFY(DropFiles(JoinList().viewport(), {QDir(folder).filePath(member)}));
        } else {
            dialogs.ExpectOpenFiles({QDir(folder).filePath(member)});
            main_->Find<QToolButton>("sbAddItem").click();
        }
        QVERIFY(dialogs.Verify());
        QCOMPARE(RowNames(), (QStringList{"movie.000", "movie.001", "movie.002"}));
        // On the join page PieceSize() is the size of the joined file. 3145728 is the whole
        // movie.avi, so the sizes of all three pieces were counted and not just that of the member
        // handed over.
        QCOMPARE(main_->PieceSize(), int64_t{3145728});
    }

    // The walk of a user: the checksum file dropped, the set in order, the save dialog proposing
    // the source's own name, the joined file byte for byte the source.
    void joinOfASetProposesTheSourceName() {
        const QString folder = SplitMovie();
        main_->Find<TPageControl>("pgcMain").SetActivePageIndex(MainFixture::kPageJoinPlus);
        QVERIFY(DropFiles(JoinList().viewport(), {QDir(folder).filePath("movie.sha256")}));
        QVERIFY(partivo::testing::SaveScreenshot(&main_->Window(),
                                                 QStringLiteral("join_page5_whole_set")));
        // The join writes to a folder of its own. Saved at the proposed path it would overwrite
        // the source, and the comparison below would hold the file against itself.
        const QString into = dir_->filePath(QStringLiteral("joined"));
        QVERIFY(QDir().mkpath(into));
        FakeDialogs dialogs;
        dialogs.ExpectSave(QDir(into).filePath("movie.avi"));
        main_->Find<QPushButton>("btnCut").click();
        QVERIFY(dialogs.Verify());
        // This is the name the program put into the dialog, in the folder of the set; the answer
        // queued above is a different path. Checking both shows that the proposal and the user's
        // choice are kept apart.
        QCOMPARE(dialogs.Shown().first().fileName, QDir(folder).filePath("movie.avi"));
        QCOMPARE(ReadBytes(QDir(into).filePath("movie.avi")),
                 ReadBytes(QDir(folder).filePath("movie.avi")));
        // The progress window may still be visible after Execute has returned, so its hiding is
        // waited for before the next run starts.
        QTRY_VERIFY(!ProgressWindow()->isVisible());

        // Once the list is no longer the set in order, the split's destination is proposed again.
        Select({1});
        // Moving row 1 down gives movie.001, movie.000, movie.002. All the pieces are still
        // listed, so it is their order alone that changes the proposal.
        main_->Find<QToolButton>("sbItemDown").click();
        // Cancel is enough here: the proposal is recorded when the dialog opens, and no second
        // join has to run.
        dialogs.ExpectSave(std::nullopt);
        main_->Find<QPushButton>("btnCut").click();
        QVERIFY(dialogs.Verify());
        QCOMPARE(dialogs.Shown().last().fileName, QDir(folder).filePath("movie.bat"));
    }

    // A piece the set names but the disk lacks keeps its place (size 0, the join stops there)
    // and is told.
    void aMissingPieceIsTold() {
        const QString folder = SplitMovie();
        // The middle piece is removed, so a row that was dropped or moved to the end would show in
        // the comparison of names below.
        QVERIFY(QFile::remove(QDir(folder).filePath("movie.001")));
        main_->Find<TPageControl>("pgcMain").SetActivePageIndex(MainFixture::kPageJoinPlus);
        FakeDialogs dialogs;
        // The warning comes while the drop is being handled, so it has to be expected before
        // DropFiles() is called.
        dialogs.ExpectMessage(DialogKind::Warning);
        QVERIFY(DropFiles(JoinList().viewport(), {QDir(folder).filePath("movie.bat")}));
        QVERIFY(dialogs.Verify());
        QCOMPARE(dialogs.Shown().first().text,
                 QStringLiteral("次のファイルが見つかりません:\r\nmovie.001"));
        QCOMPARE(RowNames(), (QStringList{"movie.000", "movie.001", "movie.002"}));
        QCOMPARE(JoinList().topLevelItem(1)->text(2), QStringLiteral("0"));
    }

    // The add dialog takes several files and adds them in the order of their names; the source
    // buttons' dialog still takes one.
    void theAddDialogTakesSeveralFilesInNameOrder() {
        main_->Find<TPageControl>("pgcMain").SetActivePageIndex(MainFixture::kPageJoinPlus);
        FakeDialogs dialogs;
        // The dialog hands the files over as d, c.bin, b.bin. That is not the order of their
        // names, so the expected rows can come only from sorting.
        dialogs.ExpectOpenFiles({paths_[4], paths_[0], paths_[3]});
        main_->Find<QToolButton>("sbAddItem").click();
        QVERIFY(dialogs.Verify());
        QVERIFY(dialogs.Shown().first().multiSelect);
        QCOMPARE(RowNames(), (QStringList{"b.bin", "c.bin", "d"}));
        main_->Find<TPageControl>("pgcMain").SetActivePageIndex(MainFixture::kPageCutNorm);
        dialogs.ExpectOpen(std::nullopt);
        main_->Find<QPushButton>("btnReadFromOpen1").click();
        QVERIFY(dialogs.Verify());
        QVERIFY(!dialogs.Shown().last().multiSelect);
    }

    void informationLineOfTheJoinForecast() {
        main_->Find<TPageControl>("pgcMain").SetActivePageIndex(MainFixture::kPageJoinPlus);
        QCOMPARE(main_->Find<QLabel>("lblVirtual").text(), QStringLiteral("処理できません"));
        // d has 4 bytes and a.txt has 1, hence 5 in the line and in PieceSize(). Removing d then
        // leaves 1, and an empty list brings back the text for nothing to do.
        main_->AddJoinFiles({paths_[4], paths_[1]});
        QCOMPARE(main_->Find<QLabel>("lblVirtual").text(), QStringLiteral("5Bで1個に結合"));
        QCOMPARE(main_->PieceSize(), int64_t{5});
        Select({1});
        main_->Find<QToolButton>("sbDelete").click();
        QCOMPARE(RowPaths(), (QStringList{paths_[1]}));
        QCOMPARE(main_->Find<QLabel>("lblVirtual").text(), QStringLiteral("1Bで1個に結合"));
        main_->Find<QToolButton>("sbDeleteAll").click();
        QCOMPARE(JoinList().topLevelItemCount(), 0);
        QCOMPARE(main_->Find<QLabel>("lblVirtual").text(), QStringLiteral("処理できません"));
    }

    // Select() and SelectedRows() count rows from 1, while indexOfTopLevelItem(), topLevelItem()
    // and the lists of paths count from 0. Both kinds of number stand side by side in this test.
    void moveUpAndDownKeepTheSelectionOnTheMovedFiles() {
        main_->Find<TPageControl>("pgcMain").SetActivePageIndex(MainFixture::kPageJoinPlus);
        main_->AddJoinFiles(paths_);
        const QStringList& p = paths_;

        // Rows 2 and 3 up: they become 1 and 2, the former row 1 is 3; focus on the lowest moved.
        Select({2, 3});
        main_->Find<QToolButton>("sbItemUp").click();
        QCOMPARE(RowPaths(), (QStringList{p[1], p[2], p[0], p[3], p[4]}));
        QCOMPARE(SelectedRows(), (QList<int>{1, 2}));
        // Index 1 is row 2, the lower of the two moved files.
        QCOMPARE(JoinList().indexOfTopLevelItem(JoinList().currentItem()), 1);

        // The top row selected: nothing moves, even though row 4 could.
        Select({1, 4});
        main_->Find<QToolButton>("sbItemUp").click();
        QCOMPARE(RowPaths(), (QStringList{p[1], p[2], p[0], p[3], p[4]}));
        // A move is all or nothing: one selected row at the edge holds back the others too, and
        // the selection stays as it was.
        QCOMPARE(SelectedRows(), (QList<int>{1, 4}));

        // Rows 1, 2 and 4 of 5 down: former 3, 1, 2, former 5, 4; selected at 2, 3 and 5.
        main_->Find<QToolButton>("sbDeleteAll").click();
        main_->AddJoinFiles(paths_);
        Select({1, 2, 4});
        main_->Find<QToolButton>("sbItemDown").click();
        // Traced from the bottom, starting at c, a, E, b, d: row 4 changes places with 5 (c, a, E,
        // d, b), row 2 with 3 (c, E, a, d, b), row 1 with 2 (E, c, a, d, b). Each selected file
        // moves by exactly one row.
        QCOMPARE(RowPaths(), (QStringList{p[2], p[0], p[1], p[4], p[3]}));
        QCOMPARE(SelectedRows(), (QList<int>{2, 3, 5}));

        // Now the bottom row is selected: nothing moves.
        main_->Find<QToolButton>("sbItemDown").click();
        QCOMPARE(RowPaths(), (QStringList{p[2], p[0], p[1], p[4], p[3]}));

        // A file deleted from the disk shows size 0 once it has moved; the line is not refreshed.
        const QString before = main_->Find<QLabel>("lblVirtual").text();
        // The list is E, c, a, d, b at this point, so p[0], which is c.bin, stands in row 2.
        // Moving it up reads its size from the disk again and finds no file.
        QVERIFY(QFile::remove(p[0]));
        Select({2});
        main_->Find<QToolButton>("sbItemUp").click();
        QCOMPARE(RowPaths().first(), p[0]);
        QCOMPARE(JoinList().topLevelItem(0)->text(2), QStringLiteral("0"));
        // The forecast still counts the deleted file: a move leaves the set of files alone, so the
        // line is not worked out again.
        QCOMPARE(main_->Find<QLabel>("lblVirtual").text(), before);
    }

    void popupMenuAndShortcutsOfTheList() {
        main_->Find<TPageControl>("pgcMain").SetActivePageIndex(MainFixture::kPageJoinPlus);
        QMenu* menu = &main_->Find<QMenu>("ppmCombine");
        QStringList captions;
        for (QAction* action : menu->actions())
            captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
        QCOMPARE(captions,
                 (QStringList{"ファイルを追加(&A)...", "選択中のアイテムを削除(&D)", "-",
                              "上へ移動(&U)", "下へ移動(&W)", "-", "すべてのアイテムを削除(&L)"}));
        QCOMPARE(menu->defaultAction(), &main_->Find<QAction>("ppAdd"));
        QCOMPARE(main_->Find<QToolButton>("sbItemUp").toolTip(),
                 QStringLiteral("アイテムの移動(上)"));
        QCOMPARE(main_->Find<QToolButton>("sbDeleteAll").toolTip(),
                 QStringLiteral("アイテムを全削除"));
        QVERIFY(!main_->Find<QToolButton>("sbAddItem").icon().isNull());

        main_->AddJoinFiles(paths_);
        main_->Window().activateWindow();
        // Activation and focus come from the window system with a delay. The keys below are meant
        // for the list in an active window, so both are waited for before the first one is sent.
        QVERIFY(QTest::qWaitForWindowActive(&main_->Window()));
        JoinList().setFocus();
        QTRY_VERIFY(JoinList().hasFocus());
        Select({3});
        // E.dat starts in row 3. Ctrl+Up takes it to row 2, index 1, and two Ctrl+Down take it to
        // row 4, index 3. It is selected only once, so this also needs the selection to follow the
        // file after every move.
        QTest::keyClick(&JoinList(), Qt::Key_Up, Qt::ControlModifier);
        QCOMPARE(RowPaths().at(1), paths_[2]);
        QTest::keyClick(&JoinList(), Qt::Key_Down, Qt::ControlModifier);
        QTest::keyClick(&JoinList(), Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(RowPaths().at(3), paths_[2]);
        QCOMPARE(SelectedRows(), (QList<int>{4}));
        // Delete acts on the selection, which is still E.dat in row 4, so exactly that file leaves
        // the list.
        QTest::keyClick(&JoinList(), Qt::Key_Delete);
        QCOMPARE(JoinList().topLevelItemCount(), 4);
        QVERIFY(!RowPaths().contains(paths_[2]));
        FakeDialogs dialogs;
        dialogs.ExpectOpen(std::nullopt);
        QTest::keyClick(&JoinList(), Qt::Key_Insert);
        QVERIFY(dialogs.Verify());
        main_->Find<QToolButton>("sbSelectAll").click();
        QCOMPARE(SelectedRows(), (QList<int>{1, 2, 3, 4}));
        QTest::keyClick(&JoinList(), Qt::Key_Delete, Qt::ShiftModifier);
        QCOMPARE(JoinList().topLevelItemCount(), 0);
    }

    void sortingByAColumnHeaderFlipsOnlyThatColumn() {
        main_->Find<TPageControl>("pgcMain").SetActivePageIndex(MainFixture::kPageJoinPlus);
        main_->AddJoinFiles(paths_);
        QHeaderView* header = JoinList().header();
        Select({2});
        // Reads the size column from top to bottom on each call, so it reflects the order after
        // the latest click.
        const auto sizes = [this] {
            QStringList texts;
            for (int i = 0; i < JoinList().topLevelItemCount(); ++i)
                texts << JoinList().topLevelItem(i)->text(2);
            return texts;
        };
        // The header's signal is emitted directly, which spares the test from finding the pixel
        // position of a column. What is checked is the reaction to the signal, not the mouse
        // handling of the header.
        emit header->sectionClicked(2);
        QCOMPARE(sizes(), (QStringList{"1", "2", "3", "4", "5"}));
        // The selection stays with its file.
        QCOMPARE(SelectedRows(), (QList<int>{1}));
        emit header->sectionClicked(2);
        QCOMPARE(sizes(), (QStringList{"5", "4", "3", "2", "1"}));
        // A column clicked for the first time sorts ascending, whatever happened to the others.
        emit header->sectionClicked(1);
        // The file d has no extension, and the empty text sorts before ".bin", ".dat" and ".txt".
        QCOMPARE(JoinList().topLevelItem(0)->text(1), QString());
        QCOMPARE(JoinList().topLevelItem(4)->text(1), QStringLiteral(".txt"));
        // Column 2 was last sorted descending, so its own next click is ascending again. The click
        // on column 1 in between neither used up that turn nor reset it.
        emit header->sectionClicked(2);
        QCOMPARE(sizes(), (QStringList{"1", "2", "3", "4", "5"}));
    }

    // ---- Drops ------------------------------------------------------------------------------

    void aRealDropOnTheListAddsFilesAndSkipsFolders() {
        main_->Find<TPageControl>("pgcMain").SetActivePageIndex(MainFixture::kPageJoinPlus);
        const QString folder = dir_->filePath(QStringLiteral("folder"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(JoinList().viewport()->acceptDrops());
        // The folder stands between two files, so a handler that stopped at it would lose c.bin.
        // The drop as a whole is still accepted; b.bin and c.bin make 2 + 3 = 5 bytes.
        QVERIFY(DropFiles(JoinList().viewport(), {paths_[3], folder, paths_[0]}));
        QCOMPARE(RowPaths(), (QStringList{paths_[3], paths_[0]}));
        QCOMPARE(main_->Find<QLabel>("lblVirtual").text(), QStringLiteral("5Bで1個に結合"));
        // The list took it: the page control saw nothing, so the source is untouched.
        QCOMPARE(main_->Find<QLineEdit>("EditReadFrom1").text(), QString());
    }

    // "lastPage" is the page visited before the settings page; "expectedPage" is where the drop
    // should lead. With one file it depends on lastPage, with two files it is the join page.
    void dropOnTheSettingsPage_data() {
        QTest::addColumn<int>("lastPage");
        QTest::addColumn<int>("fileCount");
        QTest::addColumn<int>("expectedPage");
        QTest::addColumn<int>("expectedRows");
        const int twoPart = MainFixture::kPageCutHurf;
        const int lines = MainFixture::kPageCutLine;
        const int restore = MainFixture::kPageJoinNorm;
        const int join = MainFixture::kPageJoinPlus;
        QTest::newRow("one file goes back to the two-part page") << twoPart << 1 << twoPart << 0;
        QTest::newRow("one file goes back to the line page") << lines << 1 << lines << 0;
        QTest::newRow("one file from the join page goes to page 0") << join << 1 << 0 << 0;
        QTest::newRow("one file goes back to the restore page") << restore << 1 << restore << 0;
        QTest::newRow("two files go to the join list") << 1 << 2 << join << 2;
    }

    void dropOnTheSettingsPage() {
        QFETCH(int, lastPage);
        QFETCH(int, fileCount);
        QFETCH(int, expectedPage);
        QFETCH(int, expectedRows);
        main_->Find<TPageControl>("pgcMain").SetActivePageIndex(lastPage);
        // The settings page is opened second, and LastTaskPage() must still name the page before
        // it. The drop handler relies on that memory to know where to go back to.
        main_->Find<TPageControl>("pgcMain").SetActivePageIndex(MainFixture::kPageSetting);
        QCOMPARE(main_->LastTaskPage(), lastPage);
        QVERIFY(DropFiles(&main_->Find<TPageControl>("pgcMain"), paths_.mid(0, fileCount)));
        QCOMPARE(main_->Find<TPageControl>("pgcMain").ActivePageIndex(), expectedPage);
        QCOMPARE(JoinList().topLevelItemCount(), expectedRows);
        // The first file becomes the source in every row of the data, even where the files also
        // went to the join list.
        QCOMPARE(main_->SourceFileName(), paths_[0]);
        // The five source fields show one shared source, so all of them have to change, including
        // those on pages that are not in front.
        for (QLineEdit* edit :
             {&main_->Find<QLineEdit>("EditReadFrom1"), &main_->Find<QLineEdit>("EditReadFrom2"),
              &main_->Find<QLineEdit>("EditReadFrom3"), &main_->Find<QLineEdit>("EditReadFrom4"),
              &main_->Find<QLineEdit>("EditReadFrom5")})
            QCOMPARE(edit->text(), paths_[0]);
    }

    void dropOfSeveralFilesOutsideTheListOnlySetsTheSource() {
        main_->Find<TPageControl>("pgcMain").SetActivePageIndex(MainFixture::kPageJoinPlus);
        // The same files dropped on the list itself would become rows. On the page control only
        // the first is used, and the page stays as it is.
        QVERIFY(DropFiles(&main_->Find<TPageControl>("pgcMain"), {paths_[1], paths_[2]}));
        QCOMPARE(main_->Find<TPageControl>("pgcMain").ActivePageIndex(),
                 int(MainFixture::kPageJoinPlus));
        QCOMPARE(JoinList().topLevelItemCount(), 0);
        QCOMPARE(main_->Find<QLineEdit>("EditReadFrom1").text(), paths_[1]);
    }

    void aDropOnATextFieldOfAPageSetsTheSource() {
        main_->Find<TPageControl>("pgcMain").SetActivePageIndex(MainFixture::kPageCutN);
        QVERIFY(DropFiles(&main_->Find<QLineEdit>("EditReadFrom2"), {paths_[2]}));
        QCOMPARE(main_->Find<QLineEdit>("EditReadFrom2").text(), paths_[2]);
        QCOMPARE(main_->SourceFileName(), paths_[2]);
        // Text that is no file is still the field's own business.
        QMimeData text;
        // Only the enter event is sent here: its acceptance already shows that the handling of
        // file drops has left the field's normal text drops alone.
        text.setText(QStringLiteral("plain"));
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&main_->Find<QLineEdit>("EditReadFrom2"), &enter);
        QVERIFY(enter.isAccepted());
    }

    void dropTargetContract() {
        QWidget widget;
        widget.resize(200, 100);
        auto* child = new QWidget(&widget);
        // The child's offset of (50, 20) is used further down to check that the position of a drop
        // is translated to the hooked widget.
        child->setGeometry(50, 20, 100, 50);
        TDropDst target(&widget);
        target.SetControl(&widget);
        QCOMPARE(target.HookedControl(), &widget);
        QVERIFY(widget.acceptDrops());

        // No handler: the drop is still finished.
        QVERIFY(DropFiles(&widget, {paths_[0]}));

        QStringList seen;
        QPoint point;
        int calls = 0;
        // The handler writes into locals by reference, so it must not be called after this
        // function ends. A QCOMPARE that fails in here leaves only the lambda, but the test is
        // still marked as failed.
        target.OnFileDrop = [&](TDropDst* sender, const QStringList& files, int x, int y) {
            QCOMPARE(sender, &target);
            seen = files;
            point = QPoint(x, y);
            ++calls;
        };
        // Three files in the drag's order, one call, the point in the hooked widget's coordinates
        // even when the drop lands on a child; a name far beyond 260 characters arrives whole.
        const QString longName = dir_->filePath(QString(300, QLatin1Char('n')));
        QVERIFY(DropFiles(child, {paths_[2], longName, paths_[0]}, QPoint(5, 7)));
        QCOMPARE(calls, 1);
        QCOMPARE(seen, (QStringList{paths_[2], longName, paths_[0]}));
        // The drop was at (5, 7) in the child, which lies at (50, 20) in the widget: 50 + 5 = 55
        // and 20 + 7 = 27.
        QCOMPARE(point, QPoint(55, 27));

        // AcceptDrop off: the widget refuses drops at once; on again: it takes them again.
        target.SetAcceptDrop(false);
        QVERIFY(!widget.acceptDrops());
        // DropFiles() stops at the refused enter event, so no drop is sent and the handler's count
        // stays at 1.
        QVERIFY(!DropFiles(&widget, {paths_[0]}));
        QCOMPARE(calls, 1);
        target.SetAcceptDrop(true);
        QVERIFY(DropFiles(&widget, {paths_[0]}));
        QCOMPARE(calls, 2);

        // A failing handler: its message in the error box, and the drop is still finished.
        target.OnFileDrop = [](TDropDst*, const QStringList&, int, int) {
            throw std::runtime_error("壊れました");
        };
        FakeDialogs dialogs;
        dialogs.ExpectMessage(DialogKind::Error);
        // The exception must not pass through Qt's event delivery. The handler's failure ends in
        // the error box, and DropFiles() still returns true.
        QVERIFY(DropFiles(&widget, {paths_[0]}));
        QVERIFY(dialogs.Verify());
        QCOMPARE(dialogs.Shown().first().text, QStringLiteral("壊れました"));

        // A drag of something other than files is left to the widget.
        QMimeData text;
        text.setText(QStringLiteral("hello"));
        QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
        // The event starts out ignored, so being accepted afterwards could only come from the drop
        // target.
        enter.ignore();
        QApplication::sendEvent(&widget, &enter);
        QVERIFY(!enter.isAccepted());

        // The form as target: the window that holds the control is hooked.
        target.SetControl(child);
        target.SetTarget(THookTarget::htForm);
        // The control is the child, yet the hook sits on the widget, the top-level window that
        // contains it.
        QCOMPARE(target.HookedControl(), &widget);

        // Unhooked: no more drops.
        target.SetTarget(THookTarget::htControl);
        // The target kind is back at htControl by now, so no window has to be looked up when the
        // control is taken away. A form target without one raises the error checked at the end of
        // this test.
        target.SetControl(nullptr);
        QVERIFY(!widget.acceptDrops());
        QCOMPARE(target.HookedControl(), nullptr);

        // A form target with nothing to find a window from.
        TDropDst lonely;
        try {
            lonely.SetTarget(THookTarget::htForm);
            // Reached only when nothing was thrown. The catch below takes std::runtime_error
            // alone; its text is read as UTF-8 because the message is Japanese.
            QFAIL("no error for a form target without a window");
        } catch (const std::runtime_error& error) {
            QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("フック先を特定できません。"));
        }
    }

    // ---- Special restore page ---------------------------------------------------------------

    void restorePagePreview() {
        const QString data = dir_->filePath(QStringLiteral("joined.ini"));
        // The three entries match files made by init(): c.bin 3, a.txt 1 and b.bin 2 bytes,
        // together the 6 given as the size of the whole. joined.dat itself does not exist, so the
        // preview is built from the data file without it.
        WriteBytes(data,
                   "[Target]\r\nName=joined.dat\r\nSize=6\r\nCount=3\r\n[File1]\r\nName=c."
                   "bin\r\nSize=3\r\n"
                   "[File2]\r\nName=a.txt\r\nSize=1\r\n[File3]\r\nName=b.bin\r\nSize=2\r\n");
        main_->Find<TPageControl>("pgcMain").SetActivePageIndex(MainFixture::kPageJoinNorm);
        QCOMPARE(main_->Find<QLabel>("lblVirtual").text(), QStringLiteral("処理できません"));
        // Setting the text is enough to refresh the preview; no button is pressed.
        main_->Find<QLineEdit>("EditReadFrom4").setText(data);
        QCOMPARE(main_->Find<QLabel>("lblVirtual").text(), QStringLiteral("joined.datを3個に分割"));
        QCOMPARE(main_->Find<QTreeWidget>("lvJoinNorm").topLevelItemCount(), 3);
        const QTreeWidgetItem* second = main_->Find<QTreeWidget>("lvJoinNorm").topLevelItem(1);
        QCOMPARE(second->text(0), QStringLiteral("a.txt"));
        QCOMPARE(second->text(1), QStringLiteral(".txt"));
        // In this list the full path is in column 2, not in column 3 as in the join list. The data
        // file gives just "a.txt", so the path is formed with the folder the data file lies in.
        QCOMPARE(second->text(2), dir_->filePath(QStringLiteral("a.txt")));
        // Typing the path also made it the source of the split pages.
        QCOMPARE(main_->Find<QLineEdit>("EditReadFrom1").text(), data);
        partivo::testing::SaveScreenshot(&main_->Window(), QStringLiteral("join_page4_preview"));

        // Anything else: the line says so and the list is empty.
        main_->Find<QLineEdit>("EditReadFrom4").setText(paths_[0]);
        QCOMPARE(main_->Find<QLabel>("lblVirtual").text(), QStringLiteral("処理できません"));
        QCOMPARE(main_->Find<QTreeWidget>("lvJoinNorm").topLevelItemCount(), 0);

        // The page refreshes when it is shown: a file that appeared meanwhile is read.
        const QString later = dir_->filePath(QStringLiteral("later.ini"));
        // The path is entered while no such file exists. Copying the file later leaves the text as
        // it is, so only coming back to the page can make the preview appear.
        main_->Find<QLineEdit>("EditReadFrom4").setText(later);
        main_->Find<TPageControl>("pgcMain").SetActivePageIndex(MainFixture::kPageJoinPlus);
        QFile::copy(data, later);
        main_->Find<TPageControl>("pgcMain").SetActivePageIndex(MainFixture::kPageJoinNorm);
        QCOMPARE(main_->Find<QLabel>("lblVirtual").text(), QStringLiteral("joined.datを3個に分割"));
        QCOMPARE(main_->Find<QTreeWidget>("lvJoinNorm").topLevelItemCount(), 3);
    }

    void joinPageScreenshot() {
        main_->Find<TPageControl>("pgcMain").SetActivePageIndex(MainFixture::kPageJoinPlus);
        main_->AddJoinFiles(paths_);
        Select({2, 3});
        QVERIFY(
            partivo::testing::SaveScreenshot(&main_->Window(), QStringLiteral("join_page5_rows")));
    }

    // ---- Execute -----------------------------------------------------------------------------

    void joinThroughExecuteThenRestoreIntoAChosenFolder() {
        main_->Find<TPageControl>("pgcMain").SetActivePageIndex(MainFixture::kPageJoinPlus);
        // The order E.dat, c.bin, a.txt differs from both the order of creation and that of the
        // names, so the joined bytes and the data file must follow the list.
        main_->AddJoinFiles({paths_[2], paths_[0], paths_[1]});
        const QString target = dir_->filePath(QStringLiteral("joined.dat"));
        FakeDialogs dialogs;
        dialogs.ExpectSave(target);
        main_->Find<QPushButton>("btnCut").click();
        QVERIFY(dialogs.Verify());
        QCOMPARE(dialogs.Shown().first().kind, DialogKind::Save);
        QCOMPARE(dialogs.Shown().first().filter, QStringLiteral("すべてのファイル(*.*)|*.*"));
        // Read straight after the click without waiting: the whole run takes place inside the
        // click. Only the hiding of the progress window comes later, hence the QTRY_VERIFY below.
        QCOMPARE(ReadBytes(target),
                 ReadBytes(paths_[2]) + ReadBytes(paths_[0]) + ReadBytes(paths_[1]));
        QCOMPARE(LastLogLine(), QStringLiteral("処理が終了しました。"));
        QTRY_VERIFY(!ProgressWindow()->isVisible());
        QVERIFY(main_->Window().isVisible() && main_->Window().isEnabled());
        // Nothing was deleted: the setting is off by default.
        for (const QString& path : paths_.mid(0, 3)) QVERIFY(QFile::exists(path));

        // The data file lies beside the joined file and has its base name: joined.dat gives
        // joined.ini.
        const QString data = dir_->filePath(QStringLiteral("joined.ini"));
        partivo::CombineData combine;
        QVERIFY(partivo::ReadCombineData(data.toStdString(), combine));
        QCOMPARE(combine.joinedName, std::string("joined.dat"));
        QCOMPARE(combine.names, (std::vector<std::string>{"E.dat", "c.bin", "a.txt"}));
        // The sizes are kept as text, so they are compared with strings; 5, 3 and 1 belong to the
        // names above in the same order.
        QCOMPARE(combine.sizes, (std::vector<std::string>{"5", "3", "1"}));

        // Special restore of what was joined, into another folder.
        main_->Find<TPageControl>("pgcMain").SetActivePageIndex(MainFixture::kPageJoinNorm);
        main_->Find<QLineEdit>("EditReadFrom4").setText(data);
        QCOMPARE(main_->Find<QLabel>("lblVirtual").text(), QStringLiteral("joined.datを3個に分割"));
        const QString into = dir_->filePath(QStringLiteral("restored"));
        QVERIFY(QDir().mkpath(into));
        // This kind of restore writes several files under the names in the data file, so the user
        // is asked for a folder and not for a file name.
        dialogs.ExpectFolder(into);
        main_->Find<QPushButton>("btnCut").click();
        QVERIFY(dialogs.Verify());
        for (int i : {2, 0, 1}) {
            const QString name = QFileInfo(paths_[i]).fileName();
            // The originals were not deleted by the join, so they can serve as the reference.
            // Restoring into a separate folder keeps them from being overwritten.
            QCOMPARE(ReadBytes(QDir(into).filePath(name)), ReadBytes(paths_[i]));
        }
        QCOMPARE(LastLogLine(), QStringLiteral("処理が終了しました。"));
        QTRY_VERIFY(!ProgressWindow()->isVisible());
        QVERIFY(main_->Window().isVisible() && main_->Window().isEnabled());
    }

    void joinReadsTheSettingsAtExecute() {
        FakeDialogs dialogs;
        // Ticking the deletion option warns while the settings warnings are on.
        dialogs.ExpectMessage(DialogKind::Warning);
        // The warning appears during setChecked(), which is why it was queued first.
        main_->Find<QCheckBox>("chkAfterDeletePlus").setChecked(true);
        main_->Find<QCheckBox>("chkMakeCombineData").setChecked(false);
        main_->Find<TPageControl>("pgcMain").SetActivePageIndex(MainFixture::kPageJoinPlus);
        main_->AddJoinFiles({paths_[3], paths_[4]});
        const QString target = dir_->filePath(QStringLiteral("out.bin"));
        // The expected bytes are read before Execute, because the run deletes the pieces; read
        // afterwards, they would be the "<missing>" marker.
        const QByteArray expected = ReadBytes(paths_[3]) + ReadBytes(paths_[4]);
        dialogs.ExpectSave(target);
        main_->Find<QPushButton>("btnCut").click();
        QVERIFY(dialogs.Verify());
        QCOMPARE(ReadBytes(target), expected);
        QVERIFY(!QFile::exists(paths_[3]));
        QVERIFY(!QFile::exists(paths_[4]));
        QVERIFY(!QFile::exists(dir_->filePath(QStringLiteral("out.ini"))));
    }

    void errorsOfExecuteOnBothPages() {
        WindowStateDialogs dialogs(&main_->Window());
        // An empty list: kind 6, and no dialog before it.
        main_->Find<TPageControl>("pgcMain").SetActivePageIndex(MainFixture::kPageJoinPlus);
        // Only an error is expected. A save dialog coming first would mean the empty list was
        // noticed too late.
        dialogs.ExpectMessage(DialogKind::Error);
        main_->Find<QPushButton>("btnCut").click();
        QVERIFY(dialogs.Verify());
        QCOMPARE(dialogs.Shown().last().text,
                 QStringLiteral("結合するファイルが設定されていません。"));

        // A listed file removed before Execute: the run fails, the box comes over the main window.
        main_->AddJoinFiles({paths_[0], paths_[1]});
        // The file is removed after it was listed, so the list is not empty and the save dialog
        // still appears; the failure comes in the run itself.
        QVERIFY(QFile::remove(paths_[1]));
        dialogs.ExpectSave(dir_->filePath(QStringLiteral("joined.dat")));
        dialogs.ExpectMessage(DialogKind::Error);
        main_->Find<QPushButton>("btnCut").click();
        QVERIFY(dialogs.Verify());
        QVERIFY2(dialogs.Shown().last().text.contains(paths_[1]),
                 qPrintable(dialogs.Shown().last().text));
        // The error belongs to a run that had opened the progress window. The user must be back at
        // a usable main window by the time the box appears.
        QCOMPARE(dialogs.mainBack.last(), true);

        // The restore page: a file that is no data file gives kind 7.
        main_->Find<TPageControl>("pgcMain").SetActivePageIndex(MainFixture::kPageJoinNorm);
        main_->Find<QLineEdit>("EditReadFrom4").setText(paths_[0]);
        // No folder or save dialog is queued: the format is rejected before the user is asked for
        // a destination.
        dialogs.ExpectMessage(DialogKind::Error);
        main_->Find<QPushButton>("btnCut").click();
        QVERIFY(dialogs.Verify());
        QCOMPARE(dialogs.Shown().last().text, QStringLiteral("対応していないファイル形式です。"));
    }

    void pieceListSaveDialogStartsInTheDefaultFolder() {
        // A piece list file naming two of the files beside it; text 2 suggests "whole.bin".
        QByteArray list("REZ\0", 4);
        list += char(2);
        list += QByteArray(3, '\0');
        const QByteArray text1 = "two pieces";
        const QByteArray text2 = "whole.bin";
        // Each text is preceded by its length in one byte and a zero byte, here 10 and 9. The cast
        // to char limits this to short texts, which also holds for the file names below with 5
        // characters each.
        list += char(text1.size());
        list += '\0';
        list += text1;
        list += char(text2.size());
        list += '\0';
        list += text2;
        list += QByteArray(6, '\0');
        // The pieces are a.txt and then E.dat, so the restored file has to hold the 1 byte of the
        // first followed by the 5 of the second.
        for (const QString& path : {paths_[1], paths_[2]}) {
            const QByteArray name = QFileInfo(path).fileName().toUtf8();
            list += char(name.size());
            list += '\0';
            list += name;
            list += QByteArray(6, '\0');
        }
        const QString data = dir_->filePath(QStringLiteral("pieces.rez"));
        WriteBytes(data, list);
        const QString defaultDir = dir_->filePath(QStringLiteral("default"));
        QVERIFY(QDir().mkpath(defaultDir));
        // The folder is entered before the option that uses it is ticked, and both before Execute,
        // which builds the proposal for the save dialog.
        main_->Find<QLineEdit>("txtDefaultDir").setText(defaultDir);
        main_->Find<QCheckBox>("chkUseDefaultDir").setChecked(true);

        main_->Find<TPageControl>("pgcMain").SetActivePageIndex(MainFixture::kPageJoinNorm);
        main_->Find<QLineEdit>("EditReadFrom4").setText(data);
        // The first text of the file is shown as it stands in the information line; the second
        // returns below as the proposed file name.
        QCOMPARE(main_->Find<QLabel>("lblVirtual").text(), QStringLiteral("two pieces"));
        QCOMPARE(main_->Find<QTreeWidget>("lvJoinNorm").topLevelItemCount(), 2);
        const QString target = QDir(defaultDir).filePath(QStringLiteral("whole.bin"));
        FakeDialogs dialogs;
        dialogs.ExpectSave(target);
        main_->Find<QPushButton>("btnCut").click();
        QVERIFY(dialogs.Verify());
        // The data file lies in the test folder, so a proposal in "default" shows that the setting
        // wins over the folder of the data file.
        QCOMPARE(dialogs.Shown().first().fileName, target);
        QCOMPARE(ReadBytes(target), ReadBytes(paths_[1]) + ReadBytes(paths_[2]));
    }

  private:
    // Looked up on every call because init() builds a new window for each test. The reference is
    // good until cleanup() and must not be kept in a member.
    QTreeWidget& JoinList() const { return main_->Find<QTreeWidget>("lvCombine"); }

    QStringList RowNames() const {
        QStringList names;
        for (int i = 0; i < JoinList().topLevelItemCount(); ++i)
            names << JoinList().topLevelItem(i)->text(0);
        return names;
    }

    // A 3 MB movie.avi split on the normal page into floppy pieces with the batch, the checksum
    // file and the restore script; the folder that holds them.
    QString SplitMovie() {
        // An empty string is returned on failure. The failure is recorded where a check below
        // finds it, but a QString return cannot stop the calling test.
        const QString folder = dir_->filePath(QStringLiteral("set"));
        if (!QDir().mkpath(folder)) return QString();
        QByteArray data(3145728, Qt::Uninitialized);
        // i / 251 shifts the pattern as it goes along, so it does not simply repeat every 256
        // bytes: byte 0 is 0, while byte 256 is (1792 + 1) % 256 = 1. Pieces joined in the wrong
        // order therefore give different content.
        for (int i = 0; i < data.size(); ++i) data[i] = static_cast<char>((i * 7 + i / 251) % 256);
        WriteBytes(QDir(folder).filePath("movie.avi"), data);
        main_->Find<QCheckBox>("chkMakeChecksum").setChecked(true);
        main_->Find<QCheckBox>("chkMakeScript").setChecked(true);
        main_->Find<TPageControl>("pgcMain").SetActivePageIndex(MainFixture::kPageCutNorm);
        main_->Find<QLineEdit>("EditReadFrom1").setText(QDir(folder).filePath("movie.avi"));
        {
            // No dialog is expected, since this page saves to the path in its own field. The block
            // ends the fake's life before the caller makes its own.
            FakeDialogs dialogs;
            main_->Find<QPushButton>("btnCut").click();
        }
        // QTRY_VERIFY contains a plain return, which does not compile in a function that returns a
        // QString; the lambda gives it a void function. A timeout leaves only the lambda, so the
        // next line has to ask whether the test has failed.
        [&] { QTRY_VERIFY(!ProgressWindow()->isVisible()); }();
        if (QTest::currentTestFailed()) return QString();
        for (const char* name :
             {"movie.000", "movie.001", "movie.002", "movie.bat", "movie.sh", "movie.sha256"}) {
            if (!QFile::exists(QDir(folder).filePath(name))) {
                // qFail() records the failure without returning, unlike QFAIL, whose plain return
                // would not compile here. The explicit return below ends the search at the first
                // file that is absent.
                QTest::qFail(qPrintable(QStringLiteral("the split wrote no %1").arg(name)),
                             __FILE__, __LINE__);
                return QString();
            }
        }
        return folder;
    }

    QStringList RowPaths() const {
        QStringList paths;
        for (int i = 0; i < JoinList().topLevelItemCount(); ++i)
            paths << JoinList().topLevelItem(i)->text(3);
        return paths;
    }

    // 1-based positions of the selected rows.
    QList<int> SelectedRows() const {
        // The rows are collected from top to bottom, so the result is ascending whatever order
        // they were selected in.
        QList<int> rows;
        for (int i = 0; i < JoinList().topLevelItemCount(); ++i) {
            if (JoinList().topLevelItem(i)->isSelected()) rows << i + 1;
        }
        return rows;
    }

    // Replaces the selection. Positions count from 1 and must lie within the list, since
    // topLevelItem() gives null for a row that does not exist. The current item, which marks the
    // focus, is not moved by this.
    void Select(const QList<int>& positions) {
        JoinList().clearSelection();
        for (int position : positions) JoinList().topLevelItem(position - 1)->setSelected(true);
    }

    // Declared before main_, so that on destruction the window goes first here too, in the same
    // order as in cleanup().
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<MainFixture> main_;
    // Full paths in the order of the table in init(), which is neither the order of names nor that
    // of sizes. Adding an entry in the middle would shift the indices used throughout the tests.
    QStringList paths_;
};

PARTIVO_GUI_TEST_MAIN(JoinWindowTest)
#include "tst_join_window.moc"
