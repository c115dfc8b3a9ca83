#include "Settings/SliderRow.h"

#include "Settings/AccentSlider.h"
#include "Shared/AppColors.h"
#include "Shared/Widgets/SettingsText.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The value pill of a SliderRow: its text on a stroked capsule.
class ValuePill : public QLabel {
public:
    explicit ValuePill(QWidget *parent)
        : QLabel(parent)
    {
        QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPixelSize(12);
        font.setWeight(QFont::Medium);
        setFont(font);
        setContentsMargins(8, 3, 8, 3);
        QPalette palette = this->palette();
        palette.setColor(QPalette::WindowText, SettingsText::primary());
        setPalette(palette);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setBrush(AppColors::white(0.07));
        painter.setPen(QPen(AppColors::white(0.08), 1));
        painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
        painter.end();
        QLabel::paintEvent(event);
    }
};

} // namespace

SliderRow::SliderRow(const QString &title, SettingsBinding<double> value, double lower, double upper, double step,
                     std::function<QString(double)> format, QWidget *parent)
    : QWidget(parent)
    , m_slider(new AccentSlider(value, lower, upper, step, 16, this))
    , m_pill(new ValuePill(this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(4);
    auto *titleLine = new QHBoxLayout;
    titleLine->setContentsMargins(0, 0, 0, 0);
    titleLine->addWidget(SettingsText::label(title, 13, QFont::Normal, SettingsText::primary(), this), 0, Qt::AlignVCenter);
    titleLine->addStretch(1);
    titleLine->addWidget(m_pill, 0, Qt::AlignVCenter);
    column->addLayout(titleLine);
    column->addWidget(m_slider);

    m_shown.setBinding([read = value.read] { return read(); });
    m_pill->setText(format(m_shown.value()));
    m_follow = m_shown.addNotifier([this, format = std::move(format)] { m_pill->setText(format(m_shown.value())); });
}

QString SliderRow::valueText() const
{
    return m_pill->text();
}
