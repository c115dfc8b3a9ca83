#include "Notch/ClaudeUsageBlock.h"

#include "Platform/Symbols.h"
#include "Shared/AppColors.h"
#include "Shared/Typography.h"

namespace {

constexpr double markSize = 11;
constexpr double markSpacing = 6;

} // namespace

QColor ClaudeUsageBlock::claudeColor()
{
    static const QColor color = QColor::fromRgbF(0.85f, 0.47f, 0.34f, 1);
    return color;
}

QFont ClaudeUsageBlock::headingFont()
{
    return Typography::systemFont(13.5, QFont::Medium);
}

std::pair<QRectF, QRectF> ClaudeUsageBlock::headingFrames(double top, double height)
{
    const QRectF mark(0, top + (height - markSize) / 2, markSize, markSize);
    const double titleLeft = markSize + markSpacing;
    return {mark, QRectF(titleLeft, top, Typography::width(QStringLiteral("Claude"), headingFont()), height)};
}

bool ClaudeUsageBlock::needsPermission(const ClaudeUsage::Status &status)
{
    return status.kind == ClaudeUsage::Status::Kind::needsPermission;
}

ClaudeUsageBlock::ClaudeUsageBlock(ClaudeUsage &usage, QGraphicsItem *parent)
    : ClickableItem(
          [&usage] {
              if (needsPermission(usage.status()))
                  usage.fetch(Credentials::Interaction::allowed);
          },
          parent)
{
}

ClaudeUsageBlock::~ClaudeUsageBlock() = default;

void ClaudeUsageBlock::setWidth(double width)
{
    if (width == m_width)
        return;
    m_width = width;
    relayout();
}

QRectF ClaudeUsageBlock::boundingRect() const
{
    return QRectF(0, 0, m_width, height());
}

void ClaudeUsageBlock::drawHeading(QPainter &painter, const QRectF &mark, const QRectF &title)
{
    Symbols::draw(painter, mark, QStringLiteral("sparkle"), claudeColor());
    Typography::drawLine(painter, title, QStringLiteral("Claude"), headingFont(), AppColors::white(0.9));
}

void ClaudeUsageBlock::replaceLayout(double nextHeight, const std::function<void()> &replace)
{
    const bool heightChanges = nextHeight != height();
    prepareGeometryChange();
    replace();
    update();
    if (heightChanges)
        Q_EMIT heightChanged();
}
