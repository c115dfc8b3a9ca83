#include "App/CommandLineTool.h"
#include "Shared/ApplicationIcon.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QFile>
#include <QHash>
#include <QVariant>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Finished {
    int exitCode = -1;
    QString output;
};

Finished run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(120000))
        return {};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, QString::fromUtf8(process.readAll())};
}

} // namespace

// `cmake --install` into a fresh prefix puts a launcher entry that
// desktop-file-validate accepts, whose Exec, Icon and window class are the
// program's, and the icon it names in the hicolor theme: the SVG and the
// usual PNG sizes, each as large as its folder says.
TEST(Install, TheLauncherEntryValidatesAndItsIconIsInstalled)
{
    const QString cmake = QStandardPaths::findExecutable(QStringLiteral("cmake"));
    const QString validate = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    ASSERT_FALSE(cmake.isEmpty());
    ASSERT_FALSE(validate.isEmpty()) << "desktop-file-utils is in scripts/packages.txt";
    QTemporaryDir prefix;
    const Finished install = run(cmake, {QStringLiteral("--install"), QStringLiteral(QUIB_BINARY_DIR), QStringLiteral("--prefix"), prefix.path()});
    ASSERT_EQ(install.exitCode, 0) << install.output.toStdString();

    const QString entry = prefix.filePath(QStringLiteral("share/applications/com.brenvask.Quib.desktop"));
    ASSERT_TRUE(QFileInfo::exists(entry));
    const Finished validation = run(validate, {entry});
    EXPECT_EQ(validation.exitCode, 0) << validation.output.toStdString();
    EXPECT_TRUE(validation.output.trimmed().isEmpty()) << "no warning: " << validation.output.toStdString();

    // The entry's keys as written (a desktop entry is not an INI file: its
    // commas are text).
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QHash<QString, QString> keys;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        const qsizetype equals = line.indexOf(u'=');
        if (equals > 0)
            keys.insert(line.left(equals), line.mid(equals + 1));
    }
    struct {
        const QHash<QString, QString> &keys;
        QVariant value(const QString &key) const { return keys.value(key); }
    } desktop{keys};
    EXPECT_EQ(desktop.value(QStringLiteral("Name")).toString(), QStringLiteral("Quib"));
    EXPECT_FALSE(desktop.value(QStringLiteral("Comment")).toString().isEmpty());
    EXPECT_EQ(desktop.value(QStringLiteral("Exec")).toString(), QStringLiteral("quib"));
    EXPECT_TRUE(QFileInfo(prefix.filePath(QStringLiteral("bin/quib"))).isExecutable());
    EXPECT_EQ(desktop.value(QStringLiteral("Icon")).toString(), QLatin1String(ApplicationIcon::name));
    EXPECT_EQ(desktop.value(QStringLiteral("Icon")).toString(), CommandLineTool::appIdentifier);
    // The class of the app's windows: the application name it sets.
    EXPECT_EQ(desktop.value(QStringLiteral("StartupWMClass")).toString(), QStringLiteral("Quib"));

    const QString hicolor = prefix.filePath(QStringLiteral("share/icons/hicolor"));
    EXPECT_TRUE(QFileInfo::exists(hicolor + QStringLiteral("/scalable/apps/com.brenvask.Quib.svg")));
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        SCOPED_TRACE(size);
        const QImage png(QStringLiteral("%1/%2x%2/apps/com.brenvask.Quib.png").arg(hicolor).arg(size));
        ASSERT_FALSE(png.isNull());
        EXPECT_EQ(png.size(), QSize(size, size));
        // Drawn: clear corners, the dark body in the middle.
        EXPECT_EQ(qAlpha(png.pixel(0, size - 1)), 0);
        EXPECT_EQ(qAlpha(png.pixel(size / 2, size / 2)), 255);
    }
}
