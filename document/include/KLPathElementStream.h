#pragma once
// The stream form of a path node: centre, in and out points (x then y, in the
// stream's floating-point precision), then the type and the broken flag, each
// as a qint32. Node lists and paths use Qt's QList and QPair forms around it.

#include "document_export.h"

#include "KLPathElement.h"

class QDataStream;

DOCUMENT_EXPORT QDataStream& operator<<(QDataStream& stream, const KLPathElement& element);
DOCUMENT_EXPORT QDataStream& operator>>(QDataStream& stream, KLPathElement& element);
