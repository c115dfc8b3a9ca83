#pragma once

#include <QString>

// A FIFO at a path, as another program could put in place of a file that
// Quib reads. Opening it to read waits for a writer; when it goes, it opens
// itself for writing once, so a reader still stuck on it returns.
class Fifo {
public:
    explicit Fifo(QString path);
    ~Fifo();
    Fifo(const Fifo &) = delete;
    Fifo &operator=(const Fifo &) = delete;

    bool isCreated() const { return m_created; }
    // Lets a reader that waits on it go on (it reads an empty file); false
    // when nobody was waiting.
    bool release() const { return release(m_path); }
    // The same for the FIFO at `path`, if there is one.
    static bool release(const QString &path);

private:
    QString m_path;
    bool m_created = false;
};
