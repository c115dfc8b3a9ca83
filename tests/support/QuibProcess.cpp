#include "QuibProcess.h"
#include "ToolkitWarnings.h"
#include "Wait.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTest>

#include <cstdio>

QuibProcess::QuibProcess()
    : m_environment(QProcessEnvironment::systemEnvironment())
{
    const QString config = m_folder.filePath(QStringLiteral("config"));
    const QString runtime = m_folder.filePath(QStringLiteral("runtime"));
    QDir().mkpath(config);
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    ToolkitWarnings::tagMessages(m_environment);
    writeDefaults(QJsonObject());
}

void QuibProcess::writeDefaults(QJsonObject values) const
{
    // Past the first launch's welcome window and the one-time banner about
    // the notifications database, which would cover what tests look at.
    for (const QString &key : {QStringLiteral("onboardingDone"), QStringLiteral("fullDiskAccessSuggested")}) {
        if (!values.contains(key))
            values.insert(key, true);
    }
    const QString folder = m_environment.value(QStringLiteral("XDG_CONFIG_HOME")) + QStringLiteral("/quib");
    QDir().mkpath(folder);
    QFile file(folder + QStringLiteral("/defaults.json"));
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(values).toJson()) < 0)
        qFatal("could not write the settings of the app under test in %s", qPrintable(folder));
}

void QuibProcess::writeDefaults(const QByteArray &json) const
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        qFatal("settings for the app under test are no JSON object: %s", json.constData());
    writeDefaults(document.object());
}

QString QuibProcess::executable()
{
    return QStringLiteral(QUIB_BINARY_DIR "/bin/quib");
}

QuibProcess::Result QuibProcess::run(const QStringList &arguments, int timeoutMs, const QByteArray &input) const
{
    QProcess process;
    process.setProcessEnvironment(m_environment);
    process.start(executable(), arguments);
    process.write(input);
    process.closeWriteChannel();
    Result result;
    result.finished = waitForEnd(process, timeoutMs);
    result.exitCode = process.exitCode();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    ToolkitWarnings::check(result.err, QStringLiteral("quib ") + arguments.join(u' '));
    return result;
}

const QString RunningQuib::busName = QStringLiteral("com.brenvask.Quib");

RunningQuib::RunningQuib(QuibProcess &quib, ErrorOutput errors)
    : m_errors(errors)
{
    m_process.setProcessEnvironment(quib.environment());
    m_process.setStandardOutputFile(QProcess::nullDevice());
    QObject::connect(&m_process, &QProcess::readyReadStandardError, &m_process, [this] { collectErrorOutput(); });
    m_process.start(QuibProcess::executable(), {});
    m_process.waitForStarted(5000);
}

RunningQuib::~RunningQuib()
{
    // Long enough for the sanitized app's leak check at exit on a loaded
    // machine; the wait ends as soon as the app does.
    endProcess(m_process, 30000);
    collectErrorOutput();
    ToolkitWarnings::check(m_errorOutput, QStringLiteral("The app"));
}

bool RunningQuib::waitUntilReady(const QDBusConnection &bus, int timeoutMs)
{
    return QTest::qWaitFor(
        [&] { return !isRunning() || bus.interface()->isServiceRegistered(busName).value(); }, timeoutMs)
        && isRunning();
}

bool RunningQuib::mainThreadAnswers(const QDBusConnection &bus, int milliseconds)
{
    const QDBusMessage introspect = QDBusMessage::createMethodCall(busName, QStringLiteral("/com/brenvask/Quib"),
                                                                   QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect"));
    return bus.call(introspect, QDBus::Block, milliseconds).type() == QDBusMessage::ReplyMessage;
}

QString RunningQuib::errorOutput()
{
    collectErrorOutput();
    return m_errorOutput;
}

void RunningQuib::collectErrorOutput()
{
    const QByteArray more = m_process.readAllStandardError();
    if (m_errors == ErrorOutput::forwarded)
        std::fwrite(more.constData(), 1, std::size_t(more.size()), stderr);
    m_errorOutput += QString::fromUtf8(more);
}

bool RunningQuib::waitForLog(const QString &text, int timeoutMs)
{
    return QTest::qWaitFor([&] { return !isRunning() || errorOutput().contains(text); }, timeoutMs) && errorOutput().contains(text);
}

std::optional<int> RunningQuib::waitForExit(int timeoutMs)
{
    // waitForFinished() is false for a process that has already ended.
    if (m_process.state() != QProcess::NotRunning)
        m_process.waitForFinished(timeoutMs);
    if (m_process.state() != QProcess::NotRunning || m_process.exitStatus() != QProcess::NormalExit)
        return std::nullopt;
    return m_process.exitCode();
}
