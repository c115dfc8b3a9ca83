#pragma once

#include <string>
#include <string_view>

// UTF-8 text without Qt or GLib, for the command words. Well-formed means
// as Unicode defines it: no over-long forms, no surrogates, nothing past
// U+10FFFF, no sequence cut short.
namespace Utf8 {

// `text` with each byte that does not start a well-formed sequence replaced
// by U+FFFD: what the session bus, which drops a connection that sends
// anything else, accepts.
std::string repaired(std::string_view text);

// `text` in lower case, as GLib's g_utf8_strdown gives it in the C locale:
// upper- and title-case letters lowered (U+0130 to "i̇", a capital sigma to
// the final form unless a letter follows), other characters and bytes that
// are no well-formed sequence kept as they are.
std::string lowered(std::string_view text);

} // namespace Utf8
