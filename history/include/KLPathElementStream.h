#pragma once
// The stream form of a path node: centre, in and out points (x then y, in the
// stream's floating-point precision), then the type and the broken flag, each
// as a qint32. Node lists and paths use Qt's QList and QPair forms around it.

#include "history_export.h"

#include "KLPathElement.h"

class QDataStream;

HISTORY_EXPORT QDataStream& operator<<(QDataStream& stream, const KLPathElement& element);
HISTORY_EXPORT QDataStream& operator>>(QDataStream& stream, KLPathElement& element);
