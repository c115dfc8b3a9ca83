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
        // The background with the last flushed frame over it, as the window
        // system shows it.
        QImage picture() const
        {
            QImage image = background.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            QPainter painter(&image);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            for (const auto &[index, position] : lastFrame)
                painter.drawImage(position, pictures.at(index));
            for (const auto &[drawn, position] : lastImages)
                painter.drawImage(position, drawn);
            for (const MaskedLayer &layer : lastLayers) {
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
        m_state->shown = true;
        ++m_state->shows;
        m_state->area = area;
        m_state->background = background;
    }
    void hide() override { m_state->shown = false; }
    bool isShown() const override { return m_state->shown; }
    void setPicture(int index, const QImage &image) override
    {
        m_state->pictures[index] = image;
        ++m_state->picturesMade;
    }
    bool hasPicture(int index) const override { return m_state->pictures.count(index) != 0; }
    void clearPictures() override { m_state->pictures.clear(); }
    void put(int index, const QPoint &position) override { m_state->pending.emplace_back(index, position); }
    void draw(const QImage &image, const QPoint &position) override { m_state->pendingImages.emplace_back(image.copy(), position); }
    bool drawsMasked() const override { return m_state->drawsMasked; }
    void drawMasked(const QRect &area, int index, std::span<const QPoint> positions, int maskIndex, double opacity) override
    {
        m_state->pendingLayers.push_back({area, index, {positions.begin(), positions.end()}, maskIndex, opacity});
    }
    void flush() override
    {
        m_state->lastFrame = std::exchange(m_state->pending, {});
        m_state->lastImages = std::exchange(m_state->pendingImages, {});
        m_state->lastLayers = std::exchange(m_state->pendingLayers, {});
        ++m_state->flushes;
    }

private:
    std::shared_ptr<State> m_state;
};
