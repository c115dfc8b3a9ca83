#include "Shared/Widgets/SettingsText.h"

#include "Shared/Typography.h"
#include "Shared/Widgets/ElidedLabel.h"

namespace {

template <typename Label>
Label *styled(Label *label, double size, QFont::Weight weight, const QColor &color)
{
    label->setFont(Typography::systemFont(size, weight));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

} // namespace

QLabel *SettingsText::label(const QString &text, double size, QFont::Weight weight, const QColor &color, QWidget *parent)
{
    return styled(new QLabel(text, parent), size, weight, color);
}

ElidedLabel *SettingsText::elidedLabel(const QString &text, double size, QFont::Weight weight, const QColor &color, QWidget *parent)
{
    return styled(new ElidedLabel(text, parent), size, weight, color);
}
