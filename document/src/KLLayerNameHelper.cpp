/*
 * Proposes the names given to new and copied layers. MakeDefaultName picks the maker by mode; each
 * maker reads the names already in the document and derives a number from the digits at the end of
 * a name. Nothing is reserved: asking twice without adding a layer gives the same name.
 */
#include "KLLayerNameHelper.h"

#include "KLDocumentInterface.h"

#include <QtCore/QObject>
#include <QtCore/QRegExp>

#include <algorithm>

namespace
{
const QString LayerNameSpace = QStringLiteral("\\s");
const QString LayerNameDigits = QStringLiteral("\\d+");

QRegExp LayerNamePattern(const QString& pattern)
{
    return QRegExp(pattern, Qt::CaseSensitive, QRegExp::RegExp);
}

// The number that ends name (0 without one).
int LayerNameTrailingNumber(const QString& name)
{
    int position = LayerNamePattern(QStringLiteral("(\\d+)$")).indexIn(name);
    if (position < 0)
        position = name.length();
    // Without digits mid gives an empty string, which toInt reads as 0, as it does a number too
    // large for an int.
    return name.mid(position).toInt(nullptr, 10);
}
} // namespace

QString KLLayerNameHelper::MakeDefaultName(KLDocumentInterface* document, MakeMode mode, uint index)
{
    if (!document)
        return QString();
    switch (mode)
    {
    case MakeNew:
        return MakeDefaultNewName(document, index);
    case MakeCopy:
        return MakeDefaultCopyName(document, index);
    }
    return QString();
}

QString KLLayerNameHelper::MakeDefaultNewName(KLDocumentInterface* document, uint)
{
    const QString base = QObject::tr("Layer");
    const QRegExp pattern =
        LayerNamePattern(QObject::tr("^(Layer(%1%2)?)$").arg(LayerNameSpace, LayerNameDigits));
    int next = 0;
    // Layer 0 is left out of the search. "Layer" counts as 0 and so leads to "Layer 1"; a highest
    // name of "Layer 3" leads to "Layer 4", and gaps are not filled.
    for (uint i = 1; i < document->GetLayersCount(); ++i)
    {
        const QString name = document->GetLayerName(i);
        if (pattern.indexIn(name) >= 0)
            next = std::max(next, LayerNameTrailingNumber(name) + 1);
    }
    return next != 0 ? QStringLiteral("%1 %2").arg(base).arg(next) : base;
}

QString KLLayerNameHelper::MakeDefaultCopyName(KLDocumentInterface* document, uint index)
{
    QString base = QObject::tr("Layer copy");
    if (index < document->GetLayersCount())
        base = document->GetLayerName(index);
    const QRegExp pattern =
        LayerNamePattern(QObject::tr("(%1copy(%1%2)?)$").arg(LayerNameSpace, LayerNameDigits));
    int number = 0;
    // "Sky copy 4" gives number 5 and the base "Sky", so copying a copy does not pile up suffixes.
    const int suffix = pattern.indexIn(base);
    if (suffix >= 0)
        number = LayerNameTrailingNumber(base) + 1;
    if (suffix > 0)
        base.truncate(suffix);
    QString candidate = number == 0 ? base + QObject::tr(" copy") : base + QObject::tr(" copy %1").arg(number);
    // Copying "Sky" when "Sky copy" is taken tries "Sky" next, finds the source layer itself, and
    // goes on to "Sky copy 1".
    while (!NotFound(document, candidate))
    {
        candidate = number != 0 ? base + QObject::tr(" copy %1").arg(number) : base;
        ++number;
    }
    return candidate;
}

bool KLLayerNameHelper::NotFound(const KLDocumentInterface* document, const QString& name)
{
    for (uint i = 0; i < document->GetLayersCount(); ++i)
    {
        if (QString::compare(document->GetLayerName(i), name, Qt::CaseSensitive) == 0)
            return false;
    }
    return true;
}
