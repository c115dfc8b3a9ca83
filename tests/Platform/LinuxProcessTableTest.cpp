#include "Platform/Linux/LinuxProcessTable.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

// The application of a process from the scope systemd placed it in (a line
// of /proc/<pid>/cgroup): "app-", the launcher's name when it gave one, the
// application's id, a hexadecimal number, ".scope", in the last part of
// the path alone.
TEST(LinuxProcessTable, ScopeNamesTheApplication)
{
    const std::string base = "0::/user.slice/user-1000.slice/user@1000.service/app.slice/";
    struct Case {
        const char *name;
        std::string line;
        std::optional<std::string> id;
    };
    const Case cases[] = {
        {"WithLauncher", base + "app-gnome-org.gnome.Terminal-12345.scope", "org.gnome.Terminal"},
        {"WithoutLauncher", base + "app-firefox-4f2a.scope", "firefox"},
        {"FlatpakLauncher", base + "app-flatpak-org.example.Chat-3021.scope", "org.example.Chat"},
        {"EscapedDashInId", base + "app-gnome-my\\x2dapp-77.scope", "my-app"},
        {"DashesInIdAfterLauncher", base + "app-kde-my-app-9.scope", "my-app"},
        {"DoubledDashAfterLauncher", base + "app-gnome--x-9.scope", "x"},
        {"IdStartingWithADash", base + "app--1.scope", std::nullopt},
        {"NumberNotHexadecimal", base + "app-gnome-org.gnome.Terminal-12g45.scope", std::nullopt},
        {"NumberInCapitals", base + "app-gnome-org.gnome.Terminal-ABC.scope", std::nullopt},
        {"NoNumber", base + "app-gnome-org.gnome.Terminal-.scope", std::nullopt},
        {"NoId", base + "app-1234.scope", std::nullopt},
        {"NotAScope", base + "app-gnome-org.gnome.Terminal-12345.service", std::nullopt},
        {"ScopeInsideAScope", base + "app-gnome-org.gnome.Terminal-12345.scope/child", std::nullopt},
        {"NestedAppSlice", base + "app-gnome-outer-1.slice/app-gnome-inner-2.scope", "inner"},
        {"NoPrefixOfApp", base + "session-2.scope", std::nullopt},
        {"AppNotAtThePartsStart", base + "myapp-x-1.scope", std::nullopt},
        {"EmptyParts", "0::///app-x-1.scope", "x"},
        {"EmptyLine", "", std::nullopt},
        {"NoPath", "app-x-1.scope", std::nullopt},
    };
    for (const Case &testCase : cases)
        EXPECT_EQ(LinuxProcessTable::scopeApplication(testCase.line), testCase.id) << testCase.name;
}
