#include "DiskFaults.h"
#include "LogCapture.h"
#include "Platform/Fake/FakePlatform.h"
#include "Platform/Linux/JsonUserDefaults.h"
#include "QtPrinters.h"
#include "Root/AppModel.h"
#include "Settings/AccentSwitch.h"
#include "Settings/SettingsPage.h"
#include "Settings/SettingsRouter.h"
#include "Settings/SettingsView.h"
#include "Shared/AppColors.h"
#include "Wait.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString switchTitle = QStringLiteral("Esconder em tela cheia");

// The settings window over the real settings store, whose file lies on a
// disk that the test makes refuse writes.
class SettingsWriteFailureTest : public ::testing::TestWithParam<DiskFault> {
protected:
    QString root() const { return GetParam() == DiskFault::fullDisk ? disk.path() : folder.path(); }

    // The texts of the window's labels on screen that start with `start`.
    QStringList shownTexts(const QString &start) const
    {
        QStringList texts;
        for (const QLabel *label : view->findChildren<QLabel *>()) {
            if (label->isVisible() && label->text().startsWith(start))
                texts.append(label->text());
        }
        return texts;
    }

    const QLabel *shownLabel(const QString &text) const
    {
        for (const QLabel *label : view->findChildren<QLabel *>()) {
            if (label->isVisible() && label->text() == text)
                return label;
        }
        return nullptr;
    }

    AccentSwitch *switchOf(const QString &title) const
    {
        for (AccentSwitch *toggle : view->findChildren<AccentSwitch *>()) {
            if (toggle->accessibleName() == title)
                return toggle;
        }
        return nullptr;
    }

    QJsonObject stored() const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
    }

    SmallDisk disk;
    QTemporaryDir folder;
    QString path;
    FakePlatform platform;
    std::unique_ptr<JsonUserDefaults> defaults;
    std::unique_ptr<AppModel> model;
    SettingsRouter router;
    std::unique_ptr<SettingsView> view;
};

} // namespace

// A change the disk refuses is said under the page, with the reason and
// what it means; it stays said on another page, and goes once a later
// change is saved.
TEST_P(SettingsWriteFailureTest, ARefusedWriteIsShownUntilAWriteWorks)
{
    if (GetParam() == DiskFault::fullDisk && !disk.isMounted())
        GTEST_SKIP() << "mounting a small disk needs root";
    path = root() + QStringLiteral("/quib/defaults.json");
    defaults = std::make_unique<JsonUserDefaults>(platform.scheduler, path);
    model = std::make_unique<AppModel>(platform.servicesWith(*defaults));
    view = std::make_unique<SettingsView>(router, *model);
    view->show();
    QCoreApplication::processEvents();
    const QString failureStart = QStringLiteral("Não deu para salvar os ajustes");
    EXPECT_TRUE(shownTexts(failureStart).isEmpty());

    AccentSwitch *toggle = switchOf(switchTitle);
    ASSERT_NE(toggle, nullptr);
    const bool before = toggle->isChecked();
    {
        const LogCapture log;
        std::unique_ptr<FileSizeLimit> limit;
        if (GetParam() == DiskFault::fullDisk)
            ASSERT_TRUE(disk.fill());
        else
            limit = std::make_unique<FileSizeLimit>(16);
        QTest::mouseClick(toggle, Qt::LeftButton);
        defaults->synchronize();
    }
    EXPECT_EQ(toggle->isChecked(), !before);
    EXPECT_TRUE(stored().isEmpty());

    const QString reason = GetParam() == DiskFault::fullDisk ? QStringLiteral("não há espaço livre no disco") : QStringLiteral("é grande demais");
    const QString expected = failureStart + QStringLiteral(": ") + reason + QStringLiteral(" ao gravar ") + path
                             + QStringLiteral(". As mudanças feitas desde então valem só até o Quib fechar; ele tenta salvar de novo a cada mudança.");
    ASSERT_TRUE(waitUntil([&] { return !shownTexts(failureStart).isEmpty(); })) << "no message in the window";
    EXPECT_EQ(shownTexts(failureStart), QStringList{expected});

    // Under the page, inside the window, in red.
    const QLabel *message = shownLabel(expected);
    ASSERT_NE(message, nullptr);
    const QRect shown(message->mapTo(view.get(), QPoint(0, 0)), message->size());
    const QRect page(view->currentPage()->mapTo(view.get(), QPoint(0, 0)), view->currentPage()->size());
    EXPECT_TRUE(view->rect().contains(shown)) << ::testing::PrintToString(shown);
    EXPECT_GT(shown.top(), page.bottom());
    EXPECT_GE(shown.left(), page.left());
    QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
    view->render(&image);
    bool red = false;
    for (int y = shown.top(); y <= shown.bottom() && !red; ++y) {
        for (int x = shown.left(); x <= shown.right() && !red; ++x) {
            const QColor pixel = image.pixelColor(x, y);
            red = pixel.red() > 2 * pixel.green() && pixel.red() > 2 * pixel.blue() && pixel.red() > 120;
        }
    }
    EXPECT_TRUE(red) << "the message is not drawn in red";

    // Whatever page is shown.
    router.setPage(SettingsPageID::sound);
    QCoreApplication::processEvents();
    EXPECT_EQ(shownTexts(failureStart), QStringList{expected});
    router.setPage(SettingsPageID::general);
    QCoreApplication::processEvents();

    // With room again, the next change writes both and the message goes.
    disk.release();
    toggle = switchOf(QStringLiteral("Contorno de contraste"));
    ASSERT_NE(toggle, nullptr);
    const bool outlineBefore = toggle->isChecked();
    QTest::mouseClick(toggle, Qt::LeftButton);
    defaults->synchronize();
    EXPECT_TRUE(waitUntil([&] { return shownTexts(failureStart).isEmpty(); })) << shownTexts(failureStart).join(u'\n').toStdString();
    const QJsonObject file = stored();
    EXPECT_EQ(file.value(model->preferences.hideInFullscreen.key()), QJsonValue(!before));
    EXPECT_EQ(file.value(model->preferences.contrastOutline.key()), QJsonValue(!outlineBefore));
}

INSTANTIATE_TEST_SUITE_P(Faults, SettingsWriteFailureTest, ::testing::Values(DiskFault::fullDisk, DiskFault::fileSizeLimit), diskFaultName);
