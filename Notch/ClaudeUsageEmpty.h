#pragma once

#include "Notch/ClaudeUsageBlock.h"

#include <QColor>
#include <QProperty>
#include <QPropertyNotifier>
#include <QStringList>

#include <utility>

class Preferences;

// What the calendar column shows in place of the usage-limit card while
// there is no usage data: the agent's mark and why there is nothing, which
// asks for the login's permission on a click when that is what is missing.
class ClaudeUsageEmpty : public ClaudeUsageBlock {
    Q_OBJECT
public:
    static constexpr double spacing = 3;

    struct Layout {
        QRectF mark;
        QRectF title;
        QStringList messageLines;
        QRectF message;
        QColor messageColor;
        double height = 0;

        bool operator==(const Layout &) const = default;
    };

    ClaudeUsageEmpty(ClaudeUsage &usage, Preferences &preferences, QGraphicsItem *parent = nullptr);
    ~ClaudeUsageEmpty() override;

    static QString message(bool usageFromLogin, const ClaudeUsage::Status &status);
    QString message() const;

    static Layout layout(const QString &message, bool needsPermission, double width);

    double height() const override { return m_layout.height; }
    Layout layout() const { return m_layout; }

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    void relayout() override;

    ClaudeUsage &m_usage;
    Preferences &m_preferences;
    QProperty<std::pair<bool, ClaudeUsage::Status>> m_inputs;
    QPropertyNotifier m_inputsNotifier;
    Layout m_layout;
};
