#include "Root/AppModel.h"

#include "Platform/NotificationDatabase.h"
#include "Platform/UserFolders.h"
#include "Platform/WindowServer.h"

#include <QCoreApplication>

AppModel::AppModel(const Services &services)
    : m_services(services)
    , nowPlaying(services.scheduler, services.workspace, services.windowServer)
    , weather(services.scheduler, services.location)
    , lyrics(LyricsModel::publicServiceUrl)
    , banners(services.scheduler, services.workspace)
    , permissions(services, permissionNotifications, banners, NotificationDatabase::pathIn(services.folders.data()))
    , alerts(services.scheduler)
    , timers(services.scheduler)
    , integrations(services.defaults, services.folders.home())
    , mixer(services.audio, services.workspace, services.defaults, services.scheduler, QCoreApplication::applicationPid())
    , micMute(services.audio, services.keyCapture)
    , outputMute(services.audio)
    , claudeUsage(services, ClaudeUsage::defaultEndpoint, ClaudeUsageStore::pathIn(services.folders.data()))
    , preferences(services.defaults)
    , songPeek(nowPlaying, preferences, services.scheduler)
    , sounds(services.soundPlayer, services.scheduler)
    , calendar(preferences, services, sounds, permissionNotifications)
    , updater(services.updates, services.defaults, banners)
    , m_previewWork(services.scheduler)
{
    WindowServer &windowServer = services.windowServer;
    m_hasCompositor = windowServer.hasCompositor();
    m_compositorChanges = windowServer.observeCompositor([this, &windowServer] { m_hasCompositor = windowServer.hasCompositor(); });
}

AppModel::~AppModel() = default;

void AppModel::start(const MediaBridgeProcess::Files &bridgeFiles)
{
    load();
    startSources(bridgeFiles);
}

void AppModel::load()
{
    // What the models read from files is read here rather than while they
    // are built.
    permissions.refresh();
    claudeUsage.load();
    integrations.refresh();
    integrations.repairCommandLink();
    applyMediaPreferences();
}

void AppModel::startSources(const MediaBridgeProcess::Files &bridgeFiles)
{
    nowPlaying.start(bridgeFiles);
    calendar.start();
    if (preferences.showWeather.value() || preferences.lockWeather.value())
        weather.start();
    observeMediaPreferences();
    observeCalendarPreferences();
    songPeek.start();
    claudeUsage.setEnabled(preferences.claudeUsageFromLogin.value());
    observeClaudeUsage();
}

void AppModel::applyMediaPreferences()
{
    nowPlaying.setIdleDuration(preferences.idleDuration.value());
    nowPlaying.setSourceFilter(NowPlayingModel::sourceFilter(preferences.mediaSource.value()));
}

void AppModel::observeMediaPreferences()
{
    m_mediaPreferencesLoop = std::make_unique<ObservationLoop>(
        m_services.scheduler,
        [this] {
            preferences.idleDuration.value();
            preferences.mediaSource.value();
            preferences.showWeather.value();
            preferences.lockWeather.value();
        },
        [this] {
            applyMediaPreferences();
            // Nothing stops the weather model: turning both settings off
            // keeps its last state.
            if (preferences.showWeather.value() || preferences.lockWeather.value())
                weather.start();
        });
}

void AppModel::observeCalendarPreferences()
{
    m_calendarPreferencesLoop = std::make_unique<ObservationLoop>(
        m_services.scheduler,
        [this] {
            preferences.calendarEnabled.value();
            preferences.reminderMinutes.value();
            preferences.keepEventCountdown.value();
            preferences.hourlyChime.value();
            preferences.disabledCalendarIDs.value();
        },
        [this] {
            calendar.reload();
            calendar.scheduleChime();
        });
}

void AppModel::observeClaudeUsage()
{
    m_claudeUsageLoop = std::make_unique<ObservationLoop>(
        m_services.scheduler, [this] { preferences.claudeUsageFromLogin.value(); },
        [this] { claudeUsage.setEnabled(preferences.claudeUsageFromLogin.value()); });
}

void AppModel::previewOpenNotch()
{
    m_isPreviewingOpen = true;
    m_previewWork.start(previewDuration, [this] { m_isPreviewingOpen = false; });
}
