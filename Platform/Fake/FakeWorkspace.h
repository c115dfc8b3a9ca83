#pragma once

#include "Platform/ProcessTable.h"
#include "Platform/Workspace.h"
#include "Support/Observers.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <utility>

// A workspace described by a test: processes with their parents and
// applications, installed applications with their icons, the frontmost one.
// Records activations, launches and icon requests. The same processes make
// the command words' process table.
class FakeWorkspace : public Workspace, public ProcessTable {
public:
    struct Process {
        qint64 parent = 0;
        std::optional<RunningApplication> application;
    };

    std::optional<RunningApplication> runningApplication(qint64 pid) const override
    {
        const auto it = processes.constFind(pid);
        return it == processes.constEnd() ? std::nullopt : it->application;
    }
    QList<RunningApplication> runningApplications(const QString &bundleIdentifier) const override
    {
        QList<RunningApplication> found;
        for (const Process &process : processes) {
            if (process.application && process.application->bundleIdentifier == bundleIdentifier)
                found.append(*process.application);
        }
        return found;
    }
    std::optional<RunningApplication> frontmostApplication() const override { return frontmost; }
    std::optional<Application> application(long pid) const override
    {
        const auto running = runningApplication(pid);
        return running ? std::optional<Application>(Application{running->bundleIdentifier.toStdString(), running->isRegular}) : std::nullopt;
    }
    std::optional<long> parent(long pid) const override
    {
        const auto found = parentProcessIdentifier(pid);
        return found ? std::optional<long>(*found) : std::nullopt;
    }
    std::optional<qint64> parentProcessIdentifier(qint64 pid) const override
    {
        const auto it = processes.constFind(pid);
        return it == processes.constEnd() ? std::nullopt : std::optional<qint64>(it->parent);
    }
    std::optional<QString> urlForApplication(const QString &bundleIdentifier) const override
    {
        const auto it = installed.constFind(bundleIdentifier);
        return it == installed.constEnd() ? std::nullopt : std::optional<QString>(it->first);
    }
    QString displayName(const QString &url) const override
    {
        for (const auto &[path, name] : installed) {
            if (path == url)
                return name;
        }
        return {};
    }
    // Answers at once, or, while `holdsIconAnswers` is set, at
    // answerIconRequests(), as the real workspace answers after its thread
    // has read the files.
    void iconForApplication(const QString &url, QObject *context, std::function<void(QImage)> answer) override
    {
        iconRequests.append(url);
        if (holdsIconAnswers)
            m_heldIconAnswers.append({url, context, std::move(answer)});
        else
            answer(icons.value(url));
    }
    // Answers every held request with the icon `icons` has now, in the
    // order asked, skipping those whose context is gone.
    void answerIconRequests()
    {
        const QList<HeldIconAnswer> held = std::exchange(m_heldIconAnswers, {});
        for (const HeldIconAnswer &request : held) {
            if (request.context)
                request.answer(icons.value(request.url));
        }
    }
    [[nodiscard]] bool activate(const RunningApplication &application) override
    {
        if (withoutWindows.contains(application.processIdentifier))
            return false;
        activated.append(application.bundleIdentifier);
        return true;
    }
    void openApplication(const QString &url) override { opened.append(url); }
    bool canOpen(const QUrl &url) const override { return openableSchemes.contains(url.scheme().toLower()); }
    void open(const QUrl &url) override { openedLinks.append(url); }
    [[nodiscard]] bool openSettingsPanel(SettingsPanel panel) override
    {
        if (!settingsPanels.contains(panel))
            return false;
        openedSettingsPanels.append(panel);
        return true;
    }
    DesktopGuide desktopGuide() const override { return guide; }
    [[nodiscard]] Subscription observeWake(std::function<void()> handler) override { return m_wake.add(std::move(handler)); }

    // As if the computer had just woken from sleep.
    void wake() { m_wake.notify(); }

    void setClipboardText(const QString &text) override { clipboard = text; }

    // Adds a running application with process id `pid` under `parent`.
    void addApplication(qint64 pid, qint64 parent, const QString &bundleIdentifier, bool regular = true)
    {
        processes.insert(pid, Process{parent, RunningApplication{pid, bundleIdentifier, bundleIdentifier, regular}});
    }

    QHash<qint64, Process> processes;
    // Bundle identifier → (url, display name).
    QHash<QString, std::pair<QString, QString>> installed;
    // Application url → icon.
    QHash<QString, QImage> icons;
    std::optional<RunningApplication> frontmost;
    QStringList iconRequests;
    bool holdsIconAnswers = false;
    // Processes with no window here (on another display, say): activating
    // one fails.
    QSet<qint64> withoutWindows;
    QStringList activated;
    QStringList opened;
    std::optional<QString> clipboard;
    // Schemes that an installed application opens ("zoommtg", "msteams").
    QStringList openableSchemes;
    QList<QUrl> openedLinks;
    // The panels this desktop's settings have, and those opened.
    QList<SettingsPanel> settingsPanels;
    QList<SettingsPanel> openedSettingsPanels;
    // What the desktop's settings are called; none unless a test sets them.
    DesktopGuide guide;

private:
    struct HeldIconAnswer {
        QString url;
        QPointer<QObject> context;
        std::function<void(QImage)> answer;
    };
    QList<HeldIconAnswer> m_heldIconAnswers;
    Observers<> m_wake;
};
