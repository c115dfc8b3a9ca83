#pragma once

#include "Platform/Fake/FakePlatform.h"
#include "Platform/Linux/DesktopEnvironment.h"
#include "Platform/Linux/JsonUserDefaults.h"
#include "Root/AppModel.h"
#include "RowTitled.h"
#include "Settings/AccentSwitch.h"

#include <QAbstractButton>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// Settings pages over the app model with fake services but the real settings
// store, so a click is checked in the settings file.
class SettingsFilePages : public ::testing::Test {
protected:
    // The pages speak as on a desktop Quib does not know, unless a test
    // names one.
    SettingsFilePages() { platform.workspace.guide = DesktopEnvironment::fromNames({}).guide(); }

    // What the settings file holds under `key` once pending writes are done.
    QJsonValue stored(const QString &key)
    {
        defaults.synchronize();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QJsonValue::Undefined;
        return QJsonDocument::fromJson(file.readAll()).object().value(key);
    }

    // Lays out and shows `page` at the settings window's detail size; the
    // helpers below look into it. The test owns it, so it goes before
    // whatever the test made for it.
    template <typename Page>
    std::unique_ptr<Page> shown(Page *page)
    {
        m_page = page;
        page->resize(430, 712);
        page->show();
        QCoreApplication::processEvents();
        return std::unique_ptr<Page>(page);
    }

    struct SwitchCase {
        const char *title;
        Setting<bool> Preferences::*setting;
    };

    // Every switch writes its own setting to the file, both ways; turning one
    // over hides and disables none of the page's switches.
    void checkSwitches(std::initializer_list<SwitchCase> cases)
    {
        for (const SwitchCase &c : cases) {
            SCOPED_TRACE(c.title);
            Setting<bool> &setting = preferences.*c.setting;
            AccentSwitch *toggle = switchOf(QString::fromUtf8(c.title));
            ASSERT_NE(toggle, nullptr);
            ASSERT_TRUE(toggle->isEnabled());
            const bool before = setting.value();
            EXPECT_EQ(toggle->isChecked(), before);
            QTest::mouseClick(toggle, Qt::LeftButton);
            EXPECT_EQ(setting.value(), !before);
            EXPECT_EQ(stored(setting.key()), QJsonValue(!before));
            for (AccentSwitch *other : m_page->findChildren<AccentSwitch *>())
                EXPECT_TRUE(other->isVisible() && other->isEnabled()) << other->accessibleName().toStdString();
            QTest::mouseClick(toggle, Qt::LeftButton);
            EXPECT_EQ(stored(setting.key()), QJsonValue(before));
        }
    }

    // The switch of the row titled `title` (its accessible name).
    AccentSwitch *switchOf(const QString &title) const
    {
        for (AccentSwitch *toggle : m_page->findChildren<AccentSwitch *>()) {
            if (toggle->accessibleName() == title)
                return toggle;
        }
        ADD_FAILURE() << "no switch " << title.toStdString();
        return nullptr;
    }

    // The row of type `Row` that shows a label `title`.
    template <typename Row>
    Row *rowTitled(const QString &title) const
    {
        Row *row = ::rowTitled<Row>(*m_page, title);
        if (!row)
            ADD_FAILURE() << "no row " << title.toStdString();
        return row;
    }

    // Whether a label reading `text` is on screen.
    bool showsText(const QString &text) const
    {
        for (const QLabel *label : m_page->findChildren<QLabel *>()) {
            if (label->text() == text && label->isVisible())
                return true;
        }
        return false;
    }

    // The page's buttons titled `title`.
    QAbstractButton *buttonTitled(const QString &title) const
    {
        for (QAbstractButton *button : m_page->findChildren<QAbstractButton *>()) {
            if (button->text() == title)
                return button;
        }
        ADD_FAILURE() << "no button " << title.toStdString();
        return nullptr;
    }

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("quib/defaults.json"));
    FakePlatform platform;
    JsonUserDefaults defaults{platform.scheduler, path};
    AppModel model{platform.servicesWith(defaults)};
    Preferences &preferences = model.preferences;

private:
    QPointer<QWidget> m_page;
};
