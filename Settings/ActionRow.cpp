#include "Settings/ActionRow.h"

#include "Shared/AppColors.h"
#include "Shared/Typography.h"
#include "Shared/Widgets/SettingsStyle.h"
#include "Shared/Widgets/SettingsText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The 6-point green dot before a status.
class StatusDot : public QWidget {
public:
    explicit StatusDot(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(6, 6);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppColors::green());
        painter.drawEllipse(QRectF(rect()));
    }
};

} // namespace

ActionRow::ActionRow(std::function<ActionRowContent()> content, std::function<void()> action, QWidget *parent)
    : QWidget(parent)
    , m_title(SettingsText::label(QString(), 13, QFont::Normal, SettingsText::primary(), this))
    , m_statusLine(new QWidget(this))
    , m_status(SettingsText::label(QString(), 11, QFont::Normal, SettingsText::secondary(), m_statusLine))
    , m_message(SettingsText::label(QString(), 11, QFont::Medium, AppColors::yellow(), this))
    , m_button(new SettingsButton(QString(), SettingsButton::Look::standard, this))
{
    setMinimumHeight(40 + 2 * 4);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 4, 12, 4);
    row->setSpacing(8);

    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(1);
    texts->addWidget(m_title);
    m_title->setWordWrap(true);
    auto *statusRow = new QHBoxLayout(m_statusLine);
    statusRow->setContentsMargins(0, 0, 0, 0);
    statusRow->setSpacing(4);
    statusRow->addWidget(new StatusDot(m_statusLine), 0, Qt::AlignVCenter);
    statusRow->addWidget(m_status, 1, Qt::AlignVCenter);
    texts->addWidget(m_statusLine);
    m_message->setWordWrap(true);
    texts->addWidget(m_message);
    row->addLayout(texts, 1);

    row->addWidget(m_button, 0, Qt::AlignVCenter);
    connect(m_button, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });

    m_content.setBinding(std::move(content));
    apply();
    m_follow = m_content.addNotifier([this] { apply(); });
}

void ActionRow::apply()
{
    const ActionRowContent content = m_content.value();
    m_title->setText(content.title);
    m_status->setText(content.status.value_or(QString()));
    m_statusLine->setVisible(content.status.has_value());
    m_button->setText(content.button);
    m_button->setVisible(!content.button.isEmpty());
    m_message->setVisible(content.message.has_value());
    if (content.message) {
        m_message->setText(content.message->text);
        QPalette palette = m_message->palette();
        palette.setColor(QPalette::WindowText,
                         content.message->tone == ActionRowContent::Tone::failure ? AppColors::red() : AppColors::yellow());
        m_message->setPalette(palette);
    }
}
