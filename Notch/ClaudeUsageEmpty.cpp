#include "Notch/ClaudeUsageEmpty.h"

#include "Notch/ClaudeHeading.h"
#include "Notch/ClaudeUsageSection.h"
#include "Preferences/Preferences.h"
#include "Shared/AppColors.h"
#include "Shared/Typography.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <tuple>

namespace {

QFont messageFont() { return Typography::systemFont(11, QFont::Medium); }

} // namespace

ClaudeUsageEmpty::ClaudeUsageEmpty(ClaudeUsage &usage, Preferences &preferences, QGraphicsItem *parent)
    : ClickableItem(ClaudeHeading::clickAction(usage), parent)
    , m_usage(usage)
    , m_preferences(preferences)
{
    m_inputs.setBinding([this] { return std::pair(m_preferences.claudeUsageFromLogin.value(), m_usage.bindableStatus().value()); });
    m_inputsNotifier = m_inputs.addNotifier([this] { relayout(); });
    relayout();
}

ClaudeUsageEmpty::~ClaudeUsageEmpty() = default;

QString ClaudeUsageEmpty::message(bool usageFromLogin, const ClaudeUsage::Status &status)
{
    using Kind = ClaudeUsage::Status::Kind;
    if (!usageFromLogin)
        return QStringLiteral("Conecte em Ajustes › Avisos para ver seus limites");
    switch (status.kind) {
    case Kind::off:
    case Kind::loading:
    case Kind::ok:
        return QStringLiteral("Consultando os limites…");
    case Kind::noLogin:
        return QStringLiteral("Entre no Claude Code para ver seus limites");
    case Kind::expired:
        return QStringLiteral("Login do Claude Code expirado");
    case Kind::needsPermission:
        return QStringLiteral("Toque aqui para permitir o acesso ao login do Claude Code");
    case Kind::failed:
        return QStringLiteral("Não deu para consultar agora");
    }
    return {};
}

QString ClaudeUsageEmpty::message() const
{
    const auto [fromLogin, status] = m_inputs.value();
    return message(fromLogin, status);
}

ClaudeUsageEmpty::Layout ClaudeUsageEmpty::layout(const QString &message, bool needsPermission, double width)
{
    Layout layout;
    const double headerHeight = QFontMetricsF(ClaudeHeading::titleFont()).height();
    std::tie(layout.mark, layout.title) = ClaudeHeading::frames(0, headerHeight);
    // As many lines as the message needs.
    const QFontMetricsF metrics(messageFont());
    layout.messageLines = Typography::wrap(message, messageFont(), width, std::max(1, int(message.size())));
    layout.message = QRectF(0, headerHeight + spacing, width, metrics.height() * layout.messageLines.size());
    layout.messageColor = needsPermission ? ClaudeUsageSection::claudeColor() : AppColors::white(0.55);
    layout.height = layout.message.bottom();
    return layout;
}

void ClaudeUsageEmpty::setWidth(double width)
{
    if (width == m_width)
        return;
    m_width = width;
    relayout();
}

void ClaudeUsageEmpty::relayout()
{
    Layout next = layout(message(), ClaudeHeading::needsPermission(m_inputs.value().second), m_width);
    if (next == m_layout)
        return;
    const bool heightChanges = next.height != m_layout.height;
    prepareGeometryChange();
    m_layout = std::move(next);
    update();
    if (heightChanges)
        Q_EMIT heightChanged();
}

QRectF ClaudeUsageEmpty::boundingRect() const
{
    return QRectF(0, 0, m_width, m_layout.height);
}

void ClaudeUsageEmpty::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    ClaudeHeading::draw(*painter, m_layout.mark, m_layout.title);
    const double lineHeight = QFontMetricsF(messageFont()).height();
    for (int i = 0; i < m_layout.messageLines.size(); ++i) {
        const QRectF line(m_layout.message.left(), m_layout.message.top() + i * lineHeight, m_layout.message.width(), lineHeight);
        Typography::drawLine(*painter, line, m_layout.messageLines[i], messageFont(), m_layout.messageColor);
    }
    painter->restore();
}
