#include "Agent/Integrations.h"

#include "Platform/UserDefaults.h"
#include "Support/AtomicFile.h"
#include "Support/Log.h"
#include "Support/OutsideFile.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

const QStringList Integrations::hookEvents{QStringLiteral("Stop"), QStringLiteral("Notification")};
const QString Integrations::hookMarker = QStringLiteral("quib claude-hook");
const QString Integrations::statusLineMarker = QStringLiteral("quib claude-statusline");
const QString Integrations::previousStatusLineJSONKey = QStringLiteral("claudePreviousStatusLineJSON");

namespace {

const QString hooksKey = QStringLiteral("hooks");
const QString commandKey = QStringLiteral("command");
const QString statusLineKey = QStringLiteral("statusLine");
// The program's own link names a program of this name, wherever it lies.
const QString programName = QStringLiteral("quib");

std::filesystem::path fileSystemPath(const QString &path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

bool isArrayOfObjects(const QJsonValue &value)
{
    if (!value.isArray())
        return false;
    const QJsonArray array = value.toArray();
    return std::all_of(array.begin(), array.end(), [](const QJsonValue &member) { return member.isObject(); });
}

bool runsOurHook(const QJsonValue &hook)
{
    const QJsonValue command = hook.toObject().value(commandKey);
    return command.isString() && command.toString().contains(Integrations::hookMarker);
}

// The entry added for each hook event, running the command at `commandPath`.
QJsonObject ourEntry(const QString &commandPath)
{
    const QJsonObject hook{{QStringLiteral("type"), QStringLiteral("command")},
                           {commandKey, commandPath + QStringLiteral(" claude-hook")},
                           {QStringLiteral("timeout"), 5}};
    return QJsonObject{{hooksKey, QJsonArray{hook}}};
}

} // namespace

QString Integrations::commandPath() const
{
    return m_home + QStringLiteral("/.local/bin/quib");
}

QString Integrations::claudeSettingsPath() const
{
    return m_home + QStringLiteral("/.claude/settings.json");
}

QString Integrations::linkError(const QString &reason) const
{
    return QStringLiteral("Não deu para criar ") + commandPath() + QStringLiteral(": ") + reason;
}

QString Integrations::settingsError(const FileError &error) const
{
    const QString path = claudeSettingsPath();
    return QStringLiteral("Não deu para atualizar ") + path + QStringLiteral(": ") + error.userText(path);
}

QString Integrations::claudeSettingsBackupPath() const
{
    return claudeSettingsPath() + QStringLiteral(".quib-backup");
}

std::optional<QString> Integrations::runningExecutable()
{
    const QString path = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

Integrations::Integrations(UserDefaults &defaults, QString homeFolder, std::optional<QString> executable)
    : m_defaults(defaults)
    , m_home(std::move(homeFolder))
    , m_executable(std::move(executable))
{
}

Integrations::~Integrations()
{
    // An action asked for reaches the disk; its outcome is dropped.
    m_files.waitForDone();
}

void Integrations::refresh()
{
    enqueue(std::nullopt, [this] { return Outcome{std::nullopt, readFlags()}; });
}

void Integrations::installCommand()
{
    enqueue(Action::installCommand, [this, executable = m_executable] {
        if (const std::optional<LinkFailure> failure = linkCommand(executable))
            return finished(linkError(failure->reason));
        return finished();
    });
}

void Integrations::uninstallCommand()
{
    enqueue(Action::uninstallCommand, [this] {
        if (QFileInfo(commandPath()).isSymLink() && isCommandInstalled()) {
            std::error_code ignored;
            std::filesystem::remove(fileSystemPath(commandPath()), ignored);
        } else if (isThisProgram()) {
            // Removing it would remove the program itself.
            return finished(QStringLiteral("Não deu para remover %1: é o próprio programa do Quib instalado nessa pasta, não um atalho")
                                .arg(commandPath()));
        }
        return finished();
    });
}

void Integrations::repairCommandLink()
{
    enqueue(std::nullopt, [this, executable = m_executable] {
        const std::optional<QString> target = linkTarget();
        if (!target || !executable || *target == *executable)
            return Outcome{};
        if (const std::optional<LinkFailure> failure = linkCommand(executable))
            qCInfo(lcApp, "Quib: could not repair the command link %s: %s", qPrintable(commandPath()), qPrintable(failure->description));
        return Outcome{};
    });
}

void Integrations::connectClaudeCode()
{
    enqueue(Action::connectClaudeCode, [this, executable = m_executable] { return connectHooks(executable); });
}

Integrations::Outcome Integrations::connectHooks(const std::optional<QString> &executable) const
{
    // The command as it is now, rather than the flag: results of earlier
    // actions may still be on their way to the main thread.
    if (!isCommandInstalled()) {
        if (const std::optional<LinkFailure> failure = linkCommand(executable))
            return finished(linkError(failure->reason));
    }
    return changeClaudeSettings([command = commandPath()](QJsonObject &settings) {
        QJsonObject hooks = settings.value(hooksKey).toObject();
        for (const QString &event : hookEvents) {
            QJsonArray kept = removingOurHooks(hooks.value(event));
            kept.append(ourEntry(command));
            hooks.insert(event, kept);
        }
        settings.insert(hooksKey, hooks);
        return true;
    });
}

void Integrations::disconnectClaudeCode()
{
    enqueue(Action::disconnectClaudeCode, [this] {
        return changeClaudeSettings([](QJsonObject &settings) {
            if (!settings.value(hooksKey).isObject())
                return false;
            QJsonObject hooks = settings.value(hooksKey).toObject();
            for (const QString &event : hookEvents) {
                const QJsonArray kept = removingOurHooks(hooks.value(event));
                if (kept.isEmpty())
                    hooks.remove(event);
                else
                    hooks.insert(event, kept);
            }
            if (hooks.isEmpty())
                settings.remove(hooksKey);
            else
                settings.insert(hooksKey, hooks);
            return true;
        });
    });
}

void Integrations::disconnectStatusLine()
{
    // The defaults live on the main thread: read here, removed when the
    // outcome arrives.
    const QVariant saved = m_defaults.object(previousStatusLineJSONKey);
    std::optional<QJsonObject> previous;
    if (saved.typeId() == QMetaType::QByteArray) {
        const QJsonDocument document = QJsonDocument::fromJson(saved.toByteArray());
        if (document.isObject())
            previous = document.object();
    }
    enqueue(Action::disconnectStatusLine, [this, previous] {
        bool read = false;
        Outcome outcome = changeClaudeSettings([&](QJsonObject &settings) {
            read = true;
            if (previous)
                settings.insert(statusLineKey, *previous);
            else
                settings.remove(statusLineKey);
            return true;
        });
        outcome.forgetPreviousStatusLine = read;
        return outcome;
    });
}

void Integrations::enqueue(std::optional<Action> action, std::function<Outcome()> work)
{
    ++m_pending;
    m_files.run(std::move(work), [this, action](const Outcome &outcome) { apply(action, outcome); });
}

void Integrations::apply(std::optional<Action> action, const Outcome &outcome)
{
    --m_pending;
    if (outcome.forgetPreviousStatusLine) {
        m_defaults.removeObject(previousStatusLineKey);
        m_defaults.removeObject(previousStatusLineJSONKey);
    }
    // Observers see the message and its action change at once.
    Qt::beginPropertyUpdateGroup();
    if (action) {
        m_lastError = outcome.lastError;
        m_lastErrorAction = outcome.lastError ? action : std::nullopt;
    }
    if (outcome.flags) {
        m_commandInstalled = outcome.flags->commandInstalled;
        m_commandIsProgram = outcome.flags->commandIsProgram;
        m_claudeConnected = outcome.flags->claudeConnected;
        m_statusLineConnected = outcome.flags->statusLineConnected;
    }
    Qt::endPropertyUpdateGroup();
}

Integrations::Flags Integrations::readFlags() const
{
    return Flags{isCommandInstalled(), !QFileInfo(commandPath()).isSymLink() && isThisProgram(), claudeHooksInstalled(), statusLineInstalled()};
}

Integrations::Outcome Integrations::changeClaudeSettings(const std::function<bool(QJsonObject &)> &change) const
{
    QJsonObject settings;
    FileError error;
    if (!readClaudeSettings(settings, error))
        return finished(settingsError(error));
    if (!change(settings))
        return Outcome{};
    if (!writeClaudeSettings(settings, error))
        return finished(settingsError(error));
    return finished();
}

Integrations::Outcome Integrations::finished(std::optional<QString> error) const
{
    return Outcome{std::move(error), readFlags()};
}

// Only a link that counts as the command is made: one to a program of
// another name would leave "Instalar" on screen with no word of why.
std::optional<Integrations::LinkFailure> Integrations::linkCommand(const std::optional<QString> &executable) const
{
    if (!executable) {
        const QString reason = QStringLiteral("o caminho do programa em execução é desconhecido");
        return LinkFailure{reason, reason};
    }
    if (QFileInfo(*executable).fileName() != programName) {
        const QString reason = QStringLiteral("o programa em execução (%1) não se chama %2").arg(*executable, programName);
        return LinkFailure{reason, reason};
    }
    const std::filesystem::path link = fileSystemPath(commandPath());
    const auto failed = [this](FileError::Step step, const std::filesystem::path &path, int number) {
        const FileError error = FileError::fromNumber(step, QFile::decodeName(path.c_str()), number);
        return LinkFailure{error.userText(commandPath()), error.description()};
    };
    std::error_code failure;
    std::filesystem::create_directories(link.parent_path(), failure);
    if (failure)
        return failed(FileError::Step::createFolder, link.parent_path(), failure.value());
    const std::filesystem::file_status status = std::filesystem::symlink_status(link, failure);
    if (std::filesystem::is_symlink(status)) {
        std::filesystem::remove(link, failure);
        if (failure)
            return failed(FileError::Step::remove, link, failure.value());
    } else if (std::filesystem::exists(status)) {
        // Whatever is there is someone else's: never replaced.
        return failed(FileError::Step::link, link, EEXIST);
    }
    std::filesystem::create_symlink(fileSystemPath(*executable), link, failure);
    if (failure)
        return failed(FileError::Step::link, link, failure.value());
    return std::nullopt;
}

bool Integrations::isCommandInstalled() const
{
    return linkTarget() || isThisProgram();
}

bool Integrations::isThisProgram() const
{
    if (!m_executable)
        return false;
    // Through any links, symbolic or hard.
    std::error_code failure;
    return std::filesystem::equivalent(fileSystemPath(commandPath()), fileSystemPath(*m_executable), failure) && !failure;
}

std::optional<QString> Integrations::linkTarget() const
{
    const QFileInfo link(commandPath());
    if (!link.isSymLink())
        return std::nullopt;
    const QString target = link.symLinkTarget();
    if (QFileInfo(target).fileName() != programName)
        return std::nullopt;
    return target;
}

// A file that exists but cannot be read is an error, not an empty object:
// writing over it would lose what it holds.
bool Integrations::readClaudeSettings(QJsonObject &settings, FileError &error) const
{
    settings = QJsonObject();
    const QFileInfo info(claudeSettingsPath());
    if (!info.exists())
        return true;
    if (info.isDir()) {
        error = FileError::fromNumber(FileError::Step::read, info.filePath(), EISDIR);
        return false;
    }
    const std::optional<QByteArray> contents = OutsideFile::read(info.filePath(), OutsideFile::defaultLimit, &error);
    if (!contents)
        return false;
    if (contents->isEmpty())
        return true;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(*contents, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        error = FileError::invalidJson(info.filePath(), parseError.offset);
        return false;
    }
    if (!document.isObject()) {
        error = FileError::notJsonObject(info.filePath());
        return false;
    }
    settings = document.object();
    return true;
}

// Through a symbolic link the target is written and the link stays.
bool Integrations::writeClaudeSettings(const QJsonObject &settings, FileError &error) const
{
    const QString path = claudeSettingsPath();
    // Both create the folder when missing. Indented output already ends with
    // one line feed; keys come out sorted and slashes unescaped.
    const bool written = AtomicFile::backUpOnce(path, claudeSettingsBackupPath(), &error)
                         && AtomicFile::write(path, QJsonDocument(settings).toJson(QJsonDocument::Indented), &error);
    if (!written)
        qCWarning(lcApp, "Quib: could not update the agent's settings %s: %s", qPrintable(path), qPrintable(error.description()));
    return written;
}

QJsonArray Integrations::removingOurHooks(const QJsonValue &entries)
{
    QJsonArray kept;
    if (!isArrayOfObjects(entries))
        return kept;
    for (const QJsonValue &entry : entries.toArray()) {
        const QJsonObject object = entry.toObject();
        const QJsonValue hooks = object.value(hooksKey);
        if (!isArrayOfObjects(hooks)) {
            kept.append(entry);
            continue;
        }
        QJsonArray others;
        for (const QJsonValue &hook : hooks.toArray()) {
            if (!runsOurHook(hook))
                others.append(hook);
        }
        if (others.isEmpty())
            continue;
        QJsonObject changed = object;
        changed.insert(hooksKey, others);
        kept.append(changed);
    }
    return kept;
}

bool Integrations::claudeHooksInstalled() const
{
    QJsonObject settings;
    FileError error;
    if (!readClaudeSettings(settings, error))
        return false;
    const QJsonObject hooks = settings.value(hooksKey).toObject();
    return std::all_of(hookEvents.begin(), hookEvents.end(), [&](const QString &event) {
        const QJsonArray entries = hooks.value(event).toArray();
        return std::any_of(entries.begin(), entries.end(), [](const QJsonValue &entry) {
            const QJsonArray entryHooks = entry.toObject().value(hooksKey).toArray();
            return std::any_of(entryHooks.begin(), entryHooks.end(), runsOurHook);
        });
    });
}

bool Integrations::statusLineInstalled() const
{
    QJsonObject settings;
    FileError error;
    if (!readClaudeSettings(settings, error))
        return false;
    const QJsonValue command = settings.value(statusLineKey).toObject().value(commandKey);
    return command.isString() && command.toString().contains(statusLineMarker);
}
