#include "Settings/ToggleRow.h"

#include "Platform/Symbols.h"
#include "Settings/AccentSwitch.h"
#include "Settings/SettingsControls.h"
#include "Shared/Widgets/SettingsText.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A ToggleRow's padding above and below its texts.
constexpr int hintPadding = 9;

} // namespace

ToggleRow::ToggleRow(const QString &title, SettingsBinding<bool> isOn, Options options, QWidget *parent)
    : QWidget(parent)
{
    setMinimumHeight(42);
    auto *row = new QHBoxLayout(this);
    // Room above and below a hint of two lines, inside the 42 points of a
    // row of one line.
    row->setContentsMargins(12, hintPadding, 12, hintPadding);
    row->setSpacing(8);
    if (options.icon)
        row->addWidget(symbolView(*options.icon, 13, options.iconColor, 18, this), 0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->setContentsMargins(0, 0, 0, 0);
    auto *titleLine = new QHBoxLayout;
    titleLine->setSpacing(6);
    titleLine->setContentsMargins(0, 0, 0, 0);
    titleLine->addWidget(SettingsText::label(title, 13, QFont::Normal, SettingsText::primary(), this));
    if (options.preview) {
        auto *button = new QToolButton(this);
        button->setAutoRaise(true);
        button->setToolTip(QStringLiteral("Ouvir"));
        button->setCursor(Qt::PointingHandCursor);
        button->setFocusPolicy(Qt::TabFocus);
        button->setProperty("focusRingRadius", 7.0);
        button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; padding: 0; }"));
        button->setIcon(QIcon(QPixmap::fromImage(Symbols::image(QStringLiteral("play.circle.fill"), 24, SettingsText::secondary()))));
        button->setIconSize(QSize(12, 12));
        connect(button, &QToolButton::clicked, this, [preview = options.preview] { preview(); });
        titleLine->addWidget(button);
        m_preview = button;
    }
    titleLine->addStretch(1);
    texts->addLayout(titleLine);
    if (options.hint) {
        QLabel *hint = SettingsText::label(*options.hint, 11, QFont::Normal, SettingsText::tertiary(), this);
        hint->setWordWrap(true);
        texts->addWidget(hint);
    }
    row->addLayout(texts, 1);
    // Made after the play button: Tab reads the row left to right.
    m_switch = new AccentSwitch(this);
    // The label is hidden; assistive technologies read the row's title.
    m_switch->setAccessibleName(title);
    row->addWidget(m_switch, 0, Qt::AlignVCenter);
    if (options.withoutEffect) {
        // The painted switch does not dim itself when disabled.
        m_switch->setEnabled(false);
        auto *dimmed = new QGraphicsOpacityEffect(m_switch);
        dimmed->setOpacity(0.4);
        m_switch->setGraphicsEffect(dimmed);
    }

    m_shown.setBinding([read = isOn.read] { return read(); });
    m_switch->setChecked(m_shown.value());
    m_follow = m_shown.addNotifier([this] { m_switch->setChecked(m_shown.value()); });
    connect(m_switch, &QAbstractButton::clicked, this, [this, write = isOn.write](bool checked) {
        write(checked);
        // The switch shows the stored value, also when the write did not take.
        m_switch->setChecked(m_shown.value());
    });
}
