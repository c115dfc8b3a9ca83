#include "Platform/Linux/X11/CursorPointer.h"

#include "Platform/Linux/X11/XcbConnection.h"
#include "Platform/Linux/X11/XcbReply.h"
#include "Support/Log.h"
#include "Support/Observers.h"

#include <QCursor>
#include <QGuiApplication>
#include <QRegion>
#include <QTimer>
#include <QWindow>

#include <xcb/xinput.h>

#include <memory>

struct CursorPointer::Motion : QObject {
    XcbConnection *x11 = nullptr;
    XcbConnection::HandlerId handlerId = 0;
    uint8_t opcode = 0;
    Observers<> observers;
    // Motion comes in bursts; the handlers run once per turn.
    bool queued = false;
    // Where the pointer went out of sight: the position the server keeps.
    std::optional<QPoint> outOfSightAt;

    void queue()
    {
        if (queued)
            return;
        queued = true;
        QTimer::singleShot(0, this, [this] {
            queued = false;
            observers.notify();
        });
    }

    void handle(const xcb_generic_event_t &event)
    {
        if ((event.response_type & 0x7f) != XCB_GE_GENERIC)
            return;
        const auto &generic = reinterpret_cast<const xcb_ge_generic_event_t &>(event);
        if (generic.extension == opcode && (generic.event_type == XCB_INPUT_RAW_MOTION || generic.event_type == XCB_INPUT_MOTION))
            queue();
    }

    // Our own windows get the pointer's crossings and moves over them in
    // place of the root window, also when it arrives by a warp.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (!watched->isWindowType() || (type != QEvent::Enter && type != QEvent::Leave && type != QEvent::MouseMove))
            return false;
        if (type == QEvent::Enter) {
            outOfSightAt.reset();
        } else if (type == QEvent::Leave) {
            const QPoint at = QCursor::pos();
            if (takesPointerAt(static_cast<const QWindow &>(*watched), at))
                outOfSightAt = at;
        }
        queue();
        return false;
    }

    // Whether the X server would put the pointer at `at` over `window`: a
    // leave from there is not the pointer's own move.
    static bool takesPointerAt(const QWindow &window, const QPoint &at)
    {
        if (!window.isVisible() || window.flags().testFlag(Qt::WindowTransparentForInput))
            return false;
        const QRect frame = window.geometry();
        const QRegion mask = window.mask();
        return frame.contains(at) && (mask.isEmpty() || mask.contains(at - frame.topLeft()));
    }

    ~Motion() override
    {
        if (handlerId)
            x11->removeEventHandler(handlerId);
    }
};

namespace {

// Raw motion of every pointer device, and the motion the root window itself
// receives (a warp of the pointer makes no raw motion), selected on the root
// window; the extension's major opcode, or none without XInput 2.
std::optional<uint8_t> selectMotion(XcbConnection &x11)
{
    xcb_connection_t *connection = x11.connection();
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(connection, &xcb_input_id);
    if (!extension || !extension->present)
        return std::nullopt;
    const auto version = xcbReply(xcb_input_xi_query_version_reply(connection, xcb_input_xi_query_version(connection, 2, 2), nullptr));
    if (!version || version->major_version < 2)
        return std::nullopt;
    struct {
        xcb_input_event_mask_t head;
        uint32_t mask;
    } selection{{XCB_INPUT_DEVICE_ALL, 1}, XCB_INPUT_XI_EVENT_MASK_RAW_MOTION | XCB_INPUT_XI_EVENT_MASK_MOTION};
    if (xcbReply(xcb_request_check(connection, xcb_input_xi_select_events_checked(connection, x11.root(), 1, &selection.head))))
        return std::nullopt;
    return extension->major_opcode;
}

} // namespace

CursorPointer::CursorPointer(XcbConnection *x11, Reach reach)
    : m_x11(x11)
    , m_reach(reach)
{
}

CursorPointer::~CursorPointer() = default;

std::optional<QPoint> CursorPointer::position() const
{
    const QPoint at = QCursor::pos();
    if (m_motion && m_motion->outOfSightAt) {
        if (at == *m_motion->outOfSightAt)
            return std::nullopt;
        m_motion->outOfSightAt.reset();
    }
    return at;
}

std::optional<Subscription> CursorPointer::observeMotion(std::function<void()> handler)
{
    if (!m_motion) {
        if (!m_x11 || m_unsupported)
            return std::nullopt;
        const std::optional<uint8_t> opcode = selectMotion(*m_x11);
        if (!opcode) {
            m_unsupported = true;
            qCWarning(lcX11, "Quib: no XInput 2 raw motion; the pointer is polled");
            return std::nullopt;
        }
        m_motion = std::make_unique<Motion>();
        m_motion->x11 = m_x11;
        m_motion->opcode = *opcode;
        m_motion->handlerId = m_x11->addEventHandler([motion = m_motion.get()](const xcb_generic_event_t &event) { motion->handle(event); });
        qGuiApp->installEventFilter(m_motion.get());
    }
    return m_motion->observers.add(std::move(handler));
}
