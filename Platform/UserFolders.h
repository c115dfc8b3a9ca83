#pragma once

#include <QString>

// Where the user's own files live: the home folder and the base folders of
// settings and of data. The models and the backends that keep files take
// their folders from here rather than from the process environment.
class UserFolders {
public:
    virtual ~UserFolders() = default;

    virtual QString home() const = 0;
    // Settings ($XDG_CONFIG_HOME on Linux).
    virtual QString config() const = 0;
    // Data ($XDG_DATA_HOME on Linux).
    virtual QString data() const = 0;

    // `path` as a user would type it: "~/…" under the home folder.
    QString displayPath(const QString &path) const
    {
        const QString folder = home();
        return path.startsWith(folder + QLatin1Char('/')) ? QLatin1Char('~') + path.mid(folder.size()) : path;
    }
};
