#pragma once

#include <string>

// The user's home folder, from which the XDG base folders follow when their
// variables are unset. Plain C++, for the Qt-free commands as well.
namespace HomeFolder {

// $HOME when it names an absolute folder; else the home folder the password
// database gives this user (a session started without HOME would otherwise
// keep its files under "/").
std::string path();

// Sets HOME to path() when it does not name an absolute folder, so that Qt's
// own lookups agree with path(). Called first thing in main, before any
// thread exists.
void settle();

} // namespace HomeFolder
