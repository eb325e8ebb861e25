#include "gui/run/run_notices.h"

#include <algorithm>

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>
#include <QStringList>
#include <QVariantMap>

namespace partivo::gui {

namespace {

std::optional<int64_t> noticeAfterOverride;
std::optional<bool> windowActiveOverride;

// The path the taskbar entry's signals come from; the listeners go by the interface and the
// application's address, not by the path.
const char* const kLauncherPath = "/org/partivo/Partivo/LauncherEntry";

bool AnyWindowActive() {
    if (windowActiveOverride) return *windowActiveOverride;
    return QApplication::activeWindow() != nullptr;
}

}  // namespace

bool RunNotices::SessionBusAvailable() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return true;
    // Without an address, libdbus would try to start a bus of its own for the X display; a
    // program that only wants to tell the desktop something must not start one.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo(runtime + QStringLiteral("/bus")).exists();
}

void RunNotices::OverrideNoticeAfter(std::optional<int64_t> milliseconds) {
    noticeAfterOverride = milliseconds;
}

void RunNotices::OverrideWindowActive(std::optional<bool> active) { windowActiveOverride = active; }

void RunNotices::SendProgress(double fraction, bool visible) {
    if (!SessionBusAvailable()) return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    QDBusMessage update = QDBusMessage::createSignal(
        QLatin1String(kLauncherPath), QStringLiteral("com.canonical.Unity.LauncherEntry"),
        QStringLiteral("Update"));
    QVariantMap properties;
    properties.insert(QStringLiteral("progress"), fraction);
    properties.insert(QStringLiteral("progress-visible"), visible);
    update << QString::fromLatin1(kApplicationUri) << properties;
    bus.send(update);
}

void RunNotices::Started() {
    running_ = true;
    finishing_ = false;
    shownPercent_ = 0;
    runMilliseconds_ = 0;
    clock_.start();
    SendProgress(0.0, true);
}

void RunNotices::Progress(int64_t total, int64_t done) {
    if (!running_ || total <= 0) return;
    const int64_t share = static_cast<int64_t>(static_cast<__int128>(done) * 100 / total);
    const int percent = static_cast<int>(std::clamp<int64_t>(share, 0, 100));
    if (percent == shownPercent_) return;
    shownPercent_ = percent;
    SendProgress(percent / 100.0, true);
}

void RunNotices::Finishing() {
    if (!running_ || finishing_) return;
    finishing_ = true;
    runMilliseconds_ = clock_.elapsed();
    windowActiveAtEnd_ = AnyWindowActive();
    SendProgress(1.0, false);
}

void RunNotices::Ended(const QString& summary, const QString& body) {
    if (!running_) return;
    Finishing();
    running_ = false;
    const int64_t least = noticeAfterOverride.value_or(kNoticeAfterMilliseconds);
    if (runMilliseconds_ < least || windowActiveAtEnd_ || !SessionBusAvailable()) return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    QDBusMessage notify = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("partivo"));
    notify << QStringLiteral("Partivo") << 0u << QStringLiteral("partivo") << summary << body
           << QStringList() << hints << -1;
    // Sent without waiting for the answer: a desktop without a notice service answers with an
    // error that nobody needs to hear.
    bus.send(notify);
}

}  // namespace partivo::gui
