// What the desktop shows of a run besides the program's own windows, through the session bus:
// the run's progress on the program's taskbar entry (com.canonical.Unity.LauncherEntry, which
// KDE's task manager and the docks read) while it goes, and a notice
// (org.freedesktop.Notifications) when a run of more than ten seconds ends while no window of
// the program is active, saying what ended and how. Without a session bus nothing is sent and
// nothing waits: the run never depends on the desktop.
#pragma once

#include <cstdint>
#include <optional>

#include <QElapsedTimer>
#include <QString>

namespace partivo::gui {

class RunNotices {
  public:
    // The desktop file that names the program's taskbar entry.
    static constexpr const char* kApplicationUri = "application://partivo.desktop";
    // A run at least this long earns a notice at its end.
    static constexpr int64_t kNoticeAfterMilliseconds = 10000;

    // The progress window has appeared: the taskbar entry shows the progress, from nothing.
    void Started();
    // The counts as the window shows them; the entry hears of each new whole percent.
    void Progress(int64_t total, int64_t done);
    // The progress window goes: the entry's progress goes with it, and whether one of the
    // program's windows is active is noted before the main window comes back.
    void Finishing();
    // The run has ended (after Finishing): the notice, when the run took long and the user was
    // elsewhere. summary: what ended and how; body: the details.
    void Ended(const QString& summary, const QString& body);

    // Whether a session bus is there to talk to: an address in DBUS_SESSION_BUS_ADDRESS or the
    // user's bus socket in XDG_RUNTIME_DIR. Nothing is started to make one.
    static bool SessionBusAvailable();

    // Tests only: the least run time for a notice (nothing: ten seconds), and whether a window
    // of the program counts as active at the end (nothing: as the window system says).
    static void OverrideNoticeAfter(std::optional<int64_t> milliseconds);
    static void OverrideWindowActive(std::optional<bool> active);

  private:
    static void SendProgress(double fraction, bool visible);

    bool running_ = false;
    bool finishing_ = false;
    bool windowActiveAtEnd_ = true;
    int shownPercent_ = -1;
    QElapsedTimer clock_;
    int64_t runMilliseconds_ = 0;
};

}  // namespace partivo::gui
