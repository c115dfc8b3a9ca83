#include "Settings/CommandExample.h"

#include "Platform/Symbols.h"
#include "Platform/Workspace.h"
#include "Shared/Widgets/ElidedLabel.h"
#include "Shared/Widgets/SettingsText.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

namespace {

QIcon symbolIcon(const QString &name)
{
    // Drawn at twice the size, sharp on screens with two pixels per point.
    return QIcon(QPixmap::fromImage(Symbols::image(name, 22, SettingsText::secondary())));
}

} // namespace

CommandExample::CommandExample(const QString &command, Workspace &workspace, Scheduler &scheduler, QWidget *parent)
    : QWidget(parent)
    , m_command(command)
    , m_workspace(workspace)
    , m_text(new ElidedLabel(command, this))
    , m_copy(new QToolButton(this))
    , m_confirmation(scheduler, [this] { showCopyState(); })
{
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(9, 6, 9, 6);
    row->setSpacing(8);

    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // 11.5 points: QFont takes whole pixel sizes only, so through the point
    // size at the 96 dpi of Qt's logical coordinates.
    font.setPointSizeF(11.5 * 72.0 / 96.0);
    m_text->setFont(font);
    QColor color = SettingsText::primary();
    color.setAlphaF(color.alphaF() * 0.85f);
    QPalette palette = m_text->palette();
    palette.setColor(QPalette::WindowText, color);
    m_text->setPalette(palette);
    row->addWidget(m_text, 1, Qt::AlignVCenter);
    // The spacer of at least 4 points.
    row->addSpacing(4);

    m_copy->setAutoRaise(true);
    m_copy->setToolTip(QStringLiteral("Copiar"));
    m_copy->setCursor(Qt::PointingHandCursor);
    m_copy->setFocusPolicy(Qt::TabFocus);
    m_copy->setProperty("focusRingRadius", 4.0);
    m_copy->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; padding: 0; }"));
    m_copy->setIconSize(QSize(11, 11));
    row->addWidget(m_copy, 0, Qt::AlignVCenter);
    connect(m_copy, &QToolButton::clicked, this, &CommandExample::copy);

    showCopyState();
}

CommandExample::~CommandExample() = default;

void CommandExample::showCopyState()
{
    m_copy->setIcon(symbolIcon(m_confirmation.isShown() ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc")));
}

QString CommandExample::shownText() const
{
    return m_text->text();
}

void CommandExample::copy()
{
    m_workspace.setClipboardText(m_command);
    m_confirmation.confirm();
}

void CommandExample::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.25f));
    painter.drawRoundedRect(QRectF(rect()), 7, 7);
}
