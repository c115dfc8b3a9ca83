#pragma once

#include <QProcessEnvironment>
#include <QTemporaryDir>

struct SurfaceCommitRecord;

// The frames a Wayland client sends, as quib-commit-counter (bench/tools)
// counts them when preloaded into it: its record in a file of this
// object's, read while the client runs.
class SurfaceCommits {
public:
    SurfaceCommits();
    ~SurfaceCommits();
    SurfaceCommits(const SurfaceCommits &) = delete;
    SurfaceCommits &operator=(const SurfaceCommits &) = delete;

    bool isReady() const { return m_record != nullptr; }
    // Preloads the counter into a client started with `environment`, its
    // counts going to this record.
    void addTo(QProcessEnvironment &environment) const;
    // The frames the client sent so far.
    qint64 frames() const;
    // Its surfaces' commits so far.
    qint64 commits() const;

private:
    QTemporaryDir m_folder;
    SurfaceCommitRecord *m_record = nullptr;
};
