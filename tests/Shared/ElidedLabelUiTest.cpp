#include "QtPrinters.h"
#include "Shared/Widgets/ElidedLabel.h"
#include "Shared/Widgets/SettingsText.h"

#include <memory>

#include <gtest/gtest.h>

// Short names whose advances fall between whole pixels, in the settings'
// sizes: a label as wide as it asks to be shows all of its text, and one
// pixel less cuts it, with the whole text in the tooltip.
TEST(ElidedLabelUi, ItsSizeHintFitsTheWholeText)
{
    for (const char *name : {"iCloud", "Google", "Trabalho", "Casa", "Feriados", "Aniversários", "Exchange"}) {
        for (const double size : {12.0, 13.0}) {
            const QString text = QString::fromUtf8(name);
            SCOPED_TRACE(QStringLiteral("%1 at %2 pixels").arg(text).arg(size).toStdString());
            const std::unique_ptr<ElidedLabel> label(SettingsText::elidedLabel(text, size, QFont::Normal, Qt::black));
            const QSize hint = label->sizeHint();
            label->resize(hint);
            label->show();
            EXPECT_EQ(label->text(), text);
            EXPECT_FALSE(label->isElided());
            EXPECT_TRUE(label->toolTip().isEmpty());

            label->resize(hint.width() - 1, hint.height());
            EXPECT_TRUE(label->isElided());
            EXPECT_EQ(label->toolTip(), text);
        }
    }
}
