#pragma once

#include "Shared/ClickableItem.h"

#include <functional>
#include <optional>

// The meeting button of an event row: "Entrar" on a capsule, green when the
// meeting is soon.
class JoinButton : public ClickableItem {
    Q_OBJECT
public:
    static constexpr double height = 22;
    static constexpr double horizontalPadding = 9;
    static constexpr double spacing = 4;
    static constexpr double symbolSize = 9;
    static constexpr double hoverBrightening = 0.08;

    JoinButton(std::optional<QString> provider, bool prominent, std::function<void()> action, QGraphicsItem *parent = nullptr);

    static QString help(const std::optional<QString> &provider);
    bool isProminent() const { return m_prominent; }
    double width() const;

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    bool m_prominent;
};
