#include "PanelInputRegions.h"

#include <QHash>
#include <QRegularExpression>

QRect panelInputBounds(const QString &log, const QString &output, int outputWidth)
{
    // libwayland writes an object as interface@id, from 1.23 on as
    // interface#id. Outputs are named by wl_output's own name event
    // (version 4) or by their xdg-output's.
    const QRegularExpression step(QStringLiteral(R"re(get_xdg_output\(new id zxdg_output_v1[@#](\d+), wl_output[@#](\d+)\))re"
                                                 R"re(|zxdg_output_v1[@#](\d+)\.name\("([^"]*)"\))re"
                                                 R"re(|wl_output[@#](\d+)\.name\("([^"]*)"\))re"
                                                 R"re(|get_layer_surface\(new id zwlr_layer_surface_v1[@#](\d+), wl_surface[@#](\d+), wl_output[@#](\d+), \d+, "quib"\))re"
                                                 R"re(|zwlr_layer_surface_v1[@#](\d+)\.set_size\((\d+), \d+\))re"
                                                 R"re(|create_region\(new id wl_region[@#](\d+)\))re"
                                                 R"re(|wl_region[@#](\d+)\.add\((-?\d+), (-?\d+), (\d+), (\d+)\))re"
                                                 R"re(|wl_surface[@#](\d+)\.set_input_region\(wl_region[@#](\d+)\))re"));
    QHash<QString, QString> outputOfXdgOutput;
    QHash<QString, QString> outputNames;
    QHash<QString, QString> surfaceOfRole;
    // Each panel surface's output and width.
    QHash<QString, QString> outputOfSurface;
    QHash<QString, int> widthOfSurface;
    QHash<QString, QRect> regions;
    QRect last;
    for (auto match = step.globalMatch(log); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        if (found.hasCaptured(1)) {
            outputOfXdgOutput.insert(found.captured(1), found.captured(2));
        } else if (found.hasCaptured(3)) {
            outputNames.insert(outputOfXdgOutput.value(found.captured(3)), found.captured(4));
        } else if (found.hasCaptured(5)) {
            outputNames.insert(found.captured(5), found.captured(6));
        } else if (found.hasCaptured(7)) {
            surfaceOfRole.insert(found.captured(7), found.captured(8));
            outputOfSurface.insert(found.captured(8), found.captured(9));
        } else if (found.hasCaptured(10)) {
            widthOfSurface.insert(surfaceOfRole.value(found.captured(10)), found.captured(11).toInt());
        } else if (found.hasCaptured(12)) {
            regions.insert(found.captured(12), QRect());
        } else if (found.hasCaptured(13)) {
            regions[found.captured(13)] |= QRect(found.captured(14).toInt(), found.captured(15).toInt(), found.captured(16).toInt(), found.captured(17).toInt());
        } else if (found.hasCaptured(18)) {
            const QString surface = found.captured(18);
            if (outputOfSurface.contains(surface) && outputNames.value(outputOfSurface.value(surface)) == output)
                last = regions.value(found.captured(19)).translated((outputWidth - widthOfSurface.value(surface)) / 2, 0);
        }
    }
    return last;
}
