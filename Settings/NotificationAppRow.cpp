#include "Settings/NotificationAppRow.h"

#include "Platform/Workspace.h"
#include "Settings/AccentSwitch.h"
#include "Shared/Widgets/ElidedLabel.h"
#include "Shared/Widgets/SettingsText.h"

#include <QHBoxLayout>
#include <QPainter>

namespace {

// An application's icon stretched to 20 × 20 points.
class AppIcon : public QWidget {
public:
    AppIcon(QImage image, QWidget *parent)
        : QWidget(parent)
        , m_image(std::move(image))
    {
        setFixedSize(20, 20);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(rect()), m_image);
    }

private:
    QImage m_image;
};

} // namespace

NotificationAppRow::NotificationAppRow(const QString &id, const QString &name, SettingsBinding<StringSet> muted, Workspace &workspace,
                                       QWidget *parent)
    : QWidget(parent)
    , m_id(id)
    , m_switch(new AccentSwitch(this))
{
    setFixedHeight(38);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(9);
    // A long name is cut, so the switch stays on the page.
    row->addWidget(SettingsText::elidedLabel(name, 13, QFont::Normal, SettingsText::primary(), this), 0, Qt::AlignVCenter);
    row->addStretch(1);
    m_switch->setAccessibleName(name);
    row->addWidget(m_switch, 0, Qt::AlignVCenter);

    // On while the application is not muted.
    m_shown.setBinding([read = muted.read, id] { return !read().contains(id); });
    m_switch->setChecked(m_shown.value());
    m_follow = m_shown.addNotifier([this] { m_switch->setChecked(m_shown.value()); });
    connect(m_switch, &QAbstractButton::clicked, this, [this, muted](bool on) {
        // The whole set goes back, so the other applications keep their state.
        StringSet set = muted.read();
        if (on)
            set.remove(m_id);
        else
            set.insert(m_id);
        muted.write(set);
        m_switch->setChecked(m_shown.value());
    });

    // An application the workspace can no longer find, or whose icon does
    // not come, shows its name alone; the icon goes before it when it comes.
    if (const auto url = workspace.urlForApplication(id)) {
        workspace.iconForApplication(*url, this, [this, row](QImage icon) {
            if (icon.isNull())
                return;
            row->insertWidget(0, new AppIcon(std::move(icon), this), 0, Qt::AlignVCenter);
            m_hasIcon = true;
        });
    }
}
