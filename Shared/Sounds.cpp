#include "Shared/Sounds.h"

#include "Support/Scheduler.h"

Sounds::Loaded::Loaded(std::shared_ptr<SoundPlayer::Sound> sound, Scheduler &scheduler)
    : sound(std::move(sound))
    , restart(scheduler)
{
}

Sounds::Sounds(SoundPlayer &player, Scheduler &scheduler)
    : m_player(player)
    , m_scheduler(scheduler)
{
}

QString Sounds::name(Kind kind)
{
    switch (kind) {
    case Kind::glass:
        return QStringLiteral("Glass");
    case Kind::hero:
        return QStringLiteral("Hero");
    case Kind::lockChime:
        return QStringLiteral("QuibLockChime");
    case Kind::unlock:
        return QStringLiteral("QuibUnlock");
    case Kind::funk:
        return QStringLiteral("Funk");
    case Kind::submarine:
        return QStringLiteral("Submarine");
    case Kind::bottle:
        return QStringLiteral("Bottle");
    }
    return {};
}

QList<QString> Sounds::cachedNames() const
{
    QList<QString> names;
    for (const auto &entry : m_cache)
        names.append(entry.first);
    return names;
}

void Sounds::play(Kind kind)
{
    const QString soundName = name(kind);
    auto cached = m_cache.find(soundName);
    if (cached == m_cache.end()) {
        // Not cached when missing, so a later call looks it up again.
        std::shared_ptr<SoundPlayer::Sound> sound = m_player.load(soundName);
        if (!sound)
            return;
        cached = m_cache.try_emplace(soundName, std::move(sound), m_scheduler).first;
    }
    Loaded &loaded = cached->second;
    if (loaded.restart.isPending())
        return;
    const MonotonicTime now = m_scheduler.monotonicNow();
    const MonotonicTime allowed
        = loaded.lastStart ? loaded.lastStart->addMSecs(Scheduler::millisecondsFor(minimumRestartInterval)) : now;
    if (now >= allowed)
        restart(loaded);
    else
        loaded.restart.startAt(allowed, [this, &loaded] { restart(loaded); });
}

void Sounds::restart(Loaded &loaded)
{
    loaded.lastStart = m_scheduler.monotonicNow();
    loaded.sound->stop();
    loaded.sound->play();
}
