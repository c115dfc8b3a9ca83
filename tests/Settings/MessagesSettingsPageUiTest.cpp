#include "Agent/Integrations.h"
#include "QtPrinters.h"
#include "Settings/AccentSlider.h"
#include "Settings/AccentSwitch.h"
#include "Settings/ActionRow.h"
#include "Settings/CommandExample.h"
#include "Settings/MessagesSettingsPage.h"
#include "Settings/PickerRow.h"
#include "Settings/SliderRow.h"
#include "Settings/ToggleRow.h"
#include "SettingsFilePages.h"
#include "Shared/AppColors.h"
#include "Shared/CopyConfirmation.h"
#include "Wait.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QPushButton>
#include <QToolButton>

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace {

void writeFile(const QString &path, const QByteArray &contents)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(path);
    file.write(contents);
}

QJsonObject readJson(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// The integrations work on real files in the fake platform's home folder.
class MessagesSettingsPageTest : public SettingsFilePages {
protected:
    ~MessagesSettingsPageTest() override
    {
        page.reset();
        settle();
    }

    MessagesSettingsPage &open()
    {
        page = shown(new MessagesSettingsPage(model));
        settle();
        return *page;
    }

    // Waits until every integration action's results are applied.
    void settle()
    {
        EXPECT_TRUE(waitUntil([this] { return !model.integrations.isBusy(); }));
        QCoreApplication::processEvents();
    }

    ActionRow *row(const QString &title) const
    {
        for (ActionRow *candidate : page->findChildren<ActionRow *>()) {
            if (candidate->title()->text() == title)
                return candidate;
        }
        ADD_FAILURE() << "no row " << title.toStdString();
        return nullptr;
    }
    // The row's status while one is shown.
    static std::optional<QString> shownStatus(ActionRow *row)
    {
        if (!row->status()->isVisible())
            return std::nullopt;
        return row->status()->text();
    }
    // The row's red or yellow line while one is shown.
    static std::optional<QString> shownMessage(ActionRow *row)
    {
        if (!row->message()->isVisible())
            return std::nullopt;
        return row->message()->text();
    }
    void click(ActionRow *row) { QTest::mouseClick(row->button(), Qt::LeftButton); }

    // The hook commands of every event in the agent's settings.
    QStringList hookCommands() const
    {
        QStringList commands;
        const QJsonObject hooks = readJson(settingsPath).value(QStringLiteral("hooks")).toObject();
        for (const QString &event : hooks.keys()) {
            for (const QJsonValue &entry : hooks.value(event).toArray()) {
                for (const QJsonValue &hook : entry.toObject().value(QStringLiteral("hooks")).toArray())
                    commands.append(event + QStringLiteral(": ") + hook.toObject().value(QStringLiteral("command")).toString());
            }
        }
        return commands;
    }

    QString home(const QString &relative) const { return platform.folders.home() + u'/' + relative; }

    void linkCommandTo(const QString &program)
    {
        QDir().mkpath(QFileInfo(model.integrations.commandPath()).absolutePath());
        ASSERT_TRUE(QFile::link(program, model.integrations.commandPath()));
    }

    // The command as installed from another copy of the program: connecting
    // needs no link of its own.
    void linkCommandToAProgramNamedQuib()
    {
        const QString program = home(QStringLiteral("opt/quib/bin/quib"));
        writeFile(program, "#!/bin/sh\n");
        linkCommandTo(program);
    }

    // Opens the page with the command linked: its row shows it installed,
    // and its button removes the link. Returns the row.
    ActionRow *removeTheLinkedCommand()
    {
        open();
        ActionRow *command = row(QStringLiteral("Comando quib"));
        if (!command)
            return nullptr; // row() has failed the test
        EXPECT_EQ(shownStatus(command), QStringLiteral("Instalado em ~/.local/bin"));
        EXPECT_EQ(command->button()->text(), QStringLiteral("Remover"));

        click(command);
        settle();
        EXPECT_FALSE(QFileInfo(model.integrations.commandPath()).isSymLink());
        return command;
    }

    const QString settingsPath = home(QStringLiteral(".claude/settings.json"));
    std::unique_ptr<MessagesSettingsPage> page;
};

const QString hooksRow = QStringLiteral("Avisar quando o Claude terminar ou precisar de você");
const QString usageRow = QStringLiteral("Mostrar os limites de 5 horas e da semana");
const QString permissionRow = QStringLiteral("O chaveiro precisa da sua permissão para o Quib ler o login do Claude Code");
const QString statusLineRow = QStringLiteral("Barra de status do claude no terminal");

} // namespace

TEST_F(MessagesSettingsPageTest, OpeningThePageReadsHooksAddedByHandAndDisconnectingRemovesThem)
{
    linkCommandToAProgramNamedQuib();
    settle();
    ASSERT_FALSE(model.integrations.claudeConnected());
    // Written after the model looked at the disk: only the page's own
    // refresh can find them.
    const QString hook = model.integrations.commandPath() + QStringLiteral(" claude-hook");
    writeFile(settingsPath, QStringLiteral(R"({"model": "opus", "hooks": {
        "Stop": [{"hooks": [{"type": "command", "command": "%1", "timeout": 5}]}],
        "Notification": [{"hooks": [{"type": "command", "command": "%1", "timeout": 5}]}],
        "PreToolUse": [{"matcher": "Bash", "hooks": [{"type": "command", "command": "/usr/local/bin/audit"}]}]}})")
                                .arg(hook)
                                .toUtf8());

    open();
    ActionRow *hooks = row(hooksRow);
    ASSERT_TRUE(hooks);
    EXPECT_EQ(shownStatus(hooks), QStringLiteral("Conectado"));
    EXPECT_EQ(hooks->button()->text(), QStringLiteral("Desconectar"));

    click(hooks);
    settle();
    EXPECT_EQ(hookCommands(), QStringList{QStringLiteral("PreToolUse: /usr/local/bin/audit")});
    EXPECT_EQ(readJson(settingsPath).value(QStringLiteral("model")).toString(), QStringLiteral("opus"));
    EXPECT_FALSE(hooks->status()->isVisible());
    EXPECT_EQ(hooks->button()->text(), QStringLiteral("Conectar"));

    click(hooks);
    settle();
    EXPECT_EQ(hookCommands().size(), 3) << "Stop and Notification back, beside the other program's";
    EXPECT_EQ(shownStatus(hooks), QStringLiteral("Conectado"));
    EXPECT_FALSE(hooks->message()->isVisible());
}

TEST_F(MessagesSettingsPageTest, TheCommandRowRemovesTheLinkAndSaysWhyItCannotInstallThisProgram)
{
    linkCommandToAProgramNamedQuib();
    ActionRow *command = removeTheLinkedCommand();
    ASSERT_TRUE(command);
    EXPECT_FALSE(command->status()->isVisible());
    EXPECT_EQ(command->button()->text(), QStringLiteral("Instalar"));

    click(command);
    settle();
    // The running program is the test, not one named quib: a link to it
    // would not be the command.
    EXPECT_FALSE(QFileInfo(model.integrations.commandPath()).isSymLink());
    EXPECT_EQ(command->button()->text(), QStringLiteral("Instalar"));
    EXPECT_EQ(shownMessage(command), QStringLiteral("Não deu para criar %1: o programa em execução (%2) não se chama quib")
                                         .arg(model.integrations.commandPath(), *Integrations::runningExecutable()));
    EXPECT_EQ(shownMessage(row(hooksRow)), std::nullopt);
}

// A link to the running program at the command's path, whatever the name it
// leads to, is the command installed: the row offers to remove it, and
// removing takes the link away.
TEST_F(MessagesSettingsPageTest, TheCommandRowKnowsALinkToThisProgramAsInstalled)
{
    ASSERT_NO_FATAL_FAILURE(linkCommandTo(*Integrations::runningExecutable()));
    ActionRow *command = removeTheLinkedCommand();
    ASSERT_TRUE(command);
    EXPECT_TRUE(QFileInfo::exists(*Integrations::runningExecutable()));
    EXPECT_EQ(command->button()->text(), QStringLiteral("Instalar"));
    EXPECT_EQ(shownMessage(command), std::nullopt);
}

// `cmake --install` into ~/.local puts the program itself at the command's
// path: the row shows it installed without a button, since removing it is
// not Quib's to do (Remover could only fail). Once a link stands there
// instead, Remover is back.
TEST_F(MessagesSettingsPageTest, TheProgramItselfAtTheCommandsPathOffersNoRemoval)
{
    const QString path = model.integrations.commandPath();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    // The running program under the command's name, as an install puts it.
    if (::link(QFile::encodeName(*Integrations::runningExecutable()).constData(), QFile::encodeName(path).constData()) != 0) {
        if (errno == EXDEV)
            GTEST_SKIP() << "the home folder is on another file system than the test program: no hard link between them";
        FAIL() << std::strerror(errno);
    }
    open();
    ActionRow *command = row(QStringLiteral("Comando quib"));
    ASSERT_TRUE(command);
    EXPECT_EQ(shownStatus(command), QStringLiteral("Instalado em ~/.local/bin"));
    EXPECT_FALSE(command->button()->isVisible());

    ASSERT_TRUE(QFile::remove(path));
    ASSERT_NO_FATAL_FAILURE(linkCommandTo(*Integrations::runningExecutable()));
    model.integrations.refresh();
    settle();
    EXPECT_TRUE(command->button()->isVisible());
    EXPECT_EQ(command->button()->text(), QStringLiteral("Remover"));
}

// The failure shows in red under the row whose button failed, in the
// user's words, and nowhere else on the page; the next action clears it.
TEST_F(MessagesSettingsPageTest, AFailedConnectShowsItsMessageUnderItsRowUntilTheNextAction)
{
    linkCommandToAProgramNamedQuib();
    writeFile(settingsPath, "[\"not\", \"an object\"]");
    open();
    ActionRow *hooks = row(hooksRow);
    ASSERT_TRUE(hooks);
    EXPECT_EQ(shownMessage(hooks), std::nullopt);

    click(hooks);
    settle();
    const QString expected = QStringLiteral("Não deu para atualizar %1: o conteúdo não é um objeto JSON").arg(settingsPath);
    EXPECT_EQ(model.integrations.lastError(), expected);
    EXPECT_EQ(shownMessage(hooks), expected);
    EXPECT_EQ(hooks->message()->palette().color(QPalette::WindowText), AppColors::red());
    EXPECT_EQ(hooks->button()->text(), QStringLiteral("Conectar"));
    // Under the title, inside the row, left of the button.
    const QRect message = hooks->message()->geometry();
    EXPECT_GE(message.top(), hooks->title()->geometry().bottom());
    EXPECT_TRUE(hooks->rect().contains(message)) << "the row grows to hold it";
    EXPECT_LE(message.right(), hooks->button()->geometry().left());
    // Nothing else on the page says it.
    for (const QLabel *label : page->findChildren<QLabel *>()) {
        if (label != hooks->message() && label->isVisible()) {
            EXPECT_NE(label->text(), expected) << "a second copy";
        }
    }
    for (ActionRow *other : page->findChildren<ActionRow *>()) {
        if (other != hooks && other->message()->isVisible()) {
            EXPECT_NE(other->message()->palette().color(QPalette::WindowText), AppColors::red()) << other->title()->text().toStdString();
        }
    }
    // The red is drawn: the message's box holds reddish pixels.
    const QImage picture = hooks->grab().toImage();
    bool red = false;
    for (int y = message.top(); y <= message.bottom() && !red; ++y) {
        for (int x = message.left(); x <= message.right() && !red; ++x) {
            const QColor pixel = picture.pixelColor(x * picture.devicePixelRatio(), y * picture.devicePixelRatio());
            red = pixel.red() > 150 && pixel.green() < 110 && pixel.blue() < 110;
        }
    }
    EXPECT_TRUE(red);

    writeFile(settingsPath, "{}");
    click(hooks);
    settle();
    EXPECT_FALSE(model.integrations.lastError());
    EXPECT_EQ(shownMessage(hooks), std::nullopt);
    EXPECT_EQ(shownStatus(hooks), QStringLiteral("Conectado"));
}

// The status line's row stays while it shows its own failure, even when the
// failure means the status line can no longer be seen in the file.
TEST_F(MessagesSettingsPageTest, TheStatusLineRowStaysToShowItsFailure)
{
    writeFile(settingsPath, QStringLiteral(R"({"statusLine": {"type": "command", "command": "%1 claude-statusline"}})")
                                .arg(model.integrations.commandPath())
                                .toUtf8());
    open();
    ActionRow *statusLine = row(statusLineRow);
    ASSERT_TRUE(statusLine && statusLine->isVisible());

    writeFile(settingsPath, "{\"statusLine\": ");
    click(statusLine);
    settle();
    EXPECT_FALSE(model.integrations.statusLineConnected());
    EXPECT_TRUE(statusLine->isVisible());
    EXPECT_EQ(shownStatus(statusLine), std::nullopt) << "no longer known to be connected";
    EXPECT_EQ(shownMessage(statusLine), QStringLiteral("Não deu para atualizar %1: JSON inválido na posição 15").arg(settingsPath));
    EXPECT_EQ(shownMessage(row(hooksRow)), std::nullopt);

    // The next action's failure replaces it, under its own row, and the
    // status line's row goes.
    click(row(hooksRow));
    settle();
    EXPECT_FALSE(statusLine->isVisible());
    EXPECT_EQ(shownMessage(row(hooksRow)), model.integrations.lastError());
}

TEST_F(MessagesSettingsPageTest, TestarShowsTheDemoBannerWhateverTheAlertSettingsSay)
{
    preferences.externalAlerts.setValue(false);
    preferences.externalDuration.setValue(9);
    preferences.soundOnExternal.setValue(false);
    open();

    click(row(QStringLiteral("Ver como fica")));
    ASSERT_TRUE(model.banners.current());
    EXPECT_EQ(model.banners.current()->title, QStringLiteral("Claude"));
    EXPECT_EQ(model.banners.current()->duration, 9);
    EXPECT_TRUE(platform.soundPlayer.played().isEmpty()) << "no sound while Som is off";

    preferences.soundOnExternal.setValue(true);
    click(row(QStringLiteral("Ver como fica")));
    EXPECT_EQ(platform.soundPlayer.played(), QStringList{QStringLiteral("Bottle")});
}

TEST_F(MessagesSettingsPageTest, SwitchesAndSliderWriteTheSettingsAndFollowChangesMadeElsewhere)
{
    open();
    AccentSwitch *alerts = switchOf(QStringLiteral("Avisos de apps e scripts"));
    ASSERT_TRUE(alerts);
    EXPECT_TRUE(alerts->isChecked());
    QTest::mouseClick(alerts, Qt::LeftButton);
    EXPECT_FALSE(preferences.externalAlerts.value());
    EXPECT_EQ(stored(QStringLiteral("externalAlerts")), QJsonValue(false));

    // The frontmost switch is the same setting as the notifications page's.
    AccentSwitch *frontmost = switchOf(QStringLiteral("Não avisar se o app já estiver na frente"));
    ASSERT_TRUE(frontmost);
    preferences.externalSkipFrontmost.setValue(false);
    EXPECT_FALSE(frontmost->isChecked());

    auto *sound = rowTitled<ToggleRow>(QStringLiteral("Som"));
    ASSERT_TRUE(sound && sound->previewButton());
    QTest::mouseClick(sound->previewButton(), Qt::LeftButton);
    EXPECT_EQ(platform.soundPlayer.played(), QStringList{QStringLiteral("Bottle")});
    EXPECT_TRUE(preferences.soundOnExternal.value()) << "the preview leaves the switch alone";

    auto *duration = page->findChild<SliderRow *>();
    ASSERT_TRUE(duration);
    EXPECT_EQ(duration->valueText(), QStringLiteral("6s"));
    AccentSlider *slider = duration->slider();
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->width() - 1, slider->height() / 2));
    EXPECT_EQ(preferences.externalDuration.value(), 15);
    EXPECT_EQ(stored(QStringLiteral("externalDuration")), QJsonValue(15));
    EXPECT_EQ(duration->valueText(), QStringLiteral("15s"));
    preferences.externalDuration.setValue(3);
    EXPECT_EQ(duration->valueText(), QStringLiteral("3s"));

    auto *side = page->findChild<PickerRow *>();
    ASSERT_TRUE(side);
    EXPECT_EQ(side->menu()->currentText(), QStringLiteral("Os dois"));
    preferences.sideColumn.setValue(SideColumn::claude);
    EXPECT_EQ(side->menu()->currentText(), QStringLiteral("Claude"));
    EXPECT_EQ(side->menu()->count(), 3);
    EXPECT_EQ(side->menu()->itemText(0), QStringLiteral("Eventos e clima"));
    side->menu()->activated(0);
    EXPECT_EQ(stored(QStringLiteral("sideColumn")), QJsonValue(QStringLiteral("calendar")));
}

TEST_F(MessagesSettingsPageTest, TheUsageRowFollowsThePollerAndOffersThePermission)
{
    // A login the keyring gives only when the user may be asked, and which
    // holds no token: asking never reaches the network.
    platform.credentials.items.insert(ClaudeUsage::credentialsService, QByteArray("{}"));
    platform.credentials.lockedServices.append(ClaudeUsage::credentialsService);
    open();
    ActionRow *usage = row(usageRow);
    ActionRow *permission = row(permissionRow);
    ASSERT_TRUE(usage && permission);
    EXPECT_FALSE(usage->status()->isVisible());
    EXPECT_EQ(usage->button()->text(), QStringLiteral("Conectar"));
    EXPECT_FALSE(permission->isVisible());

    click(usage);
    EXPECT_TRUE(preferences.claudeUsageFromLogin.value());
    EXPECT_EQ(usage->button()->text(), QStringLiteral("Desconectar"));
    EXPECT_EQ(shownStatus(usage), QStringLiteral("Conectado")) << "the poller has not run yet";

    // What the app core does when the setting turns on.
    model.claudeUsage.setEnabled(true);
    EXPECT_EQ(shownStatus(usage), QStringLiteral("Aguardando sua permissão (botão abaixo)"));
    EXPECT_TRUE(permission->isVisible());

    click(permission);
    EXPECT_EQ(platform.credentials.reads.last(), Credentials::Interaction::allowed);
    EXPECT_EQ(shownStatus(usage), QStringLiteral("Entre no Claude Code para ver seus limites"));
    EXPECT_FALSE(permission->isVisible());

    click(usage);
    EXPECT_FALSE(preferences.claudeUsageFromLogin.value());
    EXPECT_FALSE(usage->status()->isVisible());
    EXPECT_EQ(usage->button()->text(), QStringLiteral("Conectar"));
    model.claudeUsage.setEnabled(false);
}

TEST_F(MessagesSettingsPageTest, TheStatusLineRowShowsOnlyWhileTheAgentRunsOurStatusLine)
{
    writeFile(settingsPath, QStringLiteral(R"({"statusLine": {"type": "command", "command": "%1 claude-statusline"}})")
                                .arg(model.integrations.commandPath())
                                .toUtf8());
    open();
    ActionRow *statusLine = row(statusLineRow);
    ASSERT_TRUE(statusLine);
    ASSERT_TRUE(model.integrations.statusLineConnected());
    EXPECT_TRUE(statusLine->isVisible());
    EXPECT_EQ(shownStatus(statusLine), QStringLiteral("Conectada"));

    click(statusLine);
    settle();
    EXPECT_FALSE(model.integrations.statusLineConnected());
    EXPECT_FALSE(statusLine->isVisible());
    EXPECT_FALSE(readJson(settingsPath).contains(QStringLiteral("statusLine")));
}

TEST_F(MessagesSettingsPageTest, TheFirstExampleCopiesItsCommandWithItsQuotes)
{
    open();
    const auto examples = page->findChildren<CommandExample *>();
    ASSERT_EQ(examples.size(), 3);
    QTest::mouseClick(examples[0]->copyButton(), Qt::LeftButton);
    EXPECT_EQ(platform.workspace.clipboard, QStringLiteral("quib notify \"Build terminou\""));
    EXPECT_TRUE(examples[0]->isCopied());
    EXPECT_FALSE(examples[1]->isCopied());
    platform.scheduler.advance(CopyConfirmation::duration);
    EXPECT_FALSE(examples[0]->isCopied());
}
