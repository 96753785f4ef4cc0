#pragma once
// The stream forms of the undo data file that are more than one Qt operator:
// images with their scan lines, tiled images tile by tile, node lists and
// paths read with a check of every element, and values carried inside a byte
// array. A failed read sets the stream's status and leaves the target as it
// was.

#include "KLPathElement.h"
#include "history_export.h"

#include <functional>

class QDataStream;
class QImage;
class KLPackedTiledImage;
class KeloReadAhead;
union KLRGBA32i;
template <class P, int TW, int TH>
class KLImage;

namespace KeloStreamForms
{
void WriteImage(QDataStream& stream, const QImage& image);
void ReadImage(QDataStream& stream, QImage& image);
// stopped, when given, is asked while the tiles are compressed: once it
// answers true the write ends soon, with the stream failed.
HISTORY_EXPORT void WriteTiledImage(QDataStream& stream, const KLImage<KLRGBA32i, 128, 128>& image,
                                    const std::function<bool()>& stopped = nullptr);
// stream reads from pieces, which hands out the tiles' bytes.
void ReadTiledImage(QDataStream& stream, KeloReadAhead& pieces, KLImage<KLRGBA32i, 128, 128>& image);
// The same record with its tiles left compressed.
void ReadPackedTiledImage(QDataStream& stream, KeloReadAhead& pieces, KLPackedTiledImage& image);
// Passes over the same record, its form checked, keeping none of its bytes.
void SkipTiledImage(QDataStream& stream, KeloReadAhead& pieces);
void ReadPathElements(QDataStream& stream, KLPathNodes& nodes);
void ReadSubpaths(QDataStream& stream, KLPath& path);

// value written by its own operator into a byte array of the pinned version,
// and that array written as a QByteArray item.
template <class Value>
void WriteWrapped(QDataStream& stream, const Value& value);
template <class Value>
void ReadWrapped(QDataStream& stream, Value& value);
} // namespace KeloStreamForms
