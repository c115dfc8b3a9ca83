#pragma once

#include <QAbstractButton>

// The 38 × 22 switch: an accent capsule when on, a knob that slides.
class AccentSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit AccentSwitch(QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The knob's place: 0 at the leading end (off), 1 at the trailing end.
    double m_position = 0;
    class QVariantAnimation *m_travel;
};
