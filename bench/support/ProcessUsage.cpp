#include "ProcessUsage.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>

#include <unistd.h>

namespace {

// utime and stime, fields 14 and 15 of a stat file, counted after the
// command name's closing parenthesis (the name may hold spaces).
std::optional<double> cpuSecondsOf(const QString &statPath)
{
    QFile stat(statPath);
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray text = stat.readAll();
    const qsizetype end = text.lastIndexOf(')');
    if (end < 0)
        return std::nullopt;
    const QList<QByteArray> fields = text.mid(end + 2).split(' ');
    // fields[0] is field 3 (state).
    if (fields.size() < 13)
        return std::nullopt;
    const double ticks = fields.at(11).toDouble() + fields.at(12).toDouble();
    return ticks / double(sysconf(_SC_CLK_TCK));
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The first field of a schedstat file: nanoseconds spent on a CPU.
std::optional<double> runSecondsOf(const QString &schedstatPath)
{
    bool isNumber = false;
    const double nanoseconds = readAll(schedstatPath).split(' ').value(0).toDouble(&isNumber);
    return isNumber ? std::optional<double>(nanoseconds / 1e9) : std::nullopt;
}

ProcessUsage::Thread difference(const ProcessUsage::Thread &start, const ProcessUsage::Thread &end)
{
    return ProcessUsage::Thread{end.name,
                                end.cpuSeconds - start.cpuSeconds,
                                end.runSeconds - start.runSeconds,
                                end.voluntarySwitches - start.voluntarySwitches,
                                end.involuntarySwitches - start.involuntarySwitches};
}

} // namespace

std::optional<ProcessUsage> ProcessUsage::of(qint64 pid)
{
    const auto cpu = cpuSecondsOf(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!cpu)
        return std::nullopt;
    ProcessUsage result;
    result.processId = pid;
    result.cpuSeconds = *cpu;
    static const QRegularExpression voluntary(QStringLiteral("^voluntary_ctxt_switches:\\s+(\\d+)$"), QRegularExpression::MultilineOption);
    static const QRegularExpression involuntary(QStringLiteral("^nonvoluntary_ctxt_switches:\\s+(\\d+)$"), QRegularExpression::MultilineOption);
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // A thread that ends meanwhile is left out.
        const auto threadCpu = cpuSecondsOf(tasks.filePath(task + QStringLiteral("/stat")));
        const auto threadRun = runSecondsOf(tasks.filePath(task + QStringLiteral("/schedstat")));
        const QString status = QString::fromLatin1(readAll(tasks.filePath(task + QStringLiteral("/status"))));
        if (!threadCpu || !threadRun || status.isEmpty())
            continue;
        Thread thread;
        thread.name = QString::fromUtf8(readAll(tasks.filePath(task + QStringLiteral("/comm")))).trimmed();
        thread.cpuSeconds = *threadCpu;
        thread.runSeconds = *threadRun;
        thread.voluntarySwitches = voluntary.match(status).captured(1).toLongLong();
        thread.involuntarySwitches = involuntary.match(status).captured(1).toLongLong();
        result.threads.insert(task, thread);
    }
    return result;
}

QHash<QString, ProcessUsage::Thread> threadUseBetween(const ProcessUsage &before, const ProcessUsage &after)
{
    QHash<QString, ProcessUsage::Thread> byName;
    for (auto it = after.threads.constBegin(); it != after.threads.constEnd(); ++it) {
        const ProcessUsage::Thread used = difference(before.threads.value(it.key()), *it);
        ProcessUsage::Thread &sum = byName[it->name];
        sum.name = it->name;
        sum.cpuSeconds += used.cpuSeconds;
        sum.runSeconds += used.runSeconds;
        sum.voluntarySwitches += used.voluntarySwitches;
        sum.involuntarySwitches += used.involuntarySwitches;
    }
    return byName;
}

ProcessUsage::Thread mainThreadUseBetween(const ProcessUsage &before, const ProcessUsage &after)
{
    const QString main = QString::number(after.processId);
    return difference(before.threads.value(main), after.threads.value(main));
}

double endedThreadsSecondsBetween(const ProcessUsage &before, const ProcessUsage &after)
{
    double liveTicks = 0;
    for (const ProcessUsage::Thread &thread : threadUseBetween(before, after))
        liveTicks += thread.cpuSeconds;
    return std::max(0.0, after.cpuSeconds - before.cpuSeconds - liveTicks);
}

double cpuSecondsBetween(const ProcessUsage &before, const ProcessUsage &after)
{
    double liveRun = 0;
    for (const ProcessUsage::Thread &thread : threadUseBetween(before, after))
        liveRun += thread.runSeconds;
    return liveRun + endedThreadsSecondsBetween(before, after);
}

std::string counterName(const QString &threadName)
{
    std::string name;
    for (const QChar character : threadName)
        name += character.isLetterOrNumber() && character.unicode() < 128 ? char(character.unicode()) : '_';
    return name;
}

std::optional<UsageSpan> usageDuring(qint64 pid, const std::function<void()> &work)
{
    const std::optional<ProcessUsage> before = ProcessUsage::of(pid);
    QElapsedTimer clock;
    clock.start();
    work();
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    const std::optional<ProcessUsage> after = ProcessUsage::of(pid);
    if (!before || !after)
        return std::nullopt;
    return UsageSpan{*before, *after, seconds};
}
