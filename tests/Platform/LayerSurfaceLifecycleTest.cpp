#include "Platform/Linux/Wayland/LayerSurfaceLifecycle.h"
#include "Platform/Linux/Wayland/LayerSurfaceSource.h"

#include "QtPrinters.h"

#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// A window's surfaces as the lifecycle sees them, with what it asked of
// them, in order: "role", "drop", "deliver" (the exposes held back), "resize
// WxH".
class FakeSurfaces final : public LayerSurfaceSource {
public:
    bool hasSurface() const override { return surface; }
    void giveRole() override
    {
        EXPECT_TRUE(surface) << "a role for no surface";
        log << QStringLiteral("role");
    }
    void dropRole() override { log << QStringLiteral("drop"); }
    void expose() override { log << QStringLiteral("deliver"); }
    void resize(const QSize &size) override { log << QStringLiteral("resize %1x%2").arg(size.width()).arg(size.height()); }

    bool surface = false;
    QStringList log;
};

// Runs `steps` on `lifecycle` over `surfaces`, each one of:
//   "created"       the window has a new surface, and says so
//   "shown"         the window shows with a new surface, and says nothing
//   "expose"        an expose of the shown window; logs "passes" or "held"
//   "configure WxH" the compositor's configure of the role given last
//   "hidden"        the surface is about to go, and goes
//   "going"         the surface is said to go, again
void run(LayerSurfaceLifecycle &lifecycle, FakeSurfaces &surfaces, const QStringList &steps)
{
    static const QRegularExpression configure(QStringLiteral(R"(configure (\d+)x(\d+))"));
    for (const QString &step : steps) {
        if (step == QLatin1String("created")) {
            surfaces.surface = true;
            lifecycle.surfaceCreated();
        } else if (step == QLatin1String("shown")) {
            surfaces.surface = true;
        } else if (step == QLatin1String("expose")) {
            surfaces.log << (lifecycle.exposed() ? QStringLiteral("passes") : QStringLiteral("held"));
        } else if (const QRegularExpressionMatch size = configure.match(step); size.hasMatch()) {
            lifecycle.configured(QSize(size.captured(1).toInt(), size.captured(2).toInt()));
        } else if (step == QLatin1String("hidden")) {
            lifecycle.surfaceGoing();
            surfaces.surface = false;
        } else if (step == QLatin1String("going")) {
            lifecycle.surfaceGoing();
        } else {
            ADD_FAILURE() << "no such step: " << step.toStdString();
        }
    }
}

TEST(LayerSurfaceLifecycleTest, EachSurfaceGetsARoleBeforeTheToolkitDrawsAndLosesItBeforeItGoes)
{
    struct Case {
        const char *name;
        QStringList steps;
        QStringList log;
    };
    const Case cases[] = {
        {"created unshown: the role at once, the exposes after its configure pass",
         {"created", "configure 300x40", "expose", "expose"},
         {"role", "resize 300x40", "passes", "passes"}},
        {"shown: the exposes wait for the first configure and then go as one",
         {"shown", "expose", "expose", "configure 300x40", "expose"},
         {"role", "held", "held", "resize 300x40", "deliver", "passes"}},
        {"a configure before any expose: nothing was held",
         {"created", "configure 300x40", "expose"},
         {"role", "resize 300x40", "passes"}},
        {"hidden and shown again: the new surface gets a role of its own and waits for its configure",
         {"created", "configure 300x40", "expose", "hidden", "shown", "expose", "configure 300x40"},
         {"role", "resize 300x40", "passes", "drop", "role", "held", "resize 300x40", "deliver"}},
        {"shown three times",
         {"shown", "expose", "configure 300x40", "hidden", "shown", "expose", "configure 300x40", "hidden", "shown", "expose", "configure 300x40"},
         {"role", "held", "resize 300x40", "deliver", "drop", "role", "held", "resize 300x40", "deliver", "drop", "role", "held", "resize 300x40",
          "deliver"}},
        {"the surface goes unconfigured: the held expose is dropped with the role, and the next surface waits again",
         {"shown", "expose", "hidden", "configure 300x40", "shown", "expose", "configure 300x40"},
         {"role", "held", "drop", "role", "held", "resize 300x40", "deliver"}},
        {"the surface goes with an expose held: the next surface's configure delivers nothing it did not hold",
         {"shown", "expose", "hidden", "created", "configure 300x40"},
         {"role", "held", "drop", "role", "resize 300x40"}},
        {"told twice that a surface goes: the role goes once", {"created", "hidden", "going"}, {"role", "drop"}},
        {"a surface that goes untold: the new one's role replaces its role",
         {"created", "configure 300x40", "created", "expose"},
         {"role", "resize 300x40", "drop", "role", "held"}},
        {"later configures: their size applied, an empty one leaves it",
         {"shown", "expose", "configure 1280x800", "configure 1280x600", "configure 0x0", "expose"},
         {"role", "held", "resize 1280x800", "deliver", "resize 1280x600", "passes"}},
        {"an expose with no surface: no role, nothing held", {"expose", "configure 300x40"}, {"held"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeSurfaces surfaces;
        LayerSurfaceLifecycle lifecycle(surfaces);
        run(lifecycle, surfaces, c.steps);
        EXPECT_EQ(surfaces.log, c.log);
    }
}

TEST(LayerSurfaceLifecycleTest, TheStateFollowsTheRoleHeldNow)
{
    FakeSurfaces surfaces;
    LayerSurfaceLifecycle lifecycle(surfaces);
    EXPECT_FALSE(lifecycle.holdsRole());
    run(lifecycle, surfaces, {"created", "configure 300x40"});
    EXPECT_TRUE(lifecycle.holdsRole());
    run(lifecycle, surfaces, {"hidden"});
    EXPECT_FALSE(lifecycle.holdsRole());
    run(lifecycle, surfaces, {"shown", "expose"});
    EXPECT_TRUE(lifecycle.holdsRole());
}

// The owner of a window created unshown shows it once its role is configured.
TEST(LayerSurfaceLifecycleTest, WhatWaitsForTheConfigureRunsOnceAtTheFirstOne)
{
    struct Case {
        const char *name;
        QStringList before;
        QStringList after;
        int runsBefore;
        int runsAfter;
    };
    const Case cases[] = {
        {"waits for the first configure, and runs once", {"created"}, {"configure 300x40", "configure 300x40"}, 0, 1},
        {"configured already: runs at once", {"created", "configure 300x40"}, {"configure 300x40"}, 1, 1},
        {"the role went unconfigured: waits for the next role's", {"created", "hidden"}, {"shown", "expose", "configure 300x40"}, 0, 1},
        {"a configure of a role gone is none", {"created", "hidden"}, {"configure 300x40"}, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeSurfaces surfaces;
        LayerSurfaceLifecycle lifecycle(surfaces);
        run(lifecycle, surfaces, c.before);
        int runs = 0;
        lifecycle.whenConfigured([&runs] { ++runs; });
        EXPECT_EQ(runs, c.runsBefore);
        run(lifecycle, surfaces, c.after);
        EXPECT_EQ(runs, c.runsAfter);
    }
}

} // namespace
