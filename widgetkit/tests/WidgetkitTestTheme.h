#pragma once
// Shared set-up of the widget kit tests: DejaVu Sans as the application font
// and a theme chosen as the application object chooses it.

#include "KLResource.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QFontDatabase>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>

namespace WidgetkitTest
{
inline void UseDejaVuSans()
{
    const int id = QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (!families.isEmpty())
        QApplication::setFont(QFont(families.first(), 9));
}

// The "theme" search path, the theme's style sheet read as Latin-1 and its constants.
inline void UseTheme(const QString& theme)
{
    QDir::setSearchPaths(QStringLiteral("theme"), {QStringLiteral(":/") + theme});
    QFile sheet(QStringLiteral("theme:pixel.qss"));
    qApp->setStyleSheet(sheet.open(QIODevice::ReadOnly) ? QString::fromLatin1(sheet.readAll()) : QString());
    KLResource::InitResource();
}

// Sends a mouse event to `widget` as the window system would deliver it
// (ignored events travel on to the parents).
inline void SendMouse(QWidget* widget, QEvent::Type type, const QPoint& pos, Qt::MouseButton button,
                      Qt::MouseButtons buttons)
{
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    event.setTimestamp(0);
    QApplication::sendEvent(widget, &event);
}
} // namespace WidgetkitTest
