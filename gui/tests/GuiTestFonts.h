#pragma once
// Text results of the interface tests must not depend on the machine's fonts:
// DejaVu Sans becomes the application font.

#include <QtGui/QFont>
#include <QtGui/QFontDatabase>
#include <QtWidgets/QApplication>

namespace GuiTestFonts
{
inline void UseDejaVuSans()
{
    static const bool loaded =
        QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")) >= 0;
    if (loaded)
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
}
} // namespace GuiTestFonts
