#pragma once
// The saved record of one whole layer: enough to delete the layer and build
// it again later, its pixels included. FillLayerDataItem takes a layer into a
// record, RestoreLayerFromItem builds a layer from one at the record's index,
// and WriteLayerDataItem / ReadLayerDataItem carry a record through an undo
// data file. The record does not carry the layer's unique id: a rebuilt layer
// gets a new one from the document.
//
// Every member starts with the value of a new layer (visible, opacity 1.0,
// no mask, no adjustment), since a read adjustment record never carries its
// visibility or mask link and the rebuild still uses them.

#include "history_export.h"

#include "KLImage"
#include "KLPixelTypes.h"

#include <QtCore/QByteArray>
#include <QtCore/QPoint>
#include <QtCore/QString>
#include <QtGui/QBrush>
#include <QtGui/QFont>
#include <QtGui/QMatrix4x4>

class IReader;
class IWriter;
class KLDocumentInterface;
class VNAdjustment;

struct HISTORY_EXPORT LayerDataItem
{
    using Image = KLImage<KLRGBA32i, 128, 128>;

    // 0 raster, 1 text, 2 adjustment.
    int kind = 0;
    // Position in the layer list (1 is the top of the stack).
    unsigned int index = 0;
    QString text;
    QFont font;
    QBrush brush;
    int textStyle = 0;
    bool textOrientation = false;
    double bend = 0.0;
    double hDistortion = 0.0;
    double vDistortion = 0.0;
    QPoint textPosition;
    QMatrix4x4 textTransformation;
    // The parameters of an adjustment layer's session.
    QByteArray sessionData;
    // Not owned: adjustments belong to the adjustment manager.
    VNAdjustment* adjustment = nullptr;
    Image layerImage;
    Image maskImage;
    QPoint layerPosition;
    QPoint maskPosition;
    unsigned int blendMode = 0;
    bool visible = true;
    bool hasMask = false;
    bool maskLinked = false;
    bool maskEnabled = false;
    // Always 0; carried through the stream of raster and text records.
    unsigned int spare = 0;
    // Set by the merge data.
    bool mergeFlag = false;
    double opacity = 1.0;
    QString name;
    bool maskType = false;

    // Orders records by index, compared as unsigned numbers.
    bool operator<(const LayerDataItem& other) const { return index < other.index; }
};

// Takes the layer at index of document into item (the layer's pixels and
// mask are copied under its read lock).
HISTORY_EXPORT void FillLayerDataItem(unsigned int index, KLDocumentInterface* document, LayerDataItem& item);
// Builds a layer from item at item.index and recomposes the whole document.
// False, with nothing built, for an adjustment record without an adjustment
// (logged) and for a record of an unknown kind. The results of the document
// operations are not looked at.
HISTORY_EXPORT bool RestoreLayerFromItem(KLDocumentInterface* document, const LayerDataItem& item);
// True when every single write (or read) succeeded; a failed write does not
// stop the sequence. A read stops at the first value it cannot take: a cut
// record, or a byte count that is negative or reaches past the file, reads
// false without allocating for what is not there.
HISTORY_EXPORT bool WriteLayerDataItem(IWriter* writer, const LayerDataItem& item);
HISTORY_EXPORT bool ReadLayerDataItem(IReader* reader, LayerDataItem& item);
