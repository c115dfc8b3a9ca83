#pragma once

#include "Platform/Linux/FocusFilesWriter.h"

#include <QDBusConnection>
#include <QString>

#include <memory>

// Writes Xfce's do-not-disturb switch (the xfconf channel "xfce4-notifyd",
// property "/do-not-disturb", which xfce4-notifyd follows) as the Focus files
// in `folder`, at once and after each change. The value is asked of the
// xfconf service (org.xfce.Xfconf on `bus`, started by the bus where it is
// installed) without waiting for the answer, and its changes arrive as the
// service's signals. A property never set is off, as xfce4-notifyd reads it.
// The folder is made at the first answer; where the service does not answer,
// neither the folder nor the files are made, and one warning is logged.
class XfconfFocusWriter final : public FocusFilesWriter {
public:
    XfconfFocusWriter(QString folder, QDBusConnection bus);
    ~XfconfFocusWriter() override;

private:
    class Watcher;
    // Destroyed before the base class waits for its writes: no signal
    // writes after that.
    std::unique_ptr<Watcher> m_watcher;
};
