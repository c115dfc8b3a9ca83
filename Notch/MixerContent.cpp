#include "Notch/MixerContent.h"

#include "Alerts/CloseButton.h"
#include "Audio/AudioMixer.h"
#include "Notch/AppIcon.h"
#include "Notch/NotchSlider.h"
#include "Notch/NotchViewModel.h"
#include "Platform/Symbols.h"
#include "Platform/Workspace.h"
#include "Shared/AppColors.h"
#include "Shared/NotchSizes.h"
#include "Shared/Typography.h"
#include "Support/Easing.h"

#include <QPainter>

#include <algorithm>

namespace {

const QColor faintColor = QColor::fromRgbF(1, 1, 1, 0.5f);

// The output's symbol in the leading frame of the "Geral" row.
class SymbolMark final : public QGraphicsObject {
public:
    explicit SymbolMark(const QString &symbol)
        : m_symbol(symbol)
    {
    }
    QRectF boundingRect() const override { return QRectF(0, 0, MixerRow::leadingWidth, MixerRow::leadingWidth); }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        // A symbol 12 points high, a little wider than high.
        Symbols::draw(*painter, QRectF(3, 5, 16, 12), m_symbol, Qt::white);
    }

private:
    QString m_symbol;
};

} // namespace

// A line of faint text at the leading edge of a row: "Nenhum app tocando
// agora" in the list's first row, or that no sound server runs in the
// place of the "Geral" row.
class MixerPlaceholder final : public QGraphicsObject {
public:
    MixerPlaceholder(const QString &text, double height, QGraphicsItem *parent)
        : QGraphicsObject(parent)
        , m_text(text)
        , m_height(height)
    {
    }
    void setWidth(double width)
    {
        prepareGeometryChange();
        m_width = width;
    }
    QRectF boundingRect() const override { return QRectF(0, 0, m_width, m_height); }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        Typography::drawLine(*painter, boundingRect(), m_text, Typography::systemFont(12), faintColor);
    }

private:
    QString m_text;
    double m_height;
    double m_width = 0;
};

// Red text under the list, wrapped on up to two lines.
class MixerFailureLine final : public QGraphicsObject {
public:
    static QFont font() { return Typography::systemFont(11); }

    explicit MixerFailureLine(QGraphicsItem *parent)
        : QGraphicsObject(parent)
    {
    }
    void setText(const QString &text)
    {
        m_text = text;
        update();
    }
    QString text() const { return m_text; }
    void setWidth(double width)
    {
        prepareGeometryChange();
        m_width = width;
    }
    QRectF boundingRect() const override { return QRectF(0, 0, m_width, NotchSizes::mixerGainFailureHeight); }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        painter->setFont(font());
        painter->setPen(AppColors::red());
        painter->drawText(boundingRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, m_text);
    }

private:
    QString m_text;
    double m_width = 0;
};

double MixerContent::closeButtonTop(double notchHeight)
{
    return std::max((notchHeight - CloseButton::side) / 2, minimumCloseTop);
}

QString MixerContent::gainFailureText(const FileError &error)
{
    // The reason alone: the record's path would not fit the panel.
    return QStringLiteral("Não deu para salvar o volume dos apps: ") + FileError::reasonText(error.kind, error.offset, error.number)
           + QStringLiteral(". Cada app segue no próprio volume até dar certo.");
}

MixerContent::MixerContent(NotchViewModel &viewModel, AudioMixer &mixer, Scheduler &scheduler, Workspace &workspace, QGraphicsItem *parent)
    : QGraphicsObject(parent)
    , m_viewModel(viewModel)
    , m_mixer(mixer)
    , m_scheduler(scheduler)
    , m_workspace(workspace)
    , m_notchHeight(viewModel.metrics().notchSize.height())
    , m_listChange(scheduler, listChangeDuration, [this] { listFrame(); })
{
    m_systemRow = new MixerRow(scheduler, MixerRow::systemHeight, Typography::systemFont(12, QFont::Medium),
                               [&mixer](double value) { mixer.systemVolume().set(float(value)); }, this);
    m_systemRow->setLeading(new SymbolMark(QStringLiteral("speaker.wave.2.fill")));
    m_systemRow->setTitle(QStringLiteral("Geral"));
    m_placeholder = new MixerPlaceholder(QStringLiteral("Nenhum app tocando agora"), placeholderHeight, this);
    m_noServer = new MixerPlaceholder(QStringLiteral("Nenhum servidor de som em execução"), MixerRow::systemHeight, this);
    m_gainFailure = new MixerFailureLine(this);
    m_closeButton = new CloseButton(
        [this] {
            // Closing may remove this content: nothing of it is used after.
            if (m_viewModel.closeMixer)
                m_viewModel.closeMixer();
        },
        this);
    m_closeButton->setToolTip(QStringLiteral("Fechar o mixer"));

    m_reading.setBinding([this, &mixer] {
        return Reading{mixer.apps(),
                       mixer.gains(),
                       mixer.systemVolume().volume(),
                       m_viewModel.isMixerPinned(),
                       mixer.isServerRunning(),
                       mixer.gainFailure()};
    });
    m_readingNotifier = m_reading.addNotifier([this] { apply(); });
    apply();
    // The first list shows without a transition.
    m_listChange.stop();
    listFrame();
}

MixerContent::~MixerContent() = default;

void MixerContent::setSize(const QSizeF &size)
{
    if (size == m_size)
        return;
    prepareGeometryChange();
    m_size = size;
    relayout();
}

QList<MixerRow *> MixerContent::applicationRows() const
{
    QList<MixerRow *> rows;
    for (const Entry &entry : m_entries) {
        if (!entry.isLeaving)
            rows.append(entry.row);
    }
    return rows;
}

MixerRow *MixerContent::applicationRow(const QString &id) const
{
    const auto it = std::find_if(m_entries.begin(), m_entries.end(), [&id](const Entry &entry) { return entry.id == id; });
    return it == m_entries.end() || it->isLeaving ? nullptr : it->row;
}

QGraphicsObject *MixerContent::placeholder() const
{
    return m_placeholder;
}

QGraphicsObject *MixerContent::noServerNotice() const
{
    return m_noServer;
}

QGraphicsObject *MixerContent::gainFailureLine() const
{
    return m_gainFailure;
}

QString MixerContent::gainFailureLineText() const
{
    return m_gainFailure->text();
}

double MixerContent::rowWidth() const
{
    return std::max(0.0, m_size.width() - horizontalPadding * 2);
}

double MixerContent::listTop() const
{
    return m_notchHeight + topSpacing + MixerRow::systemHeight + dividerSpacing * 2 + 1;
}

double MixerContent::gainFailureTop() const
{
    return listTop() + MixerRow::applicationHeight * double(std::max<qsizetype>(applicationRows().size(), 1));
}

QRectF MixerContent::dividerRect() const
{
    const double top = m_notchHeight + topSpacing + MixerRow::systemHeight + dividerSpacing;
    return QRectF(horizontalPadding, top, rowWidth(), 1);
}

void MixerContent::apply()
{
    const Reading reading = m_reading.value();
    m_systemRow->setValue(reading.volume);
    // Without a sound server there is no device to show.
    m_systemRow->setVisible(reading.isServerRunning);
    m_noServer->setVisible(!reading.isServerRunning);
    m_closeButton->setVisible(reading.isPinned);

    QStringList ids;
    for (const AudioApp &app : reading.apps)
        ids.append(app.id);
    QStringList shown;
    for (const Entry &entry : m_entries) {
        if (!entry.isLeaving)
            shown.append(entry.id);
    }
    if (ids != shown)
        moveList(ids);
    m_gainFailure->setVisible(reading.gainFailure.has_value());
    m_gainFailure->setText(reading.gainFailure ? gainFailureText(*reading.gainFailure) : QString());
    m_gainFailure->setPos(horizontalPadding, gainFailureTop());

    for (const AudioApp &app : reading.apps) {
        MixerRow *row = applicationRow(app.id);
        row->setTitle(app.name);
        row->setValue(reading.gains.value(app.id, 1.0));
        // An application kept for its gain alone is dimmed.
        row->leading()->setOpacity(app.isPlaying ? 1 : 0.5);
    }
}

MixerRow *MixerContent::makeApplicationRow(const QString &id)
{
    AudioMixer &mixer = m_mixer;
    auto *row = new MixerRow(m_scheduler, MixerRow::applicationHeight, Typography::systemFont(12),
                             [&mixer, id](double gain) { mixer.setGain(gain, id); }, this);
    row->setLeading(new AppIcon(m_workspace, id));
    row->setWidth(rowWidth());
    return row;
}

void MixerContent::moveList(const QStringList &ids)
{
    // Every row goes on from where it is on screen.
    for (Entry &entry : m_entries) {
        entry.fromY = entry.row->y();
        entry.fromOpacity = entry.row->opacity();
        entry.isLeaving = !ids.contains(entry.id);
        entry.toY = entry.fromY;
    }
    m_placeholderFrom = m_placeholder->opacity();

    std::vector<Entry> ordered;
    for (qsizetype index = 0; index < ids.size(); ++index) {
        const double y = listTop() + MixerRow::applicationHeight * double(index);
        const auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry &entry) { return entry.id == ids[index]; });
        if (it != m_entries.end()) {
            Entry entry = *it;
            entry.toY = y;
            ordered.push_back(entry);
            m_entries.erase(it);
            continue;
        }
        // A new row fades in where it belongs.
        Entry entry{ids[index], makeApplicationRow(ids[index]), false, y, y, 0};
        entry.row->setPos(horizontalPadding, y);
        entry.row->setOpacity(0);
        ordered.push_back(entry);
    }
    // What is left is leaving: it fades out where it is.
    ordered.insert(ordered.end(), m_entries.begin(), m_entries.end());
    m_entries = std::move(ordered);
    m_listChange.start();
    listFrame();
}

void MixerContent::listFrame()
{
    const double progress = Easing::easeInOut(m_listChange.linearProgress());
    const bool done = !m_listChange.isRunning();
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->isLeaving && done) {
            delete it->row;
            it = m_entries.erase(it);
            continue;
        }
        const double toOpacity = it->isLeaving ? 0 : 1;
        it->row->setPos(horizontalPadding, it->fromY + (it->toY - it->fromY) * progress);
        it->row->setOpacity(it->fromOpacity + (toOpacity - it->fromOpacity) * progress);
        ++it;
    }
    const double placeholderTarget = applicationRows().isEmpty() ? 1 : 0;
    m_placeholder->setOpacity(m_placeholderFrom + (placeholderTarget - m_placeholderFrom) * progress);
}

void MixerContent::relayout()
{
    const double width = rowWidth();
    m_systemRow->setPos(horizontalPadding, m_notchHeight + topSpacing);
    m_systemRow->setWidth(width);
    m_noServer->setPos(m_systemRow->pos());
    m_noServer->setWidth(width);
    for (const Entry &entry : m_entries)
        entry.row->setWidth(width);
    m_placeholder->setPos(horizontalPadding, listTop());
    m_placeholder->setWidth(width);
    m_gainFailure->setPos(horizontalPadding, gainFailureTop());
    m_gainFailure->setWidth(width);
    m_closeButton->setPos(m_size.width() - closeTrailingPadding - CloseButton::side, closeButtonTop(m_notchHeight));
}

void MixerContent::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->fillRect(dividerRect(), QColor::fromRgbF(1, 1, 1, 0.1f));
}
