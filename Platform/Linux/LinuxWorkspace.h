#pragma once

#include "Platform/Linux/DesktopEnvironment.h"
#include "Platform/Linux/LinuxProcessTable.h"
#include "Platform/Workspace.h"
#include "Support/Worker.h"

#include <QString>

#include <memory>

class XcbConnection;

// Workspace on a Linux desktop: processes and their applications through
// LinuxProcessTable, installed applications from the XDG desktop entries
// (through GIO), the active window from EWMH. Application icons are looked
// up in the icon themes and read on a thread of their own. Links open
// through GIO with the application registered for their scheme. Without an X
// display (`x11` null) there is no frontmost
// application and nothing to activate.
class LinuxWorkspace final : public Workspace {
public:
    explicit LinuxWorkspace(XcbConnection *x11 = nullptr, DesktopEnvironment desktop = DesktopEnvironment::current());
    ~LinuxWorkspace() override;

    std::optional<RunningApplication> runningApplication(qint64 pid) const override;
    QList<RunningApplication> runningApplications(const QString &bundleIdentifier) const override;
    std::optional<RunningApplication> frontmostApplication() const override;
    std::optional<qint64> parentProcessIdentifier(qint64 pid) const override;
    std::optional<QString> urlForApplication(const QString &bundleIdentifier) const override;
    QString displayName(const QString &url) const override;
    // The entry's icon file, or its icon named in the toolkit's icon theme,
    // at most 128 pixels a side.
    void iconForApplication(const QString &url, QObject *context, std::function<void(QImage)> answer) override;
    [[nodiscard]] bool activate(const RunningApplication &application) override;
    void openApplication(const QString &url) override;
    bool canOpen(const QUrl &url) const override;
    void open(const QUrl &url) override;
    // The settings program of the desktop given at construction.
    [[nodiscard]] bool openSettingsPanel(SettingsPanel panel) override;
    DesktopGuide desktopGuide() const override;
    // Wake-ups are logind's PrepareForSleep(false) on the system bus.
    [[nodiscard]] Subscription observeWake(std::function<void()> handler) override;
    void setClipboardText(const QString &text) override;

private:
    LinuxProcessTable m_processes;
    // The pid of a window, from _NET_WM_PID.
    std::optional<qint64> processOf(quint32 window) const;

    XcbConnection *m_x11;
    DesktopEnvironment m_desktop;
    class SleepWatcher;
    std::unique_ptr<SleepWatcher> m_sleepWatcher;
    // Declared last, destroyed first: a lookup that runs is left to end
    // alone, and its answer is dropped.
    Worker m_icons{QStringLiteral("quib.icons")};
};
