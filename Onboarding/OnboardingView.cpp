#include "Onboarding/OnboardingView.h"

#include "Platform/Symbols.h"
#include "Shared/Widgets/SettingsCard.h"
#include "Shared/AppColors.h"
#include "Shared/ApplicationIcon.h"
#include "Shared/Widgets/FocusRing.h"
#include "Shared/Widgets/SettingsButton.h"
#include "Shared/Widgets/SettingsStyle.h"
#include "Shared/Widgets/SettingsText.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// A symbol drawn in a box of its own; `background` fills a rounded square
// behind it when set.
class SymbolBox : public QWidget {
public:
    SymbolBox(QString name, double symbolSize, QColor color, QSize size, std::optional<QColor> background, QWidget *parent)
        : QWidget(parent)
        , m_name(std::move(name))
        , m_symbolSize(symbolSize)
        , m_color(std::move(color))
        , m_background(std::move(background))
    {
        setFixedSize(size);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (m_background) {
            QPainterPath square;
            square.addRoundedRect(QRectF(rect()), 7, 7);
            painter.fillPath(square, *m_background);
        }
        const QPointF centre = QRectF(rect()).center();
        Symbols::draw(painter, QRectF(centre.x() - m_symbolSize / 2, centre.y() - m_symbolSize / 2, m_symbolSize, m_symbolSize), m_name, m_color);
    }

private:
    QString m_name;
    double m_symbolSize;
    QColor m_color;
    std::optional<QColor> m_background;
};

} // namespace

// One permission: its icon, title and description, and at the end its
// state: "Permitido" once granted, else a button that runs `action`.
class PermissionRow : public QWidget {
public:
    PermissionRow(PermissionKind kind, std::function<void()> action, QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(rawValue(kind));
        const OnboardingView::RowText text = OnboardingView::rowText(kind);
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(12, 10, 12, 10);
        layout->setSpacing(12);
        layout->addWidget(new SymbolBox(text.symbol, 14, AppColors::accent(), QSize(32, 32), withAlpha(AppColors::accent(), 0.18), this),
                          0, Qt::AlignVCenter);

        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(SettingsText::label(text.title, 13, QFont::DemiBold, SettingsText::primary(), this));
        QLabel *description = SettingsText::label(text.description, 11.5, QFont::Normal, SettingsText::secondary(), this);
        description->setWordWrap(true);
        texts->addWidget(description);
        // Why a request found nothing to allow.
        m_problem = SettingsText::label(QString(), 11.5, QFont::Medium, AppColors::yellow(), this);
        m_problem->setObjectName(QStringLiteral("problem"));
        m_problem->setWordWrap(true);
        m_problem->hide();
        texts->addWidget(m_problem);
        layout->addLayout(texts, 1);
        layout->addSpacing(8);

        m_granted = new QWidget(this);
        m_granted->setObjectName(QStringLiteral("granted"));
        auto *granted = new QHBoxLayout(m_granted);
        granted->setContentsMargins(0, 0, 0, 0);
        granted->setSpacing(4);
        granted->addWidget(new SymbolBox(QStringLiteral("checkmark.circle.fill"), 12, AppColors::accent(), QSize(14, 14), std::nullopt, m_granted));
        granted->addWidget(SettingsText::label(QStringLiteral("Permitido"), 12, QFont::Medium, AppColors::accent(), m_granted));
        layout->addWidget(m_granted, 0, Qt::AlignVCenter);

        m_button = new SettingsButton(QString(), SettingsButton::Look::capsule, this);
        QObject::connect(m_button, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
        layout->addWidget(m_button, 0, Qt::AlignVCenter);
    }

    void setStatus(PermissionStatus status)
    {
        const QString label = OnboardingView::buttonLabel(status);
        m_granted->setVisible(label.isEmpty());
        m_button->setVisible(!label.isEmpty());
        m_button->setText(label);
        m_button->updateGeometry();
    }

    void setProblem(const QString &problem)
    {
        m_problem->setText(problem);
        m_problem->setVisible(!problem.isEmpty());
    }

private:
    static QColor withAlpha(QColor color, double alpha)
    {
        color.setAlphaF(float(alpha));
        return color;
    }

    QWidget *m_granted;
    QAbstractButton *m_button;
    QLabel *m_problem;
};

OnboardingView::OnboardingView(PermissionsModel &permissions, std::function<void()> onFinish, QWidget *parent)
    : QWidget(parent)
    , m_permissions(permissions)
{
    setFixedSize(windowSize);
    setAutoFillBackground(false);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QVBoxLayout;
    header->setContentsMargins(0, 36, 0, 22);
    header->setSpacing(8);
    header->addWidget(ApplicationIcon::view(96, this), 0, Qt::AlignHCenter);
    header->addWidget(SettingsText::label(QStringLiteral("Bem-vindo ao Quib"), 22, QFont::Bold, SettingsText::primary(), this), 0, Qt::AlignHCenter);
    QLabel *subtitle = SettingsText::label(
        QStringLiteral("O notch vira um painel: música, calendário, clima e avisos.\nPermita o que quiser usar — dá para mudar depois."), 13,
        QFont::Normal, SettingsText::secondary(), this);
    subtitle->setAlignment(Qt::AlignHCenter);
    header->addWidget(subtitle, 0, Qt::AlignHCenter);
    column->addLayout(header);

    auto *card = new SettingsCard(this);
    for (const PermissionKind kind : allCases<PermissionKind>()) {
        if (!m_rows.isEmpty())
            card->addDivider();
        auto *row = new PermissionRow(kind, [this, kind] { m_permissions.request(kind); }, card);
        card->addRow(row);
        m_rows.append(row);
    }
    auto *list = new QHBoxLayout;
    list->setContentsMargins(24, 0, 24, 0);
    list->addWidget(card);
    column->addLayout(list);

    column->addSpacing(16);
    column->addStretch(1);

    auto *finish = new SettingsButton(QString(), SettingsButton::Look::prominent, this);
    finish->setObjectName(QStringLiteral("finish"));
    connect(finish, &QAbstractButton::clicked, this, [onFinish = std::move(onFinish)] { onFinish(); });
    m_finish = finish;
    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(24, 0, 24, 24);
    bottom->addWidget(finish);
    column->addLayout(bottom);

    m_statusesChanged = m_permissions.bindableStatuses().addNotifier([this] { apply(); });
    m_problemChanged = m_permissions.bindableBluetoothProblem().addNotifier([this] { apply(); });
    apply();
    new FocusRing(this);
}

QString OnboardingView::finishLabel(const PermissionStatuses &statuses)
{
    const auto cases = allCases<PermissionKind>();
    const bool allGranted = std::all_of(cases.begin(), cases.end(),
                                        [&](PermissionKind kind) { return statuses.value(kind, PermissionStatus::notAsked) == PermissionStatus::granted; });
    return allGranted ? QStringLiteral("Começar") : QStringLiteral("Continuar");
}

OnboardingView::RowText OnboardingView::rowText(PermissionKind kind)
{
    switch (kind) {
    case PermissionKind::calendar:
        return {QStringLiteral("calendar"), QStringLiteral("Calendário"), QStringLiteral("Mostra os eventos de hoje e avisa antes de cada um.")};
    case PermissionKind::location:
        return {QStringLiteral("location.fill"), QStringLiteral("Localização"), QStringLiteral("Localização aproximada (~1 km) para o clima.")};
    case PermissionKind::accessibility:
        return {QStringLiteral("accessibility"), QStringLiteral("Teclas de volume e brilho"),
                QStringLiteral("Captura essas teclas para mostrar o indicador no notch. Funciona quando nenhum outro programa as usa.")};
    case PermissionKind::bluetooth:
        return {QStringLiteral("dot.radiowaves.left.and.right"), QStringLiteral("Bluetooth"), QStringLiteral("Mostra a bateria dos fones Bluetooth que a informam.")};
    case PermissionKind::fullDiskAccess:
        return {QStringLiteral("message.fill"), QStringLiteral("Notificações de outros apps"),
                QStringLiteral("Mostra no notch as mensagens do WhatsApp e de outros apps, e respeita o Foco. O Quib as anota num arquivo próprio.")};
    }
    return {};
}

QString OnboardingView::buttonLabel(PermissionStatus status)
{
    switch (status) {
    case PermissionStatus::granted:
        return {};
    case PermissionStatus::denied:
        return QStringLiteral("Abrir Ajustes");
    case PermissionStatus::notAsked:
        break;
    }
    return QStringLiteral("Permitir");
}

void OnboardingView::apply()
{
    const PermissionStatuses statuses = m_permissions.statuses();
    const auto cases = allCases<PermissionKind>();
    for (size_t i = 0; i < cases.size(); ++i)
        m_rows[qsizetype(i)]->setStatus(statuses.value(cases[i], PermissionStatus::notAsked));
    m_rows[qsizetype(PermissionKind::bluetooth)]->setProblem(m_permissions.bluetoothProblem());
    m_finish->setText(finishLabel(statuses));
}

void OnboardingView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_permissions.startWatching();
}

void OnboardingView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_permissions.stopWatching();
}

void OnboardingView::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), SettingsStyle::detailBackground());
}
