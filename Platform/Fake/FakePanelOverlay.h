#pragma once

#include "Platform/PanelOverlay.h"

#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRect>

#include <map>
#include <memory>
#include <utility>
#include <vector>

// An overlay that records what it is given: its state outlives it, so a test
// can read what was shown after the owner let it go.
class FakePanelOverlay final : public PanelOverlay {
public:
    struct State {
        // Shows stay hidden, as where the window system cannot place it.
        bool refusesToShow = false;
        bool shown = false;
        QRect area;
        QImage background;
        // How often it was shown with a background taken.
        int shows = 0;
        std::map<int, QImage> pictures;
        // Every picture ever given, so a test sees what was made again.
        int picturesMade = 0;
        // What was put since the last flush, and what the last flush sent.
        std::vector<std::pair<int, QPoint>> pending;
        std::vector<std::pair<int, QPoint>> lastFrame;
        // The same of the images drawn.
        std::vector<std::pair<QImage, QPoint>> pendingImages;
        std::vector<std::pair<QImage, QPoint>> lastImages;
        // Whether it composes masked layers, and the layers drawn.
        bool drawsMasked = true;
        struct MaskedLayer {
            QRect area;
            int index = 0;
            std::vector<QPoint> positions;
            int maskIndex = 0;
            double opacity = 1;
        };
        std::vector<MaskedLayer> pendingLayers;
        std::vector<MaskedLayer> lastLayers;
        int flushes = 0;
        // Frames kept ahead (framesAhead() > 1): what each frame begun put,
        // drew and layered, by its time, as the window system keeps them
        // after the flushes so far.
        int framesAhead = 1;
        struct Frame {
            MonotonicTime at;
            std::vector<std::pair<int, QPoint>> puts;
            std::vector<std::pair<QImage, QPoint>> images;
            std::vector<MaskedLayer> layers;
        };
        std::vector<Frame> pendingFrames;
        std::vector<Frame> keptFrames;
        // The kept frame that shows at `moment`; none before the first.
        const Frame *frameAt(MonotonicTime moment) const
        {
            const Frame *shown = nullptr;
            for (const Frame &frame : keptFrames) {
                if (frame.at <= moment)
                    shown = &frame;
            }
            return shown;
        }
        // The background with the last flushed frame over it, as the window
        // system shows it.
        QImage picture() const { return composed(lastFrame, lastImages, lastLayers); }
        // The background with the frame kept for `moment` over it; the
        // background alone before the first.
        QImage pictureAt(MonotonicTime moment) const
        {
            const Frame *frame = frameAt(moment);
            return frame ? composed(frame->puts, frame->images, frame->layers) : composed({}, {}, {});
        }
        QImage composed(const std::vector<std::pair<int, QPoint>> &puts, const std::vector<std::pair<QImage, QPoint>> &images,
                        const std::vector<MaskedLayer> &layers) const
        {
            QImage image = background.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            QPainter painter(&image);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            for (const auto &[index, position] : puts)
                painter.drawImage(position, pictures.at(index));
            for (const auto &[drawn, position] : images)
                painter.drawImage(position, drawn);
            for (const MaskedLayer &layer : layers) {
                painter.setCompositionMode(QPainter::CompositionMode_Source);
                painter.drawImage(layer.area.topLeft(), background, layer.area);
                painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
                painter.setOpacity(layer.opacity);
                painter.drawImage(layer.area.topLeft(), composed(layer));
                painter.setOpacity(1);
            }
            return image;
        }
        // A masked layer as the toolkit's painter composes it.
        QImage composed(const MaskedLayer &layer) const
        {
            QImage image(layer.area.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            for (const QPoint &position : layer.positions)
                painter.drawImage(position, withoutRatio(pictures.at(layer.index)));
            painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            painter.drawImage(QPoint(), withoutRatio(pictures.at(layer.maskIndex)));
            return image;
        }
        // Pictures are device pixels.
        static QImage withoutRatio(QImage picture)
        {
            picture.setDevicePixelRatio(1);
            return picture;
        }
    };

    explicit FakePanelOverlay(std::shared_ptr<State> state)
        : m_state(std::move(state))
    {
    }
    ~FakePanelOverlay() override { m_state->shown = false; }

    void show(const QRect &area, const QImage &background) override
    {
        if (m_state->refusesToShow)
            return;
        m_state->keptFrames.clear();
        m_state->shown = true;
        ++m_state->shows;
        m_state->area = area;
        m_state->background = background;
    }
    void hide() override
    {
        m_state->shown = false;
        m_state->keptFrames.clear();
    }
    bool isShown() const override { return m_state->shown; }
    void setPicture(int index, const QImage &image) override
    {
        m_state->pictures[index] = image;
        ++m_state->picturesMade;
    }
    bool hasPicture(int index) const override { return m_state->pictures.count(index) != 0; }
    void clearPictures() override { m_state->pictures.clear(); }
    void put(int index, const QPoint &position) override
    {
        if (!m_state->pendingFrames.empty())
            m_state->pendingFrames.back().puts.emplace_back(index, position);
        else
            m_state->pending.emplace_back(index, position);
    }
    void draw(const QImage &image, const QPoint &position) override
    {
        if (!m_state->pendingFrames.empty())
            m_state->pendingFrames.back().images.emplace_back(image.copy(), position);
        else
            m_state->pendingImages.emplace_back(image.copy(), position);
    }
    bool drawsMasked() const override { return m_state->drawsMasked; }
    void drawMasked(const QRect &area, int index, std::span<const QPoint> positions, int maskIndex, double opacity) override
    {
        const State::MaskedLayer layer{area, index, {positions.begin(), positions.end()}, maskIndex, opacity};
        if (!m_state->pendingFrames.empty())
            m_state->pendingFrames.back().layers.push_back(layer);
        else
            m_state->pendingLayers.push_back(layer);
    }
    int framesAhead() const override { return m_state->framesAhead; }
    void beginFrame(MonotonicTime at) override { m_state->pendingFrames.push_back({at, {}, {}, {}}); }
    void flush() override
    {
        if (!m_state->pendingFrames.empty()) {
            const MonotonicTime from = m_state->pendingFrames.front().at;
            std::erase_if(m_state->keptFrames, [from](const State::Frame &frame) { return frame.at >= from; });
            for (State::Frame &frame : std::exchange(m_state->pendingFrames, {}))
                m_state->keptFrames.push_back(std::move(frame));
        }
        m_state->lastFrame = std::exchange(m_state->pending, {});
        m_state->lastImages = std::exchange(m_state->pendingImages, {});
        m_state->lastLayers = std::exchange(m_state->pendingLayers, {});
        ++m_state->flushes;
    }

private:
    std::shared_ptr<State> m_state;
};
