#pragma once

#include <QWidget>

class QVBoxLayout;

// A card of rows: rounded, filled and stroked; rows touch, the page puts a
// RowDivider between two of them.
class SettingsCard : public QWidget {
    Q_OBJECT
public:
    explicit SettingsCard(QWidget *parent = nullptr);

    void addRow(QWidget *row);
    // A hairline that starts 12 points in; returned so that a conditional
    // row can show and hide it with itself.
    QWidget *addDivider();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_rows;
};
