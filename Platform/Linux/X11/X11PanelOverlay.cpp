#include "Platform/Linux/X11/X11PanelOverlay.h"

#include "Platform/Linux/X11/XcbReply.h"
#include "Support/Scheduler.h"

#include <QImage>
#include <QRect>
#include <QSurfaceFormat>

#include <xcb/shape.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <cmath>
#include <bit>
#include <iterator>
#include <optional>

namespace {

// Whether images of `depth` are 32 bits a pixel, least significant byte
// first, as the toolkit's premultiplied ARGB is in memory.
bool takesToolkitPixels(xcb_connection_t *connection, quint8 depth)
{
    const xcb_setup_t *setup = xcb_get_setup(connection);
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        return false;
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem; xcb_format_next(&formats)) {
        if (formats.data->depth == depth)
            return formats.data->bits_per_pixel == 32 && formats.data->scanline_pad == 32;
    }
    return false;
}

// Whether the screen of `setup` has a true-colour visual of `depth` with the
// colour sizes of `format`.
bool hasVisual(const xcb_setup_t *setup, int depth, const QSurfaceFormat &format)
{
    const int sizes[] = {format.redBufferSize(), format.greenBufferSize(), format.blueBufferSize()};
    for (auto screens = xcb_setup_roots_iterator(setup); screens.rem; xcb_screen_next(&screens)) {
        for (auto depths = xcb_screen_allowed_depths_iterator(screens.data); depths.rem; xcb_depth_next(&depths)) {
            if (depths.data->depth != depth)
                continue;
            for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem; xcb_visualtype_next(&visuals)) {
                const xcb_visualtype_t &visual = *visuals.data;
                const int masks[] = {std::popcount(visual.red_mask), std::popcount(visual.green_mask), std::popcount(visual.blue_mask)};
                if (visual._class == XCB_VISUAL_CLASS_TRUE_COLOR && std::equal(std::begin(masks), std::end(masks), std::begin(sizes)))
                    return true;
            }
        }
    }
    return false;
}

// The depth of the visual the toolkit chose for a window of `format` (the
// format of its platform window): that format carries the visual's colour
// sizes, and its alpha size where the visual has alpha bits. Where no visual
// has the alpha asked for, the toolkit fell back to one without, and the
// format still names the alpha asked for. Read from the connection's setup:
// no round trip.
std::optional<quint8> visualDepth(const xcb_setup_t *setup, const QSurfaceFormat &format)
{
    const int colour = format.redBufferSize() + format.greenBufferSize() + format.blueBufferSize();
    const int alpha = std::max(format.alphaBufferSize(), 0);
    for (const int depth : {colour + alpha, colour}) {
        if (hasVisual(setup, depth, format))
            return quint8(depth);
    }
    return std::nullopt;
}

// The rendering extension's format of the toolkit's premultiplied ARGB
// among `formats`; none without one.
xcb_render_pictformat_t argbFormat(const xcb_render_query_pict_formats_reply_t *formats)
{
    for (auto format = xcb_render_query_pict_formats_formats_iterator(formats); format.rem; xcb_render_pictforminfo_next(&format)) {
        const xcb_render_directformat_t &direct = format.data->direct;
        if (format.data->type == XCB_RENDER_PICT_TYPE_DIRECT && format.data->depth == 32 && direct.alpha_shift == 24 && direct.alpha_mask == 0xff
            && direct.red_shift == 16 && direct.red_mask == 0xff && direct.green_shift == 8 && direct.green_mask == 0xff && direct.blue_shift == 0
            && direct.blue_mask == 0xff)
            return format.data->id;
    }
    return XCB_NONE;
}

} // namespace

std::unique_ptr<X11PanelOverlay> X11PanelOverlay::create(xcb_connection_t *connection, QWindow &panel, PresentClocks *clocks)
{
    if (!connection || !panel.handle())
        return nullptr;
    // The overlay's pictures must be of the panel window's depth.
    const std::optional<quint8> depth = visualDepth(xcb_get_setup(connection), panel.format());
    if (!depth || !takesToolkitPixels(connection, *depth))
        return nullptr;
    return std::unique_ptr<X11PanelOverlay>(new X11PanelOverlay(connection, &panel, xcb_window_t(panel.winId()), *depth, clocks));
}

std::unique_ptr<X11PanelOverlay> X11PanelOverlay::create(xcb_connection_t *connection, xcb_window_t parent, quint8 depth, PresentClocks *clocks)
{
    if (!connection || !takesToolkitPixels(connection, depth))
        return nullptr;
    return std::unique_ptr<X11PanelOverlay>(new X11PanelOverlay(connection, nullptr, parent, depth, clocks));
}

X11PanelOverlay::X11PanelOverlay(xcb_connection_t *connection, QWindow *panel, xcb_window_t parent, quint8 depth, PresentClocks *clocks)
    : m_connection(connection)
    , m_followsPanel(panel != nullptr)
    , m_panel(panel)
    , m_parent(parent)
    , m_depth(depth)
{
    makeWindow();
    m_gc = xcb_generate_id(m_connection);
    // No exposure events for copies: one would wake the app at every frame.
    const uint32_t noExposures = 0;
    xcb_create_gc(m_connection, m_gc, m_window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    // Asked now and read when a layer is first composed, so the main thread
    // never waits for it. The toolkit asked for the extension when it
    // connected: xcb answers the extension's presence from what it kept.
    const xcb_query_extension_reply_t *render = xcb_get_extension_data(m_connection, &xcb_render_id);
    if (m_depth == 32 && render && render->present)
        m_formatsAsked = xcb_render_query_pict_formats(m_connection);
    if (clocks)
        m_queue = std::make_unique<X11PresentQueue>(m_connection, *clocks, m_parent, m_window);
    xcb_flush(m_connection);
}

X11PanelOverlay::~X11PanelOverlay()
{
    if (m_formatsAsked)
        xcb_discard_reply(m_connection, m_formatsAsked->sequence);
    clearPictures();
    freeScratch();
    // Frames still kept go with the window.
    for (const X11PresentQueue::Frame &frame : m_pass)
        xcb_free_pixmap(m_connection, frame.pixmap);
    if (m_lastFrame)
        xcb_free_pixmap(m_connection, m_lastFrame);
    if (m_opacityPicture)
        xcb_render_free_picture(m_connection, m_opacityPicture);
    if (m_background)
        xcb_free_pixmap(m_connection, m_background);
    xcb_free_gc(m_connection, m_gc);
    if (parentExists())
        xcb_destroy_window(m_connection, m_window);
    xcb_flush(m_connection);
}

void X11PanelOverlay::makeWindow()
{
    m_window = xcb_generate_id(m_connection);
    // The panel's depth and visual; no background until shown, so mapping
    // paints nothing of its own.
    const uint32_t values[] = {XCB_BACK_PIXMAP_NONE, 0};
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, m_parent, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXMAP | XCB_CW_BORDER_PIXEL, values);
    // An empty input shape: the pointer passes through to the panel.
    xcb_shape_rectangles(m_connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, m_window, 0, 0, 0, nullptr);
}

xcb_window_t X11PanelOverlay::replaceWindow()
{
    const xcb_window_t replaced = m_window;
    makeWindow();
    m_shown = false;
    m_queue->setWindow(m_window);
    return replaced;
}

bool X11PanelOverlay::dropsFrames() const
{
    return m_queue && m_queue->keepsFrames() && parentExists();
}

bool X11PanelOverlay::parentExists() const
{
    if (!m_followsPanel)
        return true;
    // handle() first: winId() would make the window again.
    return m_panel && m_panel->handle() && xcb_window_t(m_panel->winId()) == m_parent;
}

xcb_pixmap_t X11PanelOverlay::createPixmap(const QSize &size)
{
    const xcb_pixmap_t pixmap = xcb_generate_id(m_connection);
    xcb_create_pixmap(m_connection, m_depth, pixmap, m_window, uint16_t(size.width()), uint16_t(size.height()));
    return pixmap;
}

xcb_pixmap_t X11PanelOverlay::upload(const QImage &image)
{
    const xcb_pixmap_t pixmap = createPixmap(image.size());
    putImage(pixmap, image, QPoint());
    return pixmap;
}

void X11PanelOverlay::putImage(xcb_drawable_t drawable, const QImage &image, const QPoint &position)
{
    // Sent as it is when it already is the toolkit's premultiplied ARGB.
    const QImage pixels = image.format() == QImage::Format_ARGB32_Premultiplied ? image : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // In strips of whole rows that fit a request.
    const qsizetype rowBytes = pixels.bytesPerLine();
    const qsizetype requestBytes = qsizetype(xcb_get_maximum_request_length(m_connection)) * 4 - 64;
    const int rowsPerRequest = int(std::max<qsizetype>(1, requestBytes / rowBytes));
    for (int row = 0; row < pixels.height(); row += rowsPerRequest) {
        const int rows = std::min(rowsPerRequest, pixels.height() - row);
        xcb_put_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, m_gc, uint16_t(pixels.width()), uint16_t(rows), int16_t(position.x()),
                      int16_t(position.y() + row), 0, m_depth, uint32_t(rowBytes * rows), pixels.constScanLine(row));
    }
}

void X11PanelOverlay::show(const QRect &area, const QImage &background)
{
    // Mapped before the window it replaces goes, so the panel beneath is not
    // exposed.
    const xcb_window_t replaced = dropsFrames() ? replaceWindow() : XCB_NONE;
    const xcb_pixmap_t pixmap = upload(background);
    xcb_change_window_attributes(m_connection, m_window, XCB_CW_BACK_PIXMAP, &pixmap);
    // The window keeps the pixmap it was given.
    if (m_background)
        xcb_free_pixmap(m_connection, m_background);
    m_background = pixmap;
    m_size = area.size();
    if (m_lastFrame)
        xcb_free_pixmap(m_connection, m_lastFrame);
    m_lastFrame = XCB_NONE;
    const uint32_t geometry[] = {uint32_t(area.x()), uint32_t(area.y()), uint32_t(area.width()), uint32_t(area.height())};
    xcb_configure_window(m_connection, m_window,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, geometry);
    if (!m_shown) {
        xcb_map_window(m_connection, m_window);
        m_shown = true;
    }
    xcb_clear_area(m_connection, 0, m_window, 0, 0, 0, 0);
    if (replaced)
        xcb_destroy_window(m_connection, replaced);
}

void X11PanelOverlay::hide()
{
    if (!m_shown)
        return;
    if (dropsFrames())
        xcb_destroy_window(m_connection, replaceWindow());
    else
        xcb_unmap_window(m_connection, m_window);
    m_shown = false;
    xcb_flush(m_connection);
}

void X11PanelOverlay::setPicture(int index, const QImage &image)
{
    std::optional<Picture> *picture = m_pictures.slot(index);
    if (!picture)
        return;
    if (*picture)
        freePicture(**picture);
    *picture = Picture{upload(image), image.size()};
}

void X11PanelOverlay::freePicture(Picture &picture)
{
    if (picture.picture)
        xcb_render_free_picture(m_connection, picture.picture);
    if (picture.pixmap)
        xcb_free_pixmap(m_connection, picture.pixmap);
}

void X11PanelOverlay::clearPictures()
{
    m_pictures.forEach([this](Picture &picture) { freePicture(picture); });
    m_pictures.clear();
}

void X11PanelOverlay::put(int index, const QPoint &position)
{
    const Picture *picture = m_pictures.find(index);
    if (!picture)
        return;
    xcb_copy_area(m_connection, picture->pixmap, target(), m_gc, 0, 0, int16_t(position.x()), int16_t(position.y()),
                  uint16_t(picture->size.width()), uint16_t(picture->size.height()));
}

void X11PanelOverlay::draw(const QImage &image, const QPoint &position)
{
    putImage(target(), image, position);
}

bool X11PanelOverlay::drawsMasked() const
{
    if (m_format || !m_formatsAsked)
        return m_format != XCB_NONE;
    const auto formats = xcbPolledReply<xcb_render_query_pict_formats_reply_t>(m_connection, m_formatsAsked->sequence);
    if (!formats)
        return false;
    m_formatsAsked.reset();
    if (*formats)
        m_format = argbFormat(formats->get());
    return m_format != XCB_NONE;
}

xcb_render_picture_t X11PanelOverlay::renderPicture(xcb_pixmap_t pixmap)
{
    const xcb_render_picture_t picture = xcb_generate_id(m_connection);
    xcb_render_create_picture(m_connection, picture, pixmap, m_format, 0, nullptr);
    return picture;
}

void X11PanelOverlay::prepareScratch(const QSize &size)
{
    if (size == m_scratchSize)
        return;
    freeScratch();
    for (Scratch *scratch : {&m_area, &m_layer}) {
        scratch->pixmap = xcb_generate_id(m_connection);
        xcb_create_pixmap(m_connection, m_depth, scratch->pixmap, m_window, uint16_t(size.width()), uint16_t(size.height()));
        scratch->picture = renderPicture(scratch->pixmap);
    }
    m_scratchSize = size;
}

void X11PanelOverlay::freeScratch()
{
    for (Scratch *scratch : {&m_area, &m_layer}) {
        if (scratch->picture)
            xcb_render_free_picture(m_connection, scratch->picture);
        if (scratch->pixmap)
            xcb_free_pixmap(m_connection, scratch->pixmap);
        *scratch = Scratch{};
    }
    m_scratchSize = QSize();
}

void X11PanelOverlay::drawMasked(const QRect &area, int index, std::span<const QPoint> positions, int maskIndex, double opacity)
{
    Picture *source = m_pictures.find(index);
    Picture *mask = m_pictures.find(maskIndex);
    if (!drawsMasked() || !m_background || area.isEmpty() || !source || !mask)
        return;
    for (Picture *picture : {source, mask}) {
        if (!picture->picture)
            picture->picture = renderPicture(picture->pixmap);
    }
    prepareScratch(area.size());
    const auto width = uint16_t(area.width());
    const auto height = uint16_t(area.height());
    // The layer: the picture at each place, its alpha multiplied by the
    // mask's, over nothing.
    const xcb_rectangle_t whole{0, 0, width, height};
    xcb_render_fill_rectangles(m_connection, XCB_RENDER_PICT_OP_CLEAR, m_layer.picture, xcb_render_color_t{}, 1, &whole);
    const QSize pictureSize = source->size;
    for (const QPoint &position : positions) {
        const auto x = int16_t(position.x());
        const auto y = int16_t(position.y());
        xcb_render_composite(m_connection, XCB_RENDER_PICT_OP_OVER, source->picture, mask->picture, m_layer.picture, 0, 0, x, y,
                             x, y, uint16_t(pictureSize.width()), uint16_t(pictureSize.height()));
    }
    // Over the background, at the opacity, then to the window in one copy
    // (no half-made frame shows).
    xcb_copy_area(m_connection, m_background, m_area.pixmap, m_gc, int16_t(area.x()), int16_t(area.y()), 0, 0, width, height);
    xcb_render_picture_t opacityMask = XCB_NONE;
    if (opacity < 1) {
        if (!m_opacityPicture || opacity != m_opacity) {
            if (m_opacityPicture)
                xcb_render_free_picture(m_connection, m_opacityPicture);
            m_opacityPicture = xcb_generate_id(m_connection);
            const auto alpha = uint16_t(std::lround(std::clamp(opacity, 0.0, 1.0) * 255) * 257);
            xcb_render_create_solid_fill(m_connection, m_opacityPicture, xcb_render_color_t{0, 0, 0, alpha});
            m_opacity = opacity;
        }
        opacityMask = m_opacityPicture;
    }
    xcb_render_composite(m_connection, XCB_RENDER_PICT_OP_OVER, m_layer.picture, opacityMask, m_area.picture, 0, 0, 0, 0, 0, 0, width, height);
    xcb_copy_area(m_connection, m_area.pixmap, target(), m_gc, 0, 0, int16_t(area.x()), int16_t(area.y()), width, height);
}

xcb_drawable_t X11PanelOverlay::target()
{
    // A draw with no frame begun shows at once, as the frames kept until
    // now would not let it.
    if (m_pass.empty() && m_queue && m_queue->keepsFrames())
        beginFrame(MonotonicTime());
    return m_pass.empty() ? m_window : m_pass.back().pixmap;
}

int X11PanelOverlay::framesAhead() const
{
    return m_queue && m_queue->isReady() ? int(Scheduler::framesPerSecond) : 1;
}

void X11PanelOverlay::beginFrame(MonotonicTime at)
{
    // The queue is not ready in the middle of a pass that it was not ready
    // at the start of: its answers are read between passes.
    if (!m_shown || !m_queue || !m_queue->isReady() || !parentExists())
        return;
    xcb_pixmap_t before = m_lastFrame ? m_lastFrame : m_background;
    if (!m_pass.empty())
        before = m_pass.back().pixmap;
    const xcb_pixmap_t frame = createPixmap(m_size);
    xcb_copy_area(m_connection, before, frame, m_gc, 0, 0, 0, 0, uint16_t(m_size.width()), uint16_t(m_size.height()));
    m_pass.push_back({frame, at});
}

void X11PanelOverlay::flush()
{
    if (!m_pass.empty()) {
        // A panel's window the toolkit destroyed took the overlay's and
        // everything kept for it.
        if (parentExists())
            m_queue->present(m_pass);
        // The server holds each frame presented until it has shown it; the
        // last one stays the next pass's start.
        if (m_lastFrame)
            xcb_free_pixmap(m_connection, m_lastFrame);
        m_lastFrame = m_pass.back().pixmap;
        m_pass.pop_back();
        for (const X11PresentQueue::Frame &frame : m_pass)
            xcb_free_pixmap(m_connection, frame.pixmap);
        m_pass.clear();
    }
    if (m_queue && parentExists())
        m_queue->keepTime();
    xcb_flush(m_connection);
}
