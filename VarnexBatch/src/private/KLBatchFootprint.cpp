#include "KLBatchFootprint.h"

#include <QtCore/QStringView>

namespace
{
// Measured with the heap's statistics (glibc's mallinfo2) over batches of
// 100,000 entries: an entry holds 576 bytes in the input tree (the node,
// its bookmark and the map of seven roles, none of them a string of its
// own), and 85 more in the run's two lists of input files (one taken apart
// as the run goes). Every element of the text counts as an entry, tags that
// close one too, so that no text holds more entries than counted.
constexpr qint64 footprintEntryBytes = 704;
// An attribute's value kept as a string: the string's header and the heap's
// own; its characters count with the text's.
constexpr qint64 footprintStringBytes = 48;
// A reference to an entity that the text declares itself stands for up to
// the 4096 characters that the reader expands an entity to, as many entries
// as the shortest element that makes one (15 characters) fits into them,
// with their characters.
constexpr qint64 footprintExpansionChars = 4096;
constexpr qint64 footprintReferenceBytes =
    (footprintExpansionChars / 15 + 1) * footprintEntryBytes + 2 * footprintExpansionChars;

// True when the reference at the position is a character's: a number or one
// of the five that XML defines.
bool FootprintCharacterReference(QStringView rest)
{
    for (const char* name : {"&#", "&amp;", "&lt;", "&gt;", "&quot;", "&apos;"})
    {
        if (rest.startsWith(QLatin1String(name)))
            return true;
    }
    return false;
}
} // namespace

qint64 KLBatchFootprint::HeldBytes(const QString& text)
{
    qint64 elements = 0;
    qint64 attributes = 0;
    qint64 references = 0;
    const QChar* const begin = text.constData();
    const QChar* const end = begin + text.size();
    for (const QChar* c = begin; c < end; ++c)
    {
        if (*c == QLatin1Char('<'))
            ++elements;
        else if (*c == QLatin1Char('='))
            ++attributes;
        else if (*c == QLatin1Char('&') && !FootprintCharacterReference(QStringView(c, qMin<qsizetype>(end - c, 6))))
            ++references;
    }
    // No string holds more characters than the text and its references, two
    // bytes each.
    return elements * footprintEntryBytes + attributes * footprintStringBytes + references * footprintReferenceBytes
        + 2 * qint64(text.size());
}
