#include "PulseServer.h"

#include "Wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <pulse/context.h>
#include <pulse/ext-stream-restore.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>
#include <pulse/volume.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

PulseServer::PulseServer(Kind kind, Logind logind, const QString &listenAt)
    : m_kind(kind)
{
    const QString runtime = m_directory.filePath("run");
    for (const char *folder : {"home", "run", "state", "config"})
        QDir().mkpath(m_directory.filePath(folder));
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_environment = QProcessEnvironment::systemEnvironment();
    m_environment.insert("HOME", m_directory.filePath("home"));
    m_environment.insert("XDG_RUNTIME_DIR", runtime);
    m_environment.insert("XDG_STATE_HOME", m_directory.filePath("state"));
    m_environment.insert("XDG_CONFIG_HOME", m_directory.filePath("config"));
    m_environment.remove("PULSE_SERVER");

    QString socket;
    if (kind == Kind::PipeWire) {
        socket = runtime + "/pulse/native";
        m_ready = startPipeWire(logind);
    } else {
        socket = listenAt.isEmpty() ? m_directory.filePath("native") : listenAt;
        QDir().mkpath(QFileInfo(socket).path());
        QStringList arguments{"-n", "--daemonize=no", "--exit-idle-time=-1", "--log-target=stderr", "-v",
                              "-L", "module-native-protocol-unix auth-anonymous=1 socket=" + socket,
                              "-L", "module-null-sink sink_name=speakers",
                              "-L", "module-null-source source_name=mic"};
        if (kind == Kind::PulseAudio)
            arguments += QStringList{"-L", "module-stream-restore"};
        QProcess &server = start("pulseaudio", arguments);
        m_ready = waitUntil([&] { return server.state() == QProcess::NotRunning || (m_log += server.readAllStandardError()).contains("Daemon startup complete"); }, 10000)
            && server.state() == QProcess::Running;
    }
    qputenv("PULSE_SERVER", "unix:" + socket.toUtf8());
    // Clients of PipeWire's own API look for its socket there.
    if (kind == Kind::PipeWire)
        qputenv("PIPEWIRE_RUNTIME_DIR", runtime.toUtf8());
}

QProcess &PulseServer::start(const QString &program, const QStringList &arguments)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(m_environment);
    process->start(program, arguments);
    m_processes.push_back(std::move(process));
    return *m_processes.back();
}

// PipeWire, then WirePlumber (which wants a session bus: a private one),
// then pipewire-pulse; ready once WirePlumber has set up a default output,
// the null sink "speakers" added through pipewire-pulse is that output.
bool PulseServer::startPipeWire(Logind logind)
{
    QProcess &bus = start("dbus-daemon", {"--session", "--nofork", "--nopidfile", "--print-address=1"});
    QByteArray address;
    if (!waitUntil([&] { return bus.state() == QProcess::NotRunning || (address += bus.readAllStandardOutput()).contains('\n'); }, 10000)
        || bus.state() == QProcess::NotRunning)
        return false;
    m_environment.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromUtf8(address.trimmed()));
    // The others end at once when PipeWire does not answer yet.
    QProcess &pipewire = start("pipewire", {});
    if (!waitUntil([&] { return pipewire.state() == QProcess::NotRunning || QFile::exists(m_environment.value("XDG_RUNTIME_DIR") + "/pipewire-0"); }, 10000)
        || pipewire.state() == QProcess::NotRunning)
        return false;
    // WirePlumber's Bluetooth monitor watches the seat through logind, and
    // WirePlumber ends where no logind runs (containers, build machines):
    // the test's own configuration leaves the watch out.
    QString unknown;
    m_wirePlumber = WirePlumberFormat::installed(unknown);
    if (!m_wirePlumber) {
        m_log += unknown.toUtf8() + "\n";
        return false;
    }
    if (!m_wirePlumber->writeNoLogindConfiguration(m_environment.value("XDG_CONFIG_HOME"))) {
        m_log += "could not write WirePlumber's configuration\n";
        return false;
    }
    if (logind == Logind::Absent)
        start("unshare", {"--mount", "sh", "-c",
                          "if [ -d /run/systemd ]; then mount -t tmpfs tmpfs /run/systemd || exit 1; fi; "
                          "[ ! -e /run/systemd/seats ] && exec wireplumber"});
    else
        start("wireplumber", {});
    start("pipewire-pulse", {});
    const QString socket = "unix:" + m_environment.value("XDG_RUNTIME_DIR") + "/pulse/native";
    const auto pactlHere = [&](const QStringList &arguments) { return pactl(QStringList{"--server=" + socket} + arguments); };
    const auto running = [&] {
        return std::all_of(m_processes.begin(), m_processes.end(), [](const auto &process) { return process->state() != QProcess::NotRunning; });
    };
    if (!waitUntil([&] { return !running() || pactlHere({"get-default-sink"}).startsWith("auto_null"); }, 10000) || !running())
        return false;
    pactlHere({"load-module", "module-null-sink", "sink_name=speakers"});
    pactlHere({"set-default-sink", "speakers"});
    return waitUntil([&] { return !running() || pactlHere({"get-default-sink"}) == "speakers"; }, 10000) && running();
}

PulseServer::~PulseServer()
{
    stop();
    qunsetenv("PULSE_SERVER");
    qunsetenv("PIPEWIRE_RUNTIME_DIR");
}

const char *PulseServer::name(Kind kind)
{
    switch (kind) {
    case Kind::Bare:
        return "Bare";
    case Kind::PulseAudio:
        return "PulseAudio";
    case Kind::PipeWire:
        return "PipeWire";
    }
    return "";
}

QByteArray PulseServer::log() const
{
    for (const auto &process : m_processes) {
        m_log += process->readAllStandardError();
        if (process->state() == QProcess::NotRunning)
            m_log += process->program().toUtf8() + " ended: " + process->errorString().toUtf8() + " (status "
                + QByteArray::number(process->exitCode()) + ")\n";
    }
    return m_log;
}

qint64 PulseServer::processId() const
{
    return m_processes.empty() ? 0 : m_processes.back()->processId();
}

void PulseServer::stop()
{
    for (auto it = m_processes.rbegin(); it != m_processes.rend(); ++it) {
        endProcess(**it, 5000);
    }
}

bool PulseServer::canHideLogind()
{
    QProcess process;
    // The namespace is private: the mount is seen by nobody else.
    process.start("unshare", {"--mount", "mount", "-t", "tmpfs", "tmpfs", "/run"});
    return process.waitForFinished(5000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QString PulseServer::pactl(const QStringList &arguments)
{
    QProcess process;
    process.start("pactl", arguments);
    process.waitForFinished(5000);
    return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError()).trimmed();
}

QHash<qint64, qint64> PulseServer::clientProcesses()
{
    QHash<qint64, qint64> processes;
    for (const QJsonValue &client : QJsonDocument::fromJson(pactl({"--format=json", "list", "clients"}).toUtf8()).array()) {
        const QJsonObject properties = client.toObject().value("properties").toObject();
        processes.insert(client.toObject().value("index").toInteger(), properties.value("application.process.id").toString().toLongLong());
    }
    return processes;
}

QList<PulseServer::Stream> PulseServer::streams(const QString &kind)
{
    QList<Stream> list;
    const QJsonArray array = QJsonDocument::fromJson(pactl({"--format=json", "list", kind}).toUtf8()).array();
    // A client of PipeWire's own API names its process on the client only.
    const QHash<qint64, qint64> processes = clientProcesses();
    for (const QJsonValue &value : array) {
        const QJsonObject object = value.toObject();
        Stream stream;
        stream.index = quint32(object.value("index").toInteger());
        stream.processIdentifier = object.value("properties").toObject().value("application.process.id").toString().toLongLong();
        if (!stream.processIdentifier)
            stream.processIdentifier = processes.value(object.value("client").toVariant().toLongLong());
        const QJsonObject volume = object.value("volume").toObject();
        for (const QString &channel : volume.keys()) {
            stream.volume.append(quint32(volume.value(channel).toObject().value("value").toInteger()));
            stream.channelDecibels.append(pa_sw_volume_to_dB(stream.volume.constLast()));
        }
        stream.decibels = volume.value(volume.keys().value(0)).toObject().value("db").toString().section(' ', 0, 0).toDouble();
        list.append(stream);
    }
    return list;
}

std::optional<PulseServer::Stream> PulseServer::stream(const QString &kind, qint64 pid)
{
    for (const Stream &stream : streams(kind)) {
        if (stream.processIdentifier == pid)
            return stream;
    }
    return std::nullopt;
}

double PulseServer::settledDecibels(qint64 pid, double expected)
{
    double decibels = NAN;
    waitUntil([&] {
        const std::optional<Stream> found = stream("sink-inputs", pid);
        decibels = found ? found->decibels : NAN;
        return std::abs(decibels - expected) < 0.05;
    }, 5000);
    return decibels;
}

namespace {

// Connects to the server, sends the request `send` makes once connected,
// and runs until `isDone` (or the connection fails).
void runRequest(const std::function<pa_operation *(pa_context *)> &send, const std::function<bool()> &isDone)
{
    pa_mainloop *loop = pa_mainloop_new();
    pa_context *context = pa_context_new(pa_mainloop_get_api(loop), "quib-test-restore-entries");
    pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr);
    pa_operation *operation = nullptr;
    // Bounded: a few thousand turns of a loop that waits at most 10 ms each.
    for (int turn = 0; turn < 3000 && !isDone(); ++turn) {
        pa_mainloop_prepare(loop, 10000);
        pa_mainloop_poll(loop);
        pa_mainloop_dispatch(loop);
        const pa_context_state_t state = pa_context_get_state(context);
        if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED)
            break;
        if (state == PA_CONTEXT_READY && !operation)
            operation = send(context);
    }
    if (operation)
        pa_operation_unref(operation);
    pa_context_disconnect(context);
    pa_context_unref(context);
    pa_mainloop_free(loop);
}

// Sends the request `send` makes with the callback and data it is given for
// the server's answer; true once the server has taken it.
bool runAnsweredRequest(const std::function<pa_operation *(pa_context *, pa_context_success_cb_t, void *)> &send)
{
    std::optional<bool> answer;
    runRequest(
        [&](pa_context *context) {
            return send(
                context, [](pa_context *, int success, void *userdata) { *static_cast<std::optional<bool> *>(userdata) = success != 0; }, &answer);
        },
        [&] { return answer.has_value(); });
    return answer.value_or(false);
}

} // namespace

QList<PulseServer::RestoreEntry> PulseServer::restoreEntries()
{
    struct Reading {
        QList<RestoreEntry> entries;
        bool done = false;
    } reading;
    runRequest(
        [&](pa_context *context) {
            return pa_ext_stream_restore_read(
                context,
                [](pa_context *, const pa_ext_stream_restore_info *info, int eol, void *userdata) {
                    auto *reading = static_cast<Reading *>(userdata);
                    if (eol != 0) {
                        reading->done = true;
                        return;
                    }
                    RestoreEntry entry{QByteArray(info->name), {}};
                    for (uint8_t channel = 0; channel < info->volume.channels; ++channel)
                        entry.volume.append(info->volume.values[channel]);
                    reading->entries.append(entry);
                },
                &reading);
        },
        [&] { return reading.done; });
    return reading.entries;
}

bool PulseServer::writeRestoreEntry(const RestoreEntry &entry)
{
    return runAnsweredRequest([&](pa_context *context, pa_context_success_cb_t answered, void *answer) {
        pa_ext_stream_restore_info info{};
        info.name = entry.name.constData();
        pa_channel_map_init_stereo(&info.channel_map);
        info.volume.channels = uint8_t(entry.volume.size());
        std::copy(entry.volume.begin(), entry.volume.end(), info.volume.values);
        return pa_ext_stream_restore_write(context, PA_UPDATE_REPLACE, &info, 1, false, answered, answer);
    });
}

bool PulseServer::setStreamVolume(quint32 index, const QList<quint32> &volume)
{
    return runAnsweredRequest([&](pa_context *context, pa_context_success_cb_t answered, void *answer) {
        pa_cvolume levels{};
        levels.channels = uint8_t(volume.size());
        std::copy(volume.begin(), volume.end(), levels.values);
        return pa_context_set_sink_input_volume(context, index, &levels, answered, answer);
    });
}

WirePlumberFormat::Memory PulseServer::wirePlumberMemory() const
{
    if (!m_wirePlumber)
        return {.channelVolumes = {}, .error = QStringLiteral("no WirePlumber runs with this server")};
    return m_wirePlumber->readMemory(m_environment.value("XDG_STATE_HOME"));
}
