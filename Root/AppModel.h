#pragma once

#include "Agent/ClaudeUsage.h"
#include "Agent/Integrations.h"
#include "Alerts/BannerCenter.h"
#include "Alerts/NotchAlertCenter.h"
#include "Audio/AudioMixer.h"
#include "Audio/MicMute.h"
#include "Audio/OutputMute.h"
#include "Calendar/CalendarModel.h"
#include "Calendar/WeatherModel.h"
#include "NowPlaying/LyricsModel.h"
#include "NowPlaying/NowPlayingModel.h"
#include "NowPlaying/SongPeek.h"
#include "Onboarding/PermissionsModel.h"
#include "Platform/Services.h"
#include "Preferences/Preferences.h"
#include "Shared/PermissionNotifications.h"
#include "Shared/Sounds.h"
#include "Support/Delay.h"
#include "Support/ObservationLoop.h"
#include "Support/Subscription.h"
#include "Timers/TimerModel.h"
#include "Updates/Updater.h"

#include <QBindable>
#include <QProperty>
#include <QString>

#include <memory>
#include <optional>

// The root model: owns every model for the life of the process. Controllers
// and monitors receive it and reach the models and the platform services
// through it. It also runs the app-wide reactions that belong to no single
// model (media, calendar and usage settings) and holds the flag through
// which the notch shows the open preview.
class AppModel {
public:
    static constexpr double previewDuration = 1.5;

    explicit AppModel(const Services &services);
    ~AppModel();
    AppModel(const AppModel &) = delete;
    AppModel &operator=(const AppModel &) = delete;

    const Services &services() const { return m_services; }

    // load() and startSources() at once. Called once, first thing at
    // launch: building the model touches no file.
    void start(const MediaBridgeProcess::Files &bridgeFiles = MediaBridgeProcess::Files::bundled());
    // Reads what the panels show from their first frame: the permissions,
    // the usage snapshot and the command link.
    void load();
    // Starts the long-running models, whose news comes later anyway (the
    // media bridge with `bridgeFiles`, none starting no bridge; the
    // calendars, the weather, the usage), and arms the app-wide
    // observations. After load().
    void startSources(const MediaBridgeProcess::Files &bridgeFiles);

    // Pushes the media settings into the now-playing model.
    void applyMediaPreferences();

    // Shows the open panel as a preview until 1.5 s after the last call.
    void previewOpenNotch();

    // The open panel is shown as a preview.
    bool isPreviewingOpen() const { return m_isPreviewingOpen.value(); }
    QBindable<bool> bindableIsPreviewingOpen() { return &m_isPreviewingOpen; }
    // A compositing manager runs now, so translucent windows show what lies
    // behind them; followed while compositors start and stop.
    bool hasCompositor() const { return m_hasCompositor.value(); }
    QBindable<bool> bindableHasCompositor() { return &m_hasCompositor; }

private:
    Services m_services;

public:
    // The members are built in this order and destroyed in the reverse one,
    // and some keep references to others, so each comes after what it holds:
    // - permissions holds permissionNotifications and banners (it raises
    //   banners of its own);
    // - songPeek holds nowPlaying and preferences;
    // - calendar holds preferences, sounds and permissionNotifications;
    // - updater holds banners.
    NowPlayingModel nowPlaying;
    WeatherModel weather;
    LyricsModel lyrics;

    // "QuibPermissionsChanged" and "QuibShowPermissions".
    PermissionNotifications permissionNotifications;
    BannerCenter banners;
    PermissionsModel permissions;
    NotchAlertCenter alerts;
    TimerModel timers;
    Integrations integrations;

    AudioMixer mixer;
    MicMute micMute;
    OutputMute outputMute;
    ClaudeUsage claudeUsage;
    Preferences preferences;
    SongPeek songPeek;
    Sounds sounds;
    CalendarModel calendar;
    Updater updater;

private:
    void observeMediaPreferences();
    void observeCalendarPreferences();
    void observeClaudeUsage();

    QProperty<bool> m_isPreviewingOpen{false};
    Delay m_previewWork;
    QProperty<bool> m_hasCompositor{false};

    std::unique_ptr<ObservationLoop> m_mediaPreferencesLoop;
    std::unique_ptr<ObservationLoop> m_calendarPreferencesLoop;
    std::unique_ptr<ObservationLoop> m_claudeUsageLoop;
    // Declared last, ended first.
    Subscription m_compositorChanges;
};
