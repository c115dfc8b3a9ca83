#pragma once

class QSize;

// What a LayerSurfaceLifecycle asks of the wl_surfaces a toolkit window gets
// and of the window itself. The real one is LayerShellWindow, over the
// toolkit's surfaces and the layer shell's proxies.
class LayerSurfaceSource {
public:
    virtual ~LayerSurfaceSource() = default;

    // Whether the window has a wl_surface now: from its creation until it
    // hides, and again from each show.
    virtual bool hasSurface() const = 0;
    // Gives the window's surface of now a layer surface and commits it
    // without a picture; the compositor answers with a configure.
    virtual void giveRole() = 0;
    // Destroys the layer surface given last.
    virtual void dropRole() = 0;
    // Lets the toolkit draw the shown window: the exposes held back, as one.
    virtual void expose() = 0;
    // The size the compositor gave the layer surface.
    virtual void resize(const QSize &size) = 0;
};
