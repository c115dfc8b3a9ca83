#pragma once

#include <QProcess>

#include <memory>
#include <vector>

// Load on every core of the machine: one shell per core spinning in an
// empty loop, as long as this lives.
class BusyCores {
public:
    BusyCores();
    ~BusyCores();
    BusyCores(const BusyCores &) = delete;
    BusyCores &operator=(const BusyCores &) = delete;

    // How many spin (one per core the scheduler offers this process).
    int count() const;
    // Every one started and still spinning.
    bool areSpinning() const;

private:
    std::vector<std::unique_ptr<QProcess>> m_shells;
};
