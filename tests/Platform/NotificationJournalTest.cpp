#include "Platform/Fake/FakeWorkspace.h"
#include "Platform/Linux/NotificationJournal.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

TEST(NotificationJournal, IdentifiesTheSendingApplication)
{
    FakeWorkspace workspace;
    workspace.installed.insert(QStringLiteral("org.example.Mail"), {QStringLiteral("/apps/org.example.Mail.desktop"), QStringLiteral("Correio")});
    workspace.processes.insert(77, {1, Workspace::RunningApplication{77, QStringLiteral("org.example.Chat"), QStringLiteral("Conversa"), true}});
    const auto call = [](const QString &appName, const QString &desktopEntry, qint64 processIdentifier) {
        NotificationJournal::Call call;
        call.appName = appName;
        call.desktopEntry = desktopEntry;
        call.processIdentifier = processIdentifier;
        return call;
    };
    struct Case {
        const char *name;
        NotificationJournal::Call call;
        QString expected;
    };
    const Case cases[] = {
        {"DesktopEntryHintFirst", call(QStringLiteral("org.example.Mail"), QStringLiteral("org.example.Notes"), 77), QStringLiteral("org.example.Notes")},
        {"DesktopEntryHintWithItsSuffix", call(QString(), QStringLiteral("org.example.Notes.desktop"), 0), QStringLiteral("org.example.Notes")},
        {"InstalledApplicationName", call(QStringLiteral("org.example.Mail"), QString(), 77), QStringLiteral("org.example.Mail")},
        {"SendingProcess", call(QStringLiteral("Conversa"), QString(), 77), QStringLiteral("org.example.Chat")},
        {"ApplicationNameAsGiven", call(QStringLiteral("Conversa"), QString(), 78), QStringLiteral("Conversa")},
        {"NothingKnown", call(QString(), QString(), 0), QString()},
        {"HintThatClimbsOutNamesNothing", call(QStringLiteral("Conversa"), QStringLiteral("../../../../tmp/x"), 77), QStringLiteral("org.example.Chat")},
        {"HintWithAPathNamesNothing", call(QStringLiteral("org.example.Mail"), QStringLiteral("/tmp/x.desktop"), 0), QStringLiteral("org.example.Mail")},
        {"HintTooLongForAFileNameNamesNothing", call(QStringLiteral("org.example.Mail"), QString(300, u'a'), 0), QStringLiteral("org.example.Mail")},
        {"ApplicationNameKeptCutAsTheTexts", call(QString(20000, u'x'), QString(), 0), QString(NotificationJournal::keptTextLength, u'x')},
    };
    for (const Case &testCase : cases)
        EXPECT_EQ(NotificationJournal::identifier(testCase.call, workspace), testCase.expected) << testCase.name;
}


// Bodies may carry the markup the notification protocol allows; the journal
// keeps what a plain-text banner shows.
TEST(NotificationJournal, KeepsBodiesAsPlainText)
{
    struct Case {
        const char *name;
        QString body;
        QString plain;
    };
    const Case cases[] = {
        {"BoldAndEntity", QStringLiteral("Texto com <b>negrito</b> &amp; entidade"), QStringLiteral("Texto com negrito & entidade")},
        {"ItalicAndUnderline", QStringLiteral("<i>itálico</i> e <u>sublinhado</u>"), QStringLiteral("itálico e sublinhado")},
        {"TagsInCapitals", QStringLiteral("<B>Forte</B> <I >inclinado</I>"), QStringLiteral("Forte inclinado")},
        {"Link", QStringLiteral(R"(Veja <a href="https://example.org/?a=1&amp;b=2">o link</a>)"), QStringLiteral("Veja o link")},
        {"QuotedGreaterThan", QStringLiteral("<a href='x>y'>aspas</a>"), QStringLiteral("aspas")},
        {"Image", QStringLiteral(R"(<img src="file:///tmp/foto.png" alt="foto"/>Foto nova)"), QStringLiteral("Foto nova")},
        {"EscapedTagIsText", QStringLiteral("&lt;b&gt; não é marcação"), QStringLiteral("<b> não é marcação")},
        {"QuotesAndApostrophes", QStringLiteral("&quot;Oi&quot;, &apos;tchau&apos;"), QStringLiteral("\"Oi\", 'tchau'")},
        {"NumericEntities", QStringLiteral("caf&#233; caf&#xE9; &#x1F600;"), QStringLiteral("café café 😀")},
        {"NotCharacters", QStringLiteral("&#0; &#xD800; &#x110000; &nbsp; &amp sem ponto"), QStringLiteral("&#0; &#xD800; &#x110000; &nbsp; &amp sem ponto")},
        {"ComparisonsAreText", QStringLiteral("a < b e c > d, <3"), QStringLiteral("a < b e c > d, <3")},
        {"OtherTagsAreText", QStringLiteral("<bold>x</bold> <script>y</script>"), QStringLiteral("<bold>x</bold> <script>y</script>")},
        {"UnclosedTagIsText", QStringLiteral("<a href=\"x\" sem fim"), QStringLiteral("<a href=\"x\" sem fim")},
    };
    for (const Case &testCase : cases)
        EXPECT_EQ(NotificationJournal::plainText(testCase.body), testCase.plain) << testCase.name;
}
