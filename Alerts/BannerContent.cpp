#include "Alerts/BannerContent.h"

#include "Alerts/BannerCenter.h"
#include "Alerts/CloseButton.h"
#include "Platform/Symbols.h"
#include "Platform/Workspace.h"
#include "Shared/Typography.h"

#include <QFontMetricsF>
#include <QGraphicsSceneMouseEvent>
#include <QHash>
#include <QPainter>
#include <QSet>

#include <algorithm>

namespace {

QFont titleFont()
{
    return Typography::systemFont(13, QFont::DemiBold);
}

QFont bodyFont()
{
    return Typography::systemFont(12);
}

// Icon, text and a spacer in a row: the width left to the text.
double textWidthBeside(double iconWidth, double width)
{
    const double rowWidth = std::max(0.0, width - BannerContent::leadingPadding - BannerContent::trailingPadding);
    return std::max(0.0, rowWidth - iconWidth - 2 * BannerContent::spacing);
}

} // namespace

// The banner's icon: the application's icon, or a round badge with the
// banner's symbol ("bell.fill" when it has none). A symbol always wins over
// the application's icon. The badge shows until the application's icon
// comes; then the icon says so (iconArrived), as its size changes.
class BannerIcon : public QGraphicsObject {
    Q_OBJECT
public:
    static constexpr double applicationIconSide = 34;
    static constexpr double badgeSide = 32;
    static constexpr double badgeSymbolSize = 14;

    BannerIcon(Workspace &workspace, QGraphicsItem *parent)
        : QGraphicsObject(parent)
        , m_workspace(workspace)
    {
    }

    void setBanner(const NotchBanner &banner)
    {
        prepareGeometryChange();
        m_symbol = banner.symbol.value_or(QStringLiteral("bell.fill"));
        m_color = banner.color;
        m_image.reset();
        m_application = banner.symbol ? std::nullopt : banner.appBundleID;
        if (m_application)
            m_image = icon(*m_application);
        update();
    }

    QSizeF size() const
    {
        const double side = m_image ? applicationIconSide : badgeSide;
        return QSizeF(side, side);
    }

    QRectF boundingRect() const override { return QRectF(QPointF(), size()); }

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->setRenderHint(QPainter::Antialiasing);
        if (m_image) {
            painter->drawImage(boundingRect(), *m_image);
        } else {
            QColor circle = m_color;
            circle.setAlphaF(0.22f);
            painter->setPen(Qt::NoPen);
            painter->setBrush(circle);
            painter->drawEllipse(boundingRect());
            const QPointF centre = boundingRect().center();
            const QRectF symbolBox(centre.x() - badgeSymbolSize / 2, centre.y() - badgeSymbolSize / 2, badgeSymbolSize, badgeSymbolSize);
            Symbols::draw(*painter, symbolBox, m_symbol, m_color);
        }
        painter->restore();
    }

Q_SIGNALS:
    void iconArrived();

private:
    // Icons by bundle identifier, kept for the life of the process: the
    // banner view lays out again on every change. A miss is not kept (the
    // application may be installed later).
    static QHash<QString, QImage> &cache()
    {
        static QHash<QString, QImage> icons;
        return icons;
    }

    // The icon of the application with that bundle identifier when it is
    // known; asked for otherwise, once until it comes.
    std::optional<QImage> icon(const QString &bundleIdentifier)
    {
        if (!cache().contains(bundleIdentifier) && !m_asked.contains(bundleIdentifier))
            ask(bundleIdentifier);
        // The answer may have come at once.
        const auto it = cache().constFind(bundleIdentifier);
        return it != cache().constEnd() ? std::optional<QImage>(*it) : std::nullopt;
    }

    void ask(const QString &bundleIdentifier)
    {
        const auto url = m_workspace.urlForApplication(bundleIdentifier);
        if (!url)
            return;
        m_asked.insert(bundleIdentifier);
        m_workspace.iconForApplication(*url, this, [this, bundleIdentifier](const QImage &image) {
            m_asked.remove(bundleIdentifier);
            // An entry without a usable icon keeps the badge, like an
            // unknown one.
            if (image.isNull())
                return;
            cache().insert(bundleIdentifier, image);
            if (m_application != bundleIdentifier)
                return;
            prepareGeometryChange();
            m_image = image;
            update();
            Q_EMIT iconArrived();
        });
    }

    Workspace &m_workspace;
    QString m_symbol;
    QColor m_color;
    std::optional<QString> m_application;
    std::optional<QImage> m_image;
    // Applications whose icon was asked for and has not come yet.
    QSet<QString> m_asked;
};

BannerContent::BannerContent(BannerCenter &banners, Workspace &workspace, double notchHeight, QGraphicsItem *parent)
    : QGraphicsObject(parent)
    , m_banners(banners)
    , m_notchHeight(notchHeight)
    , m_icon(new BannerIcon(workspace, this))
    , m_closeButton(new CloseButton([this] { m_banners.dismiss(); }, this))
{
    setAcceptedMouseButtons(Qt::LeftButton);
    connect(m_icon, &BannerIcon::iconArrived, this, &BannerContent::place);
    m_currentNotifier = m_banners.bindableCurrent().addNotifier([this] { relayout(); });
    relayout();
}

BannerContent::~BannerContent() = default;

void BannerContent::setSize(const QSizeF &size)
{
    if (size == m_size)
        return;
    prepareGeometryChange();
    m_size = size;
    relayout();
}

BannerContent::Layout BannerContent::layout(const NotchBanner &banner, const QSizeF &iconSize, const QSizeF &size, double notchHeight)
{
    const QFontMetricsF titleMetrics(titleFont());
    const QFontMetricsF bodyMetrics(bodyFont());

    // Icon, text and a spacer in a row below the notch; the spacer keeps
    // one gap of its own before it.
    const double rowLeft = leadingPadding;
    const double rowTop = notchHeight + topPadding;
    const double textLeft = rowLeft + iconSize.width() + spacing;
    const double textWidth = textWidthBeside(iconSize.width(), size.width());

    Layout layout;
    layout.bodyLines = Typography::wrap(banner.body, bodyFont(), textWidth, banner.maximumBodyLines);
    const double titleHeight = titleMetrics.height();
    const double bodyHeight = layout.bodyLines.isEmpty() ? 0 : bodyMetrics.height() + (layout.bodyLines.size() - 1) * bodyMetrics.lineSpacing();
    constexpr double lineGap = 1;
    const double textHeight = titleHeight + (layout.bodyLines.isEmpty() ? 0 : lineGap + bodyHeight);
    const double rowHeight = std::max(iconSize.height(), textHeight);

    layout.icon = QRectF(QPointF(rowLeft, rowTop + (rowHeight - iconSize.height()) / 2), iconSize);
    const double textTop = rowTop + (rowHeight - textHeight) / 2;
    layout.title = QRectF(textLeft, textTop, textWidth, titleHeight);
    if (!layout.bodyLines.isEmpty())
        layout.body = QRectF(textLeft, layout.title.bottom() + lineGap, textWidth, bodyHeight);
    layout.closeButton = QRectF(size.width() - closeTrailingPadding - CloseButton::side, notchHeight + closeTopPadding, CloseButton::side,
                                CloseButton::side);
    return layout;
}

double BannerContent::extraHeight(const NotchBanner &banner, double width)
{
    if (banner.maximumBodyLines <= bodyLinesInSize)
        return 0;
    // A symbol's badge, or the application's icon, the wider of the two
    // while it comes.
    const double iconWidth = banner.symbol ? BannerIcon::badgeSide : BannerIcon::applicationIconSide;
    const qsizetype lines = Typography::wrap(banner.body, bodyFont(), textWidthBeside(iconWidth, width), banner.maximumBodyLines).size();
    return std::max<qsizetype>(0, lines - bodyLinesInSize) * QFontMetricsF(bodyFont()).lineSpacing();
}

void BannerContent::relayout()
{
    m_banner = m_banners.current();
    if (m_banner)
        m_icon->setBanner(*m_banner);
    place();
}

void BannerContent::place()
{
    if (m_banner) {
        m_layout = layout(*m_banner, m_icon->size(), m_size, m_notchHeight);
        m_icon->setPos(m_layout->icon.topLeft());
        m_closeButton->setPos(m_layout->closeButton.topLeft());
    } else {
        m_layout.reset();
    }
    m_icon->setVisible(m_banner.has_value());
    m_closeButton->setVisible(m_banner.has_value());
    update();
}

QRectF BannerContent::boundingRect() const
{
    return QRectF(QPointF(), m_size);
}

void BannerContent::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (!m_banner || !m_layout)
        return;
    Typography::drawLine(*painter, m_layout->title, m_banner->title, titleFont(), Qt::white);
    const QFont font = bodyFont();
    const QFontMetricsF metrics(font);
    const QColor bodyColor = QColor::fromRgbF(1, 1, 1, 0.62f);
    for (qsizetype index = 0; index < m_layout->bodyLines.size(); ++index) {
        const QRectF line(m_layout->body.left(), m_layout->body.top() + index * metrics.lineSpacing(), m_layout->body.width(), metrics.height());
        Typography::drawLine(*painter, line, m_layout->bodyLines.at(index), font, bodyColor);
    }
}

void BannerContent::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (m_banner)
        event->accept();
    else
        event->ignore();
}

void BannerContent::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    // activate() may end the banner, and the notch may then drop this view:
    // nothing may follow the call.
    if (m_banner && boundingRect().contains(event->pos()))
        m_banners.activate();
}

#include "BannerContent.moc"
