#pragma once

#include <QWidget>

// The hairline between two rows of a card, from 12 points in to the right
// edge.
class RowDivider : public QWidget {
    Q_OBJECT
public:
    explicit RowDivider(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
