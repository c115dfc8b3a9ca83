#include "Settings/MessagesSettingsPage.h"

#include "Notch/ClaudeUsageSection.h"
#include "Platform/Workspace.h"
#include "Root/AppModel.h"
#include "Settings/CommandExample.h"
#include "Settings/PickerRow.h"
#include "Settings/SettingsBinding.h"
#include "Settings/SettingsControls.h"
#include "Settings/SettingsValueText.h"
#include "Settings/SliderRow.h"
#include "Settings/ToggleRow.h"
#include "Shared/AppColors.h"

#include <QDir>
#include <QFileInfo>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The content of a row that never changes.
std::function<ActionRowContent()> fixedContent(const QString &title, const std::optional<QString> &status, const QString &button)
{
    return [content = ActionRowContent{title, status, button}] { return content; };
}

} // namespace

const QString MessagesSettingsPage::claudeAppBundleID = QStringLiteral("com.anthropic.claudefordesktop");

const QStringList MessagesSettingsPage::commandExamples{
    QStringLiteral("quib notify \"Build terminou\""),
    QStringLiteral("npm test; quib notify \"Testes acabaram\""),
    QStringLiteral("quib notify --title Deploy --body \"No ar\" --symbol checkmark.circle.fill --color green"),
};

MessagesSettingsPage::MessagesSettingsPage(AppModel &model, QWidget *parent)
    : SettingsPage(SettingsPageID::messages, parent)
    , m_model(model)
{
    // The connection rows show what is on the disk now, also after the
    // agent's file was edited by hand.
    m_model.integrations.refresh();

    addAlertsCard();
    addClaudeCodeSection();
    addClaudeUsageSection();
    addCommandSection();
}

void MessagesSettingsPage::addAlertsCard()
{
    Preferences &preferences = m_model.preferences;
    SettingsCard *card = addCard();
    ToggleRow::Options alertsIcon;
    alertsIcon.icon = QStringLiteral("bell.badge.fill");
    alertsIcon.iconColor = QColor::fromRgbF(0.2f, 0.62f, 0.95f);
    card->addRow(new ToggleRow(QStringLiteral("Avisos de apps e scripts"), bindingOf(preferences.externalAlerts), alertsIcon));
    card->addDivider();
    card->addRow(new SliderRow(QStringLiteral("Duração"), bindingOf(preferences.externalDuration), 2, 15, 1,
                               SettingsValueText::inWholeUnits(QStringLiteral("s"))));
    card->addDivider();
    ToggleRow::Options sound;
    sound.preview = [this] { m_model.sounds.play(Sounds::Kind::bottle); };
    card->addRow(new ToggleRow(QStringLiteral("Som"), bindingOf(preferences.soundOnExternal), sound));
    card->addDivider();
    ToggleRow::Options frontmost;
    frontmost.hint = QStringLiteral("Ex.: o Claude termina enquanto você olha para ele");
    card->addRow(new ToggleRow(QStringLiteral("Não avisar se o app já estiver na frente"), bindingOf(preferences.externalSkipFrontmost), frontmost));
}

void MessagesSettingsPage::addClaudeCodeSection()
{
    Integrations &integrations = m_model.integrations;
    addSectionLabel(QStringLiteral("Claude Code"));
    SettingsCard *card = addCard();
    card->addRow(new ActionRow(
        [this, &integrations] {
            return withError(claudeCodeRow(integrations.claudeConnected()),
                             errorOf({Integrations::Action::connectClaudeCode, Integrations::Action::disconnectClaudeCode}));
        },
        [&integrations] {
            // The state as it is now, not as the button was drawn.
            if (integrations.claudeConnected())
                integrations.disconnectClaudeCode();
            else
                integrations.connectClaudeCode();
        }));
    card->addDivider();
    card->addRow(new ActionRow(fixedContent(QStringLiteral("Ver como fica"), std::nullopt, QStringLiteral("Testar")), [this] { showDemo(); }));
    addText(QStringLiteral("Conectar adiciona dois hooks (Stop e Notification) em ~/.claude/settings.json; o resto do arquivo fica igual e uma "
                           "cópia do original é salva em settings.json.quib-backup. Clicar no aviso abre o app onde o Claude está rodando."));
}

void MessagesSettingsPage::addClaudeUsageSection()
{
    Preferences &preferences = m_model.preferences;
    ClaudeUsage &usage = m_model.claudeUsage;
    Integrations &integrations = m_model.integrations;
    addSectionLabel(QStringLiteral("Limites do Claude"));
    SettingsCard *card = addCard();
    card->addRow(new ActionRow(
        [this, &preferences] {
            const bool enabled = preferences.claudeUsageFromLogin.value();
            return claudeUsageRow(enabled, enabled ? claudeUsageStatus() : QString());
        },
        // The app core starts or stops the poller when the setting changes.
        [&preferences] { preferences.claudeUsageFromLogin.setValue(!preferences.claudeUsageFromLogin.value()); }));

    const auto showsPermission = [&preferences, &usage] { return showsPermissionRow(preferences.claudeUsageFromLogin.value(), usage.status()); };
    QWidget *permissionDivider = card->addDivider();
    auto *permission = new ActionRow(fixedContent(QStringLiteral("O chaveiro precisa da sua permissão para o Quib ler o login do Claude Code"), std::nullopt,
                                                  QStringLiteral("Permitir acesso")),
                                     [&usage] { usage.fetch(Credentials::Interaction::allowed); });
    card->addRow(permission);
    showWhile(permissionDivider, showsPermission);
    showWhile(permission, showsPermission);

    card->addDivider();
    card->addRow(new PickerRow(QStringLiteral("No notch aberto, embaixo do dia"),
                               {QStringLiteral("Eventos e clima"), QStringLiteral("Claude"), QStringLiteral("Os dois")},
                               indexBindingOf(preferences.sideColumn, {SideColumn::calendar, SideColumn::claude, SideColumn::both}),
                               QStringLiteral("sparkle")));

    const auto statusLineError = [this] { return errorOf({Integrations::Action::disconnectStatusLine}); };
    const auto showsStatusLine = [&integrations, statusLineError] { return integrations.statusLineConnected() || statusLineError(); };
    QWidget *statusLineDivider = card->addDivider();
    auto *statusLine = new ActionRow(
        [&integrations, statusLineError] { return withError(statusLineRow(integrations.statusLineConnected()), statusLineError()); },
        [&integrations] { integrations.disconnectStatusLine(); });
    card->addRow(statusLine);
    showWhile(statusLineDivider, showsStatusLine);
    showWhile(statusLine, showsStatusLine);

    addText(QStringLiteral("Usa o login do Claude Code (VS Code, app ou terminal) para consultar na Anthropic o mesmo uso que o /usage mostra, a "
                           "cada minuto e ao abrir o notch. O Quib lê o login em ~/.claude/.credentials.json ou no chaveiro da sessão, e nunca "
                           "pede a senha do chaveiro sozinho: quando precisar, aparece aqui o botão Permitir acesso (o chaveiro pede a senha uma "
                           "vez). O token fica só na memória, vai só para a Anthropic e nunca é renovado pelo Quib. Para planos Pro, Max e Ultra."));
}

void MessagesSettingsPage::addCommandSection()
{
    Integrations &integrations = m_model.integrations;
    addSectionLabel(QStringLiteral("Linha de comando"));
    SettingsCard *card = addCard();
    // The app's PATH is the session's, and it does not change while it runs.
    const bool onPath = isOnPath(QFileInfo(integrations.commandPath()).path(), qEnvironmentVariable("PATH"));
    card->addRow(new ActionRow(
        [this, &integrations, onPath] {
            const CommandInPlace command = !integrations.commandInstalled() ? CommandInPlace::none
                : integrations.commandIsProgram()                            ? CommandInPlace::program
                                                                             : CommandInPlace::link;
            return withError(commandRow(command, onPath), errorOf({Integrations::Action::installCommand, Integrations::Action::uninstallCommand}));
        },
        [&integrations] {
            if (integrations.commandInstalled())
                integrations.uninstallCommand();
            else
                integrations.installCommand();
        }));
    card->addDivider();
    auto *examples = new QWidget;
    auto *column = new QVBoxLayout(examples);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(6);
    for (const QString &command : commandExamples)
        column->addWidget(new CommandExample(command, m_model.services().workspace, m_model.services().scheduler, examples));
    card->addRow(examples);
}

QString MessagesSettingsPage::claudeUsageStatus(const ClaudeUsage::Status &status, const std::optional<ClaudeUsageWindow> &fiveHour,
                                                const std::optional<ClaudeUsageWindow> &sevenDay, const QDateTime &now)
{
    using Kind = ClaudeUsage::Status::Kind;
    const bool hasData = fiveHour || sevenDay;
    if (status.kind == Kind::loading)
        return QStringLiteral("Consultando…");
    if (status.kind == Kind::noLogin)
        return QStringLiteral("Entre no Claude Code para ver seus limites");
    if (!hasData) {
        switch (status.kind) {
        case Kind::expired:
            return QStringLiteral("Login do Claude Code expirado: use o Claude Code para renovar");
        case Kind::needsPermission:
            return QStringLiteral("Aguardando sua permissão (botão abaixo)");
        case Kind::failed:
            return QStringLiteral("Não deu para consultar: ") + status.message;
        default:
            return QStringLiteral("Conectado");
        }
    }
    QStringList parts;
    // A window whose reset time has passed counts as 0 % until the next poll.
    if (const auto shown = ClaudeUsageSection::displayed(fiveHour, now))
        parts.append(QStringLiteral("5 horas ") + ClaudeUsageSection::percentText(shown->used));
    if (const auto shown = ClaudeUsageSection::displayed(sevenDay, now))
        parts.append(QStringLiteral("semana ") + ClaudeUsageSection::percentText(shown->used));
    return QStringLiteral("Conectado · ") + parts.join(QStringLiteral(" · "));
}

QString MessagesSettingsPage::claudeUsageStatus() const
{
    const ClaudeUsage &usage = m_model.claudeUsage;
    return claudeUsageStatus(usage.status(), usage.fiveHour(), usage.sevenDay(), m_model.services().scheduler.now());
}

ActionRowContent MessagesSettingsPage::claudeCodeRow(bool connected)
{
    const QString title = QStringLiteral("Avisar quando o Claude terminar ou precisar de você");
    if (connected)
        return {title, QStringLiteral("Conectado"), QStringLiteral("Desconectar")};
    return {title, std::nullopt, QStringLiteral("Conectar")};
}

ActionRowContent MessagesSettingsPage::claudeUsageRow(bool enabled, const QString &status)
{
    const QString title = QStringLiteral("Mostrar os limites de 5 horas e da semana");
    if (enabled)
        return {title, status, QStringLiteral("Desconectar")};
    return {title, std::nullopt, QStringLiteral("Conectar")};
}

ActionRowContent MessagesSettingsPage::commandRow(CommandInPlace command, bool onPath)
{
    const QString title = QStringLiteral("Comando quib");
    if (command == CommandInPlace::none)
        return {title, std::nullopt, QStringLiteral("Instalar")};
    // The program itself is removed by whoever installed it, not from here.
    ActionRowContent row{title, QStringLiteral("Instalado em ~/.local/bin"),
                         command == CommandInPlace::link ? QStringLiteral("Remover") : QString()};
    if (!onPath)
        row.message = ActionRowContent::Message{QStringLiteral("~/.local/bin não está no PATH desta sessão: o terminal não acha o comando quib."),
                                                ActionRowContent::Tone::warning};
    return row;
}

ActionRowContent MessagesSettingsPage::statusLineRow(bool connected)
{
    const QString title = QStringLiteral("Barra de status do claude no terminal");
    if (connected)
        return {title, QStringLiteral("Conectada"), QStringLiteral("Desconectar")};
    return {title, std::nullopt, QStringLiteral("Desconectar")};
}

ActionRowContent MessagesSettingsPage::withError(ActionRowContent content, const std::optional<QString> &error)
{
    if (error)
        content.message = ActionRowContent::Message{*error, ActionRowContent::Tone::failure};
    return content;
}

std::optional<QString> MessagesSettingsPage::errorOf(std::initializer_list<Integrations::Action> actions) const
{
    const Integrations &integrations = m_model.integrations;
    const std::optional<Integrations::Action> failed = integrations.lastErrorAction();
    if (!failed || std::find(actions.begin(), actions.end(), *failed) == actions.end())
        return std::nullopt;
    return integrations.lastError();
}

bool MessagesSettingsPage::isOnPath(const QString &folder, const QString &path)
{
    const QString wanted = QDir::cleanPath(folder);
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    for (const QString &entry : path.split(u':', Qt::SkipEmptyParts)) {
        // A relative entry is relative to wherever a shell stands: not this folder.
        if (QDir::isRelativePath(entry))
            continue;
        if (QDir::cleanPath(entry) == wanted || (!canonical.isEmpty() && QFileInfo(entry).canonicalFilePath() == canonical))
            return true;
    }
    return false;
}

bool MessagesSettingsPage::showsPermissionRow(bool enabled, const ClaudeUsage::Status &status)
{
    return enabled && status.kind == ClaudeUsage::Status::Kind::needsPermission;
}

NotchBanner MessagesSettingsPage::demoBanner(const Workspace &workspace, double duration)
{
    NotchBanner banner;
    banner.title = QStringLiteral("Claude");
    if (const auto url = workspace.urlForApplication(claudeAppBundleID))
        banner.title = workspace.displayName(*url).remove(QStringLiteral(".app"));
    banner.body = QStringLiteral("Quib · Os avisos do Claude Code vão aparecer assim.");
    banner.color = AppColors::accent();
    // A click on the banner activates or opens the agent's app.
    banner.appBundleID = claudeAppBundleID;
    banner.duration = duration;
    return banner;
}

void MessagesSettingsPage::showDemo()
{
    // Shown whatever the alert settings say: it is what the user asked for.
    m_model.banners.show(demoBanner(m_model.services().workspace, m_model.preferences.externalDuration.value()));
    if (m_model.preferences.soundOnExternal.value())
        m_model.sounds.play(Sounds::Kind::bottle);
}
