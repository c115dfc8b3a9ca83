#include "Notch/ClaudeUsageEmpty.h"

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
    : ClaudeUsageBlock(usage, parent)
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
    const double headerHeight = QFontMetricsF(headingFont()).height();
    std::tie(layout.mark, layout.title) = headingFrames(0, headerHeight);
    // As many lines as the message needs.
    const QFontMetricsF metrics(messageFont());
    layout.messageLines = Typography::wrap(message, messageFont(), width, std::max(1, int(message.size())));
    layout.message = QRectF(0, headerHeight + spacing, width, metrics.height() * layout.messageLines.size());
    layout.messageColor = needsPermission ? claudeColor() : AppColors::white(0.55);
    layout.height = layout.message.bottom();
    return layout;
}

void ClaudeUsageEmpty::relayout()
{
    Layout next = layout(message(), needsPermission(m_inputs.value().second), width());
    if (next == m_layout)
        return;
    replaceLayout(next.height, [&] { m_layout = std::move(next); });
}

void ClaudeUsageEmpty::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    drawHeading(*painter, m_layout.mark, m_layout.title);
    const double lineHeight = QFontMetricsF(messageFont()).height();
    for (int i = 0; i < m_layout.messageLines.size(); ++i) {
        const QRectF line(m_layout.message.left(), m_layout.message.top() + i * lineHeight, m_layout.message.width(), lineHeight);
        Typography::drawLine(*painter, line, m_layout.messageLines[i], messageFont(), m_layout.messageColor);
    }
    painter->restore();
}
