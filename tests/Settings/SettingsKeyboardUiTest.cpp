#include "JsonSettingsFixture.h"
#include "Platform/Fake/FakePlatform.h"
#include "Platform/Linux/JsonUserDefaults.h"
#include "QtPrinters.h"
#include "Root/AppModel.h"
#include "Settings/AccentSlider.h"
#include "Settings/SettingsPage.h"
#include "Settings/SettingsRouter.h"
#include "Settings/SettingsView.h"
#include "Settings/TileSelector.h"
#include "Settings/ToggleRow.h"
#include "Shared/AppColors.h"
#include "Shared/Widgets/FocusRing.h"
#include "Shared/Widgets/SettingsButton.h"
#include "Shared/Widgets/SettingsStyle.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

const std::vector<SettingsPageID> sidebarOrder{SettingsPageID::general,   SettingsPageID::notifications, SettingsPageID::messages,
                                               SettingsPageID::battery,   SettingsPageID::connectivity,  SettingsPageID::focus,
                                               SettingsPageID::display,   SettingsPageID::sound,         SettingsPageID::nowPlaying,
                                               SettingsPageID::calendar,  SettingsPageID::timers,        SettingsPageID::lockScreen,
                                               SettingsPageID::about};

// Makes `window` the active window, which the keys go to.
void activate(QWidget *window)
{
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window));
}

// A settings window over the app model, its settings in a real JSON file in
// a folder of its own; the other services are fakes. A calendar, a battery
// and an installed update feed make every kind of control appear.
struct SettingsWindow {
    SettingsWindow()
    {
        platform.eventStore.calendarList = {{QStringLiteral("work"), QStringLiteral("Trabalho"), QStringLiteral("Google"), QColor(Qt::red)},
                                            {QStringLiteral("home"), QStringLiteral("Casa"), QStringLiteral("Local"), QColor(Qt::green)}};
        model.calendar.checkAuthorization();
        view.show();
        activate(&view);
        QCoreApplication::processEvents();
    }

    Services services() { return platform.servicesWith(defaults); }
    QJsonObject stored() { return storedSettings(defaults); }

    void open(SettingsPageID page)
    {
        router.setPage(page);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The shown, enabled controls of kind `Control` on the page, top to bottom.
    template <typename Control>
    QList<Control *> controls() const
    {
        QList<Control *> found;
        for (Control *control : view.currentPage()->findChildren<Control *>()) {
            if (control->isVisibleTo(&view) && control->isEnabled())
                found.append(control);
        }
        std::stable_sort(found.begin(), found.end(),
                         [this](QWidget *a, QWidget *b) { return a->mapTo(&view, QPoint()).y() < b->mapTo(&view, QPoint()).y(); });
        return found;
    }

    // Presses `key` on the focused control of the active window.
    static void press(int key)
    {
        QWidget *focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        press(focused, key);
    }
    // Presses `key` on `control`, given the focus first.
    static void press(QWidget *control, int key)
    {
        activate(control->window());
        if (!control->hasFocus())
            control->setFocus(Qt::TabFocusReason);
        QTest::keyClick(control, Qt::Key(key));
        QCoreApplication::processEvents();
    }

    QTemporaryDir folder;
    FakePlatform platform;
    JsonUserDefaults defaults{platform.scheduler, folder.filePath(QStringLiteral("quib/defaults.json"))};
    AppModel model{services()};
    SettingsRouter router;
    SettingsView view{router, model};
};

bool isControl(QWidget *widget)
{
    return qobject_cast<QAbstractButton *>(widget) || qobject_cast<QComboBox *>(widget) || qobject_cast<AccentSlider *>(widget)
        || qobject_cast<TileSelector *>(widget);
}

// Whether `next` follows `previous` in reading order: further down, or on the
// same line further right.
bool readsAfter(const QRect &previous, const QRect &next)
{
    const bool sameLine = next.top() < previous.bottom() && previous.top() < next.bottom();
    return sameLine ? next.left() > previous.left() : next.top() > previous.top();
}

bool isAccent(const QColor &color)
{
    const QColor accent = AppColors::accent();
    return std::abs(color.red() - accent.red()) <= 12 && std::abs(color.green() - accent.green()) <= 12
        && std::abs(color.blue() - accent.blue()) <= 12;
}

} // namespace

// On every page, Tab goes from the sidebar's current item through every
// control of the page in reading order and back to the sidebar, and each
// control it reaches shows the accent ring.
TEST(SettingsKeyboard, TabReachesEveryControlInReadingOrderWithAFocusRing)
{
    SettingsWindow window;
    for (const SettingsPageID page : sidebarOrder) {
        SCOPED_TRACE(rawValue(page).toStdString());
        window.open(page);
        QAbstractButton *item = window.view.sidebarItems()[std::size_t(std::find(sidebarOrder.begin(), sidebarOrder.end(), page) - sidebarOrder.begin())];
        item->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), item);

        QList<QWidget *> reached;
        QRect previous;
        for (int step = 0; step < 200; ++step) {
            SettingsWindow::press(Qt::Key_Tab);
            QWidget *focused = QApplication::focusWidget();
            ASSERT_NE(focused, nullptr);
            if (focused == item)
                break;
            ASSERT_TRUE(window.view.currentPage()->isAncestorOf(focused)) << "left the page for " << focused->metaObject()->className();
            ASSERT_FALSE(reached.contains(focused)) << "reached twice";
            reached.append(focused);

            // In the page's column, which scrolls as Tab goes down.
            const QRect frame(focused->mapTo(window.view.currentPage()->scrollArea()->widget(), QPoint()), focused->size());
            if (!previous.isNull()) {
                EXPECT_TRUE(readsAfter(previous, frame)) << focused->metaObject()->className() << " at " << frame.y() << " after " << previous.y();
            }
            previous = frame;

            // The ring: accent just outside the control's left edge, or
            // around the tile the keyboard is on.
            const QImage picture = window.view.grab().toImage();
            QPoint ringPoint = focused->mapTo(&window.view, QPoint(-2, focused->height() / 2));
            if (auto *tiles = qobject_cast<TileSelector *>(focused)) {
                const QRect tile = tiles->tileRect(tiles->keyboardIndex()).toRect();
                ringPoint = focused->mapTo(&window.view, QPoint(tile.left() - 3, tile.top() + 20));
            }
            EXPECT_TRUE(isAccent(picture.pixelColor(ringPoint))) << focused->metaObject()->className() << " "
                                                                 << focused->accessibleName().toStdString() << ": "
                                                                 << picture.pixelColor(ringPoint).name().toStdString();
        }
        EXPECT_EQ(QApplication::focusWidget(), item) << "Tab came back to the sidebar";

        for (QWidget *control : window.view.currentPage()->findChildren<QWidget *>()) {
            if (isControl(control) && control->isVisibleTo(&window.view) && control->isEnabled()) {
                EXPECT_TRUE(reached.contains(control)) << "not reached: " << control->metaObject()->className() << " "
                                                       << control->accessibleName().toStdString();
            }
        }
    }
}

// The arrows move through the sidebar as clicks on its items do.
TEST(SettingsKeyboard, TheSidebarMovesWithTheArrows)
{
    SettingsWindow window;
    window.view.sidebarItems().front()->setFocus(Qt::TabFocusReason);
    for (std::size_t index = 1; index < sidebarOrder.size(); ++index) {
        SettingsWindow::press(Qt::Key_Down);
        EXPECT_EQ(window.router.page(), sidebarOrder[index]);
        EXPECT_EQ(QApplication::focusWidget(), window.view.sidebarItems()[index]);
    }
    SettingsWindow::press(Qt::Key_Down);
    EXPECT_EQ(window.router.page(), SettingsPageID::about) << "the last item stays";
    SettingsWindow::press(Qt::Key_Up);
    EXPECT_EQ(window.router.page(), SettingsPageID::lockScreen);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window.view.currentPage()->page(), SettingsPageID::lockScreen);
}

// The focus follows the page when a click or the router (a `settings:PAGE`
// word) changes it from the sidebar's focused item: the arrows then step
// from the new item, not from the old one.
TEST(SettingsKeyboard, TheSidebarsFocusFollowsItsPage)
{
    SettingsWindow window;
    const auto &items = window.view.sidebarItems();
    window.open(SettingsPageID::messages);
    items[2]->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), items[2]);

    QTest::mouseClick(items[10], Qt::LeftButton);
    ASSERT_EQ(window.router.page(), SettingsPageID::timers);
    EXPECT_EQ(QApplication::focusWidget(), items[10]) << "after a click";
    SettingsWindow::press(Qt::Key_Down);
    EXPECT_EQ(window.router.page(), SettingsPageID::lockScreen) << "Down from Timers";

    window.open(SettingsPageID::calendar);
    EXPECT_EQ(QApplication::focusWidget(), items[9]) << "after the router changed the page";
    SettingsWindow::press(Qt::Key_Up);
    EXPECT_EQ(window.router.page(), SettingsPageID::nowPlaying) << "Up from Calendário";
}

// Escape and Ctrl+W close the window, from the sidebar or from a control of
// the page.
TEST(SettingsKeyboard, EscapeAndControlWCloseTheWindow)
{
    const struct {
        const char *name;
        QKeyCombination keys;
    } rows[] = {{"Escape", QKeyCombination(Qt::Key_Escape)}, {"Ctrl+W", QKeyCombination(Qt::ControlModifier, Qt::Key_W)}};
    for (const auto &row : rows) {
        for (const bool onPage : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (onPage ? " on a control of the page" : " on the sidebar"));
            SettingsWindow window;
            window.open(SettingsPageID::general);
            QWidget *focused = onPage ? window.controls<QAbstractButton>().value(0) : window.view.sidebarItems().front();
            ASSERT_NE(focused, nullptr);
            focused->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(window.view.isVisible());
            QTest::keyClick(focused, row.keys.key(), row.keys.keyboardModifiers());
            EXPECT_FALSE(window.view.isVisible());
        }
    }
}

// Space on a switch or a calendar's check box stores what a click stores:
// from the same state, the file and the switch after Space equal the file and
// the switch after a click.
TEST(SettingsKeyboard, SpaceOnASwitchOrCheckBoxStoresWhatAClickStores)
{
    SettingsWindow window;
    int buttons = 0;
    for (const SettingsPageID page : sidebarOrder) {
        SCOPED_TRACE(rawValue(page).toStdString());
        window.open(page);
        for (QAbstractButton *button : window.controls<QAbstractButton>()) {
            if (!button->isCheckable() && !button->inherits("CalendarCheckBox"))
                continue;
            ++buttons;
            const bool wasChecked = button->isChecked();
            const QJsonObject before = window.stored();
            SettingsWindow::press(button, Qt::Key_Space);
            const QJsonObject byKey = window.stored();
            const bool checkedByKey = button->isChecked();
            if (button->isCheckable())
                EXPECT_NE(checkedByKey, wasChecked) << button->accessibleName().toStdString();
            else
                EXPECT_NE(byKey, before) << button->accessibleName().toStdString();
            // Back, then the same change by a click.
            SettingsWindow::press(button, Qt::Key_Space);
            EXPECT_EQ(button->isChecked(), wasChecked);
            QTest::mouseClick(button, Qt::LeftButton);
            EXPECT_EQ(window.stored(), byKey) << button->accessibleName().toStdString();
            EXPECT_EQ(button->isChecked(), checkedByKey);
            QTest::mouseClick(button, Qt::LeftButton);
        }
    }
    EXPECT_GT(buttons, 40);
}

// Two windows over two settings files: keys pressed on a slider of one, and
// clicks on the same slider of the other where the knob of the value the key
// gave stands, leave the same files.
TEST(SettingsKeyboard, SliderKeysStoreWhatClicksStore)
{
    const std::vector<int> keys{Qt::Key_Right,    Qt::Key_Right, Qt::Key_PageUp, Qt::Key_Left, Qt::Key_Up,
                                Qt::Key_PageDown, Qt::Key_End,   Qt::Key_Left,   Qt::Key_Home, Qt::Key_Down};
    SettingsWindow byKeys;
    SettingsWindow byClicks;
    int sliders = 0;
    for (const SettingsPageID page : sidebarOrder) {
        SCOPED_TRACE(rawValue(page).toStdString());
        byKeys.open(page);
        byClicks.open(page);
        const QList<AccentSlider *> keyed = byKeys.controls<AccentSlider>();
        const QList<AccentSlider *> clicked = byClicks.controls<AccentSlider>();
        ASSERT_EQ(keyed.size(), clicked.size());
        for (qsizetype i = 0; i < keyed.size(); ++i) {
            ++sliders;
            for (const int key : keys) {
                SettingsWindow::press(keyed[i], key);
                const double value = keyed[i]->value();
                if (key == Qt::Key_End) {
                    EXPECT_EQ(value, keyed[i]->upper());
                }
                AccentSlider *slider = clicked[i];
                const double x = AccentSlider::knobCentre(value, slider->width(), slider->knob(), slider->lower(), slider->upper());
                QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(int(std::lround(x)), slider->height() / 2));
                EXPECT_EQ(slider->value(), value) << "key " << key;
                EXPECT_EQ(byClicks.stored(), byKeys.stored()) << "key " << key;
            }
            // Home, then Down, which stays at the end.
            EXPECT_EQ(keyed[i]->value(), keyed[i]->lower());
        }
    }
    EXPECT_GE(sliders, 14);
}

// On every tile row, the arrows and Space choose a tile as a click on it
// does, the selected one included; the arrows alone store nothing.
TEST(SettingsKeyboard, TileKeysStoreWhatClicksStore)
{
    const std::vector<int> keys{Qt::Key_Right, Qt::Key_Space, Qt::Key_Right, Qt::Key_Right, Qt::Key_Space,
                                Qt::Key_Left,  Qt::Key_Space, Qt::Key_Space, Qt::Key_Left,  Qt::Key_Return};
    SettingsWindow byKeys;
    SettingsWindow byClicks;
    int rows = 0;
    for (const SettingsPageID page : sidebarOrder) {
        SCOPED_TRACE(rawValue(page).toStdString());
        byKeys.open(page);
        byClicks.open(page);
        const QList<TileSelector *> keyed = byKeys.controls<TileSelector>();
        const QList<TileSelector *> clicked = byClicks.controls<TileSelector>();
        ASSERT_EQ(keyed.size(), clicked.size());
        for (qsizetype i = 0; i < keyed.size(); ++i) {
            ++rows;
            activate(&byKeys.view);
            keyed[i]->setFocus(Qt::TabFocusReason);
            EXPECT_EQ(keyed[i]->keyboardIndex(), std::max(0, keyed[i]->selectedIndex())) << "starts on the selected tile";
            for (const int key : keys) {
                const QJsonObject before = byKeys.stored();
                SettingsWindow::press(keyed[i], key);
                if (key == Qt::Key_Left || key == Qt::Key_Right) {
                    EXPECT_EQ(byKeys.stored(), before);
                    continue;
                }
                EXPECT_EQ(keyed[i]->selectedIndex(), keyed[i]->keyboardIndex());
                QTest::mouseClick(clicked[i], Qt::LeftButton, {}, clicked[i]->tileRect(keyed[i]->keyboardIndex()).center().toPoint());
                EXPECT_EQ(byClicks.stored(), byKeys.stored()) << "key " << key;
            }
        }
    }
    EXPECT_GT(rows, 8);
}

// Every button with a title on the pages is the one button component; a
// disabled one ("Voltar todos a 100%" while no app has a volume of its own)
// is drawn faint, flat and without the hand cursor.
TEST(SettingsButtons, OneButtonForAllAndADisabledOneReadsAsDisabled)
{
    SettingsWindow window;
    int buttons = 0;
    for (const SettingsPageID page : sidebarOrder) {
        window.open(page);
        for (QAbstractButton *button : window.view.currentPage()->findChildren<QAbstractButton *>()) {
            if (button->text().isEmpty() || !button->isVisibleTo(&window.view))
                continue;
            ++buttons;
            EXPECT_NE(qobject_cast<SettingsButton *>(button), nullptr) << button->text().toStdString();
        }
    }
    // "Ver permissões", the four of "Avisos" and "Voltar todos a 100%"; the
    // warning boxes of "Foco" and "Mensagens" have nothing to open.
    EXPECT_GE(buttons, 6);

    window.open(SettingsPageID::sound);
    SettingsButton *reset = nullptr;
    for (SettingsButton *button : window.view.currentPage()->findChildren<SettingsButton *>()) {
        if (button->text() == QStringLiteral("Voltar todos a 100%"))
            reset = button;
    }
    ASSERT_NE(reset, nullptr);
    ASSERT_FALSE(reset->isEnabled());
    const QImage disabled = reset->grab().toImage();
    EXPECT_LE(reset->textColor().alphaF(), 0.3);
    EXPECT_LE(reset->fillColor().alphaF(), 0.05);
    EXPECT_NE(reset->cursor().shape(), Qt::PointingHandCursor);

    reset->setEnabled(true);
    const QImage enabled = reset->grab().toImage();
    EXPECT_GE(reset->textColor().alphaF(), 0.8);
    EXPECT_EQ(reset->cursor().shape(), Qt::PointingHandCursor);
    // The brightest pixel (the text) is much dimmer while disabled.
    const auto brightest = [](const QImage &image) {
        int best = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                best = std::max(best, qGray(image.pixel(x, y)));
        }
        return best;
    };
    EXPECT_LT(brightest(disabled) + 60, brightest(enabled));
}

// A two-line hint keeps its distance from the card's border, and the page's
// scroll bar is a thin one without arrow buttons.
TEST(SettingsPageLook, HintsHaveRoomAndTheScrollBarIsThin)
{
    SettingsWindow window;
    window.open(SettingsPageID::sound);
    SettingsPage *page = window.view.currentPage();
    ToggleRow *muted = nullptr;
    QLabel *hint = nullptr;
    for (ToggleRow *row : page->findChildren<ToggleRow *>()) {
        for (QLabel *label : row->findChildren<QLabel *>()) {
            if (label->text() == QStringLiteral("Fica no notch, e na tela de bloqueio, enquanto o som estiver mudo")) {
                muted = row;
                hint = label;
            }
        }
    }
    ASSERT_NE(hint, nullptr);
    const int line = hint->fontMetrics().height();
    ASSERT_GT(hint->height(), line) << "the hint wraps to two lines at the window's width";
    EXPECT_GE(muted->height() - 1 - hint->geometry().bottom(), 8);
    for (QLabel *label : muted->findChildren<QLabel *>())
        EXPECT_GE(label->geometry().top(), 8) << label->text().toStdString();

    window.open(SettingsPageID::messages);
    QScrollBar *bar = window.view.currentPage()->scrollArea()->verticalScrollBar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->isVisible(); }, 5000)) << "the alerts page is taller than the window";
    EXPECT_LE(bar->width(), 8);
    const QImage picture = window.view.grab().toImage();
    const QPoint top = bar->mapTo(&window.view, QPoint(bar->width() / 2, 1));
    const QPoint handle = bar->mapTo(&window.view, QPoint(bar->width() / 2, 12));
    // No arrow button at the top: the page's background shows there.
    EXPECT_EQ(picture.pixelColor(top).rgb(), SettingsStyle::detailBackground().rgb());
    EXPECT_GT(qGray(picture.pixel(handle)), qGray(SettingsStyle::detailBackground().rgb()) + 20);
}
