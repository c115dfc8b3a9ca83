#include "Platform/Linux/Wayland/QtPlatformChoice.h"

#include <QByteArrayList>

namespace {

// Whether Qt tries a Wayland platform first for `preset`: a list of
// platforms separated by ';', each with options after a ':'.
bool namesWaylandFirst(const QByteArray &preset)
{
    const QByteArray first = preset.split(';').constFirst().split(':').constFirst().trimmed();
    return first == "wayland" || first.startsWith("wayland-");
}

} // namespace

QtPlatformChoice QtPlatformChoice::choose(const Session &session, const std::function<Compositor()> &askCompositor)
{
    const bool preset = !session.preset.isEmpty();
    if (preset && !namesWaylandFirst(session.preset))
        return {Platform::preset};
    if (!preset && !session.hasWaylandDisplay) {
        if (session.hasX11Display)
            return {Platform::xcb};
        return {Platform::none, QStringLiteral("no X11 display (DISPLAY is not set) and no Wayland session; the notch needs one")};
    }
    const Compositor compositor = askCompositor();
    if (compositor == Compositor::withLayerShell)
        return {Platform::wayland};
    const QString lacking = compositor == Compositor::absent ? QStringLiteral("no Wayland compositor answers")
                                                             : QStringLiteral("the Wayland compositor offers no layer shell to place the panels");
    const QString presetText = preset ? QStringLiteral(" (QT_QPA_PLATFORM=%1 set aside)").arg(QString::fromLocal8Bit(session.preset)) : QString();
    if (session.hasX11Display)
        return {Platform::xcb, lacking + QStringLiteral("; the app runs through XWayland") + presetText};
    // Qt's Wayland platform would end the app where no compositor answers.
    if (preset && compositor == Compositor::withoutLayerShell)
        return {Platform::preset, lacking + QStringLiteral(" and there is no X11 display; the panels cannot show")};
    return {Platform::none, lacking + QStringLiteral(" and there is no X11 display (DISPLAY is not set); the notch needs one")};
}
