#pragma once

#include "Settings/SettingsBinding.h"
#include "Shared/AppColors.h"

#include <QColor>
#include <QProperty>
#include <QWidget>

#include <functional>
#include <optional>

class AccentSwitch;
class QAbstractButton;

// What a ToggleRow shows besides its title. Declared outside the row so
// that `{}` can be the constructor's default argument.
struct ToggleRowOptions {
    std::optional<QString> icon;
    QColor iconColor = AppColors::accent();
    std::optional<QString> hint;
    std::function<void()> preview;
    // The setting does nothing on this system: the switch is drawn dimmed
    // and takes no input, and the hint says why.
    bool withoutEffect = false;
};

// The options of a row whose setting does nothing on this system, with the
// hint that says so.
inline ToggleRowOptions withoutEffect(QString hint)
{
    ToggleRowOptions options;
    options.hint = std::move(hint);
    options.withoutEffect = true;
    return options;
}

// The options of a row whose only extra is a hint.
inline ToggleRowOptions withHint(QString hint)
{
    ToggleRowOptions options;
    options.hint = std::move(hint);
    return options;
}

// A labelled switch, with an optional icon, hint and "Ouvir" preview button.
class ToggleRow : public QWidget {
    Q_OBJECT
public:
    using Options = ToggleRowOptions;

    ToggleRow(const QString &title, SettingsBinding<bool> isOn, Options options = {}, QWidget *parent = nullptr);

    AccentSwitch *toggle() const { return m_switch; }
    // The "Ouvir" button; none without a preview.
    QAbstractButton *previewButton() const { return m_preview; }

private:
    AccentSwitch *m_switch = nullptr;
    QAbstractButton *m_preview = nullptr;
    QProperty<bool> m_shown;
    QPropertyNotifier m_follow;
};
