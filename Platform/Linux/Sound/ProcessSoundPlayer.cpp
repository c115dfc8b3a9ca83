#include "Platform/Linux/Sound/ProcessSoundPlayer.h"

#include "Support/ChildEnvironment.h"
#include "Support/Log.h"
#include "Support/Resources.h"
#include "Support/Worker.h"

#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>

class ProcessSoundPlayer::PlayerThread {
public:
    PlayerThread() = default;

    ~PlayerThread()
    {
        // Players still sounding end with the app; each is reaped before the
        // thread goes.
        m_worker.run([this] {
            if (!m_processes)
                return;
            for (QProcess *process : m_processes->findChildren<QProcess *>(Qt::FindDirectChildrenOnly)) {
                if (process->state() != QProcess::NotRunning) {
                    process->kill();
                    process->waitForFinished(1000);
                }
                delete process;
            }
            m_processes.reset();
        });
        m_worker.waitForDone();
    }

    PlayerThread(const PlayerThread &) = delete;
    PlayerThread &operator=(const PlayerThread &) = delete;

    // Runs `work` on the thread, after the work handed over before it; the
    // processes it starts are children of `processes`.
    void post(std::function<void(QObject &processes)> work)
    {
        m_worker.run([this, work = std::move(work)] {
            if (!m_processes)
                m_processes = std::make_unique<QObject>();
            work(*m_processes);
        });
    }

private:
    // Made, used and deleted on the thread: the parent of the running
    // players.
    std::unique_ptr<QObject> m_processes;
    Worker m_worker{QStringLiteral("quib.sounds")};
};

namespace {

// The player of one sound, touched only on the player thread.
struct Playing {
    QString program;
    QString file;
    QPointer<QProcess> process;

    // Kills the player; it deletes itself once reaped.
    void end()
    {
        if (process && process->state() != QProcess::NotRunning)
            process->kill();
        process.clear();
    }

    void start(QObject &parent)
    {
        end();
        auto *started = new QProcess(&parent);
        // The player's complaints (no sound server) are not ours to print.
        started->setStandardOutputFile(QProcess::nullDevice());
        started->setStandardErrorFile(QProcess::nullDevice());
        QObject::connect(started, &QProcess::finished, started, &QObject::deleteLater);
        QObject::connect(started, &QProcess::errorOccurred, started, [started](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                started->deleteLater();
        });
        started->setProcessEnvironment(ChildEnvironment::forPrograms());
        started->start(program, {file});
        process = started;
    }
};

class ProcessSound final : public SoundPlayer::Sound {
public:
    ProcessSound(std::shared_ptr<ProcessSoundPlayer::PlayerThread> thread, QString program, QString file)
        : m_thread(std::move(thread))
        , m_playing(std::make_shared<Playing>(Playing{std::move(program), std::move(file), {}}))
    {
    }
    ~ProcessSound() override { stop(); }

    void stop() override
    {
        m_thread->post([playing = m_playing](QObject &) { playing->end(); });
    }

    void play() override
    {
        if (m_playing->program.isEmpty())
            return;
        m_thread->post([playing = m_playing](QObject &processes) { playing->start(processes); });
    }

private:
    std::shared_ptr<ProcessSoundPlayer::PlayerThread> m_thread;
    // Handed to the thread with each request; read here only for the
    // program, which never changes.
    std::shared_ptr<Playing> m_playing;
};

} // namespace

ProcessSoundPlayer::ProcessSoundPlayer(QStringList folders)
    : m_folders(std::move(folders))
    , m_thread(std::make_shared<PlayerThread>())
{
    for (const char *candidate : {"paplay", "pw-play", "aplay"}) {
        m_player = QStandardPaths::findExecutable(QString::fromLatin1(candidate));
        if (!m_player.isEmpty())
            break;
    }
    if (m_player.isEmpty())
        qCWarning(lcAudio, "Quib: no sound player (paplay, pw-play or aplay) found; sounds stay silent");
}

ProcessSoundPlayer::~ProcessSoundPlayer() = default;

QStringList ProcessSoundPlayer::defaultFolders()
{
    return {Resources::sharePath(QStringLiteral("sounds"))};
}

std::shared_ptr<SoundPlayer::Sound> ProcessSoundPlayer::load(const QString &name)
{
    for (const QString &folder : std::as_const(m_folders)) {
        const QString file = folder + u'/' + name + QStringLiteral(".wav");
        if (QFileInfo(file).isReadable())
            return std::make_shared<ProcessSound>(m_thread, m_player, file);
    }
    return nullptr;
}
