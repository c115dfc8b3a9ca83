#pragma once

#include "Support/FileError.h"

#include <QProperty>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <utility>

// The app's defaults domain: a typed key-value store shared by the app and
// the command line. Values are bool, double, QString, QVariantList,
// QVariantMap or QByteArray, and keep their type across a restart.
//
// Registered defaults answer the typed reads for keys that hold no stored
// value; they live in memory only and are never written.
class UserDefaults {
public:
    UserDefaults() = default;
    // The registered defaults move; a write failure belongs to the store
    // that wrote.
    UserDefaults(UserDefaults &&other) noexcept
        : m_registered(std::move(other.m_registered))
    {
    }
    virtual ~UserDefaults() = default;

    // The stored value, or an invalid QVariant when the key holds nothing.
    virtual QVariant object(const QString &key) const = 0;
    virtual void setObject(const QString &key, const QVariant &value) = 0;
    virtual void removeObject(const QString &key) = 0;

    void registerDefaults(const QVariantMap &defaults);

    // Typed reads: the stored value, else the registered one.
    // A value that cannot be read as a bool gives false.
    bool boolForKey(const QString &key) const;
    // A value that cannot be read as a finite number gives 0.
    double doubleForKey(const QString &key) const;
    // A string, or a number as text; otherwise none.
    std::optional<QString> stringForKey(const QString &key) const;
    // An array whose members are all strings; otherwise none.
    std::optional<QStringList> stringArrayForKey(const QString &key) const;

    // Why the last write of the changes to the disk failed: what changed
    // since the last write that worked lives in memory only, and is written
    // with the next change. None before the first write and once a write
    // worked. Main thread only.
    std::optional<FileError> writeFailure() const { return m_writeFailure.value(); }
    QBindable<std::optional<FileError>> bindableWriteFailure() { return &m_writeFailure; }

    // A stored file that could not be read at start, so that the values
    // began as the defaults: the file, and where a copy of it was kept
    // (none when no copy could be made; the file is then left as it is).
    // Set once for each break of the file: a break whose copy an earlier
    // start already kept sets nothing. Main thread only.
    struct UnreadableFile {
        QString path;
        std::optional<QString> copy;
        bool operator==(const UnreadableFile &) const = default;
    };
    std::optional<UnreadableFile> unreadableFile() const { return m_unreadableFile.value(); }
    QBindable<std::optional<UnreadableFile>> bindableUnreadableFile() { return &m_unreadableFile; }

protected:
    void setWriteFailure(std::optional<FileError> failure) { m_writeFailure = std::move(failure); }
    void setUnreadableFile(UnreadableFile file) { m_unreadableFile = std::move(file); }

private:
    QVariant lookup(const QString &key) const;

    QVariantMap m_registered;
    QProperty<std::optional<FileError>> m_writeFailure;
    QProperty<std::optional<UnreadableFile>> m_unreadableFile;
};
