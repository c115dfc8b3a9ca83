#pragma once

#include "Settings/SettingsBinding.h"

#include <QProperty>
#include <QWidget>

#include <optional>

// A thin track with a knob, step snapping and tick dots, knob + 5 points
// tall. The pure rules are static so they can be checked without a screen.
class AccentSlider : public QWidget {
    Q_OBJECT
public:
    AccentSlider(SettingsBinding<double> value, double lower, double upper, double step, double knob, QWidget *parent = nullptr);

    // Where the knob stands, 0...1; 0 for an empty range. A value that is
    // not finite stands at the lower end.
    static double fraction(double value, double lower, double upper);
    // The value for a pointer at `x` on a slider `width` wide: clamped,
    // snapped to multiples of `step` counted from zero (halves away from
    // zero) when `step` > 0, clamped again.
    static double valueAt(double x, double width, double knob, double lower, double upper, double step);
    // The number of tick dots (0 when none is drawn).
    static int tickCount(double lower, double upper, double step);
    // The left edge of dot `index` of `count`.
    static double tickLeft(int index, int count, double width, double knob);
    // Where the knob's centre stands for `value` on a slider `width` wide.
    static double knobCentre(double value, double width, double knob, double lower, double upper);
    // The value a key moves `value` to: the arrows by one step, Page Up and
    // Page Down by a tenth of the range in whole steps, Home and End to the
    // ends; snapped and clamped as a click is. None for any other key.
    static std::optional<double> keyedValue(double value, int key, double lower, double upper, double step);

    QSize sizeHint() const override;
    double value() const { return m_shown.value(); }
    double lower() const { return m_lower; }
    double upper() const { return m_upper; }
    double knob() const { return m_knob; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void moveTo(double x);
    void store(double value);

    SettingsBinding<double> m_value;
    const double m_lower;
    const double m_upper;
    const double m_step;
    const double m_knob;
    QProperty<double> m_shown;
    QPropertyNotifier m_repaint;
};
