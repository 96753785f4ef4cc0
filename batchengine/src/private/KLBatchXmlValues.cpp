/*
 * Converts settings values to and from XML attribute text and finds elements in a tree. Most
 * readers get their text from XmlValueText, parse it, and parse the default instead if that fails;
 * ReadBytes has no default and yields an empty array, and ReadIntegers puts 0 for a bad part.
 */
#include "KLBatchXmlValues.h"

#include <QtCore/QPoint>
#include <QtCore/QVector>

#include <cmath>

namespace
{
QString XmlValueText(const QDomElement& element, const QString& name, const QString& defaultText)
{
    // An attribute that is present but empty counts as present, so ReadIntegers turns it into
    // zeros, while the number readers fail on it and use the default.
    return element.hasAttribute(name) ? element.attribute(name) : defaultText;
}

bool XmlIsHex(const QString& text)
{
    // QByteArray::fromHex skips characters that are not hexadecimal, so "1g2" would decode to
    // something; checking first rejects such text whole.
    if (text.size() % 2 != 0)
        return false;
    for (const QChar c : text)
    {
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
              || (c >= QLatin1Char('A') && c <= QLatin1Char('F'))))
            return false;
    }
    return true;
}
} // namespace

QString KLBatchXml::MarginsText(const QMargins& margins)
{
    return QStringLiteral("%1 %2 %3 %4").arg(margins.left()).arg(margins.top()).arg(margins.right()).arg(margins.bottom());
}

QString KLBatchXml::PatternText(int index, const QPoint& offset)
{
    return QStringLiteral("%1 %2 %3").arg(index).arg(offset.x()).arg(offset.y());
}

int KLBatchXml::ReadInt(const QDomElement& element, const QString& name, const QString& defaultText)
{
    bool ok = false;
    const int value = XmlValueText(element, name, defaultText).toInt(&ok, 10);
    // Text beyond the range of int, such as "3000000000", fails too; an unreadable default gives
    // 0.
    return ok ? value : defaultText.toInt(nullptr, 10);
}

unsigned int KLBatchXml::ReadUInt(const QDomElement& element, const QString& name, const QString& defaultText)
{
    bool ok = false;
    const unsigned int value = XmlValueText(element, name, defaultText).toUInt(&ok, 10);
    return ok ? value : defaultText.toUInt(nullptr, 10);
}

bool KLBatchXml::ReadBool(const QDomElement& element, const QString& name, const QString& defaultText)
{
    // The default must be numeric as well: "true" does not parse and reads as false, while "2" is
    // true.
    return ReadInt(element, name, defaultText) != 0;
}

double KLBatchXml::ReadReal(const QDomElement& element, const QString& name, const QString& defaultText)
{
    bool ok = false;
    const double value = XmlValueText(element, name, defaultText).toDouble(&ok);
    return ok && std::isfinite(value) ? value : defaultText.toDouble();
}

QByteArray KLBatchXml::ReadBytes(const QDomElement& element, const QString& name)
{
    const QString text = element.attribute(name);
    if (!XmlIsHex(text))
        return QByteArray();
    return QByteArray::fromHex(text.toLatin1());
}

QColor KLBatchXml::ReadColor(const QDomElement& element, const QString& name, const QString& defaultText)
{
    QColor color;
    color.setNamedColor(XmlValueText(element, name, defaultText));
    if (!color.isValid())
        color.setNamedColor(defaultText);
    return color;
}

QVector<int> KLBatchXml::ReadIntegers(const QDomElement& element, const QString& name, const QString& defaultText,
                                      int count)
{
    const QStringList parts = XmlValueText(element, name, defaultText).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QVector<int> values(count, 0);
    // With count 4, "5 x 7" gives 5, 0, 7, 0; numbers past count are ignored.
    for (int i = 0; i < count && i < parts.size(); ++i)
        values[i] = parts.at(i).toInt(nullptr, 10);
    return values;
}

QDomElement KLBatchXml::FirstElement(const QDomNode& below, const QString& name)
{
    // Iterative pre-order walk: deep trees never grow the call stack.
    QDomNode node = below.firstChild();
    while (!node.isNull())
    {
        if (node.isElement() && node.nodeName() == name)
            return node.toElement();
        if (node.hasChildNodes())
        {
            node = node.firstChild();
            continue;
        }
        // Climbs from a finished branch to the nearest ancestor with a next sibling. Comparing
        // with below before looking at its siblings keeps the search inside the subtree.
        while (!node.isNull() && node.nextSibling().isNull())
        {
            node = node.parentNode();
            if (node == below)
                return QDomElement();
        }
        if (!node.isNull())
            node = node.nextSibling();
    }
    return QDomElement();
}
