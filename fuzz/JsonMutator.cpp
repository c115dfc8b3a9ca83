// Structure-aware mutation for the targets whose input is a JSON document.
// The parser is not instrumented, so byte mutations alone seldom make a
// document it accepts, and from an empty corpus the reader behind it is
// never reached. These mutations read the input as a document (an
// unreadable one as {}) and change one of its objects or arrays: a member
// added under a word of the target's dictionary, a value replaced or
// removed. Values are the dictionary's JSON values (its strings serve as
// keys and values), numbers at the edges and empty containers, which later
// mutations fill. One mutation in four is libFuzzer's own on the bytes, so
// the parser still sees broken documents.
#include "FuzzSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstring>
#include <limits>
#include <optional>
#include <random>

// libFuzzer's own mutation.
extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t *data, std::size_t size, std::size_t maxSize);

namespace {

using Random = std::minstd_rand;

// The dictionary's JSON values; its strings are also the keys.
struct Words {
    QStringList keys;
    QList<QJsonValue> values;
};

// An entry of a libFuzzer dictionary line (`name="value"` or `"value"`,
// with \\, \" and \xNN escapes); none for a comment or an empty line.
std::optional<QByteArray> dictionaryEntry(const QByteArray &line)
{
    const QByteArray trimmed = line.trimmed();
    const qsizetype first = trimmed.indexOf('"');
    if (trimmed.startsWith('#') || first < 0 || !trimmed.endsWith('"') || trimmed.size() - 1 <= first)
        return std::nullopt;
    const QByteArray quoted = trimmed.mid(first + 1, trimmed.size() - first - 2);
    QByteArray entry;
    for (qsizetype i = 0; i < quoted.size(); ++i) {
        if (quoted[i] != '\\' || i + 1 == quoted.size()) {
            entry.append(quoted[i]);
        } else if (quoted[i + 1] == 'x' && i + 3 < quoted.size()) {
            entry.append(char(quoted.mid(i + 2, 2).toInt(nullptr, 16)));
            i += 3;
        } else {
            entry.append(quoted[++i]);
        }
    }
    return entry;
}

const Words &words()
{
    static const Words read = [] {
        Words found;
        QFile file(Fuzz::dictionaryPath());
        if (!file.open(QIODevice::ReadOnly))
            return found;
        for (const QByteArray &line : file.readAll().split('\n')) {
            const std::optional<QByteArray> entry = dictionaryEntry(line);
            const QJsonArray wrapped = entry ? QJsonDocument::fromJson('[' + *entry + ']').array() : QJsonArray();
            if (wrapped.size() != 1)
                continue;
            found.values.append(wrapped.first());
            if (wrapped.first().isString())
                found.keys.append(wrapped.first().toString());
        }
        return found;
    }();
    return read;
}

std::size_t below(Random &random, std::size_t bound)
{
    return bound == 0 ? 0 : std::size_t(random()) % bound;
}

template <typename List>
const auto &pick(Random &random, const List &list)
{
    return list.at(qsizetype(below(random, std::size_t(list.size()))));
}

QJsonValue randomValue(Random &random)
{
    static const QList<QJsonValue> edges{0, -1, 1, 0.5, -0.5, 100, 101, 65536, 4294967295.0, 4294967296.0, 9007199254740993.0, 1e308, -1e308,
                                         double(std::numeric_limits<qint64>::max()), double(std::numeric_limits<qint64>::min())};
    switch (below(random, 8)) {
    case 0:
    case 1:
    case 2:
        return words().values.isEmpty() ? QJsonValue(QString()) : pick(random, words().values);
    case 3:
        return pick(random, edges);
    case 4:
        return double(qint64(below(random, 2000)) - 1000);
    case 5:
        return QJsonObject();
    case 6:
        return QJsonArray();
    default: {
        QString text;
        for (std::size_t length = below(random, 6); length > 0; --length)
            text.append(QChar(char16_t(below(random, 3) == 0 ? 0x80 + below(random, 0x1000) : 0x20 + below(random, 0x5f))));
        return text;
    }
    }
}

QString randomKey(Random &random)
{
    if (!words().keys.isEmpty() && below(random, 8) != 0)
        return pick(random, words().keys);
    return randomValue(random).toString();
}

int containerCount(const QJsonValue &value)
{
    int count = 0;
    if (value.isObject()) {
        count = 1;
        for (const QJsonValue member : value.toObject())
            count += containerCount(member);
    } else if (value.isArray()) {
        count = 1;
        for (const QJsonValue member : value.toArray())
            count += containerCount(member);
    }
    return count;
}

// Adds, replaces or removes one member of the `target`th object or array,
// counted in pre-order; `target` counts down as containers are passed.
QJsonValue mutateContainer(const QJsonValue &value, int &target, Random &random)
{
    if (value.isObject()) {
        QJsonObject object = value.toObject();
        if (target-- == 0) {
            const QStringList keys = object.keys();
            const std::size_t operation = keys.isEmpty() ? 0 : below(random, 4);
            if (operation <= 1)
                object.insert(randomKey(random), randomValue(random));
            else if (operation == 2)
                object.insert(pick(random, keys), randomValue(random));
            else
                object.remove(pick(random, keys));
            return object;
        }
        for (auto it = object.begin(); it != object.end() && target >= 0; ++it)
            *it = mutateContainer(*it, target, random);
        return object;
    }
    if (value.isArray()) {
        QJsonArray array = value.toArray();
        if (target-- == 0) {
            const std::size_t operation = array.isEmpty() ? 0 : below(random, 4);
            const auto at = qsizetype(below(random, std::size_t(array.size())));
            if (operation <= 1)
                array.insert(qsizetype(below(random, std::size_t(array.size()) + 1)), randomValue(random));
            else if (operation == 2)
                array.replace(at, randomValue(random));
            else
                array.removeAt(at);
            return array;
        }
        for (qsizetype i = 0; i < array.size() && target >= 0; ++i)
            array.replace(i, mutateContainer(array.at(i), target, random));
        return array;
    }
    return value;
}

// The input's document as an object or array; {} when it is none.
QJsonValue documentOf(const std::uint8_t *data, std::size_t size)
{
    const QJsonDocument document = QJsonDocument::fromJson(Fuzz::bytes(data, size));
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

// `value` written into `out`, or 0 when it does not fit in `maxSize`.
std::size_t written(const QJsonValue &value, std::uint8_t *out, std::size_t maxSize)
{
    const QByteArray text = value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                                            : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (std::size_t(text.size()) > maxSize)
        return 0;
    std::memcpy(out, text.constData(), std::size_t(text.size()));
    return std::size_t(text.size());
}

} // namespace

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t *data, std::size_t size, std::size_t maxSize, unsigned seed)
{
    Random random(seed);
    if (below(random, 4) == 0)
        return LLVMFuzzerMutate(data, size, maxSize);
    const QJsonValue root = documentOf(data, size);
    int target = int(below(random, std::size_t(containerCount(root))));
    const std::size_t mutated = written(mutateContainer(root, target, random), data, maxSize);
    return mutated != 0 ? mutated : LLVMFuzzerMutate(data, size, maxSize);
}

// The first input's object with some members of the second's: parts of the
// document found apart come together.
extern "C" std::size_t LLVMFuzzerCustomCrossOver(const std::uint8_t *first, std::size_t firstSize, const std::uint8_t *second, std::size_t secondSize,
                                                 std::uint8_t *out, std::size_t maxOutSize, unsigned seed)
{
    Random random(seed);
    QJsonObject merged = documentOf(first, firstSize).toObject();
    const QJsonObject other = documentOf(second, secondSize).toObject();
    for (auto it = other.begin(); it != other.end(); ++it) {
        if (below(random, 2) == 0)
            merged.insert(it.key(), it.value());
    }
    return written(merged, out, maxOutSize);
}
