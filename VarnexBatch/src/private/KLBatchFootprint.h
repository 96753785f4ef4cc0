#pragma once
// What a batch text takes of the server's memory once it is read: its input
// tree (a node with its roles for every entry), the strings it keeps, and
// the run's lists of input files. Counted from the text before it is read,
// so that a batch too large for the room is refused before it takes
// anything; never less than what the read batch holds, entities that the
// text declares and expands included.

#include <QtCore/QString>
#include <QtCore/QtGlobal>

namespace KLBatchFootprint
{
// The bytes that the batch of the text holds once read and its run's input
// lists are built, as the heap counts them (each block with its header,
// rounded up to the heap's granule).
qint64 HeldBytes(const QString& text);
} // namespace KLBatchFootprint
