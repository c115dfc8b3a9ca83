#pragma once

#include <QIcon>
#include <QString>

class QWidget;

// Quib's icon, the mark of its windows, its launcher entry and its About
// page: the SVG shipped in share/quib/icons, installed in the icon theme
// under the same name.
namespace ApplicationIcon {

inline constexpr auto name = "com.brenvask.Quib";

// The icon, drawn sharp at any size; null when the file is missing or not
// a readable SVG.
QIcon icon();
// A widget `size` points square that shows the icon.
QWidget *view(int size, QWidget *parent = nullptr);

} // namespace ApplicationIcon
