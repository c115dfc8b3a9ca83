#include "Onboarding/PermissionsModel.h"

#include "Alerts/BannerCenter.h"
#include "Alerts/NotificationDatabaseReader.h"
#include "Hardware/MediaKeyMonitor.h"
#include "Platform/KeyCapture.h"
#include "Platform/UserFolders.h"
#include "Platform/Workspace.h"
#include "Shared/AppColors.h"
#include "Shared/PermissionNotifications.h"

#include <utility>

namespace {

constexpr MediaKey mediaKeys[] = {MediaKey::volumeUp, MediaKey::volumeDown, MediaKey::mute, MediaKey::brightnessUp, MediaKey::brightnessDown};

} // namespace

PermissionsModel::PermissionsModel(const Services &services, PermissionNotifications &notifications, BannerCenter &banners, QString databasePath)
    : m_services(services)
    , m_notifications(notifications)
    , m_banners(banners)
    , m_databasePath(std::move(databasePath))
    , m_timer(services.scheduler)
{
    PermissionStatuses unread;
    for (const auto &[kind, name] : rawEnumCases<PermissionKind>)
        unread.insert(kind, PermissionStatus::notAsked);
    m_statuses = unread;
    m_locationAuthorization = m_services.location.observeAuthorization([this](LocationProvider::AuthorizationStatus) { refreshAndNotify(); });
}

PermissionsModel::~PermissionsModel() = default;

PermissionStatus PermissionsModel::status(PermissionKind kind) const
{
    return m_statuses.value().value(kind, PermissionStatus::notAsked);
}

PermissionStatus PermissionsModel::calendarStatus(EventStore::AuthorizationStatus status)
{
    switch (status) {
    case EventStore::AuthorizationStatus::fullAccess:
        return PermissionStatus::granted;
    case EventStore::AuthorizationStatus::restricted:
    case EventStore::AuthorizationStatus::denied:
    case EventStore::AuthorizationStatus::writeOnly:
        return PermissionStatus::denied;
    case EventStore::AuthorizationStatus::notDetermined:
        break;
    }
    return PermissionStatus::notAsked;
}

PermissionStatus PermissionsModel::locationStatus(LocationProvider::AuthorizationStatus status)
{
    switch (status) {
    case LocationProvider::AuthorizationStatus::authorized:
        return PermissionStatus::granted;
    case LocationProvider::AuthorizationStatus::restricted:
    case LocationProvider::AuthorizationStatus::denied:
        return PermissionStatus::denied;
    case LocationProvider::AuthorizationStatus::notDetermined:
        break;
    }
    return PermissionStatus::notAsked;
}

PermissionStatus PermissionsModel::bluetoothStatus(BluetoothAuthorization authorization)
{
    switch (authorization) {
    case BluetoothAuthorization::allowedAlways:
        return PermissionStatus::granted;
    case BluetoothAuthorization::restricted:
    case BluetoothAuthorization::denied:
        return PermissionStatus::denied;
    case BluetoothAuthorization::notDetermined:
        break;
    }
    return PermissionStatus::notAsked;
}

// Denied only by the session: nothing tells a refusal from a key that
// another program happens to hold.
PermissionStatus PermissionsModel::mediaKeysStatus() const
{
    if (mediaKeysStayWithDesktop())
        return PermissionStatus::denied;
    for (const MediaKey key : mediaKeys) {
        if (!m_services.keyCapture.canGrabAnyModifiers(MediaKeyMonitor::qtKey(key)))
            return PermissionStatus::notAsked;
    }
    return PermissionStatus::granted;
}

bool PermissionsModel::mediaKeysStayWithDesktop() const
{
    return !m_services.keyCapture.sessionLendsAnyModifiers();
}

PermissionStatus PermissionsModel::databaseStatus() const
{
    return NotificationDatabaseReader::isReadable(m_databasePath) ? PermissionStatus::granted : PermissionStatus::notAsked;
}

void PermissionsModel::refresh()
{
    m_statuses = PermissionStatuses{
        {PermissionKind::calendar, calendarStatus(m_services.eventStore.authorizationStatus())},
        {PermissionKind::location, locationStatus(m_services.location.authorizationStatus())},
        {PermissionKind::accessibility, mediaKeysStatus()},
        {PermissionKind::bluetooth, bluetoothStatus(m_services.bluetooth.authorization())},
        {PermissionKind::fullDiskAccess, databaseStatus()},
    };
    if (status(PermissionKind::bluetooth) == PermissionStatus::granted)
        m_bluetoothProblem = QString();
}

QString PermissionsModel::bluetoothProblemText(BluetoothAvailability availability)
{
    switch (availability) {
    case BluetoothAvailability::available:
        break;
    case BluetoothAvailability::noSystemBus:
        return QStringLiteral("Sem conexão com o barramento do sistema (D-Bus), o Quib não alcança o serviço Bluetooth (BlueZ).");
    case BluetoothAvailability::noService:
        return QStringLiteral("O serviço Bluetooth (BlueZ) não está rodando: não há o que permitir.");
    case BluetoothAvailability::noAdapter:
        return QStringLiteral("O BlueZ não encontrou nenhum adaptador Bluetooth neste computador.");
    }
    return {};
}

void PermissionsModel::refreshAndNotify()
{
    refresh();
    Q_EMIT m_notifications.quibPermissionsChanged();
}

void PermissionsModel::startWatching()
{
    refresh();
    m_timer.start(watchInterval, [this] { refresh(); });
}

void PermissionsModel::stopWatching()
{
    m_timer.stop();
}

void PermissionsModel::request(PermissionKind kind)
{
    const bool denied = status(kind) == PermissionStatus::denied;
    const auto whenAnswered = m_lifetime.guard([this] { refreshAndNotify(); });
    switch (kind) {
    case PermissionKind::calendar:
        if (denied)
            openSettings(kind);
        else
            m_services.eventStore.requestFullAccess(whenAnswered);
        return;
    case PermissionKind::location:
        // The answer arrives as an authorisation change.
        if (denied)
            openSettings(kind);
        else
            m_services.location.requestAuthorization();
        return;
    case PermissionKind::accessibility:
        refresh();
        if (status(kind) != PermissionStatus::granted)
            openSettings(kind);
        return;
    case PermissionKind::bluetooth:
        if (denied) {
            openSettings(kind);
            return;
        }
        m_services.bluetooth.requestAuthorization(m_lifetime.guard([this] {
            refreshAndNotify();
            if (status(PermissionKind::bluetooth) != PermissionStatus::granted)
                m_bluetoothProblem = bluetoothProblemText(m_services.bluetooth.availability());
        }));
        return;
    case PermissionKind::fullDiskAccess:
        openSettings(kind);
        return;
    }
}

void PermissionsModel::openSettings(PermissionKind kind)
{
    std::optional<SettingsPanel> panel;
    switch (kind) {
    case PermissionKind::location:
        panel = SettingsPanel::location;
        break;
    case PermissionKind::accessibility:
        // No setting gives the keys away there: only the hint says why.
        if (!mediaKeysStayWithDesktop())
            panel = SettingsPanel::keyboardShortcuts;
        break;
    case PermissionKind::bluetooth:
        panel = SettingsPanel::bluetooth;
        break;
    case PermissionKind::calendar:
    case PermissionKind::fullDiskAccess:
        break;
    }
    if (panel && m_services.workspace.openSettingsPanel(*panel))
        return;
    m_banners.show(settingsHint(kind));
}

QString PermissionsModel::volumeKeysAdvice(const DesktopGuide &guide)
{
    if (guide.volumeKeys.isEmpty())
        return QStringLiteral("Desative os atalhos delas nos ajustes de teclado do sistema.");
    return QStringLiteral("No %1, desative os atalhos de volume %2.").arg(guide.name, guide.volumeKeys);
}

NotchBanner PermissionsModel::settingsHint(PermissionKind kind) const
{
    NotchBanner banner;
    banner.color = AppColors::accent();
    banner.duration = hintDuration;
    banner.maximumBodyLines = hintBodyLines;
    switch (kind) {
    case PermissionKind::calendar:
        banner.title = QStringLiteral("Calendário");
        banner.symbol = QStringLiteral("calendar");
        banner.body = QStringLiteral("O Quib lê os calendários (.ics) de %1. Confira se a pasta existe e pode ser lida.")
                          .arg(m_services.folders.displayPath(m_services.eventStore.location()));
        break;
    case PermissionKind::location:
        banner.title = QStringLiteral("Localização");
        banner.symbol = QStringLiteral("location.fill");
        banner.body = QStringLiteral("Ative a localização (GeoClue) nos ajustes de privacidade do sistema e permita o Quib.");
        break;
    case PermissionKind::accessibility:
        banner.title = QStringLiteral("Teclas de volume e brilho");
        banner.symbol = QStringLiteral("accessibility");
        banner.body = mediaKeysStayWithDesktop()
                          ? QStringLiteral("Numa sessão Wayland, essas teclas ficam com %1, que mostra o próprio indicador.")
                                .arg(m_services.workspace.desktopGuide().named())
                          : QStringLiteral("Outro programa está usando essas teclas. ") + volumeKeysAdvice(m_services.workspace.desktopGuide());
        break;
    case PermissionKind::bluetooth:
        banner.title = QStringLiteral("Bluetooth");
        banner.symbol = QStringLiteral("dot.radiowaves.left.and.right");
        banner.body = QStringLiteral("Ligue o serviço Bluetooth (BlueZ) e um adaptador para ver a bateria dos fones.");
        break;
    case PermissionKind::fullDiskAccess:
        banner.title = QStringLiteral("Notificações de outros apps");
        banner.symbol = QStringLiteral("message.fill");
        banner.body = QStringLiteral("O Quib lê as notificações de %1, criado na primeira notificação de outro app. Confira se ele pode ser lido.")
                          .arg(m_services.folders.displayPath(m_databasePath));
        break;
    }
    return banner;
}
