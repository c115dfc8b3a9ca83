#pragma once

#include <QString>

// Why an operation on a file failed, kept as values (the step, the path it
// was on, the reason) so that each reader words it in its own way:
// `description()` for developers' logs, in English, and `userText()` for the
// messages the user reads, in Portuguese.
struct FileError {
    // What was being done.
    enum class Step { createFolder, createFile, read, write, remove, link };
    // The reasons the user is told apart.
    enum class Kind { exists, notAllowed, readOnly, noSpace, notFound, notAFolder, isFolder, notRegularFile, tooLarge, invalidJson, notJsonObject, other };

    Step step = Step::write;
    // The file or folder the step was on.
    QString path;
    Kind kind = Kind::other;
    // The system's error number (errno), when the system gave the reason.
    int number = 0;
    // invalidJson: the offset where the document stops being valid JSON.
    qint64 offset = 0;
    // tooLarge, found by a bounded read: the bound in bytes.
    qint64 limit = 0;

    // The failure that the system reported as `number`.
    static FileError fromNumber(Step step, QString path, int number);
    // Failures found by reading a file rather than reported by the system.
    static FileError notRegularFile(QString path);
    static FileError tooLarge(QString path, qint64 limit);
    static FileError invalidJson(QString path, qint64 offset);
    static FileError notJsonObject(QString path);

    static Kind kindOf(int number);
    // The reason in Portuguese, as it follows a colon ("sem permissão").
    static QString reasonText(Kind kind, qint64 offset = 0, int number = 0);

    // "cannot write /path: No space left on device".
    QString description() const;
    // The reason in Portuguese, then what was being done on which path,
    // unless the path is `subject`: the file the message already names.
    QString userText(const QString &subject = QString()) const;

    bool operator==(const FileError &) const = default;
};
