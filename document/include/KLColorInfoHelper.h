#pragma once
// The average colour of a layer in a square around a point, for the colour
// sample model, the pickers and the fill tools.

#include "document_export.h"

#include <QtCore/QPoint>
#include <QtGui/QColor>

class KLColorTransformBase;
class KLDocumentInterface;

class DOCUMENT_EXPORT KLColorInfoHelper
{
public:
    // The average of the pixels that are not fully transparent in the square
    // of 2 x radius + 1 pixels centred on point (document coordinates); red,
    // green, blue and alpha 0 when there is none or radius is negative; an
    // invalid colour without a document or for a format other than 0.
    static QColor AverageColor(const KLDocumentInterface* document, unsigned layer, const QPoint& point, int radius);
    // The same with every pixel passed through transform first.
    static QColor AverageColor(const KLDocumentInterface* document, unsigned layer, const QPoint& point, int radius,
                               const KLColorTransformBase& transform);
};
