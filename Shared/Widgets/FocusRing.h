#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

// The keyboard focus ring of a settings or onboarding window: an outline in
// the accent colour around the control that has the focus. The outline is a
// widget of its own placed beside the control, on the control's parent, so it
// may reach past the control's edges and scrolls with it. A control's
// property "focusRingRadius" gives the corner radius of its shape (6 without
// it); a control with the property "drawsOwnFocus" marks its focus itself.
class FocusRing : public QObject {
    Q_OBJECT
public:
    // Rings the controls inside `window` for as long as `window` lives.
    explicit FocusRing(QWidget *window);

    // The control ringed now; none while the focus is elsewhere.
    QWidget *target() const { return m_target; }
    // The outline's widget while one is shown.
    QWidget *outline() const { return m_outline; }
    // How far the outline lies outside the control.
    static constexpr int outset = 3;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow(QWidget *focused);
    void place();

    QWidget *const m_window;
    QPointer<QWidget> m_target;
    // Goes with the parent it was placed on, which may be deleted first.
    QPointer<QWidget> m_outline;
};
