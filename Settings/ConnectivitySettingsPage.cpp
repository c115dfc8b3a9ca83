#include "Settings/ConnectivitySettingsPage.h"

#include "Root/AppModel.h"
#include "Settings/MonitorPageParts.h"
#include "Settings/SliderRow.h"
#include "Settings/ToggleRow.h"

#include <QLabel>

QString ConnectivitySettingsPage::note()
{
    return QStringLiteral("Mostra fones e caixas de som Bluetooth quando viram a saída de áudio. A bateria aparece quando o aparelho "
                          "a informa ao Bluetooth do sistema (BlueZ) e o Bluetooth está permitido em Permissões.");
}

ConnectivitySettingsPage::ConnectivitySettingsPage(AppModel &model, QWidget *parent)
    : SettingsPage(SettingsPageID::connectivity, parent)
{
    Preferences &preferences = model.preferences;
    ToggleRowOptions alerts;
    alerts.icon = QStringLiteral("headphones");
    const LowBatteryRows low = lowBatteryRows(preferences.warnDeviceLowBattery, preferences.deviceLowThreshold,
                                              preferences.soundOnDeviceLowBattery, model.sounds);
    addRows(addCard(), {
                           new ToggleRow(QStringLiteral("Conectividade"), bindingOf(preferences.deviceAlerts), alerts),
                           durationRow(preferences.deviceDuration, 1, 10),
                           low.warn,
                           low.threshold,
                           low.sound,
                       });
    addWidget(pageNote(note()));
}
