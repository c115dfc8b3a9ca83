#pragma once

#include "Agent/ClaudeUsage.h"
#include "Shared/ClickableItem.h"

#include <QFont>

#include <functional>
#include <utility>

// The usage part of the calendar column, as the agent's usage-limit card or
// the placeholder standing in for it: as wide as the column and as tall as
// what it shows, headed by the agent's mark and name on one line. A click
// asks for the login's permission when that is what is missing.
class ClaudeUsageBlock : public ClickableItem {
    Q_OBJECT
public:
    // The agent's accent colour, shared with the settings.
    static QColor claudeColor();
    static QFont headingFont();
    // The mark and the name on one line of `height` from `top`.
    static std::pair<QRectF, QRectF> headingFrames(double top, double height);
    static bool needsPermission(const ClaudeUsage::Status &status);

    ~ClaudeUsageBlock() override;

    void setWidth(double width);
    double width() const { return m_width; }
    virtual double height() const = 0;

    QRectF boundingRect() const override;

Q_SIGNALS:
    void heightChanged();

protected:
    ClaudeUsageBlock(ClaudeUsage &usage, QGraphicsItem *parent);

    static void drawHeading(QPainter &painter, const QRectF &mark, const QRectF &title);
    // Lays the block out again for its width and what it shows.
    virtual void relayout() = 0;
    // Takes a layout `nextHeight` tall that differs from the one drawn:
    // `replace` stores it after the geometry change is announced and before
    // the repaint; a new height is signalled last, for the column to follow.
    void replaceLayout(double nextHeight, const std::function<void()> &replace);

private:
    double m_width = 0;
};
