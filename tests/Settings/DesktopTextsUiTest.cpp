#include "Platform/Linux/DesktopEnvironment.h"
#include "Settings/AccessibilityHint.h"
#include "Settings/FocusSettingsPage.h"
#include "Settings/NotificationsSettingsPage.h"
#include "Settings/SoundSettingsPage.h"
#include "SettingsFilePages.h"

#include <QLabel>

namespace {

const QStringList desktopNames{QStringLiteral("GNOME"), QStringLiteral("KDE"), QStringLiteral("Xfce"), QStringLiteral("MATE"), QStringLiteral("Cinnamon")};

// What each page tells on one desktop: fragments that must be in the text
// that names its notification switches, its do-not-disturb and its volume
// keys, and the desktop names the pages may mention.
struct DesktopCase {
    const char *session;
    QStringList messages;
    QStringList focus;
    QStringList volumeKeys;
    QStringList names;
};

class DesktopTextsTest : public SettingsFilePages {
protected:
    // Every text of `page`, shown or not (the list's note waits for the
    // notification monitor).
    static QStringList texts(const QWidget &page)
    {
        QStringList all;
        for (const QLabel *label : page.findChildren<QLabel *>())
            all.append(label->text());
        return all;
    }
    static bool mentions(const QStringList &texts, const QString &fragment)
    {
        return std::any_of(texts.begin(), texts.end(), [&](const QString &text) { return text.contains(fragment); });
    }
    static void expectMentions(const QStringList &texts, const QStringList &fragments, const QStringList &names)
    {
        for (const QString &fragment : fragments)
            EXPECT_TRUE(mentions(texts, fragment)) << "missing: " << fragment.toStdString() << "\nin: " << texts.join(u'\n').toStdString();
        for (const QString &name : desktopNames) {
            if (!names.contains(name))
                EXPECT_FALSE(mentions(texts, name)) << "names another desktop, " << name.toStdString();
        }
    }
};

} // namespace

// Each desktop's texts send the user to that desktop's own switches, in its
// settings' words, and name no other desktop; an unknown one is told of the
// system's settings and of GNOME's key, which Quib reads there.
TEST_F(DesktopTextsTest, EachDesktopIsToldItsOwnSwitches)
{
    const DesktopCase cases[] = {
        {"GNOME",
         {QStringLiteral("Com o Foco ativo (o Não perturbe do GNOME, em Configurações › Notificações)"), QStringLiteral("“Banners de notificação”"),
          QStringLiteral("para que só o GNOME o mostre")},
         {QStringLiteral("Avisa quando o Não perturbe do GNOME liga ou desliga"), QStringLiteral("show-banners")},
         {QStringLiteral("No GNOME, desative os atalhos de volume em Configurações › Teclado › Atalhos de teclado › Som e mídia.")},
         {QStringLiteral("GNOME")}},
        {"KDE",
         {QStringLiteral("O Quib não acompanha o Não incomodar do KDE Plasma"), QStringLiteral("“Mostrar em pop-up”"),
          QStringLiteral("para que só o KDE Plasma o mostre")},
         {QStringLiteral("Avisa quando o Foco liga ou desliga"), QStringLiteral("O Quib não acompanha o Não incomodar do KDE Plasma")},
         {QStringLiteral("No KDE Plasma, desative os atalhos de volume em Configurações do sistema › Atalhos › Controle de volume.")},
         {QStringLiteral("KDE")}},
        {"XFCE",
         {QStringLiteral("Com o Foco ativo (o Não incomode do Xfce, em Configurações › Notificações)"),
          QStringLiteral("desligue o app na aba Aplicativos de Configurações › Notificações (xfce4-notifyd-config)"),
          QStringLiteral("para que só o Xfce o mostre")},
         {QStringLiteral("Avisa quando o Não incomode do Xfce liga ou desliga"), QStringLiteral("/do-not-disturb do canal xfce4-notifyd")},
         {QStringLiteral("No Xfce, desative os atalhos de volume nas propriedades do Plug-in do PulseAudio"),
          QStringLiteral("“Habilitar teclas de atalho para o controle do volume”")},
         {QStringLiteral("Xfce")}},
        {"MATE",
         {QStringLiteral("O Quib não acompanha o Não perturbe do MATE"), QStringLiteral("O MATE também continua mostrando as notificações, e não as desliga por app")},
         {QStringLiteral("O Quib não acompanha o Não perturbe do MATE")},
         {QStringLiteral("No MATE, desative os atalhos de volume em Centro de controle › Atalhos de teclado › Som.")},
         {QStringLiteral("MATE")}},
        {"X-Cinnamon",
         {QStringLiteral("O Cinnamon também continua mostrando as notificações, e não as desliga por app")},
         {QStringLiteral("O Cinnamon não tem um Não perturbe que o Quib possa acompanhar")},
         {QStringLiteral("No Cinnamon, desative os atalhos de volume em Configurações do sistema › Teclado › Atalhos › Som e Mídia.")},
         {QStringLiteral("Cinnamon")}},
        {"sway",
         {QStringLiteral("Com o Foco ativo (o Não perturbe do GNOME), nada aparece no notch."),
          QStringLiteral("desligue os banners do app nos ajustes de notificações do sistema")},
         {QStringLiteral("O Não perturbe de outros ambientes não é visto.")},
         {QStringLiteral("Desative os atalhos delas nos ajustes de teclado do sistema.")},
         {QStringLiteral("GNOME")}},
    };
    // Another program holds the volume keys: the warning shows.
    platform.keyCapture.heldElsewhere.append(KeyCombination{Qt::Key_VolumeUp, Qt::NoModifier});
    model.permissions.refresh();
    for (const DesktopCase &c : cases) {
        SCOPED_TRACE(c.session);
        platform.workspace.guide = DesktopEnvironment::fromNames({QString::fromLatin1(c.session)}).guide();
        {
            auto page = shown(new NotificationsSettingsPage(model, nullptr));
            expectMentions(texts(*page), c.messages, c.names);
        }
        {
            auto page = shown(new FocusSettingsPage(model, nullptr));
            expectMentions(texts(*page), c.focus, c.names);
        }
        {
            auto page = shown(new SoundSettingsPage(model));
            const AccessibilityHint *hint = page->findChild<AccessibilityHint *>();
            ASSERT_NE(hint, nullptr);
            EXPECT_TRUE(hint->warning()->isVisible());
            expectMentions(texts(*hint->warning()), c.volumeKeys, c.names);
        }
    }
}
