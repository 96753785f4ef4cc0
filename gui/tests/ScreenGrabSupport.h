#pragma once
// What the screen grab tests share: Fusion with DejaVu Sans and the theme
// resources, one data row per theme, a theme's search path and palette, a
// widget read back from the X screen, and a count of pixels.

#include "GuiTestFonts.h"
#include "KLResource.h"

#include <QtCore/QDir>
#include <QtGui/QPalette>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtTest/QtTest>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleFactory>
#include <QtWidgets/QWidget>

namespace ScreenGrab
{
inline void UseLook()
{
    GuiTestFonts::UseDejaVuSans();
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    KLResource::InitResource();
}

// The column "theme" with the rows Light and Dark.
inline void AddThemeRows()
{
    QTest::addColumn<QString>("theme");
    QTest::newRow("Light") << QStringLiteral("Light");
    QTest::newRow("Dark") << QStringLiteral("Dark");
}

inline QImage Grab(QWidget& widget)
{
    QCoreApplication::processEvents();
    const QPoint origin = widget.mapToGlobal(QPoint(0, 0));
    return widget.screen()
        ->grabWindow(0, origin.x(), origin.y(), widget.width(), widget.height())
        .toImage()
        .convertToFormat(QImage::Format_ARGB32);
}

inline QPalette ThemePalette(bool dark)
{
    QPalette palette = QApplication::style()->standardPalette();
    if (!dark)
        return palette;
    palette.setColor(QPalette::Window, QColor(45, 45, 48));
    palette.setColor(QPalette::WindowText, QColor(220, 220, 220));
    palette.setColor(QPalette::Button, QColor(60, 60, 64));
    palette.setColor(QPalette::ButtonText, QColor(220, 220, 220));
    palette.setColor(QPalette::Base, QColor(30, 30, 32));
    palette.setColor(QPalette::Text, QColor(220, 220, 220));
    return palette;
}

// The theme's pictures and palette for the widgets made next.
inline void UseTheme(const QString& theme)
{
    QDir::setSearchPaths(QStringLiteral("theme"), {QStringLiteral(":/") + theme});
    QApplication::setPalette(ThemePalette(theme == QLatin1String("Dark")));
}

// How many pixels of the area differ from the colour.
inline int Others(const QImage& grab, const QRect& area, QRgb colour)
{
    int others = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            others += (grab.pixel(x, y) & 0xFFFFFF) != (colour & 0xFFFFFF) ? 1 : 0;
    return others;
}
} // namespace ScreenGrab
