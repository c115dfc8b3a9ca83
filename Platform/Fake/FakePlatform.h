#pragma once

#include "Platform/Fake/FakeAudioSystem.h"
#include "Platform/Fake/FakeBacklights.h"
#include "Platform/Fake/FakeBluetooth.h"
#include "Platform/Fake/FakeCredentials.h"
#include "Platform/Fake/FakeDistributedNotifications.h"
#include "Platform/Fake/FakeEventStore.h"
#include "Platform/Fake/FakeKeyCapture.h"
#include "Platform/Fake/FakeLocationProvider.h"
#include "Platform/Fake/FakeLoginItems.h"
#include "Platform/Fake/FakeNotificationDatabase.h"
#include "Platform/Fake/FakePointer.h"
#include "Platform/Fake/FakePowerSources.h"
#include "Platform/Fake/FakeScreens.h"
#include "Platform/Fake/FakeSessionBus.h"
#include "Platform/Fake/FakeSessionLock.h"
#include "Platform/Fake/FakeSoundPlayer.h"
#include "Platform/Fake/FakeUpdateFramework.h"
#include "Platform/Fake/FakeUserDefaults.h"
#include "Platform/Fake/FakeUserFolders.h"
#include "Platform/Fake/FakeWindowServer.h"
#include "Platform/Fake/FakeWorkspace.h"
#include "Platform/Services.h"
#include "Support/ManualScheduler.h"
#include "Support/Scheduler.h"

#include <type_traits>

// Every service as a fake, with a manual clock, for tests.
struct FakePlatform {
    ManualScheduler scheduler;
    FakeUserDefaults defaults;
    FakeDistributedNotifications notifications;
    // What the command words post reaches `notifications`.
    FakeSessionBus sessionBus{notifications};
    FakeWorkspace workspace;
    FakeSoundPlayer soundPlayer;
    FakeAudioSystem audio;
    FakeKeyCapture keyCapture;
    FakeWindowServer windowServer;
    FakeScreens screens;
    FakeEventStore eventStore;
    FakeLocationProvider location;
    FakeCredentials credentials;
    FakePointer pointer;
    FakeBacklights backlights;
    FakeUpdateFramework updates;
    FakePowerSources powerSources;
    FakeBluetooth bluetooth;
    FakeSessionLock sessionLock;
    FakeLoginItems loginItems;
    FakeUserFolders folders;
    FakeNotificationDatabase notificationDatabase;

    Services services() { return servicesWith(); }

    // Every fake but where a real service is given: it takes the place of
    // the fake of its kind (a settings file for `defaults`, a sound server
    // for `audio`, ...).
    template <typename... Real>
    Services servicesWith(Real &...real)
    {
        static_assert(((kindsOf<Real>() == 1) && ...), "each service given replaces exactly one fake");
        return Services{chosen<Scheduler>(scheduler, real...),
                        chosen<UserDefaults>(defaults, real...),
                        chosen<DistributedNotifications>(notifications, real...),
                        chosen<Workspace>(workspace, real...),
                        chosen<SoundPlayer>(soundPlayer, real...),
                        chosen<AudioSystem>(audio, real...),
                        chosen<KeyCapture>(keyCapture, real...),
                        chosen<WindowServer>(windowServer, real...),
                        chosen<Screens>(screens, real...),
                        chosen<EventStore>(eventStore, real...),
                        chosen<LocationProvider>(location, real...),
                        chosen<Credentials>(credentials, real...),
                        chosen<Pointer>(pointer, real...),
                        chosen<Backlights>(backlights, real...),
                        chosen<UpdateFramework>(updates, real...),
                        chosen<PowerSources>(powerSources, real...),
                        chosen<Bluetooth>(bluetooth, real...),
                        chosen<SessionLock>(sessionLock, real...),
                        chosen<LoginItems>(loginItems, real...),
                        chosen<UserFolders>(folders, real...),
                        chosen<NotificationDatabase>(notificationDatabase, real...)};
    }

private:
    // The given service of that kind, or the fake.
    template <typename Kind, typename... Real>
    static Kind &chosen(Kind &fake, Real &...real)
    {
        Kind *service = &fake;
        (
            [&] {
                if constexpr (std::is_base_of_v<Kind, Real>)
                    service = &real;
            }(),
            ...);
        return *service;
    }

    // How many kinds of service `Real` is.
    template <typename Real>
    static constexpr int kindsOf()
    {
        return std::is_base_of_v<Scheduler, Real> + std::is_base_of_v<UserDefaults, Real> + std::is_base_of_v<DistributedNotifications, Real>
               + std::is_base_of_v<Workspace, Real> + std::is_base_of_v<SoundPlayer, Real> + std::is_base_of_v<AudioSystem, Real>
               + std::is_base_of_v<KeyCapture, Real> + std::is_base_of_v<WindowServer, Real> + std::is_base_of_v<Screens, Real>
               + std::is_base_of_v<EventStore, Real> + std::is_base_of_v<LocationProvider, Real> + std::is_base_of_v<Credentials, Real>
               + std::is_base_of_v<Pointer, Real> + std::is_base_of_v<Backlights, Real> + std::is_base_of_v<UpdateFramework, Real>
               + std::is_base_of_v<PowerSources, Real> + std::is_base_of_v<Bluetooth, Real> + std::is_base_of_v<SessionLock, Real>
               + std::is_base_of_v<LoginItems, Real> + std::is_base_of_v<UserFolders, Real>
               + std::is_base_of_v<NotificationDatabase, Real>;
    }
};
