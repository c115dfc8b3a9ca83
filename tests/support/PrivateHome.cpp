#include "PrivateHome.h"

PrivateHome::PrivateHome()
{
    qputenv("HOME", m_home.path().toUtf8());
    // Folders named by the environment would take the place of the home's.
    for (const char *folder : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        qunsetenv(folder);
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        m_runtime.emplace();
        qputenv("XDG_RUNTIME_DIR", m_runtime->path().toUtf8());
    }
}
