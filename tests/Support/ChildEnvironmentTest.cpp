#include "Support/ChildEnvironment.h"

#include <gtest/gtest.h>

// The environment is the process's: each case uses variables of its own.
TEST(ChildEnvironment, ProgramsGetTheUsersValuesOfWhatTheAppSetForItself)
{
    qputenv("QUIB_TEST_USER_SET", "user");
    qunsetenv("QUIB_TEST_USER_UNSET");
    qputenv("QUIB_TEST_UNTOUCHED", "kept");

    ChildEnvironment::setForAppOnly("QUIB_TEST_USER_SET", "app");
    ChildEnvironment::setForAppOnly("QUIB_TEST_USER_UNSET", "app");
    // A second choice for the app keeps the user's value from before the first.
    ChildEnvironment::setForAppOnly("QUIB_TEST_USER_SET", "app again");

    EXPECT_EQ(qgetenv("QUIB_TEST_USER_SET"), "app again") << "the app itself runs with its choice";
    EXPECT_EQ(qgetenv("QUIB_TEST_USER_UNSET"), "app");

    const QProcessEnvironment programs = ChildEnvironment::forPrograms();
    EXPECT_EQ(programs.value(QStringLiteral("QUIB_TEST_USER_SET")), QStringLiteral("user"));
    EXPECT_FALSE(programs.contains(QStringLiteral("QUIB_TEST_USER_UNSET")));
    EXPECT_EQ(programs.value(QStringLiteral("QUIB_TEST_UNTOUCHED")), QStringLiteral("kept"));

    QStringList launcherChanges;
    for (const ChildEnvironment::Override &override : ChildEnvironment::overrides()) {
        if (override.name.startsWith("QUIB_TEST_"))
            launcherChanges.append(QString::fromLatin1(override.name + '=' + override.userValue.value_or("(unset)")));
    }
    EXPECT_EQ(launcherChanges, QStringList({QStringLiteral("QUIB_TEST_USER_SET=user"), QStringLiteral("QUIB_TEST_USER_UNSET=(unset)")}));
}
