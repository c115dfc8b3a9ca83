#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The key-file syntax of desktop entries ("[Group]" lines, "key=value"
// lines, "#" comments), read as GLib's key-file parser reads it, so that an
// entry means to Quib what it means to the desktop, without GLib in the
// command words. A later key or group of the same name adds to or replaces
// an earlier one.
class KeyFile {
public:
    // None when `text` is no key file: a line that is neither a group, a
    // key nor a comment, a key before the first group, a group or key name
    // no key file allows ("[a[b]", "Name[p t]").
    static std::optional<KeyFile> parse(std::string_view text);

    // The value with its escapes (\s \n \t \r \\) undone, an unknown one
    // left as written; empty when the key is missing or its value is not
    // UTF-8.
    std::string string(const std::string &group, const std::string &key) const;
    // The value of "key[language]" for the first of `languages` that has
    // one, else of `key`.
    std::string localeString(const std::string &group, const std::string &key, const std::vector<std::string> &languages) const;
    // "true" or "1", blanks after it allowed; false for anything else.
    bool boolean(const std::string &group, const std::string &key) const;
    // A decimal number; 0 for anything else.
    int integer(const std::string &group, const std::string &key) const;
    // The values separated by ";" (a trailing one ends the last), each with
    // its escapes undone ("\;" for a ";" inside one).
    std::vector<std::string> stringList(const std::string &group, const std::string &key) const;

    // `values` as one value that stringList() reads back.
    static std::string listValue(const std::vector<std::string> &values);

    // The language names of the user's locale settings for messages
    // (LANGUAGE, LC_ALL, LC_MESSAGES, LANG), each followed by its shorter
    // forms ("pt_BR.UTF-8" gives "pt_BR.UTF-8", "pt_BR", "pt.UTF-8", "pt"),
    // as GLib lists them for translated keys.
    static std::vector<std::string> languageNames();

private:
    const std::string *raw(const std::string &group, const std::string &key) const;

    std::map<std::string, std::map<std::string, std::string>, std::less<>> m_groups;
};
