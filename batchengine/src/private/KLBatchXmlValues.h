#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QMargins>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtXml/QDomElement>

// The value encodings of the batch text. Readers take the attribute's text,
// or the given default text when the attribute is absent or does not read as
// its kind (a wrong type, bad hexadecimal, an unknown colour).
namespace KLBatchXml
{
QString MarginsText(const QMargins& margins);
QString PatternText(int index, const QPoint& offset);

int ReadInt(const QDomElement& element, const QString& name, const QString& defaultText);
unsigned int ReadUInt(const QDomElement& element, const QString& name, const QString& defaultText);
bool ReadBool(const QDomElement& element, const QString& name, const QString& defaultText);
double ReadReal(const QDomElement& element, const QString& name, const QString& defaultText);
QByteArray ReadBytes(const QDomElement& element, const QString& name);
QColor ReadColor(const QDomElement& element, const QString& name, const QString& defaultText);
// Integers separated by blanks; a missing or unreadable one is 0.
QVector<int> ReadIntegers(const QDomElement& element, const QString& name, const QString& defaultText, int count);

// The first element of that name below the node, in document order.
QDomElement FirstElement(const QDomNode& below, const QString& name);
} // namespace KLBatchXml
