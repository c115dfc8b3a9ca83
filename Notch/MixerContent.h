#pragma once

#include "Audio/AudioProcesses.h"
#include "Notch/MixerRow.h"
#include "Support/FileError.h"
#include "Support/FrameAnimation.h"

#include <QGraphicsObject>
#include <QHash>
#include <QList>
#include <QProperty>
#include <QPropertyNotifier>

#include <functional>
#include <optional>
#include <vector>

class AudioMixer;
class CloseButton;
class MixerFailureLine;
class MixerPlaceholder;
class NotchViewModel;
class Scheduler;
class Workspace;

// What the notch shows in its mixer state, below the notch band: the
// "Geral" row for the output volume, a divider, and one row per application
// the mixer shows (or a line saying that none plays). The sliders write the
// volume and the applications' gains as they move. A change of the list
// slides and fades the rows. While the gains cannot be applied, a red line
// under the list says why. While the mixer is pinned, a close button sits
// in the notch band's trailing corner.
class MixerContent : public QGraphicsObject {
    Q_OBJECT
public:
    // The rows begin this far below the notch.
    static constexpr double topSpacing = 4;
    static constexpr double horizontalPadding = 28;
    static constexpr double bottomPadding = 12;
    static constexpr double dividerSpacing = 4;
    static constexpr double placeholderHeight = 32;
    static constexpr double closeTrailingPadding = 26;
    static constexpr double minimumCloseTop = 3;
    static constexpr double listChangeDuration = 0.2;

    // The close button's distance from the top: centred in the notch band,
    // but at least 3 points.
    static double closeButtonTop(double notchHeight);
    // The red line shown while the gains are not applied.
    static QString gainFailureText(const FileError &error);

    // The panel's view model gives the notch height, whether the mixer is
    // pinned and the action that closes it.
    MixerContent(NotchViewModel &viewModel, AudioMixer &mixer, Scheduler &scheduler, Workspace &workspace, QGraphicsItem *parent = nullptr);
    ~MixerContent() override;

    // The rectangle the content fills, from (0, 0): the mixer's size.
    void setSize(const QSizeF &size);
    QSizeF size() const { return m_size; }

    MixerRow *systemRow() const { return m_systemRow; }
    // The rows of the applications shown, in list order; rows fading out
    // are not among them.
    QList<MixerRow *> applicationRows() const;
    MixerRow *applicationRow(const QString &id) const;
    // The text shown while no application is listed; fades like a row.
    QGraphicsObject *placeholder() const;
    // The text shown instead of the "Geral" row while no sound server runs.
    QGraphicsObject *noServerNotice() const;
    // The line under the list that says why the gains are not applied;
    // hidden while they are.
    QGraphicsObject *gainFailureLine() const;
    QString gainFailureLineText() const;
    CloseButton *closeButton() const { return m_closeButton; }
    QRectF dividerRect() const;
    bool isAnimatingList() const { return m_listChange.isRunning(); }

    QRectF boundingRect() const override { return QRectF(QPointF(), m_size); }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    struct Reading {
        QList<AudioApp> apps;
        QHash<QString, double> gains;
        float volume;
        bool isPinned;
        bool isServerRunning;
        std::optional<FileError> gainFailure;
        bool operator==(const Reading &) const = default;
    };
    // An application row and where it is going.
    struct Entry {
        QString id;
        MixerRow *row;
        bool isLeaving = false;
        double fromY = 0;
        double toY = 0;
        double fromOpacity = 1;
    };

    double rowWidth() const;
    double listTop() const;
    // Under the list's rows, the placeholder's counting as one.
    double gainFailureTop() const;
    void apply();
    MixerRow *makeApplicationRow(const QString &id);
    void moveList(const QStringList &ids);
    void listFrame();
    void relayout();

    NotchViewModel &m_viewModel;
    AudioMixer &m_mixer;
    Scheduler &m_scheduler;
    Workspace &m_workspace;
    double m_notchHeight;
    QSizeF m_size;
    MixerRow *m_systemRow;
    std::vector<Entry> m_entries;
    MixerPlaceholder *m_placeholder;
    MixerPlaceholder *m_noServer;
    MixerFailureLine *m_gainFailure;
    double m_placeholderFrom = 1;
    CloseButton *m_closeButton;
    FrameAnimation m_listChange;
    QProperty<Reading> m_reading;
    QPropertyNotifier m_readingNotifier;
};
