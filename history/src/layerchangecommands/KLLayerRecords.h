#pragma once
// The list of saved layers that the layer merge and layer move data keep:
// a record is added only for a real layer of the document that the list does
// not hold yet, the list stays sorted by index, and it goes to an undo data
// file as its count followed by every record.

#include "LayerDataItem.h"

#include <QtCore/QVector>

class IReader;
class IWriter;
class KLDocumentInterface;

namespace KLLayerRecords
{
// Saves the layer at index into a new record with mergeFlag and sorts the
// list. Nothing is saved (false) without a document, for index 0, for an
// index past the layers or for an index already listed: a repeated record
// would make a step delete a layer that is not listed.
bool Add(QVector<LayerDataItem>& records, unsigned int index, KLDocumentInterface* document, bool mergeFlag);
// Copies record position; false past the end.
bool Get(const QVector<LayerDataItem>& records, unsigned int position, LayerDataItem& item);
// The count as an unsigned int, then each record; true when every write was.
bool Write(IWriter& writer, const QVector<LayerDataItem>& records);
// Replaces records by those read. The count is not trusted for an
// allocation or a loop of its own: a damaged count ends with the file.
bool Read(IReader& reader, QVector<LayerDataItem>& records);
} // namespace KLLayerRecords
