/*
 * Adapts KLExportTable to width and height pairs by supplying their text form, validation, sort
 * key and settings group.
 */
#pragma once

#include "KLExportResolutions.h"
#include "KLExportTable.h"

#include <QtCore/QSize>

struct KLExportResolutionTraits
{
    using Entry = QSize;
    static constexpr const char* Group = "Resolutions";
    static constexpr const char* Defaults = ":/ExportAndShareResolution.ini";
    static constexpr const char* OutOfRange = "resolution index is out of range";

    static QString ToText(const QSize& size);
    // "WIDTHxHEIGHT" with blanks anywhere; both numbers from 1 to 10000.
    static bool Parse(const QString& text, QSize* size);
    // Resolutions are sorted by width only.
    static int SortKey(const QSize& size) { return size.width(); }
};

// AddSorted puts equal widths after those present: 800x600 added to 640x480, 800x500, 1024x768
// lands at index 2.
class KLExportResolutionsPrivate : public KLExportTable<KLExportResolutionTraits, KLExportResolutions>
{
public:
    using KLExportTable::KLExportTable;
};
