#include "Monitors/AppNotificationMonitor.h"
#include "NotificationFixtures.h"
#include "PageBounds.h"
#include "QtPrinters.h"
#include "Rendering.h"
#include "Settings/AccentSlider.h"
#include "Settings/AccentSwitch.h"
#include "Settings/FullDiskAccessWarning.h"
#include "Settings/NotificationsSettingsPage.h"
#include "Settings/SliderRow.h"
#include "SettingsFilePages.h"
#include "Shared/Widgets/ElidedLabel.h"

#include <QJsonArray>
#include <QLayout>
#include <QSignalSpy>

namespace {

const QString mail = QStringLiteral("org.example.Mail");
const QString chat = QStringLiteral("org.example.Chat");
const QString notes = QStringLiteral("org.example.Notes");
const QString emptyListText = QStringLiteral("Os apps aparecem aqui depois da primeira notificação.");

// The page over a real notification monitor reading a real database file in
// a folder of its own; each poll() moves the manual clock one poll interval
// and waits for the poll's result.
class NotificationsSettingsPageTest : public SettingsFilePages {
protected:
    NotificationsSettingsPageTest()
    {
        installed(mail, QStringLiteral("Correio.app"), Qt::blue);
        installed(chat, QStringLiteral("bate-papo"), std::nullopt);
        installed(notes, QStringLiteral("Notas"), Qt::yellow);
    }
    ~NotificationsSettingsPageTest() override { page.reset(); }

    void installed(const QString &id, const QString &name, std::optional<QColor> icon)
    {
        const QString url = QStringLiteral("/usr/share/applications/") + id + QStringLiteral(".desktop");
        platform.workspace.installed.insert(id, {url, name});
        if (icon) {
            QImage image(64, 64, QImage::Format_ARGB32);
            image.fill(*icon);
            platform.workspace.icons.insert(url, image);
        }
    }

    QString databasePath() const { return folder.filePath(QStringLiteral("notifications.db")); }

    void startMonitor()
    {
        monitor = std::make_unique<AppNotificationMonitor>(model, AppNotificationMonitor::FocusName(), databasePath());
        QSignalSpy polled(monitor.get(), &AppNotificationMonitor::polled);
        ASSERT_TRUE(polled.wait(10000));
    }
    void poll()
    {
        QSignalSpy polled(monitor.get(), &AppNotificationMonitor::polled);
        platform.notificationDatabase.recorded();
        ASSERT_TRUE(polled.wait(10000));
    }
    void addRecord(NotificationFixtures::Database &database, const QString &app)
    {
        database.add(app, NotificationFixtures::payload(NotificationFixtures::PlistFormat::binary, QStringLiteral("Oi")));
    }

    NotificationsSettingsPage &open()
    {
        page = shown(new NotificationsSettingsPage(model, monitor.get()));
        return *page;
    }

    FullDiskAccessWarning *warning() const { return page->findChild<FullDiskAccessWarning *>(); }
    NotificationAppRow *appRow(const QString &id) const
    {
        for (NotificationAppRow *row : page->appRows()) {
            if (row->id() == id)
                return row;
        }
        ADD_FAILURE() << "no row " << id.toStdString();
        return nullptr;
    }
    QStringList rowIDs() const
    {
        QStringList ids;
        for (NotificationAppRow *row : page->appRows())
            ids.append(row->id());
        return ids;
    }

    std::unique_ptr<AppNotificationMonitor> monitor;
    std::unique_ptr<NotificationsSettingsPage> page;
};

} // namespace

TEST_F(NotificationsSettingsPageTest, WithoutAccessTheBoxShowsWhileMessagesAreOn)
{
    startMonitor();
    ASSERT_FALSE(monitor->hasAccess());
    open();
    ASSERT_TRUE(warning());
    EXPECT_EQ(page->shownSection(), NotificationsSettingsPage::Section::accessWarning);
    EXPECT_TRUE(warning()->isVisible());
    // No permission to grant on Linux: the box names the file to check.
    EXPECT_TRUE(showsText(QStringLiteral("Não deu para ler as notificações")));
    EXPECT_EQ(warning()->explanation()->text(),
              QStringLiteral("O Linux não guarda as notificações dos apps. O Quib as anota, sem alterar nada, em "
                             "~/.local/share/quib/notifications.db enquanto roda, mas esse arquivo não pôde ser lido. Confira se ele existe "
                             "e se você pode lê-lo."));
    EXPECT_EQ(warning()->actionButton(), nullptr);
    EXPECT_FALSE(showsText(QStringLiteral("Apps")));

    QTest::mouseClick(switchOf(QStringLiteral("Mensagens no notch")), Qt::LeftButton);
    EXPECT_FALSE(preferences.appNotifications.value());
    EXPECT_EQ(page->shownSection(), NotificationsSettingsPage::Section::none);
    EXPECT_FALSE(warning()->isVisible());
    EXPECT_FALSE(showsText(QStringLiteral("Apps")));
    EXPECT_FALSE(showsText(emptyListText));
}

TEST_F(NotificationsSettingsPageTest, BeforeTheMonitorExistsTheBoxShows)
{
    open();
    ASSERT_TRUE(warning());
    EXPECT_TRUE(warning()->isVisible());
    EXPECT_EQ(page->shownSection(), NotificationsSettingsPage::Section::accessWarning);
}

TEST_F(NotificationsSettingsPageTest, TheBoxGivesWayToTheListWhenAccessComesAndTheListGrows)
{
    startMonitor();
    open();
    EXPECT_TRUE(warning()->isVisible());

    NotificationFixtures::Database database(databasePath());
    poll();
    ASSERT_TRUE(monitor->hasAccess());
    EXPECT_EQ(page->shownSection(), NotificationsSettingsPage::Section::appList);
    EXPECT_FALSE(warning()->isVisible());
    EXPECT_TRUE(showsText(QStringLiteral("Apps")));
    EXPECT_TRUE(showsText(emptyListText));
    // How not to see a notification twice, from Quib and from the desktop.
    EXPECT_TRUE(showsText(QStringLiteral("Com o Foco ativo (o Não perturbe do GNOME), nada aparece no notch. O sistema também continua mostrando as "
                                         "notificações: para não ver a mesma mensagem duas vezes, desligue os banners do app nos "
                                         "ajustes de notificações do sistema, ou desligue o app na lista abaixo para que só o sistema o mostre.")));
    EXPECT_TRUE(page->appRows().isEmpty());

    addRecord(database, notes);
    addRecord(database, mail);
    addRecord(database, chat);
    poll();
    // Sorted by name, case aside: bate-papo, Correio, Notas.
    EXPECT_EQ(rowIDs(), (QStringList{chat, mail, notes}));
    EXPECT_FALSE(showsText(emptyListText));
    QWidget *card = page->appRows().first()->parentWidget();
    int dividers = 0;
    for (QWidget *child : card->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        dividers += child->height() == 1 ? 1 : 0;
    EXPECT_EQ(dividers, 2);
    EXPECT_FALSE(appRow(chat)->hasIcon()) << "an application without an icon";
    EXPECT_TRUE(appRow(mail)->hasIcon());
    EXPECT_EQ(appRow(mail)->height(), 38);

    // An application the workspace no longer finds keeps its row, without icon.
    platform.workspace.installed.remove(mail);
    open();
    EXPECT_EQ(rowIDs(), (QStringList{chat, mail, notes}));
    EXPECT_FALSE(appRow(mail)->hasIcon());
    EXPECT_TRUE(appRow(notes)->hasIcon());
}

// The workspace answers from its own thread, later: a row shows the name
// alone until then, and the icon goes before the name when it comes. A row
// that went first gets nothing.
TEST_F(NotificationsSettingsPageTest, AnIconThatComesLaterGoesBeforeTheName)
{
    platform.workspace.holdsIconAnswers = true;
    NotificationFixtures::Database database(databasePath());
    addRecord(database, mail);
    startMonitor();
    open();
    ASSERT_EQ(rowIDs(), QStringList{mail});
    EXPECT_FALSE(appRow(mail)->hasIcon());
    // The list is made again, the first row gone before its answer.
    addRecord(database, notes);
    poll();
    ASSERT_EQ(rowIDs(), (QStringList{mail, notes}));

    platform.workspace.answerIconRequests();
    NotificationAppRow *row = appRow(mail);
    ASSERT_TRUE(row->hasIcon());
    EXPECT_TRUE(appRow(notes)->hasIcon());
    row->layout()->activate();
    const QWidget *icon = row->layout()->itemAt(0)->widget();
    const ElidedLabel *name = row->findChild<ElidedLabel *>();
    ASSERT_TRUE(icon && name);
    EXPECT_EQ(icon->geometry(), QRect(12, 9, 20, 20));
    EXPECT_EQ(name->x(), 12 + 20 + 9);
    const QImage shot = row->grab().toImage();
    EXPECT_EQ(Rendering::pixelsOfColor(shot, QRect(0, 0, name->x(), shot.height()), Qt::blue, 2), 20 * 20);
}

TEST_F(NotificationsSettingsPageTest, AnApplicationsSwitchMutesItAndLeavesTheOthersAlone)
{
    NotificationFixtures::Database database(databasePath());
    addRecord(database, mail);
    addRecord(database, chat);
    startMonitor();
    preferences.appNotifications.setValue(false);
    preferences.mutedNotificationApps.setValue({QStringLiteral("org.example.Other")});
    open();
    // The list stays while the notifications are off, and its switches work.
    EXPECT_EQ(page->shownSection(), NotificationsSettingsPage::Section::appList);
    ASSERT_EQ(rowIDs(), (QStringList{chat, mail}));
    EXPECT_TRUE(appRow(mail)->toggle()->isChecked());

    QTest::mouseClick(appRow(mail)->toggle(), Qt::LeftButton);
    EXPECT_EQ(preferences.mutedNotificationApps.value(), (StringSet{QStringLiteral("org.example.Other"), mail}));
    EXPECT_FALSE(appRow(mail)->toggle()->isChecked());
    EXPECT_TRUE(appRow(chat)->toggle()->isChecked());
    EXPECT_EQ(stored(QStringLiteral("mutedNotificationApps")).toArray().size(), 2);

    QTest::mouseClick(appRow(mail)->toggle(), Qt::LeftButton);
    EXPECT_EQ(preferences.mutedNotificationApps.value(), (StringSet{QStringLiteral("org.example.Other")}));
    EXPECT_TRUE(appRow(mail)->toggle()->isChecked());

    // A change made elsewhere shows at once.
    preferences.mutedNotificationApps.setValue({chat});
    EXPECT_FALSE(appRow(chat)->toggle()->isChecked());
    EXPECT_TRUE(appRow(mail)->toggle()->isChecked());
}

// An application whose name runs to 200 characters keeps its switch, and
// every other control, inside the page; the name is cut and its tooltip holds
// all of it.
TEST_F(NotificationsSettingsPageTest, ALongApplicationNameIsCutAndTheSwitchStaysOnThePage)
{
    const QString longID = QStringLiteral("org.example.Long");
    const QString longName = QStringLiteral("Assistente de Sincronização de Mensagens Corporativas ").repeated(4).left(200);
    installed(longID, longName, Qt::green);
    NotificationFixtures::Database database(databasePath());
    addRecord(database, longID);
    addRecord(database, mail);
    startMonitor();
    open();
    ASSERT_EQ(rowIDs().size(), 2);

    EXPECT_EQ(controlsPastTheEdge(*page), QStringList());
    EXPECT_LE(page->scrollArea()->widget()->width(), page->scrollArea()->viewport()->width());
    ElidedLabel *name = appRow(longID)->findChild<ElidedLabel *>();
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->fullText(), longName);
    EXPECT_TRUE(name->text().endsWith(u'…'));
    EXPECT_EQ(name->toolTip(), longName);
    EXPECT_LT(name->geometry().right(), appRow(longID)->toggle()->x());

    // Its switch still works.
    QTest::mouseClick(appRow(longID)->toggle(), Qt::LeftButton);
    EXPECT_EQ(preferences.mutedNotificationApps.value(), StringSet{longID});
}

TEST_F(NotificationsSettingsPageTest, TheCardsControlsWriteTheirSettings)
{
    open();
    AccentSwitch *hide = switchOf(QStringLiteral("Esconder o conteúdo"));
    ASSERT_TRUE(hide);
    QTest::mouseClick(hide, Qt::LeftButton);
    EXPECT_TRUE(preferences.hideNotificationContent.value());
    EXPECT_EQ(stored(QStringLiteral("hideNotificationContent")), QJsonValue(true));

    // The same setting as the frontmost switch of the "Avisos" page.
    AccentSwitch *frontmost = switchOf(QStringLiteral("Não mostrar se o app já estiver na frente"));
    ASSERT_TRUE(frontmost);
    EXPECT_TRUE(frontmost->isChecked());
    QTest::mouseClick(frontmost, Qt::LeftButton);
    EXPECT_FALSE(preferences.externalSkipFrontmost.value());
    preferences.externalSkipFrontmost.setValue(true);
    EXPECT_TRUE(frontmost->isChecked());

    auto *duration = page->findChild<SliderRow *>();
    ASSERT_TRUE(duration);
    EXPECT_EQ(duration->valueText(), QStringLiteral("5s"));
    AccentSlider *slider = duration->slider();
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(0, slider->height() / 2));
    EXPECT_EQ(preferences.notificationDuration.value(), 2);
    EXPECT_EQ(duration->valueText(), QStringLiteral("2s"));
}
