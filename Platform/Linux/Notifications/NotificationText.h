#pragma once

#include <QString>

// The texts of a notification as the journal keeps them: plain, and
// bounded.
class NotificationText {
public:
    // A body as plain text: the tags the notification protocol allows (b,
    // i, u, a, img) removed and character entities decoded; other text in
    // angle brackets is the body's own.
    static QString plainText(const QString &body);
    // The first NotificationJournal::keptTextLength user-perceived
    // characters of `text`.
    static QString kept(const QString &text);
};
