#include "Platform/Linux/TerminationSignals.h"

#include "Wait.h"

#include <QDir>
#include <QSet>

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

QSet<int> openDescriptors()
{
    QSet<int> descriptors;
    for (const QString &name : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        descriptors.insert(name.toInt());
    return descriptors;
}

} // namespace

// Another thread of the app that opens a path it was handed (an image that
// another program named) may be handed /proc/self/fd/N of a descriptor the
// signals come through. It can open none of them, so it reads no signal
// away: the signal reaches the handler on the main thread.
TEST(TerminationSignals, NoOtherThreadCanReadASignalAway)
{
    const QSet<int> before = openDescriptors();
    std::optional<int> handled;
    const TerminationSignals termination([&](int signal) { handled = signal; });
    ASSERT_TRUE(termination.isActive());
    const QSet<int> own = openDescriptors() - before;
    ASSERT_FALSE(own.isEmpty());

    ASSERT_EQ(::raise(SIGTERM), 0);
    int opened = 0;
    std::thread stranger([&] {
        for (const int descriptor : own) {
            const QByteArray path = "/proc/self/fd/" + QByteArray::number(descriptor);
            const int reopened = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            if (reopened < 0)
                continue;
            ++opened;
            char byte = 0;
            [[maybe_unused]] const ssize_t read = ::read(reopened, &byte, 1);
            ::close(reopened);
        }
    });
    stranger.join();
    EXPECT_EQ(opened, 0) << "of " << own.size() << " descriptors";
    EXPECT_TRUE(waitUntil([&] { return handled.has_value(); })) << "the signal never reached the handler";
    EXPECT_EQ(handled, std::optional(SIGTERM));
}
