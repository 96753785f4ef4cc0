#pragma once
// What a batch text takes of the server's memory once it is read: the
// parsed document it is read from, its input tree (a node with its roles for
// every entry), the strings it keeps, the output paths of its folders and
// the run's lists of input files. Counted from what the parser reads of the
// text before the batch is read, so that a batch too large for the room is
// refused before it takes anything. A text that declares entities is
// refused by the reader before it expands any: it counts as its text alone.

#include <QtCore/QString>
#include <QtCore/QtGlobal>

namespace KLBatchFootprint
{
// The bytes that the batch of the text holds once read and its run's input
// lists are built, as the server's resident memory grows by them.
qint64 HeldBytes(const QString& text);
} // namespace KLBatchFootprint
