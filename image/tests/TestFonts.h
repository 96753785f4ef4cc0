#pragma once
// The font the text tests draw with, so that their pixels do not depend on
// the fonts the machine happens to have.

#include <QtGui/QFont>
#include <QtGui/QFontDatabase>

// DejaVu Sans at pixelSize into font; false when it is not installed
// (fonts-dejavu-core).
inline bool LoadTestFont(QFont& font, int pixelSize)
{
    const int id = QFontDatabase::addApplicationFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    if (id < 0)
        return false;
    font = QFont(QFontDatabase::applicationFontFamilies(id).value(0));
    font.setPixelSize(pixelSize);
    return true;
}
