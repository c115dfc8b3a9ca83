#pragma once

#include "Shared/ClickableItem.h"

#include <functional>

// A small round symbol button with a tooltip.
class SmallIconButton : public ClickableItem {
    Q_OBJECT
public:
    static constexpr double side = 22;
    static constexpr double symbolSize = 9.5;

    SmallIconButton(QString symbol, const QString &help, std::function<void()> action, QGraphicsItem *parent = nullptr);

    QString symbol() const { return m_symbol; }

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    QString m_symbol;
};
