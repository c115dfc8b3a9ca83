#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// A named icon's file, found as the desktop's icon themes lay their files
// out: in the chosen theme's folders, then in those of the themes it
// inherits, then in "hicolor", and last as a loose file ("name.png") in the
// folders themselves. Reads nothing but the themes' index.theme files, as
// outside files (a regular file, bounded), and asks the folders which
// regular files they hold: so a lookup never waits on a FIFO put in a
// theme, whatever its place, and it may run on any thread. A theme's
// icon-theme.cache is never read: it only speeds up what is done here.
class IconTheme {
public:
    // Where the themes are: the theme the desktop chose (empty: hicolor
    // alone), the folders that hold themes, and folders of loose icons
    // alone ("/usr/share/pixmaps").
    struct Folders {
        QString themeName;
        QStringList themePaths;
        QStringList loosePaths;
    };

    // Larger than any real theme's index.
    static constexpr qint64 largestIndex = 1024 * 1024;

    // Reads the index of the chosen theme and of those it inherits.
    static IconTheme load(const Folders &folders);

    // The file of icon `iconName` whose size is nearest `pixels`; none when
    // no folder has one, or when the name is not a plain name (a "/" would
    // reach outside the folders).
    std::optional<QString> find(const QString &iconName, int pixels) const;

private:
    // A folder of icons of one size in a theme, as its index describes it.
    struct Directory {
        enum class Type { fixed, scalable, threshold };
        QString path;
        Type type = Type::threshold;
        int size = 0;
        int minimumSize = 0;
        int maximumSize = 0;
        int threshold = 2;
        int scale = 1;

        bool matches(int pixels) const;
        int distance(int pixels) const;
    };
    // One theme of the chain: its directories, under each of its folders.
    struct Theme {
        QStringList folders;
        std::vector<Directory> directories;
    };

    // Adds theme `name` and, after it, the themes it inherits, skipping
    // those already in the chain.
    void addTheme(const QString &name, QStringList &seen);
    std::optional<QString> lookUp(const Theme &theme, const QString &iconName, int pixels) const;
    std::optional<QString> loose(const QString &iconName) const;

    Folders m_folders;
    QStringList m_extensions;
    std::vector<Theme> m_chain;
};
