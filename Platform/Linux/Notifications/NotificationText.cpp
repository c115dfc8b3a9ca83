#include "Platform/Linux/Notifications/NotificationText.h"

#include "Platform/Linux/Notifications/NotificationJournal.h"
#include "Support/Text.h"

#include <QHash>
#include <QRegularExpression>

QString NotificationText::plainText(const QString &body)
{
    // The tags the notification protocol allows, with their attributes
    // (quoted values may hold '>'); other text between angle brackets is
    // the body's own. A tag never spans another '<', and what it matched is
    // never tried again, so a hostile body costs little.
    static const QRegularExpression tags(QStringLiteral(R"(</?(?:b|i|u|a|img)(?:\s(?:[^<>"']|"[^"]*"|'[^']*')*+)?/?\s*>)"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression entities(QStringLiteral("&(?:(amp|lt|gt|quot|apos)|#([0-9]{1,7})|#[xX]([0-9a-fA-F]{1,6}));"));
    static const QHash<QString, QString> named{{QStringLiteral("amp"), QStringLiteral("&")}, {QStringLiteral("lt"), QStringLiteral("<")},
                                               {QStringLiteral("gt"), QStringLiteral(">")}, {QStringLiteral("quot"), QStringLiteral("\"")},
                                               {QStringLiteral("apos"), QStringLiteral("'")}};
    const QString text = QString(body).remove(tags);
    QString plain;
    qsizetype copied = 0;
    for (auto match = entities.globalMatch(text); match.hasNext();) {
        const QRegularExpressionMatch entity = match.next();
        QString character = named.value(entity.captured(1));
        if (character.isEmpty()) {
            const bool decimal = entity.hasCaptured(2);
            const uint code = (decimal ? entity.captured(2) : entity.captured(3)).toUInt(nullptr, decimal ? 10 : 16);
            // Not a character (nothing, a surrogate, past Unicode): left as written.
            if (const char32_t decoded = code; code > 0 && code <= QChar::LastValidCodePoint && !QChar::isSurrogate(code))
                character = QString::fromUcs4(&decoded, 1);
        }
        if (character.isEmpty())
            continue;
        plain += QStringView(text).mid(copied, entity.capturedStart() - copied);
        plain += character;
        copied = entity.capturedEnd();
    }
    plain += QStringView(text).mid(copied);
    return plain;
}

QString NotificationText::kept(const QString &text)
{
    return Text::prefixGraphemes(text, NotificationJournal::keptTextLength);
}
