// The desktop's side of a run: the taskbar entry's progress and the notice at the end, seen on a
// session bus by a small notice service of the test's own (ctest starts the program under
// dbus-run-session), and a run without any session bus, where nothing may happen or fail.
#include <functional>
#include <optional>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVariantMap>
#include <QtTest>

#include "core/run/host.h"
#include "fake_dialogs.h"
#include "gui/run/gui_host.h"
#include "gui/run/run_notices.h"
#include "gui_test_main.h"
#include "main_fixture.h"
#include "split_run_helpers.h"

using partivo::gui::DialogAnswer;
using partivo::gui::GuiHost;
using partivo::gui::RunNotices;
using partivo::testing::DialogKind;
using partivo::testing::FakeDialogs;
using partivo::testing::LogLines;
using partivo::testing::MainFixture;
using partivo::testing::PatternData;
using partivo::testing::SetBuffer;
using partivo::testing::ShowAndWait;

namespace {

struct Notice {
    QString app;
    uint replaces = 0;
    QString icon;
    QString summary;
    QString body;
    QVariantMap hints;
    int timeout = 0;
};

// What a desktop's notice service is on the bus, as far as a notice goes.
class NoticeService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
  public:
    QList<Notice> notices;

  public slots:
    uint Notify(const QString& app, uint replaces, const QString& icon, const QString& summary,
                const QString& body, const QStringList&, const QVariantMap& hints, int timeout) {
        notices.append({app, replaces, icon, summary, body, hints, timeout});
        return static_cast<uint>(notices.size());
    }
    QStringList GetCapabilities() { return {QStringLiteral("body")}; }
};

// What a task manager hears of the taskbar entry.
class LauncherListener : public QObject {
    Q_OBJECT
  public:
    struct Entry {
        QString uri;
        double progress;
        bool visible;
    };
    QList<Entry> updates;
    bool markerSeen = false;

  public slots:
    void Update(const QString& uri, const QVariantMap& properties) {
        if (uri == QLatin1String("marker")) {
            markerSeen = true;
            return;
        }
        updates.append({uri, properties.value(QStringLiteral("progress"), -1.0).toDouble(),
                        properties.value(QStringLiteral("progress-visible")).toBool()});
    }
};

}  // namespace

class RunNoticesTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        // ctest says which of its two runs this is; by hand, whatever the session has.
        const QByteArray expect = qgetenv("PARTIVO_EXPECT_SESSION_BUS");
        bus_ = RunNotices::SessionBusAvailable();
        if (expect == "1") QVERIFY2(bus_, "no session bus although dbus-run-session started one");
        if (expect == "0") QVERIFY2(!bus_, "a session bus although none was given");
        if (!bus_) return;
        service_ = QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                 QStringLiteral("partivo-test-notices"));
        QVERIFY(service_.isConnected());
        QVERIFY(service_.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &notices_,
                                        QDBusConnection::ExportAllSlots));
        QVERIFY(service_.registerService(QStringLiteral("org.freedesktop.Notifications")));
        QVERIFY(service_.connect(
            QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
            QStringLiteral("Update"), &launcher_, SLOT(Update(QString, QVariantMap))));
    }

    void init() {
        dir_.reset(new QTemporaryDir);
        QVERIFY(dir_->isValid());
        source_ = dir_->filePath(QStringLiteral("movie.avi"));
        QVERIFY(partivo::testing::WriteBytes(source_, PatternData(3145728)));
        notices_.notices.clear();
        launcher_.updates.clear();
        launcher_.markerSeen = false;
        // Every chunk a frame, so that the taskbar hears of the percents between.
        GuiHost::OverrideFrameInterval(0);
    }

    void cleanup() {
        GuiHost::OverrideFrameInterval(std::nullopt);
        RunNotices::OverrideNoticeAfter(std::nullopt);
        RunNotices::OverrideWindowActive(std::nullopt);
    }

    // A long run that ends while the user is elsewhere: the taskbar entry shows the progress
    // from 0 up and hides it at the end, and a notice says what ended and how.
    void progressAndNoticeOnTheBus() {
        if (!bus_) QSKIP("no session bus");
        RunNotices::OverrideNoticeAfter(0);
        RunNotices::OverrideWindowActive(false);
        RunSplit(256);
        QCOMPARE(lastLogLine_, QString::fromUtf8(partivo::text::kFinished));

        QVERIFY(launcher_.updates.size() >= 3);
        for (const LauncherListener::Entry& update : launcher_.updates)
            QCOMPARE(update.uri, QString::fromLatin1(RunNotices::kApplicationUri));
        QCOMPARE(launcher_.updates.first().progress, 0.0);
        QVERIFY(launcher_.updates.first().visible);
        QVERIFY(!launcher_.updates.last().visible);
        bool between = false;
        for (int i = 1; i + 1 < launcher_.updates.size(); ++i) {
            const LauncherListener::Entry& update = launcher_.updates[i];
            QVERIFY(update.visible);
            QVERIFY(update.progress >= launcher_.updates[i - 1].progress);
            between = between || (update.progress > 0.0 && update.progress < 1.0);
        }
        QVERIFY2(between, "no progress between the start and the end reached the taskbar");

        QCOMPARE(notices_.notices.size(), 1);
        const Notice& notice = notices_.notices.first();
        QCOMPARE(notice.app, QStringLiteral("Partivo"));
        QCOMPARE(notice.icon, QStringLiteral("partivo"));
        QCOMPARE(notice.summary, QStringLiteral("分割が終了しました"));
        QCOMPARE(notice.body, QStringLiteral("movie.avi\n処理が終了しました。"));
        QCOMPARE(notice.hints.value(QStringLiteral("desktop-entry")).toString(),
                 QStringLiteral("partivo"));
    }

    // A run stopped at the overwrite question says so.
    void aStoppedRunSaysSo() {
        if (!bus_) QSKIP("no session bus");
        RunNotices::OverrideNoticeAfter(0);
        RunNotices::OverrideWindowActive(false);
        QVERIFY(partivo::testing::WriteBytes(dir_->filePath(QStringLiteral("movie.000")), "x"));
        RunSplit(1024, [](FakeDialogs& dialogs) {
            dialogs.ExpectQuestion(DialogKind::YesNoCancel, DialogAnswer::Cancel);
        });
        QCOMPARE(notices_.notices.size(), 1);
        QCOMPARE(notices_.notices.first().summary, QStringLiteral("分割を中断しました"));
        QCOMPARE(notices_.notices.first().body,
                 QStringLiteral("movie.avi\nユーザーによって中断されました。"));
        QVERIFY(!launcher_.updates.last().visible);
    }

    // No notice while a window of the program is active, nor for a run of less than ten
    // seconds; the taskbar entry shows the run all the same.
    void noNoticeWhenTheUserIsThereOrTheRunIsShort_data() {
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("quick");
        QTest::newRow("window active") << true << false;
        QTest::newRow("short run") << false << true;
    }
    void noNoticeWhenTheUserIsThereOrTheRunIsShort() {
        if (!bus_) QSKIP("no session bus");
        QFETCH(bool, active);
        QFETCH(bool, quick);
        RunNotices::OverrideWindowActive(active);
        RunNotices::OverrideNoticeAfter(quick ? std::nullopt : std::optional<int64_t>(0));
        RunSplit(1024);
        QVERIFY(!launcher_.updates.isEmpty());
        QVERIFY(!launcher_.updates.last().visible);
        QCOMPARE(notices_.notices.size(), 0);
    }

    // Without a session bus the run goes as ever: no question, no error, the pieces whole.
    void withoutABusNothingHappensAndNothingFails() {
        if (bus_) QSKIP("a session bus is there");
        RunNotices::OverrideNoticeAfter(0);
        RunNotices::OverrideWindowActive(false);
        RunSplit(256);
        QCOMPARE(lastLogLine_, QString::fromUtf8(partivo::text::kFinished));
        const QByteArray data = PatternData(3145728);
        QCOMPARE(partivo::testing::ReadBytes(dir_->filePath(QStringLiteral("movie.002"))),
                 data.mid(2 * 1457664));
    }

  private:
    // A normal split of the 3 MB source into floppy pieces, with a buffer of kilobytes KB; the
    // questions answered as expect queues them. Returns once every message the run sent on the
    // bus has arrived.
    void RunSplit(int kilobytes, const std::function<void(FakeDialogs&)>& expect = nullptr) {
        MainFixture main({source_});
        QVERIFY(ShowAndWait(main.Window()));
        SetBuffer(main, kilobytes, 1);
        FakeDialogs dialogs;
        if (expect) expect(dialogs);
        main.Find<QPushButton>("btnCut").click();
        QVERIFY(dialogs.Verify());
        lastLogLine_ = LogLines().value(LogLines().size() - 1);
        if (!bus_) return;
        // A signal of the program's own connection after the run: it arrives after everything
        // the run sent before it.
        QDBusMessage marker = QDBusMessage::createSignal(
            QStringLiteral("/marker"), QStringLiteral("com.canonical.Unity.LauncherEntry"),
            QStringLiteral("Update"));
        marker << QStringLiteral("marker") << QVariantMap();
        QVERIFY(QDBusConnection::sessionBus().send(marker));
        QTRY_VERIFY(launcher_.markerSeen);
    }

    bool bus_ = false;
    QString lastLogLine_;  // the last line of the last run's log
    QDBusConnection service_{QString()};
    NoticeService notices_;
    LauncherListener launcher_;
    std::unique_ptr<QTemporaryDir> dir_;
    QString source_;
};

PARTIVO_GUI_TEST_MAIN(RunNoticesTest)
#include "tst_run_notices.moc"
