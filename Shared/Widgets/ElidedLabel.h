#pragma once

#include <QLabel>

// A one-line label that cuts its text at the end with an ellipsis instead of
// growing past the width its layout gives it, so the controls beside it stay
// on the page. While the text is cut, the tooltip holds all of it.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QString text, QWidget *parent = nullptr);

    // The text before it is cut.
    QString fullText() const { return m_full; }
    bool isElided() const { return text() != m_full; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void elide();

    const QString m_full;
};
