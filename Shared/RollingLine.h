#pragma once

#include "Shared/RollingText.h"
#include "Support/FrameAnimation.h"

#include <QString>

#include <functional>

// A one-line text whose changes roll (`RollingText`), held by the item that
// shows it: it keeps the text being left while the new one rolls in, and
// asks for a repaint at each change and each frame of the roll.
class RollingLine {
public:
    enum class Change { animated, immediate };

    RollingLine(Scheduler &scheduler, double duration, RollingText::Direction direction, std::function<void()> repaint);

    QString text() const { return m_text; }
    // An animated change rolls from the current text to `text`; an immediate
    // one shows it at once, ending a roll under way. Returns whether the
    // text changed (an equal one changes nothing).
    bool setText(const QString &text, Change change);
    // The text, or the roll's current frame, fitted to `rect`.
    void draw(QPainter &painter, const QRectF &rect, const QFont &font, const QColor &color, Qt::Alignment alignment) const;

private:
    RollingText::Direction m_direction;
    std::function<void()> m_repaint;
    QString m_text;
    QString m_previousText;
    FrameAnimation m_transition;
};
