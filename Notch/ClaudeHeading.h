#pragma once

#include "Agent/ClaudeUsage.h"

#include <QFont>
#include <QRectF>

#include <functional>
#include <utility>

class QPainter;

// What the agent's usage-limit card and the placeholder standing in for it
// share: their heading, the agent's mark and name on one line, and their
// click, which asks for the login's permission when that is what is missing.
namespace ClaudeHeading {

QFont titleFont();
// The mark and the name on one line of `height` from `top`.
std::pair<QRectF, QRectF> frames(double top, double height);
void draw(QPainter &painter, const QRectF &mark, const QRectF &title);

bool needsPermission(const ClaudeUsage::Status &status);
// What a click on the card or the placeholder does.
std::function<void()> clickAction(ClaudeUsage &usage);

} // namespace ClaudeHeading
