#include "Platform/Linux/KeyFile.h"

#include "Support/Utf8.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <algorithm>

namespace {

bool isSpace(char character)
{
    return character == ' ' || character == '\t' || character == '\n' || character == '\v' || character == '\f' || character == '\r';
}

bool isControl(char character)
{
    return static_cast<unsigned char>(character) < 0x20 || character == 0x7F;
}

bool isAsciiAlphanumeric(char character)
{
    return (character >= '0' && character <= '9') || (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z');
}

bool isGroupName(std::string_view name)
{
    if (name.empty())
        return false;
    for (const char character : name) {
        if (character == '[' || character == ']' || isControl(character))
            return false;
    }
    return true;
}

// A key, with a locale in brackets after it or not; no blank at either end.
bool isKeyName(std::string_view name)
{
    const std::size_t end = name.find_first_of("=[]");
    const std::string_view key = name.substr(0, end);
    if (key.empty() || key.front() == ' ' || key.back() == ' ')
        return false;
    if (end == std::string_view::npos)
        return true;
    if (name[end] != '[' || name.back() != ']')
        return false;
    for (const char character : name.substr(end + 1, name.size() - end - 2)) {
        if (!isAsciiAlphanumeric(character) && character != '-' && character != '_' && character != '.' && character != '@')
            return false;
    }
    return true;
}

// A group line: "[", a name, the first "]", then blanks alone.
std::optional<std::string_view> groupOf(std::string_view line)
{
    if (line.empty() || line.front() != '[')
        return std::nullopt;
    const std::size_t close = line.find(']');
    if (close == std::string_view::npos || line.find_first_not_of(" \t", close + 1) != std::string_view::npos)
        return std::nullopt;
    return line.substr(1, close - 1);
}

// Undoes the escapes of `value`; `separator` ends a value of a list there.
std::vector<std::string> unescaped(std::string_view value, bool isList)
{
    std::vector<std::string> values;
    std::string current;
    for (std::size_t index = 0; index < value.size(); ++index) {
        const char character = value[index];
        if (character == ';' && isList) {
            values.push_back(std::move(current));
            current.clear();
            continue;
        }
        if (character != '\\') {
            current.push_back(character);
            continue;
        }
        if (++index == value.size())
            break;
        switch (const char escaped = value[index]) {
        case 's': current.push_back(' '); break;
        case 'n': current.push_back('\n'); break;
        case 't': current.push_back('\t'); break;
        case 'r': current.push_back('\r'); break;
        case '\\': current.push_back('\\'); break;
        default:
            if (!(isList && escaped == ';'))
                current.push_back('\\');
            current.push_back(escaped);
            break;
        }
    }
    if (!isList || !current.empty())
        values.push_back(std::move(current));
    return values;
}

bool isUtf8(const std::string &text)
{
    return Utf8::repaired(text) == text;
}

} // namespace

std::optional<KeyFile> KeyFile::parse(std::string_view text)
{
    KeyFile file;
    std::map<std::string, std::string> *group = nullptr;
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Read as a C string: what follows a NUL is not seen.
        line = line.substr(0, line.find('\0'));
        while (!line.empty() && isSpace(line.front()))
            line.remove_prefix(1);
        if (line.empty() || line.front() == '#')
            continue;
        if (const auto name = groupOf(line)) {
            if (!isGroupName(*name))
                return std::nullopt;
            group = &file.m_groups[std::string(*name)];
            continue;
        }
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos || equals == 0 || !group)
            return std::nullopt;
        std::string_view key = line.substr(0, equals);
        while (!key.empty() && isSpace(key.back()))
            key.remove_suffix(1);
        if (!isKeyName(key))
            return std::nullopt;
        std::string_view value = line.substr(equals + 1);
        while (!value.empty() && isSpace(value.front()))
            value.remove_prefix(1);
        (*group)[std::string(key)] = std::string(value);
    }
    return file;
}

const std::string *KeyFile::raw(const std::string &group, const std::string &key) const
{
    const auto foundGroup = m_groups.find(group);
    if (foundGroup == m_groups.end())
        return nullptr;
    const auto found = foundGroup->second.find(key);
    return found == foundGroup->second.end() ? nullptr : &found->second;
}

std::string KeyFile::string(const std::string &group, const std::string &key) const
{
    const std::string *value = raw(group, key);
    if (!value || !isUtf8(*value))
        return {};
    return unescaped(*value, false).front();
}

std::string KeyFile::localeString(const std::string &group, const std::string &key, const std::vector<std::string> &languages) const
{
    for (const std::string &language : languages) {
        const std::string translated = key + '[' + language + ']';
        if (raw(group, translated))
            return string(group, translated);
    }
    return string(group, key);
}

bool KeyFile::boolean(const std::string &group, const std::string &key) const
{
    const std::string *value = raw(group, key);
    if (!value)
        return false;
    std::string_view word = *value;
    while (!word.empty() && isSpace(word.back()))
        word.remove_suffix(1);
    return word == "true" || word == "1";
}

int KeyFile::integer(const std::string &group, const std::string &key) const
{
    const std::string *value = raw(group, key);
    if (!value || value->empty())
        return 0;
    errno = 0;
    char *end = nullptr;
    const long number = std::strtol(value->c_str(), &end, 10);
    if ((*end != '\0' && !isSpace(*end)) || errno == ERANGE || number < INT_MIN || number > INT_MAX)
        return 0;
    return int(number);
}

std::vector<std::string> KeyFile::stringList(const std::string &group, const std::string &key) const
{
    const std::string *value = raw(group, key);
    if (!value || !isUtf8(*value))
        return {};
    return unescaped(*value, true);
}

std::string KeyFile::listValue(const std::vector<std::string> &values)
{
    std::string list;
    for (const std::string &value : values) {
        // Blanks at the start would be taken for the ones after "=".
        bool leading = true;
        for (const char character : value) {
            switch (character) {
            case ' ': list += leading ? "\\s" : " "; break;
            case '\t': list += leading ? "\\t" : "\t"; break;
            case '\n': list += "\\n"; break;
            case '\r': list += "\\r"; break;
            case '\\': list += "\\\\"; leading = false; break;
            case ';': list += "\\;"; leading = false; break;
            default: list.push_back(character); leading = false; break;
            }
        }
        list.push_back(';');
    }
    return list;
}

std::vector<std::string> KeyFile::languageNames()
{
    std::string setting;
    for (const char *variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (const char *value = std::getenv(variable); value && *value) {
            setting = value;
            break;
        }
    }
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start <= setting.size()) {
        const std::size_t colon = std::min(setting.find(':', start), setting.size());
        const std::string locale = setting.substr(start, colon - start);
        start = colon + 1;
        if (locale.empty())
            continue;
        // language[_territory][.codeset][@modifier], each part looked for
        // after the one before it, and every form from the longest, as GLib
        // orders them.
        const std::size_t underscore = locale.find('_');
        const std::size_t dot = locale.find('.', underscore == std::string::npos ? 0 : underscore);
        const std::size_t at = locale.find('@', dot != std::string::npos ? dot : underscore != std::string::npos ? underscore : 0);
        const std::size_t modifierStart = std::min(at, locale.size());
        const std::size_t codesetStart = std::min(dot, modifierStart);
        const std::size_t territoryStart = std::min(underscore, codesetStart);
        const std::string language = locale.substr(0, territoryStart);
        const std::string territory = locale.substr(territoryStart, codesetStart - territoryStart);
        const std::string codeset = locale.substr(codesetStart, modifierStart - codesetStart);
        const std::string modifier = locale.substr(modifierStart);
        constexpr int withCodeset = 1, withTerritory = 2, withModifier = 4;
        const int present = (codeset.empty() ? 0 : withCodeset) | (territory.empty() ? 0 : withTerritory) | (modifier.empty() ? 0 : withModifier);
        for (int parts = present; parts >= 0; --parts) {
            if ((parts & ~present) != 0)
                continue;
            names.push_back(language + (parts & withTerritory ? territory : "") + (parts & withCodeset ? codeset : "")
                            + (parts & withModifier ? modifier : ""));
        }
    }
    names.push_back("C");
    return names;
}
