#include "Notch/JoinButton.h"

#include "Platform/Symbols.h"
#include "Shared/AppColors.h"
#include "Shared/Typography.h"

#include <QPainter>

#include <algorithm>

namespace {

QFont joinFont() { return Typography::systemFont(11, QFont::DemiBold); }

QColor brightened(const QColor &color, double amount)
{
    return QColor::fromRgbF(float(std::min(1.0, color.redF() + amount)), float(std::min(1.0, color.greenF() + amount)),
                            float(std::min(1.0, color.blueF() + amount)), color.alphaF());
}

} // namespace

JoinButton::JoinButton(std::optional<QString> provider, bool prominent, std::function<void()> action, QGraphicsItem *parent)
    : ClickableItem(std::move(action), parent)
    , m_prominent(prominent)
{
    setToolTip(help(provider));
}

QString JoinButton::help(const std::optional<QString> &provider)
{
    return provider ? QStringLiteral("Entrar no ") + *provider : QStringLiteral("Entrar na chamada");
}

double JoinButton::width() const
{
    return horizontalPadding + symbolSize + spacing + Typography::width(QStringLiteral("Entrar"), joinFont()) + horizontalPadding;
}

QRectF JoinButton::boundingRect() const
{
    return QRectF(0, 0, width(), height);
}

void JoinButton::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const double brighten = isHovering() ? hoverBrightening : 0;
    const QColor fill = brightened(m_prominent ? QColor::fromRgbF(0.25f, 0.85f, 0.45f) : AppColors::white(0.14), brighten);
    const QColor ink = brightened(m_prominent ? QColor(Qt::black) : QColor(Qt::white), brighten);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(fill);
    painter->drawRoundedRect(boundingRect(), height / 2, height / 2);
    const QRectF symbol(horizontalPadding, (height - symbolSize) / 2, symbolSize, symbolSize);
    Symbols::draw(*painter, symbol, QStringLiteral("video.fill"), ink);
    const double textLeft = symbol.right() + spacing;
    Typography::drawLine(*painter, QRectF(textLeft, 0, width() - textLeft - horizontalPadding + 1, height), QStringLiteral("Entrar"), joinFont(),
                         ink);
    painter->restore();
}
