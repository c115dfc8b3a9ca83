#pragma once

#include "Settings/SettingsBinding.h"

#include <QProperty>
#include <QStringList>
#include <QWidget>

#include <optional>

// A labelled pop-up menu over `labels`, bound to the chosen index.
class PickerRow : public QWidget {
    Q_OBJECT
public:
    PickerRow(const QString &title, QStringList labels, SettingsBinding<int> selection, std::optional<QString> icon = std::nullopt,
              QWidget *parent = nullptr);

    class QComboBox *menu() const { return m_menu; }

private:
    class QComboBox *m_menu;
    QProperty<int> m_shown;
    QPropertyNotifier m_follow;
};
