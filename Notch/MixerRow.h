#pragma once

#include <QFont>
#include <QGraphicsObject>

#include <functional>

class NotchSlider;
class Scheduler;

// One row of the mixer, left to right: a leading mark 22 points wide (a
// symbol or an application's icon), a title, a flexible gap, a slider 170
// points wide and the value as a percentage.
class MixerRow : public QGraphicsObject {
    Q_OBJECT
public:
    static constexpr double spacing = 10;
    static constexpr double leadingWidth = 22;
    static constexpr double minimumGap = 8;
    static constexpr double sliderWidth = 170;
    static constexpr double percentageWidth = 34;
    static constexpr double systemHeight = 26;
    static constexpr double applicationHeight = 32;

    // The value as a whole percentage, halves away from zero: "13%" for
    // 0.125.
    static QString percentText(double value);

    // `onChange` receives every new value from the slider.
    MixerRow(Scheduler &scheduler, double height, const QFont &titleFont, std::function<void(double)> onChange,
             QGraphicsItem *parent = nullptr);

    // Takes `leading` as a child, centred in the leading 22 points.
    void setLeading(QGraphicsObject *leading);
    void setTitle(const QString &title);
    void setValue(double value);
    void setWidth(double width);

    QGraphicsObject *leading() const { return m_leading; }
    QString title() const { return m_title; }
    double value() const { return m_value; }
    QString percentage() const { return percentText(m_value); }
    NotchSlider *slider() const { return m_slider; }
    QRectF titleRect() const;
    QRectF percentageRect() const;

    QRectF boundingRect() const override { return QRectF(0, 0, m_width, m_height); }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    void relayout();

    double m_height;
    double m_width = 0;
    QFont m_titleFont;
    QString m_title;
    double m_value = 0;
    QGraphicsObject *m_leading = nullptr;
    NotchSlider *m_slider;
};
