// Starts the writer of the Focus files on the folder given as the argument
// and ends, in a process of its own, so that a test picks which settings
// schemas it finds (GLib reads them once per process).

#include "Platform/Linux/GSettingsFocusWriter.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2)
        return 2;
    GSettingsFocusWriter writer(arguments.at(1));
    return 0;
}
