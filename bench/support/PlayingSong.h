#pragma once

#include <QString>

class ScriptedPlayer;

// Starts `player` playing a song with a title long enough to scroll and a
// 600-pixel square artwork, as players hand out, written into `folder`;
// false when it does not.
[[nodiscard]] bool startPlaying(ScriptedPlayer &player, const QString &folder);
