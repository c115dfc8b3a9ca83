#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>

// Helpers of the settings pages and their controls (AccentSwitch,
// AccentSlider, ToggleRow, SliderRow, PickerRow, TileSelector). Every
// control writes its value only through its binding and follows the bound
// value when it changes elsewhere.

// Shows `widget` exactly while `predicate` holds; the predicate is
// re-evaluated whenever a property it reads changes. A widget without a
// parent is only hidden, never opened as a window; place it before its
// predicate turns true.
void showWhile(QWidget *widget, std::function<bool()> predicate);

// Enables `widget` exactly while `predicate` holds, as showWhile shows it;
// while disabled it ignores input and is drawn at half opacity.
void enableWhile(QWidget *widget, std::function<bool()> predicate);

// The symbol `name` at `size` points in `color`, centred in a box `boxWidth`
// wide, as the rows draw their icons.
QWidget *symbolView(const QString &name, double size, const QColor &color, double boxWidth, QWidget *parent = nullptr);

// The seconds sliders' value text: "%.1fs" (4 reads 4.0s).
QString secondsText(double value);
