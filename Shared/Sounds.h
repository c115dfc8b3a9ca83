#pragma once

#include "Platform/SoundPlayer.h"
#include "Support/Delay.h"
#include "Support/MonotonicTime.h"

#include <QList>
#include <QString>

#include <map>
#include <memory>
#include <optional>

class Scheduler;

// Plays the app's short alert sounds by kind. Each sound is loaded on its
// first use and kept; playing a sound that is still playing restarts it
// instead of overlapping it. Whether a feature plays a sound at all is the
// caller's decision. Main thread only.
//
// A sound restarts at most once every `minimumRestartInterval`: a call that
// comes sooner restarts it when that interval has passed, and calls in the
// meantime add nothing. A burst of alerts (a script posting thousands) thus
// restarts it at most ten times a second, not once per request.
class Sounds {
public:
    enum class Kind {
        glass, // "Glass": a calendar event is announced
        hero, // "Hero": the hourly chime
        lockChime, // "QuibLockChime": the screen locks
        unlock, // "QuibUnlock": the screen unlocks
        funk, // "Funk": low battery
        submarine, // "Submarine": a timer has finished
        bottle, // "Bottle": an alert from the command line or a script
    };

    // Shorter than any two restarts a listener tells apart as two sounds, and
    // than a quick double click on a preview button.
    static constexpr double minimumRestartInterval = 0.1;

    Sounds(SoundPlayer &player, Scheduler &scheduler);

    static QString name(Kind kind);

    void play(Kind kind);

    // The names loaded so far (a sound that was not found is not kept).
    QList<QString> cachedNames() const;

private:
    struct Loaded {
        Loaded(std::shared_ptr<SoundPlayer::Sound> sound, Scheduler &scheduler);

        std::shared_ptr<SoundPlayer::Sound> sound;
        std::optional<MonotonicTime> lastStart;
        // The restart that waits for the interval to pass.
        Delay restart;
    };

    void restart(Loaded &loaded);

    SoundPlayer &m_player;
    Scheduler &m_scheduler;
    // By name; a node keeps its place, so a pending restart may hold it.
    std::map<QString, Loaded> m_cache;
};
