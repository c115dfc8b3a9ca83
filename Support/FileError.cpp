#include "Support/FileError.h"

#include <cerrno>
#include <cstring>

namespace {

QString englishStep(FileError::Step step)
{
    switch (step) {
    case FileError::Step::createFolder:
        return QStringLiteral("cannot create folder %1");
    case FileError::Step::createFile:
        return QStringLiteral("cannot create a file in %1");
    case FileError::Step::read:
        return QStringLiteral("cannot read %1");
    case FileError::Step::write:
        return QStringLiteral("cannot write %1");
    case FileError::Step::remove:
        return QStringLiteral("cannot remove %1");
    case FileError::Step::link:
        return QStringLiteral("cannot create link %1");
    }
    return QStringLiteral("%1");
}

QString portugueseStep(FileError::Step step)
{
    switch (step) {
    case FileError::Step::createFolder:
        return QStringLiteral(" ao criar a pasta %1");
    case FileError::Step::createFile:
        return QStringLiteral(" ao criar um arquivo em %1");
    case FileError::Step::read:
        return QStringLiteral(" ao ler %1");
    case FileError::Step::write:
        return QStringLiteral(" ao gravar %1");
    case FileError::Step::remove:
        return QStringLiteral(" ao apagar %1");
    case FileError::Step::link:
        return QStringLiteral(" ao criar o link %1");
    }
    return QStringLiteral(" (%1)");
}

FileError found(FileError::Kind kind, QString path)
{
    FileError error;
    error.step = FileError::Step::read;
    error.path = std::move(path);
    error.kind = kind;
    return error;
}

} // namespace

FileError FileError::fromNumber(Step step, QString path, int number)
{
    FileError error;
    error.step = step;
    error.path = std::move(path);
    error.kind = kindOf(number);
    error.number = number;
    return error;
}

FileError FileError::notRegularFile(QString path)
{
    return found(Kind::notRegularFile, std::move(path));
}

FileError FileError::tooLarge(QString path, qint64 limit)
{
    FileError error = found(Kind::tooLarge, std::move(path));
    error.limit = limit;
    return error;
}

FileError FileError::invalidJson(QString path, qint64 offset)
{
    FileError error = found(Kind::invalidJson, std::move(path));
    error.offset = offset;
    return error;
}

FileError FileError::notJsonObject(QString path)
{
    return found(Kind::notJsonObject, std::move(path));
}

FileError::Kind FileError::kindOf(int number)
{
    switch (number) {
    case EEXIST:
        return Kind::exists;
    case EACCES:
    case EPERM:
        return Kind::notAllowed;
    case EROFS:
        return Kind::readOnly;
    case ENOSPC:
    case EDQUOT:
        return Kind::noSpace;
    case ENOENT:
        return Kind::notFound;
    case ENOTDIR:
        return Kind::notAFolder;
    case EISDIR:
        return Kind::isFolder;
    case EFBIG:
        return Kind::tooLarge;
    default:
        return Kind::other;
    }
}

QString FileError::reasonText(Kind kind, qint64 offset, int number)
{
    switch (kind) {
    case Kind::exists:
        return QStringLiteral("já existe um arquivo com esse nome");
    case Kind::notAllowed:
        return QStringLiteral("sem permissão");
    case Kind::readOnly:
        return QStringLiteral("o disco só permite leitura");
    case Kind::noSpace:
        return QStringLiteral("não há espaço livre no disco");
    case Kind::notFound:
        return QStringLiteral("arquivo ou pasta não encontrado");
    case Kind::notAFolder:
        return QStringLiteral("parte do caminho não é uma pasta");
    case Kind::isFolder:
        return QStringLiteral("é uma pasta");
    case Kind::notRegularFile:
        return QStringLiteral("não é um arquivo comum");
    case Kind::tooLarge:
        return QStringLiteral("é grande demais");
    case Kind::invalidJson:
        return QStringLiteral("JSON inválido na posição %1").arg(offset);
    case Kind::notJsonObject:
        return QStringLiteral("o conteúdo não é um objeto JSON");
    case Kind::other:
        break;
    }
    // The symbolic name (EIO) is the same in every language; the system's
    // own text is not.
    if (const char *name = number != 0 ? strerrorname_np(number) : nullptr)
        return QStringLiteral("erro do sistema %1").arg(QString::fromLatin1(name));
    if (number != 0)
        return QStringLiteral("erro do sistema %1").arg(number);
    return QStringLiteral("erro desconhecido");
}

QString FileError::description() const
{
    QString reason;
    if (number != 0) {
        reason = QString::fromLocal8Bit(std::strerror(number));
    } else {
        switch (kind) {
        case Kind::notRegularFile:
            reason = QStringLiteral("not a regular file");
            break;
        case Kind::tooLarge:
            reason = QStringLiteral("larger than %1 bytes").arg(limit);
            break;
        case Kind::invalidJson:
            reason = QStringLiteral("not valid JSON at offset %1").arg(offset);
            break;
        case Kind::notJsonObject:
            reason = QStringLiteral("not a JSON object");
            break;
        default:
            reason = QStringLiteral("unknown error");
            break;
        }
    }
    return englishStep(step).arg(path) + QStringLiteral(": ") + reason;
}

QString FileError::userText(const QString &subject) const
{
    const QString reason = reasonText(kind, offset, number);
    if (path.isEmpty() || path == subject)
        return reason;
    return reason + portugueseStep(step).arg(path);
}
