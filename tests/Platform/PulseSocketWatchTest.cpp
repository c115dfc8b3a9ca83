#include "Platform/Linux/Sound/PulseSocketWatch.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

QProcessEnvironment environment(std::initializer_list<std::pair<const char *, const char *>> variables)
{
    QProcessEnvironment result;
    for (const auto &[name, value] : variables)
        result.insert(QString::fromLatin1(name), QString::fromLatin1(value));
    return result;
}

} // namespace

// Where the client library looks for the sound server first: the first
// address of PULSE_SERVER where it is a local socket, else the runtime
// folders; nothing to watch for an address elsewhere.
TEST(PulseSocketWatch, TheSocketIsWhereTheClientLibraryLooksFirst)
{
    struct Row {
        const char *name;
        QProcessEnvironment environment;
        std::optional<QString> socket;
    };
    const Row rows[] = {
        {"a unix address", environment({{"PULSE_SERVER", "unix:/run/sound/native"}, {"XDG_RUNTIME_DIR", "/run/user/1000"}}), "/run/sound/native"},
        {"a bare path", environment({{"PULSE_SERVER", "/run/sound/native"}}), "/run/sound/native"},
        {"for one machine", environment({{"PULSE_SERVER", "{4f1c}unix:/run/sound/native"}}), "/run/sound/native"},
        {"the first of several", environment({{"PULSE_SERVER", " unix:/run/a/native tcp:localhost"}}), "/run/a/native"},
        {"a path made clean", environment({{"PULSE_SERVER", "unix:/run//sound/../sound/native"}}), "/run/sound/native"},
        {"a TCP address first", environment({{"PULSE_SERVER", "tcp:localhost:4713 unix:/run/a/native"}, {"XDG_RUNTIME_DIR", "/run/user/1000"}}), std::nullopt},
        {"a host name", environment({{"PULSE_SERVER", "soundbox"}}), std::nullopt},
        {"the library's runtime folder", environment({{"PULSE_RUNTIME_PATH", "/tmp/pulse-rt"}, {"XDG_RUNTIME_DIR", "/run/user/1000"}}), "/tmp/pulse-rt/native"},
        {"the session's runtime folder", environment({{"XDG_RUNTIME_DIR", "/run/user/1000"}}), "/run/user/1000/pulse/native"},
        {"an empty PULSE_SERVER", environment({{"PULSE_SERVER", ""}, {"XDG_RUNTIME_DIR", "/run/user/1000"}}), "/run/user/1000/pulse/native"},
        {"no runtime folder", environment({}), std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(PulseSocketWatch::socketPath(row.environment), row.socket);
    }
}
