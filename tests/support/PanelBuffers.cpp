#include "PanelBuffers.h"

#include <QHash>
#include <QRegularExpression>

#include <cmath>

namespace PanelBuffers {

bool toolkitTakesFractionalScales(const QString &log)
{
    static const QRegularExpression bound(QStringLiteral(R"(-> wl_registry[@#]\d+\.bind\(\d+, "wp_fractional_scale_manager_v1")"));
    return bound.match(log).hasMatch();
}

Panel lastPanel(const QString &log)
{
    // libwayland writes an object as interface@id, from 1.23 on as
    // interface#id.
    static const QRegularExpression step(QStringLiteral(
        R"(-> zwlr_layer_shell_v1[@#]\d+\.get_layer_surface\(new id zwlr_layer_surface_v1[@#](\d+), wl_surface[@#](\d+), [^\n]*"quib"\))"
        R"(|-> zwlr_layer_surface_v1[@#](\d+)\.set_size\((\d+), (\d+)\))"
        R"(|-> wl_shm_pool[@#]\d+\.create_buffer\(new id wl_buffer[@#](\d+), \d+, (\d+), (\d+),)"
        R"(|-> wl_surface[@#](\d+)\.attach\(wl_buffer[@#](\d+),)"));
    QString role;
    QString surface;
    // Buffer numbers are used again: each as it was made last.
    QHash<QString, QSize> buffers;
    Panel panel;
    for (auto match = step.globalMatch(log); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        if (found.hasCaptured(1)) {
            role = found.captured(1);
            surface = found.captured(2);
            panel = {};
        } else if (found.hasCaptured(3) && found.captured(3) == role) {
            panel.points = QSize(found.captured(4).toInt(), found.captured(5).toInt());
        } else if (found.hasCaptured(6)) {
            buffers.insert(found.captured(6), QSize(found.captured(7).toInt(), found.captured(8).toInt()));
        } else if (found.hasCaptured(9) && found.captured(9) == surface) {
            panel.pixels = buffers.value(found.captured(10));
        }
    }
    return panel;
}

bool isDrawnAt(const QString &log, double scale)
{
    const Panel panel = lastPanel(log);
    const double drawnAt = toolkitTakesFractionalScales(log) ? scale : std::ceil(scale);
    const QSizeF expected = QSizeF(panel.points) * drawnAt;
    return !panel.points.isEmpty() && std::abs(panel.pixels.width() - expected.width()) <= 1 && std::abs(panel.pixels.height() - expected.height()) <= 1;
}

} // namespace PanelBuffers
