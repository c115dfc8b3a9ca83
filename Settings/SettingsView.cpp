#include "Settings/SettingsView.h"

#include "Platform/UserDefaults.h"
#include "Root/AppModel.h"
#include "Settings/AboutSettingsPage.h"
#include "Settings/BatterySettingsPage.h"
#include "Settings/CalendarSettingsPage.h"
#include "Settings/ConnectivitySettingsPage.h"
#include "Settings/DisplaySettingsPage.h"
#include "Settings/FocusSettingsPage.h"
#include "Settings/GeneralSettingsPage.h"
#include "Settings/LockScreenSettingsPage.h"
#include "Settings/MessagesSettingsPage.h"
#include "Settings/NotificationsSettingsPage.h"
#include "Settings/NowPlayingSettingsPage.h"
#include "Settings/SettingsControls.h"
#include "Settings/SettingsPage.h"
#include "Settings/SettingsRouter.h"
#include "Settings/SidebarIcon.h"
#include "Settings/SoundSettingsPage.h"
#include "Settings/TimersSettingsPage.h"
#include "Shared/AppColors.h"
#include "Shared/Typography.h"
#include "Shared/Widgets/FocusRing.h"
#include "Shared/Widgets/SettingsStyle.h"
#include "Shared/Widgets/SettingsText.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int itemHeight = 32;
constexpr int itemPadding = 8;
constexpr int sidebarIconSize = 20;
constexpr int iconSpacing = 9;
constexpr int trailingSpace = 4;
constexpr double titleSize = 13;
// A title may shrink to this share of its size before it is cut.
constexpr double titleMinimumScale = 0.85;

// `title` in the sidebar's font, shrunk (down to 85 %) and then cut with an
// ellipsis to fit `width`.
Typography::Line fittedTitle(const QString &title, double width)
{
    QFont font = Typography::systemFont(titleSize);
    const double natural = Typography::width(title, font);
    if (natural > width) {
        font.setPixelSize(int(titleSize * std::max(titleMinimumScale, width / natural)));
        font.setPointSizeF(-1);
    }
    return {QFontMetricsF(font).elidedText(title, Qt::ElideRight, width), font};
}

// One page of the sidebar: its icon and title on a highlight while it is the
// router's page. The whole row is the click target. The sidebar is one stop
// of the Tab chain, its current item; the arrows go to the item above or
// below (`step` with -1 or 1), as a click on it does.
class SidebarItem : public QAbstractButton {
public:
    SidebarItem(SettingsPageID page, SettingsRouter &router, std::function<void(int)> step, QWidget *parent)
        : QAbstractButton(parent)
        , m_page(page)
        , m_step(std::move(step))
    {
        setFixedHeight(itemHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
        setProperty("focusRingRadius", 8.0);
        setText(SettingsPages::title(page));
        setAccessibleName(text());
        m_current.setBinding([&router, page] { return router.page() == page; });
        const auto follow = [this] {
            setFocusPolicy(m_current.value() ? Qt::TabFocus : Qt::NoFocus);
            update();
        };
        follow();
        m_repaint = m_current.addNotifier(follow);
        connect(this, &QAbstractButton::clicked, this, [this, &router] {
            if (router.page() != m_page)
                router.setPage(m_page);
        });
    }

    SettingsPageID page() const { return m_page; }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)
            m_step(event->key() == Qt::Key_Up ? -1 : 1);
        else
            QAbstractButton::keyPressEvent(event);
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (m_current.value()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor::fromRgbF(1, 1, 1, 0.09f));
            painter.drawRoundedRect(QRectF(rect()), 8, 8);
        }
        const QRectF icon(itemPadding, (height() - sidebarIconSize) / 2.0, sidebarIconSize, sidebarIconSize);
        SidebarIcon::paint(painter, icon, m_page);
        const double left = icon.right() + iconSpacing;
        const double titleWidth = width() - itemPadding - trailingSpace - left;
        const Typography::Line line = fittedTitle(text(), titleWidth);
        painter.setFont(line.font);
        painter.setPen(SettingsText::primary());
        painter.drawText(QRectF(left, 0, titleWidth, height()), Qt::AlignLeft | Qt::AlignVCenter, line.text);
    }

private:
    const SettingsPageID m_page;
    const std::function<void(int)> m_step;
    QProperty<bool> m_current;
    QPropertyNotifier m_repaint;
};

// The 1-point line between the sidebar and the page.
class Separator : public QWidget {
public:
    explicit Separator(QWidget *parent)
        : QWidget(parent)
    {
        setFixedWidth(1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor::fromRgbF(0, 0, 0, 0.4f));
    }
};

void fillBackground(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// The dark look of the whole window, whatever the desktop's theme: standard
// controls inside the pages (buttons, menus) draw on it too.
QPalette darkPalette()
{
    QPalette palette;
    const QColor text = SettingsText::primary();
    palette.setColor(QPalette::Window, SettingsStyle::detailBackground());
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, QColor::fromRgbF(0.1f, 0.1f, 0.1f));
    palette.setColor(QPalette::AlternateBase, SettingsStyle::sidebarBackground());
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, QColor::fromRgbF(0.3f, 0.3f, 0.3f));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::Highlight, AppColors::accent());
    palette.setColor(QPalette::HighlightedText, Qt::black);
    palette.setColor(QPalette::ToolTipBase, SettingsStyle::sidebarBackground());
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, SettingsText::tertiary());
    return palette;
}

} // namespace

SettingsView::SettingsView(SettingsRouter &router, AppModel &model, QWidget *parent)
    : QWidget(parent)
    , m_router(router)
    , m_model(model)
{
    setFixedSize(fixedSize);
    setPalette(darkPalette());
    fillBackground(this, SettingsStyle::detailBackground());

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(makeSidebar());
    row->addWidget(new Separator(this));
    m_detail = new QWidget(this);
    auto *detailLayout = new QVBoxLayout(m_detail);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    detailLayout->setSpacing(0);
    row->addWidget(m_detail, 1);

    // The switches show a change at once; a change the disk refused would
    // otherwise be lost at the next launch without a word.
    m_writeFailure = SettingsText::label(QString(), 12, QFont::Normal, AppColors::red(), m_detail);
    m_writeFailure->setWordWrap(true);
    m_writeFailure->setContentsMargins(20, 8, 20, 12);
    detailLayout->addWidget(m_writeFailure);
    UserDefaults &defaults = model.services().defaults;
    const auto showWriteFailure = [this, &defaults] {
        const std::optional<FileError> failure = defaults.writeFailure();
        m_writeFailure->setText(failure ? writeFailureText(*failure) : QString());
    };
    showWriteFailure();
    m_writeFailureFollow = defaults.bindableWriteFailure().addNotifier(showWriteFailure);
    showWhile(m_writeFailure, [&defaults] { return defaults.writeFailure().has_value(); });

    showPage();
    m_follow = router.bindablePage().addNotifier([this] {
        showPage();
        followWithFocus();
    });
    new FocusRing(this);
}

SettingsView::~SettingsView() = default;

QWidget *SettingsView::makeSidebar()
{
    auto *sidebar = new QWidget(this);
    sidebar->setFixedWidth(sidebarWidth);
    fillBackground(sidebar, SettingsStyle::sidebarBackground());
    auto *column = new QVBoxLayout(sidebar);
    column->setContentsMargins(10, 0, 10, 0);
    column->setSpacing(2);
    // Room for the window's title bar and its buttons.
    column->addSpacing(46);

    const auto header = [&](const QString &text) {
        QLabel *label = SettingsText::label(text, 12, QFont::DemiBold, SettingsText::secondary(), sidebar);
        label->setContentsMargins(8, 16, 0, 4);
        column->addWidget(label);
        m_headers.push_back(label);
    };
    const auto item = [&](SettingsPageID page) {
        auto *button = new SidebarItem(page, m_router, [this, index = m_items.size()](int by) { stepSidebar(index, by); }, sidebar);
        column->addWidget(button);
        m_items.push_back(button);
    };

    item(SettingsPageID::general);
    header(QStringLiteral("Notificações"));
    for (SettingsPageID page : {SettingsPageID::notifications, SettingsPageID::messages, SettingsPageID::battery, SettingsPageID::connectivity,
                                SettingsPageID::focus, SettingsPageID::display, SettingsPageID::sound})
        item(page);
    header(QStringLiteral("Atividades"));
    for (SettingsPageID page : {SettingsPageID::nowPlaying, SettingsPageID::calendar, SettingsPageID::timers, SettingsPageID::lockScreen})
        item(page);
    header(QStringLiteral("Quib"));
    item(SettingsPageID::about);
    column->addStretch(1);
    return sidebar;
}

void SettingsView::stepSidebar(std::size_t from, int by)
{
    const auto to = std::size_t(std::clamp<std::ptrdiff_t>(std::ptrdiff_t(from) + by, 0, std::ptrdiff_t(m_items.size()) - 1));
    if (to == from)
        return;
    m_items[to]->click();
    m_items[to]->setFocus(Qt::TabFocusReason);
}

void SettingsView::followWithFocus()
{
    // A sidebar item that stops being the current one keeps the focus (Qt
    // moves none away from a widget that no longer takes it): the focus
    // follows the page, so the ring and the arrows start from the new item.
    QWidget *focused = focusWidget();
    if (std::find(m_items.begin(), m_items.end(), focused) == m_items.end())
        return;
    const auto current = std::find_if(m_items.begin(), m_items.end(),
                                      [this](QAbstractButton *item) { return static_cast<SidebarItem *>(item)->page() == m_router.page(); });
    if (current != m_items.end() && *current != focused)
        (*current)->setFocus(Qt::OtherFocusReason);
}

void SettingsView::keyPressEvent(QKeyEvent *event)
{
    // As users expect of a settings window: Escape and Ctrl+W close it.
    if (event->key() == Qt::Key_Escape || event->keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_W)) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SettingsView::showPage()
{
    SettingsPage *page = makePage(m_router.page(), m_model, m_router);
    if (m_page) {
        m_detail->layout()->removeWidget(m_page);
        // The old page may be the sender of what changed the page.
        m_page->hide();
        m_page->deleteLater();
    }
    m_page = page;
    // Above the write failure's line.
    static_cast<QVBoxLayout *>(m_detail->layout())->insertWidget(0, m_page, 1);
}

QString SettingsView::writeFailureText(const FileError &error)
{
    return QStringLiteral("Não deu para salvar os ajustes: ") + error.userText()
           + QStringLiteral(". As mudanças feitas desde então valem só até o Quib fechar; ele tenta salvar de novo a cada mudança.");
}

// One line per page. A page whose view is not built yet shows its header.
SettingsPage *SettingsView::makePage(SettingsPageID page, AppModel &model, SettingsRouter &router)
{
    switch (page) {
    case SettingsPageID::general: return new GeneralSettingsPage(model);
    case SettingsPageID::notifications: return new NotificationsSettingsPage(model, router.notifications());
    case SettingsPageID::messages: return new MessagesSettingsPage(model);
    case SettingsPageID::battery: return new BatterySettingsPage(model);
    case SettingsPageID::connectivity: return new ConnectivitySettingsPage(model);
    case SettingsPageID::focus: return new FocusSettingsPage(model, router.focus());
    case SettingsPageID::display: return new DisplaySettingsPage(model);
    case SettingsPageID::sound: return new SoundSettingsPage(model);
    case SettingsPageID::nowPlaying: return new NowPlayingSettingsPage(model);
    case SettingsPageID::calendar: return new CalendarSettingsPage(model);
    case SettingsPageID::timers: return new TimersSettingsPage(model);
    case SettingsPageID::lockScreen: return new LockScreenSettingsPage(model);
    case SettingsPageID::about: return new AboutSettingsPage(model);
    }
    return new SettingsPage(page);
}
