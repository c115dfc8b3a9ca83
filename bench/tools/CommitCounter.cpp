// quib-commit-counter: preloaded into a Wayland client (LD_PRELOAD), counts
// the frames the client sends, as SurfaceCommitRecord says, for a benchmark
// that compares two clients on the same compositor. No compositor reports
// the frames a client presents, and the app has no counter of its own: the
// count is taken between the client and libwayland-client, at the one
// function every generated request wrapper calls, wl_proxy_marshal_flags,
// which is passed on to libwayland-client's wl_proxy_marshal_array_flags
// with the same arguments. It costs a comparison per request.

#include "FrameGap.h"
#include "SurfaceCommitRecord.h"

#include <wayland-client-core.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// wl_surface's request "commit" (wayland.xml).
constexpr uint32_t commitOpcode = 6;
// libwayland's bound on a message's arguments (WL_CLOSURE_MAX_ARGS).
constexpr int maximumArguments = 20;

// The record named by QUIB_BENCH_COMMITS, mapped once; null without one.
SurfaceCommitRecord *record()
{
    static SurfaceCommitRecord *const mapped = [] () -> SurfaceCommitRecord * {
        const char *path = std::getenv("QUIB_BENCH_COMMITS");
        const int file = path ? open(path, O_RDWR | O_CLOEXEC) : -1;
        if (file < 0)
            return nullptr;
        void *memory = mmap(nullptr, sizeof(SurfaceCommitRecord), PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
        close(file);
        return memory == MAP_FAILED ? nullptr : static_cast<SurfaceCommitRecord *>(memory);
    }();
    return mapped;
}

void countCommit()
{
    SurfaceCommitRecord *counts = record();
    if (!counts)
        return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const std::int64_t nanoseconds = std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
    const std::int64_t previous = counts->lastCommitNanoseconds.exchange(nanoseconds);
    counts->commits.fetch_add(1);
    if (previous == 0 || nanoseconds - previous >= frameGapMilliseconds * 1000000)
        counts->frames.fetch_add(1);
}

// The interface a proxy was made for: a proxy begins with its wl_object,
// whose first member it is (wayland-private.h, the same since 1.0).
const wl_interface *interfaceOf(wl_proxy *proxy)
{
    return *reinterpret_cast<const wl_interface *const *>(proxy);
}

} // namespace

// The variadic arguments read as libwayland reads them, by the message's
// signature (a '?' marks a nullable argument, digits a version).
extern "C" wl_proxy *wl_proxy_marshal_flags(wl_proxy *proxy, uint32_t opcode, const wl_interface *interface, uint32_t version, uint32_t flags, ...)
{
    const wl_interface *own = interfaceOf(proxy);
    wl_argument arguments[maximumArguments];
    std::va_list list;
    va_start(list, flags);
    int count = 0;
    for (const char *type = own->methods[opcode].signature; *type && count < maximumArguments; ++type) {
        switch (*type) {
        case 'i':
        case 'h':
            arguments[count++].i = va_arg(list, int32_t);
            break;
        case 'u':
            arguments[count++].u = va_arg(list, uint32_t);
            break;
        case 'f':
            arguments[count++].f = va_arg(list, wl_fixed_t);
            break;
        case 's':
            arguments[count++].s = va_arg(list, const char *);
            break;
        case 'o':
        case 'n':
            arguments[count++].o = va_arg(list, wl_object *);
            break;
        case 'a':
            arguments[count++].a = va_arg(list, wl_array *);
            break;
        default:
            break;
        }
    }
    va_end(list);
    if (opcode == commitOpcode && std::strcmp(own->name, "wl_surface") == 0)
        countCommit();
    return wl_proxy_marshal_array_flags(proxy, opcode, interface, version, flags, arguments);
}
