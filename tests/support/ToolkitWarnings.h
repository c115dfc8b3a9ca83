#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// A warning of the toolkit (Qt, and the libraries that log through it) is a
// fault it noticed: a connection to a signal that does not exist, a painter
// on nothing, a thread ended while running. Each one fails the test in
// which it comes, whether the test process or the app it runs wrote it.
// The app's own log (categories "quib.*") is no failure: it tells what the
// app does, bad input included. The few warnings known to be harmless are
// allowed by their exact text, each with its reason, in ToolkitWarnings.cpp.
namespace ToolkitWarnings {

// Installs the test process's message handler, before its application
// object exists: a toolkit warning fails the running test, and one that
// comes outside any test fails the process (failedOutsideTests()). Messages
// are still printed.
void install();
bool failedOutsideTests();

// Has a child that logs through Qt write every message to its standard
// error as "<kind> <category>: <text>" ("warning default: QObject::connect:
// ..."), so that its toolkit warnings can be told from its own lines.
void tagMessages(QProcessEnvironment &environment);
// The toolkit's warnings in what such a child wrote to standard error, a
// line each.
QStringList in(const QString &errorOutput);
// Fails the running test with each toolkit warning in what `program` wrote.
void check(const QString &errorOutput, const QString &program);

} // namespace ToolkitWarnings
