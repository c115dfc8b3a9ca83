#include "App/CommandLineTool.h"
#include "DesktopEntryKeys.h"
#include "QtPrinters.h"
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

#include <unistd.h>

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

// Installs the build into `prefix` with `cmake --install`.
Finished install(const QString &prefix)
{
    const QString cmake = QStandardPaths::findExecutable(QStringLiteral("cmake"));
    if (cmake.isEmpty())
        return {-1, QStringLiteral("no cmake")};
    return run(cmake, {QStringLiteral("--install"), QStringLiteral(QUIB_BINARY_DIR), QStringLiteral("--prefix"), prefix});
}

} // namespace

// `cmake --install` into a fresh prefix puts a launcher entry that
// desktop-file-validate accepts, whose Exec is the installed program by its
// full path (a session's PATH often lacks the prefix's bin folder), whose
// Icon and window class are the program's, and the icon it names in the
// hicolor theme: the SVG and the usual PNG sizes, each as large as its folder
// says. A prefix with a space in it is quoted in Exec.
TEST(Install, TheLauncherEntryValidatesAndItsIconIsInstalled)
{
    const QString validate = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    ASSERT_FALSE(validate.isEmpty()) << "desktop-file-utils is in scripts/test-packages.txt";
    QTemporaryDir folder;
    const QString plain = folder.filePath(QStringLiteral("prefix"));
    const QString spaced = folder.filePath(QStringLiteral("my apps"));
    const struct {
        QString prefix;
        QString exec;
    } prefixes[] = {
        {plain, plain + QStringLiteral("/bin/quib")},
        {spaced, QStringLiteral("\"%1/bin/quib\"").arg(spaced)},
    };
    for (const auto &row : prefixes) {
        SCOPED_TRACE(row.prefix.toStdString());
        const Finished installed = install(row.prefix);
        ASSERT_EQ(installed.exitCode, 0) << installed.output.toStdString();
        const QString entry = QDir(row.prefix).filePath(QStringLiteral("share/applications/com.brenvask.Quib.desktop"));
        ASSERT_TRUE(QFileInfo::exists(entry));
        const Finished validation = run(validate, {entry});
        EXPECT_EQ(validation.exitCode, 0) << validation.output.toStdString();
        EXPECT_TRUE(validation.output.trimmed().isEmpty()) << "no warning: " << validation.output.toStdString();
        EXPECT_EQ(desktopEntryKeys(entry).value(QStringLiteral("Exec")), row.exec);
        EXPECT_TRUE(QFileInfo(QDir(row.prefix).filePath(QStringLiteral("bin/quib"))).isExecutable());
    }

    const QDir prefix(plain);
    const QHash<QString, QString> desktop = desktopEntryKeys(prefix.filePath(QStringLiteral("share/applications/com.brenvask.Quib.desktop")));
    EXPECT_EQ(desktop.value(QStringLiteral("Name")), QStringLiteral("Quib"));
    EXPECT_FALSE(desktop.value(QStringLiteral("Comment")).isEmpty());
    EXPECT_EQ(desktop.value(QStringLiteral("Icon")), QLatin1String(ApplicationIcon::name));
    EXPECT_EQ(desktop.value(QStringLiteral("Icon")), CommandLineTool::appIdentifier);
    // The class of the app's windows: the application name it sets.
    EXPECT_EQ(desktop.value(QStringLiteral("StartupWMClass")), QStringLiteral("Quib"));
    EXPECT_FALSE(QFileInfo::exists(prefix.filePath(QStringLiteral("share/quib/launcher/com.brenvask.Quib.desktop.in")))) << "the template stays out";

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

// A user other than the one who built installs the build into a prefix of
// their own: the install writes nothing into the build folder, which that
// user cannot write, and puts the program and its launcher entry in place.
TEST(Install, AnotherUserInstallsTheBuildWithoutWritingIntoIt)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "acting as another user needs root";
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    ASSERT_FALSE(setpriv.isEmpty()) << "setpriv is part of util-linux";
    const QStringList asNobody = {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups")};
    const QString build = QStringLiteral(QUIB_BINARY_DIR);
    if (run(setpriv, asNobody + QStringList{QStringLiteral("test"), QStringLiteral("-r"), build + QStringLiteral("/bin/quib")}).exitCode != 0)
        GTEST_SKIP() << "other users cannot read the build folder here";
    ASSERT_EQ(run(setpriv, asNobody + QStringList{QStringLiteral("test"), QStringLiteral("-w"), build}).exitCode, 1)
        << "the build folder must not be writable by the installing user for this to show anything";

    QTemporaryDir folder;
    ASSERT_TRUE(QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                         | QFileDevice::ReadOther | QFileDevice::ExeOther));
    const QString prefix = folder.filePath(QStringLiteral("prefix"));
    ASSERT_TRUE(QDir().mkpath(prefix));
    ASSERT_EQ(chown(QFile::encodeName(prefix).constData(), 65534, 65534), 0);

    const Finished installed = run(setpriv, asNobody + QStringList{QStandardPaths::findExecutable(QStringLiteral("cmake")), QStringLiteral("--install"), build,
                                                                  QStringLiteral("--prefix"), prefix});
    ASSERT_EQ(installed.exitCode, 0) << installed.output.toStdString();
    EXPECT_TRUE(QFileInfo(prefix + QStringLiteral("/bin/quib")).isExecutable());
    EXPECT_EQ(desktopEntryKeys(prefix + QStringLiteral("/share/applications/com.brenvask.Quib.desktop")).value(QStringLiteral("Exec")), prefix + QStringLiteral("/bin/quib"));
}
