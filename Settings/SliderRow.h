#pragma once

#include "Settings/SettingsBinding.h"

#include <QProperty>
#include <QWidget>

#include <functional>

class AccentSlider;

// A labelled slider with its value formatted in a pill.
class SliderRow : public QWidget {
    Q_OBJECT
public:
    SliderRow(const QString &title, SettingsBinding<double> value, double lower, double upper, double step,
              std::function<QString(double)> format, QWidget *parent = nullptr);

    AccentSlider *slider() const { return m_slider; }
    // The text of the value pill.
    QString valueText() const;

private:
    AccentSlider *m_slider;
    class QLabel *m_pill;
    QProperty<double> m_shown;
    QPropertyNotifier m_follow;
};
