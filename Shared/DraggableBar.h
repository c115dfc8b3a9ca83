#pragma once

#include <QGraphicsObject>

// A bar the pointer drags along, for the panels' sliders: a press takes the
// pointer, so the moves that follow come here also outside the bar; the
// press and every move report where the pointer is, and the release where
// it let go. The bar is as wide as it is told and a fixed height tall; what
// a position means and what the bar draws are the slider's.
class DraggableBar : public QGraphicsObject {
    Q_OBJECT
public:
    void setWidth(double width);
    double width() const { return m_width; }

    QRectF boundingRect() const override;

protected:
    DraggableBar(double height, QGraphicsItem *parent);

    // `x` is in the bar's coordinates, not limited to the bar. The slider's
    // handlers may remove the bar: nothing of it is used after these calls.
    // On the press and on every move while held.
    virtual void dragMoved(double x) = 0;
    // On the release.
    virtual void dragEnded(double x) = 0;

    void mousePressEvent(QGraphicsSceneMouseEvent *event) final;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) final;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) final;

private:
    double m_height;
    double m_width = 0;
};
