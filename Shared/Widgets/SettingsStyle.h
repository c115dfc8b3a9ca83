#pragma once

#include <QColor>

// The dark palette of the settings window; the program's accent is in
// Shared/AppColors.h.
namespace SettingsStyle {

inline QColor detailBackground() { return QColor::fromRgbF(0.155f, 0.155f, 0.155f, 1.0f); }
inline QColor sidebarBackground() { return QColor::fromRgbF(0.125f, 0.125f, 0.125f, 1.0f); }
inline QColor card() { return QColor::fromRgbF(1.0f, 1.0f, 1.0f, 0.045f); }
inline QColor cardStroke() { return QColor::fromRgbF(1.0f, 1.0f, 1.0f, 0.07f); }
inline QColor divider() { return QColor::fromRgbF(1.0f, 1.0f, 1.0f, 0.07f); }
inline QColor tile() { return QColor::fromRgbF(0.0f, 0.0f, 0.0f, 0.35f); }

} // namespace SettingsStyle
