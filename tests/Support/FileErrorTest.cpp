#include "Support/FileError.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

using Kind = FileError::Kind;
using Step = FileError::Step;

} // namespace

// Every reason the user can be told, in Portuguese; the system's error
// numbers that lead to each.
TEST(FileErrorTest, EachKindHasItsPortugueseReason)
{
    const struct {
        Kind kind;
        QString text;
        std::initializer_list<int> numbers;
    } cases[] = {
        {Kind::exists, QStringLiteral("já existe um arquivo com esse nome"), {EEXIST}},
        {Kind::notAllowed, QStringLiteral("sem permissão"), {EACCES, EPERM}},
        {Kind::readOnly, QStringLiteral("o disco só permite leitura"), {EROFS}},
        {Kind::noSpace, QStringLiteral("não há espaço livre no disco"), {ENOSPC, EDQUOT}},
        {Kind::notFound, QStringLiteral("arquivo ou pasta não encontrado"), {ENOENT}},
        {Kind::notAFolder, QStringLiteral("parte do caminho não é uma pasta"), {ENOTDIR}},
        {Kind::isFolder, QStringLiteral("é uma pasta"), {EISDIR}},
        {Kind::tooLarge, QStringLiteral("é grande demais"), {EFBIG}},
        {Kind::notRegularFile, QStringLiteral("não é um arquivo comum"), {}},
        {Kind::notJsonObject, QStringLiteral("o conteúdo não é um objeto JSON"), {}},
        {Kind::invalidJson, QStringLiteral("JSON inválido na posição 42"), {}},
        {Kind::other, QStringLiteral("erro do sistema EIO"), {EIO}},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.text.toStdString());
        EXPECT_EQ(FileError::reasonText(entry.kind, 42, EIO), entry.text);
        for (const int number : entry.numbers) {
            EXPECT_EQ(FileError::kindOf(number), entry.kind) << number;
        }
    }
    EXPECT_EQ(FileError::reasonText(Kind::other, 0, 0), QStringLiteral("erro desconhecido"));
    EXPECT_EQ(FileError::reasonText(Kind::other, 0, 4095), QStringLiteral("erro do sistema 4095")) << "a number without a name";
}

// The user's text names the path and what was being done there, unless the
// path is the file the message already names; the log's text stays the
// system's.
TEST(FileErrorTest, TheUsersTextNamesThePathOnlyWhereItAddsSomething)
{
    const QString settings = QStringLiteral("/home/ana/.claude/settings.json");
    const struct {
        const char *name;
        FileError error;
        QString userText;
        QString description;
    } cases[] = {
        {"the file itself", FileError::fromNumber(Step::write, settings, ENOSPC), QStringLiteral("não há espaço livre no disco"),
         QStringLiteral("cannot write %1: No space left on device").arg(settings)},
        {"its backup", FileError::fromNumber(Step::write, settings + QStringLiteral(".quib-backup"), ENOSPC),
         QStringLiteral("não há espaço livre no disco ao gravar %1.quib-backup").arg(settings),
         QStringLiteral("cannot write %1.quib-backup: No space left on device").arg(settings)},
        {"its folder", FileError::fromNumber(Step::createFile, QStringLiteral("/home/ana/.claude"), EACCES),
         QStringLiteral("sem permissão ao criar um arquivo em /home/ana/.claude"),
         QStringLiteral("cannot create a file in /home/ana/.claude: Permission denied")},
        {"a folder on the way", FileError::fromNumber(Step::createFolder, QStringLiteral("/home/ana/.claude"), ENOTDIR),
         QStringLiteral("parte do caminho não é uma pasta ao criar a pasta /home/ana/.claude"),
         QStringLiteral("cannot create folder /home/ana/.claude: Not a directory")},
        {"reading it", FileError::fromNumber(Step::read, settings, EACCES), QStringLiteral("sem permissão"),
         QStringLiteral("cannot read %1: Permission denied").arg(settings)},
        {"removing another file", FileError::fromNumber(Step::remove, QStringLiteral("/home/ana/.config/autostart/q.desktop"), EROFS),
         QStringLiteral("o disco só permite leitura ao apagar /home/ana/.config/autostart/q.desktop"),
         QStringLiteral("cannot remove /home/ana/.config/autostart/q.desktop: Read-only file system")},
        {"a link in the way", FileError::fromNumber(Step::link, QStringLiteral("/home/ana/.local/bin/quib"), EEXIST),
         QStringLiteral("já existe um arquivo com esse nome ao criar o link /home/ana/.local/bin/quib"),
         QStringLiteral("cannot create link /home/ana/.local/bin/quib: File exists")},
        {"invalid JSON", FileError::invalidJson(settings, 17), QStringLiteral("JSON inválido na posição 17"),
         QStringLiteral("cannot read %1: not valid JSON at offset 17").arg(settings)},
        {"not an object", FileError::notJsonObject(settings), QStringLiteral("o conteúdo não é um objeto JSON"),
         QStringLiteral("cannot read %1: not a JSON object").arg(settings)},
        {"too large to read", FileError::tooLarge(settings, 4096), QStringLiteral("é grande demais"),
         QStringLiteral("cannot read %1: larger than 4096 bytes").arg(settings)},
        {"not a regular file", FileError::notRegularFile(settings), QStringLiteral("não é um arquivo comum"),
         QStringLiteral("cannot read %1: not a regular file").arg(settings)},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(entry.error.userText(settings), entry.userText);
        EXPECT_EQ(entry.error.description(), entry.description);
    }
    // With no file named by the message, the path is always said.
    EXPECT_EQ(FileError::fromNumber(Step::write, settings, ENOSPC).userText(), QStringLiteral("não há espaço livre no disco ao gravar ") + settings);
}
