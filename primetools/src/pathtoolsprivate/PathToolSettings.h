#pragma once
// The path tools' stored values: the user values of the application, or a
// map put in their place (where no application object keeps user values).

#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantMap>

namespace PathToolSettings
{
QVariant Read(const QString& key, const QVariant& defaultValue);
void Write(const QString& key, const QVariant& value);
// A stored integer; a value of another type, or none, gives the default.
int ReadInt(const QString& key, int defaultValue);
// The map that stands for the user values from now on; null goes back to
// the user values.
void SetStore(QVariantMap* store);
} // namespace PathToolSettings
