#include "Support/Text.h"

#include <QTextBoundaryFinder>

#include <algorithm>

#include <charconv>

namespace Text {

QString prefixGraphemes(const QString &text, int count)
{
    if (count <= 0)
        return {};
    // The boundary finder works out the breaks of all it is given at once.
    constexpr qsizetype longestCharacter = 64;
    const qsizetype window = std::min(text.size(), qsizetype(count) * longestCharacter);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.constData(), window);
    qsizetype last = 0;
    int seen = 0;
    while (finder.toNextBoundary() != -1) {
        // The window's end may fall inside a character: no boundary.
        if (finder.position() == window && window < text.size())
            break;
        last = finder.position();
        if (++seen == count)
            return text.left(last);
    }
    return window < text.size() ? text.left(last) : text;
}

int graphemeCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

QStringList graphemes(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    QStringList result;
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        result.append(text.mid(start, finder.position() - start));
        start = finder.position();
    }
    return result;
}

namespace {

// Appends ".0" to whole numbers written without an exponent.
QString withFraction(QString text)
{
    const bool integral = !text.contains(u'.') && !text.contains(u'e') && !text.contains(u'n') && !text.contains(u'i');
    if (integral)
        text += QStringLiteral(".0");
    return text;
}

} // namespace

QString shortestDecimal(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return withFraction(QString::fromLatin1(buffer, result.ptr - buffer));
}

QString plainDecimal(double value)
{
    // The longest plain form, of the negative smallest subnormal, has 327
    // characters.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return withFraction(QString::fromLatin1(buffer, result.ptr - buffer));
}

} // namespace Text
