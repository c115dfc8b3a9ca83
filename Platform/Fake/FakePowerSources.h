#pragma once

#include "Platform/PowerSources.h"
#include "Support/Observers.h"

// A battery and power-saving mode set by a test. setBattery() and
// setLowPowerMode() store the new state and tell the observers at once, as
// the system does when the charger is plugged in or the mode switched.
class FakePowerSources final : public PowerSources {
public:
    std::optional<InternalBattery> internalBattery() const override { return battery; }
    bool isLowPowerModeEnabled() const override { return lowPowerMode; }
    [[nodiscard]] Subscription observeChanges(Handler handler) override { return m_changes.add(std::move(handler)); }
    [[nodiscard]] Subscription observeLowPowerMode(Handler handler) override { return m_lowPowerMode.add(std::move(handler)); }

    void setBattery(const std::optional<InternalBattery> &changed)
    {
        battery = changed;
        m_changes.notify();
    }
    void setLowPowerMode(bool enabled)
    {
        lowPowerMode = enabled;
        m_lowPowerMode.notify();
    }

    // A battery at `percent` of a 100-unit capacity.
    static InternalBattery batteryAt(double percent, bool onACPower, bool charging = false)
    {
        return InternalBattery{percent, 100.0, charging, onACPower};
    }

    // Set directly, the state changes without telling anyone.
    std::optional<InternalBattery> battery;
    bool lowPowerMode = false;

private:
    Observers<> m_changes;
    Observers<> m_lowPowerMode;
};
