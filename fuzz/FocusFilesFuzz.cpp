// The two Focus files, as the Focus monitor reads them.
#include "FuzzSupport.h"
#include "Monitors/FocusMonitor.h"
#include "Platform/FocusFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const QString folder = Fuzz::scratchFolder();
    static const QString assertions = folder + QLatin1Char('/') + QLatin1String(FocusFiles::assertionsName);
    static const QString modeConfigurations = folder + QLatin1Char('/') + QLatin1String(FocusFiles::modeConfigurationsName);
    const QByteArray input = Fuzz::bytes(data, size);
    Fuzz::writeFile(assertions, input);
    Fuzz::writeFile(modeConfigurations, input);
    const auto identifier = FocusMonitor::activeModeIdentifier(folder);
    (void)FocusMonitor::modeInfo(folder, identifier.value_or(FocusMonitor::defaultModeIdentifier));
    return 0;
}
