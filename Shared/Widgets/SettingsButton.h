#pragma once

#include <QAbstractButton>
#include <QMargins>

// The one button of the settings and onboarding windows, its text on a
// filled shape, in three looks. Disabled, it is drawn faint and flat, with
// no hand cursor, so it cannot be taken for one that reacts.
class SettingsButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Look {
        // The small button of action rows and warnings: 11 points on a
        // rounded rectangle of faint white.
        standard,
        // The permission rows' button: 12 points, semibold, on a capsule.
        capsule,
        // The onboarding's finish button: 14 points, semibold, black on the
        // accent colour, stretched to its row.
        prominent,
    };

    SettingsButton(const QString &text, Look look, QWidget *parent = nullptr);

    Look look() const { return m_look; }
    // The fill and the text colour drawn now, for the current state.
    QColor fillColor() const;
    QColor textColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    double radius() const;

    const Look m_look;
    const QMargins m_padding;
};
