#include "Platform/Linux/Notifications/NotificationText.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

// Bodies may carry the markup the notification protocol allows; the journal
// keeps what a plain-text banner shows.
TEST(NotificationText, KeepsBodiesAsPlainText)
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
        EXPECT_EQ(NotificationText::plainText(testCase.body), testCase.plain) << testCase.name;
}
