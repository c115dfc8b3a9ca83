#pragma once

#include <QString>

// Writes `seconds` of silence at `path` as a WAV file (8 kHz, mono, 16
// bits), for players that play files only; whether the whole file was
// written.
bool writeSilenceFile(const QString &path, int seconds);
