#pragma once

#include "Settings/SettingsBinding.h"

#include <QProperty>
#include <QWidget>

#include <functional>
#include <vector>

class QPainter;

// One tile of a TileSelector: its label and the picture drawn in it.
struct TileOption {
    QString label;
    std::function<void(QPainter &, const QRectF &)> preview;
};

// A row of picture tiles of which one, the bound index, is selected.
class TileSelector : public QWidget {
    Q_OBJECT
public:
    TileSelector(std::vector<TileOption> options, SettingsBinding<int> selection, double height, QWidget *parent = nullptr);

    int count() const { return int(m_options.size()); }
    // The rectangle of tile `index` in the selector's coordinates.
    QRectF tileRect(int index) const;
    int selectedIndex() const { return m_shown.value(); }

    QSize sizeHint() const override;
    // The tile the keyboard is on: the arrows move it, Space or Return
    // chooses it, as a click on it does.
    int keyboardIndex() const { return m_keyboard; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // How selected tile `index` looks, 0...1, while the highlight moves.
    double highlight(int index) const;

    std::vector<TileOption> m_options;
    SettingsBinding<int> m_selection;
    const double m_height;
    QProperty<int> m_shown;
    QPropertyNotifier m_repaint;
    // The highlight moves from the tile selected before to the selected one.
    int m_previous = -1;
    int m_current = -1;
    int m_keyboard = 0;
    class QVariantAnimation *m_move;
};
