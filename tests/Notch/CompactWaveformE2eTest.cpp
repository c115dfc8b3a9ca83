// The real app under Xvfb with a song playing: the compact strip's waveform,
// drawn through an overlay window of the notch's own while it stands still,
// shows its bars at the wing's place, in the song's colour, and moving, with
// and without a compositor.

#include "DesktopAppTest.h"
#include "Notch/CompactNotchContent.h"
#include "ScriptedPlayer.h"
#include "Wait.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

class CompactWaveformE2eTest : public DesktopAppTest {
protected:
    void beforeLaunch() override
    {
        ASSERT_TRUE(player.start(QStringLiteral("e2e")));
        ASSERT_TRUE(player.run(QStringLiteral(R"x(metadata {"title": "Canção", "artist": ["Artista"], "length": 200000000, "trackid": "/t/1"})x")));
        ASSERT_TRUE(player.run(QStringLiteral("status Playing")));
    }

    // Where the waveform stands in a strip seen at `notch`: at the right
    // wing's end, centred in the strip's height.
    static QRect waveformArea(const QRect &notch)
    {
        const QSizeF size = CompactNotchContent::waveformSize;
        const double right = notch.right() + 1 - CompactNotchContent::trailingPadding;
        return QRectF(right - size.width(), notch.top() + (notch.height() - size.height()) / 2, size.width(), size.height()).toAlignedRect();
    }
    // The bounds of the light pixels within `area` and the brightest of them.
    static QRect lightBounds(const QImage &shot, const QRect &area, QColor &brightest)
    {
        QRect bounds;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor color = shot.pixelColor(x, y);
                if (qGray(color.rgb()) <= 100)
                    continue;
                bounds |= QRect(x, y, 1, 1);
                if (qGray(color.rgb()) > qGray(brightest.rgb()))
                    brightest = color;
            }
        }
        return bounds;
    }
    // The mapped child windows of the top-level windows: the overlays.
    QList<QRect> overlayWindows() const
    {
        std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(xcb_connect(display.name().toUtf8().constData(), nullptr),
                                                                                 &xcb_disconnect);
        QList<QRect> found;
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection.get())).data->root;
        const auto children = [&](xcb_window_t window) {
            QList<xcb_window_t> list;
            if (xcb_query_tree_reply_t *tree = xcb_query_tree_reply(connection.get(), xcb_query_tree(connection.get(), window), nullptr)) {
                const xcb_window_t *ids = xcb_query_tree_children(tree);
                list = QList<xcb_window_t>(ids, ids + xcb_query_tree_children_length(tree));
                free(tree);
            }
            return list;
        };
        for (const xcb_window_t topLevel : children(root)) {
            for (const xcb_window_t child : children(topLevel)) {
                auto *attributes = xcb_get_window_attributes_reply(connection.get(), xcb_get_window_attributes(connection.get(), child), nullptr);
                auto *geometry = xcb_get_geometry_reply(connection.get(), xcb_get_geometry(connection.get(), child), nullptr);
                auto *position = xcb_translate_coordinates_reply(connection.get(), xcb_translate_coordinates(connection.get(), child, root, 0, 0), nullptr);
                if (attributes && geometry && position && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
                    found.append(QRect(position->dst_x, position->dst_y, geometry->width, geometry->height));
                free(attributes);
                free(geometry);
                free(position);
            }
        }
        return found;
    }

    // The bars show at the waveform's place, white (the tint of a song
    // without artwork) on the strip's black, and move.
    void expectBarsInTheWing()
    {
        QRect notch;
        QRect area;
        QRect bars;
        QColor brightest(Qt::black);
        ASSERT_TRUE(waitUntil(
            [&] {
                notch = desktopClient.notchBounds();
                area = waveformArea(notch);
                brightest = Qt::black;
                bars = lightBounds(desktopClient.screenshot(), area.adjusted(-3, -3, 3, 3), brightest);
                return notch.width() > 190 && !bars.isEmpty();
            },
            8000))
            << "notch " << notch.width() << "x" << notch.height();
        EXPECT_TRUE(area.adjusted(-1, -1, 1, 1).contains(bars)) << "bars at " << bars.x() << "," << bars.y() << " " << bars.width() << "x"
                                                                << bars.height();
        EXPECT_GE(bars.width(), area.width() - 2) << "from the first bar to the last";
        EXPECT_GE(brightest.red(), 230);
        EXPECT_GE(brightest.green(), 230);
        EXPECT_GE(brightest.blue(), 230);
        // Drawn by an overlay window over the waveform's place.
        const QList<QRect> overlays = overlayWindows();
        EXPECT_TRUE(std::any_of(overlays.begin(), overlays.end(), [&](const QRect &overlay) { return overlay.contains(bars); }))
            << overlays.size() << " overlay windows";
        // The bars bounce: the pictures of the wing differ from moment to
        // moment.
        const QImage first = desktopClient.screenshot().copy(area);
        EXPECT_TRUE(waitUntil([&] { return desktopClient.screenshot().copy(area) != first; }, 2000));
    }

    ScriptedPlayer player;
};

} // namespace

TEST_F(CompactWaveformE2eTest, TheBarsShowInTheWingWithoutAndWithACompositor)
{
    {
        SCOPED_TRACE("without a compositor");
        expectBarsInTheWing();
    }
    Compositor compositor{display.name()};
    ASSERT_TRUE(compositor.start());
    SCOPED_TRACE("with a compositor");
    expectBarsInTheWing();
}
