#pragma once

#include <QByteArray>
#include <QColor>
#include <QSize>

// A PNG of one colour at any size, made at once and small: 30000 × 30000
// pixels take 2.6 MB and a few milliseconds, where decoding them inflates
// 2.7 GB. RGB, 8 or 16 bits a channel.
namespace OneColourPng {

QByteArray make(QSize size, const QColor &colour, int bitsPerChannel = 8);

} // namespace OneColourPng
