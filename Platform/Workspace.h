#pragma once

#include "Platform/DesktopGuide.h"
#include "Platform/ProcessTree.h"
#include "Support/Subscription.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QObject;

// A panel of the desktop's settings.
enum class SettingsPanel {
    location,
    bluetooth,
    // Where the desktop's own use of shortcut and media keys is set.
    keyboardShortcuts,
};

// Running applications and installed applications. An application's bundle
// identifier is its desktop-entry id ("org.gnome.Terminal", "spotify"); its
// URL is the path of its desktop entry.
class Workspace : public ProcessTree {
public:
    // Every running process of the application `bundleIdentifier` that
    // belongs to this user.
    virtual QList<RunningApplication> runningApplications(const QString &bundleIdentifier) const = 0;
    // The application of the active window.
    virtual std::optional<RunningApplication> frontmostApplication() const = 0;
    // The installed application with that identifier.
    virtual std::optional<QString> urlForApplication(const QString &bundleIdentifier) const = 0;
    // The name a file manager shows for the application at `url`.
    virtual QString displayName(const QString &url) const = 0;
    // The icon of the application at `url`, a null image when it has none,
    // answered later on the main thread through `context` (its files are
    // read off it); an answer whose context is gone is dropped.
    virtual void iconForApplication(const QString &url, QObject *context, std::function<void(QImage)> answer) = 0;
    // Replaces the clipboard's content with `text`.
    virtual void setClipboardText(const QString &text) = 0;

    // Brings a running application's windows to the front.
    [[nodiscard]] virtual bool activate(const RunningApplication &application) = 0;
    // Starts the application at `url`, without waiting for it.
    virtual void openApplication(const QString &url) = 0;

    // Whether an installed application opens links like `url` (by scheme).
    virtual bool canOpen(const QUrl &url) const = 0;
    // Opens a link in the application registered for it, or the browser.
    virtual void open(const QUrl &url) = 0;
    // Starts the desktop's settings at `panel`, without waiting for it; false
    // when this desktop has no such panel or it could not be started.
    [[nodiscard]] virtual bool openSettingsPanel(SettingsPanel panel) = 0;
    // Where the running desktop keeps the settings Quib's texts name.
    virtual DesktopGuide desktopGuide() const = 0;
    // Calls `handler` on the main thread each time the computer wakes from
    // sleep, until the subscription ends.
    [[nodiscard]] virtual Subscription observeWake(std::function<void()> handler) = 0;
};
