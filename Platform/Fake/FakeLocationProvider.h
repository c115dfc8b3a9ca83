#pragma once

#include "Platform/LocationProvider.h"
#include "Support/Observers.h"

// A location service driven by the test: it counts requests, and the test
// answers them through the delegate with deliver(), fail() or authorize().
class FakeLocationProvider final : public LocationProvider {
public:
    void setDelegate(Delegate *delegate) override { m_delegate = delegate; }
    void setDesiredAccuracy(double meters) override { desiredAccuracy = meters; }
    AuthorizationStatus authorizationStatus() const override { return status; }
    void requestLocation() override { ++requests; }
    void requestAuthorization() override { ++authorizationRequests; }
    [[nodiscard]] Subscription observeAuthorization(std::function<void(AuthorizationStatus)> handler) override { return m_observers.add(std::move(handler)); }

    Delegate *delegate() const { return m_delegate; }

    void deliver(const QList<Coordinate> &locations)
    {
        if (m_delegate)
            m_delegate->locationsUpdated(locations);
    }
    void fail(const QString &error)
    {
        if (m_delegate)
            m_delegate->locationFailed(error);
    }
    void authorize(AuthorizationStatus newStatus)
    {
        status = newStatus;
        if (m_delegate)
            m_delegate->locationAuthorizationChanged(newStatus);
        m_observers.notify(newStatus);
    }

    AuthorizationStatus status = AuthorizationStatus::authorized;
    double desiredAccuracy = 0;
    int requests = 0;
    int authorizationRequests = 0;

private:
    Delegate *m_delegate = nullptr;
    Observers<AuthorizationStatus> m_observers;
};
