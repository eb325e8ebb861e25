// Recovery data through the window: the settings page's option and count, a split that makes the
// set with the par2 stage in the progress window, a join that asks to repair a lost and a damaged
// piece, and par2 missing. par2 comes from scripts/setup.sh.
#include <random>

#include <QAction>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include "core/app/forecast.h"
#include "fake_dialogs.h"
#include "gui/controls/page_control.h"
#include "gui/controls/themed_containers.h"
#include "gui/controls/win_spin_edit.h"
#include "gui/run/gui_host.h"
#include "gui_test_main.h"
#include "main_fixture.h"
#include "screenshot.h"
#include "split_run_helpers.h"

using partivo::gui::DialogAnswer;
using partivo::testing::DialogKind;
using partivo::testing::FakeDialogs;
using partivo::testing::LogLines;
using partivo::testing::MainFixture;
using partivo::testing::PressStop;
using partivo::testing::ProgressWindow;
using partivo::testing::ReadBytes;
using partivo::testing::SaveScreenshot;
using partivo::testing::ShowAndWait;
using partivo::testing::WhileRunning;
using partivo::testing::WriteBytes;

namespace {

// Bytes without repeats: par2 takes equal blocks for one another.
QByteArray RandomData(int size) {
    std::mt19937 random(22);
    QByteArray data(size, Qt::Uninitialized);
    for (char& c : data) c = static_cast<char>(random() & 0xFF);
    return data;
}

QString Piece(const QTemporaryDir& dir, int i) {
    return dir.filePath(QStringLiteral("movie.%1").arg(i, 3, 10, QLatin1Char('0')));
}

bool LogHas(const QString& part) {
    for (const QString& line : LogLines()) {
        if (line.contains(part)) return true;
    }
    return false;
}

}  // namespace

class RecoveryTest : public QObject {
    Q_OBJECT
  private slots:
    void init() {
        partivo::gui::GuiHost::OverrideFrameInterval(0);
        dir_.reset(new QTemporaryDir);
        QVERIFY(dir_->isValid());
        source_ = dir_->filePath(QStringLiteral("movie.avi"));
        data_ = RandomData(600000);
        QVERIFY(WriteBytes(source_, data_));
    }
    void cleanup() {
        dir_.reset();
        partivo::gui::GuiHost::OverrideFrameInterval(std::nullopt);
    }

    // The option and its count sit inside the page, their texts whole, the count only with
    // the option.
    void settingsRowFitsThePage() {
        MainFixture main;
        QVERIFY(ShowAndWait(main.Window()));
        main.Find<TPageControl>("pgcMain").SetActivePageIndex(MainFixture::kPageSetting);
        auto& box = main.Find<QCheckBox>("chkMakeRecovery");
        auto& count = main.Find<TWinSpinEdit>("speRecoveryPieces");
        auto& unit = main.Find<QLabel>("lblRecoveryPieces");
        QCOMPARE(box.text(), QStringLiteral("リカバリデータを作成する"));
        QWidget* page = box.parentWidget();
        for (QWidget* widget : {static_cast<QWidget*>(&box), static_cast<QWidget*>(&count),
                                static_cast<QWidget*>(&unit),
                                static_cast<QWidget*>(&main.Find<TXPGroupBox>("gbDefaultDir"))})
            QVERIFY2(page->rect().contains(widget->geometry()), qPrintable(widget->objectName()));
        // The default folder's frame keeps clear of the page's edge, where the two lines would
        // merge and the frame would look cut.
        const QRect group = main.Find<TXPGroupBox>("gbDefaultDir").geometry();
        QVERIFY2(page->height() - 1 - group.bottom() >= 3,
                 qPrintable(QStringLiteral("%1 %2").arg(page->height()).arg(group.bottom())));
        const QRect field = main.Find<QLineEdit>("txtDefaultDir").geometry();
        QVERIFY(field.bottom() + 2 <= group.height() - 1);
        QVERIFY(box.sizeHint().width() <= box.width());
        QVERIFY(unit.sizeHint().width() <= unit.width());
        QVERIFY(!box.geometry().intersects(count.geometry()));
        QVERIFY(!count.isEnabled());
        box.setChecked(true);
        QVERIFY(count.isEnabled());
        count.SetValue(12);
        QCOMPARE(count.ClampValue(count.Value()), int64_t{9});
        QVERIFY(SaveScreenshot(&main.Window(), QStringLiteral("settings_recovery")));
    }

    // The user's road: an equal split in 6 pieces with recovery data for 2, one piece lost and
    // another damaged, the join asks and gives the source back.
    void splitWithRecoveryThenTheJoinRepairs() {
        MainFixture main({source_});
        QVERIFY(ShowAndWait(main.Window()));
        ChooseEqualSplitWithRecovery(main, 2);
        bool shot = false;
        WhileRunning camera([&] {
            if (!ProgressWindow()->isVisible() || !LogHas(QStringLiteral("リカバリデータを作成")))
                return false;
            shot = SaveScreenshot(ProgressWindow(), QStringLiteral("progress_recovery"));
            return true;
        });
        {
            FakeDialogs dialogs;
            QTest::mouseClick(&main.Find<QPushButton>("btnCut"), Qt::LeftButton);
            QVERIFY(dialogs.Verify());
            QVERIFY(dialogs.Shown().isEmpty());
        }
        QVERIFY2(LogHas(QStringLiteral("リカバリデータを作成しました")),
                 qPrintable(LogLines().join(QLatin1Char('\n'))));
        QVERIFY(QFile::exists(dir_->filePath(QStringLiteral("movie.par2"))));
        if (!shot) qInfo("the par2 stage ended before a frame could take its picture");

        QVERIFY(QFile::remove(source_));
        QVERIFY(QFile::remove(Piece(*dir_, 2)));
        QByteArray damaged = ReadBytes(Piece(*dir_, 4));
        damaged[50] = static_cast<char>(damaged[50] ^ 0x33);
        QVERIFY(WriteBytes(Piece(*dir_, 4), damaged));

        main.Find<TPageControl>("pgcMain").SetActivePageIndex(MainFixture::kPageJoinPlus);
        FakeDialogs dialogs;
        // Any member brings the whole set, the lost piece among them; with recovery data beside
        // it, no warning is given for it: the join offers the repair.
        main.AddJoinFiles({Piece(*dir_, 3)});
        const auto& list = main.Find<QTreeWidget>("lvCombine");
        QCOMPARE(list.topLevelItemCount(), 6);
        QCOMPARE(list.topLevelItem(2)->text(0), QStringLiteral("movie.002"));
        // The information line tells the size of the file the join gives, the lost piece
        // rebuilt.
        QCOMPARE(main.Find<QLabel>("lblVirtual").text(),
                 QString::fromStdString(
                     partivo::ForecastText(1, partivo::ForecastMode::Join, data_.size())));
        dialogs.ExpectSave(source_);
        dialogs.ExpectQuestion(DialogKind::YesNo, DialogAnswer::Yes);
        QTest::mouseClick(&main.Find<QPushButton>("btnCut"), Qt::LeftButton);
        QVERIFY(dialogs.Verify());
        const QString question = dialogs.Shown().at(1).text;
        QVERIFY2(question.contains(QStringLiteral("movie.002 がありません")), qPrintable(question));
        QVERIFY2(question.contains(QStringLiteral("movie.004 は壊れています")),
                 qPrintable(question));
        QVERIFY(question.contains(QStringLiteral("修復してから結合しますか")));
        QVERIFY(ReadBytes(source_) == data_);
        // The list shows the repaired piece's size.
        QCOMPARE(list.topLevelItem(2)->text(2), QString::number(QFileInfo(Piece(*dir_, 2)).size()));
    }

    // A list that lacks the lost piece (its row deleted) gets the repaired piece in its place.
    void joinAddsTheRepairedPieceToAListThatLacksIt() {
        MainFixture main({source_});
        QVERIFY(ShowAndWait(main.Window()));
        ChooseEqualSplitWithRecovery(main, 1);
        {
            FakeDialogs dialogs;
            QTest::mouseClick(&main.Find<QPushButton>("btnCut"), Qt::LeftButton);
            QVERIFY(dialogs.Verify());
        }
        QVERIFY(QFile::remove(source_));
        QVERIFY(QFile::remove(Piece(*dir_, 2)));
        main.Find<TPageControl>("pgcMain").SetActivePageIndex(MainFixture::kPageJoinPlus);
        FakeDialogs dialogs;
        main.AddJoinFiles({Piece(*dir_, 0)});
        auto& list = main.Find<QTreeWidget>("lvCombine");
        QCOMPARE(list.topLevelItemCount(), 6);
        list.clearSelection();
        list.topLevelItem(2)->setSelected(true);
        main.Find<QAction>("ppDelete").trigger();
        QCOMPARE(list.topLevelItemCount(), 5);
        dialogs.ExpectSave(source_);
        dialogs.ExpectQuestion(DialogKind::YesNo, DialogAnswer::Yes);
        QTest::mouseClick(&main.Find<QPushButton>("btnCut"), Qt::LeftButton);
        QVERIFY(dialogs.Verify());
        QVERIFY(ReadBytes(source_) == data_);
        QVERIFY(LogHas(QStringLiteral("修復した分割ファイル movie.002 を結合に加えます。")));
    }

    void stopDuringThePar2Stage_data() {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("stop button") << false;
        QTest::newRow("Esc") << true;
    }

    // 中止 and Esc end par2 (a stand-in that writes half a set and waits) and leave no set.
    void stopDuringThePar2Stage() {
        QFETCH(bool, byEscape);
        QTemporaryDir tools;
        QVERIFY(WriteBytes(tools.filePath(QStringLiteral("par2")),
                           "#!/bin/sh\nfor a do case $a in *.par2) s=$a ;; esac; done\n"
                           "echo half > \"$s\"\necho 'Processing: 5.0%'\nsleep 30\n"));
        QVERIFY(QFile::setPermissions(tools.filePath(QStringLiteral("par2")),
                                      QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        const QByteArray oldPath = qgetenv("PATH");
        qputenv("PATH", tools.path().toUtf8() + ":/usr/bin:/bin");
        MainFixture main({source_});
        QVERIFY(ShowAndWait(main.Window()));
        main.Find<QCheckBox>("chkMakeRecovery").setChecked(true);
        main.Find<TPageControl>("pgcMain").SetActivePageIndex(MainFixture::kPageCutN);
        WhileRunning stopper([&] {
            if (!ProgressWindow()->isVisible() || !LogHas(QStringLiteral("par2 c "))) return false;
            PressStop(byEscape);
            return true;
        });
        QElapsedTimer clock;
        clock.start();
        FakeDialogs dialogs;
        QTest::mouseClick(&main.Find<QPushButton>("btnCut"), Qt::LeftButton);
        qputenv("PATH", oldPath);
        QVERIFY(stopper.Done());
        QVERIFY2(clock.elapsed() < 15000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(LogLines().last(), QStringLiteral("ユーザーによって中断されました。"));
        const QStringList left =
            QDir(dir_->path())
                .entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const QString& name : left)
            QVERIFY2(!name.endsWith(QStringLiteral(".par2")) &&
                         !name.contains(QStringLiteral("partivo-")),
                     qPrintable(name));
        QVERIFY(QFile::exists(source_));
        QVERIFY(!QFile::exists(dir_->filePath(QStringLiteral("movie.bat"))));
    }

    // Without par2 the run stops at once with the package's name; only the source is there.
    void par2MissingIsAnErrorBeforeAnythingIsWritten() {
        QTemporaryDir emptyPath;
        const QByteArray oldPath = qgetenv("PATH");
        qputenv("PATH", emptyPath.path().toUtf8());
        MainFixture main({source_});
        QVERIFY(ShowAndWait(main.Window()));
        main.Find<QCheckBox>("chkMakeRecovery").setChecked(true);
        main.Find<TPageControl>("pgcMain").SetActivePageIndex(MainFixture::kPageCutN);
        FakeDialogs dialogs;
        dialogs.ExpectMessage(DialogKind::Error);
        QTest::mouseClick(&main.Find<QPushButton>("btnCut"), Qt::LeftButton);
        qputenv("PATH", oldPath);
        QVERIFY(dialogs.Verify());
        QVERIFY(dialogs.Shown().first().text.contains(QStringLiteral("par2 パッケージ")));
        QCOMPARE(QDir(dir_->path()).entryList(QDir::Files),
                 QStringList{QStringLiteral("movie.avi")});
    }

  private:
    // The equal split page with 6 pieces, and recovery data that rebuilds pieces of them.
    static void ChooseEqualSplitWithRecovery(MainFixture& main, int pieces) {
        main.Find<QCheckBox>("chkMakeRecovery").setChecked(true);
        main.Find<TWinSpinEdit>("speRecoveryPieces").SetValue(pieces);
        main.Find<TPageControl>("pgcMain").SetActivePageIndex(MainFixture::kPageCutN);
        main.Find<TWinSpinEdit>("speCutCount2").SetValue(6);
    }

    std::unique_ptr<QTemporaryDir> dir_;
    QString source_;
    QByteArray data_;
};

PARTIVO_GUI_TEST_MAIN(RecoveryTest)
#include "tst_recovery.moc"
