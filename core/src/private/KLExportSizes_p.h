/*
 * Adapts KLExportTable to byte counts, stored as decimal text and sorted by value.
 */
#pragma once

#include "KLExportSizes.h"
#include "KLExportTable.h"

struct KLExportSizeTraits
{
    using Entry = qint64;
    static constexpr const char* Group = "Sizes";
    static constexpr const char* Defaults = ":/ExportAndShareSize.ini";
    static constexpr const char* OutOfRange = "size index is out of range";

    static QString ToText(qint64 size) { return QString::number(size); }
    // A decimal number of bytes greater than 0.
    static bool Parse(const QString& text, qint64* size);
    // Equal sizes go after those present: AddSorted puts 500 into 100, 500, 900 at index 2.
    static qint64 SortKey(qint64 size) { return size; }
};

class KLExportSizesPrivate : public KLExportTable<KLExportSizeTraits, KLExportSizes>
{
public:
    using KLExportTable::KLExportTable;
};
