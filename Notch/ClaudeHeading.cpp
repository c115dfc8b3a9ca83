#include "Notch/ClaudeHeading.h"

#include "Notch/ClaudeUsageSection.h"
#include "Platform/Symbols.h"
#include "Shared/AppColors.h"
#include "Shared/Typography.h"

namespace ClaudeHeading {

namespace {

constexpr double markSize = 11;
constexpr double markSpacing = 6;

} // namespace

QFont titleFont()
{
    return Typography::systemFont(13.5, QFont::Medium);
}

std::pair<QRectF, QRectF> frames(double top, double height)
{
    const QRectF mark(0, top + (height - markSize) / 2, markSize, markSize);
    const double titleLeft = markSize + markSpacing;
    return {mark, QRectF(titleLeft, top, Typography::width(QStringLiteral("Claude"), titleFont()), height)};
}

void draw(QPainter &painter, const QRectF &mark, const QRectF &title)
{
    Symbols::draw(painter, mark, QStringLiteral("sparkle"), ClaudeUsageSection::claudeColor());
    Typography::drawLine(painter, title, QStringLiteral("Claude"), titleFont(), AppColors::white(0.9));
}

bool needsPermission(const ClaudeUsage::Status &status)
{
    return status.kind == ClaudeUsage::Status::Kind::needsPermission;
}

std::function<void()> clickAction(ClaudeUsage &usage)
{
    return [&usage] {
        if (needsPermission(usage.status()))
            usage.fetch(Credentials::Interaction::allowed);
    };
}

} // namespace ClaudeHeading
