#pragma once
// Composes a chosen set of layers of a document into one new image through
// the document's public interface (the layer merge uses it). Stateless.

#include "document_export.h"

#include "KLImage"
#include "KLPixelTypes.h"

#include <QtCore/QList>
#include <QtCore/QRect>

class KLDocumentInterface;

class DOCUMENT_EXPORT KLComposeHelper
{
public:
    KLComposeHelper& operator=(const KLComposeHelper&) = default;

    // Composes the listed layers in list order (the first at the bottom) into
    // image, which is replaced; returns the document rectangle image covers.
    static QRect ComposeLayers(KLImage<KLRGBA32i, 128, 128>& image, const QList<uint>& layers,
                               KLDocumentInterface* document);
    // The compositing mode of a layer blend index; 0 (normal) for an index
    // outside the table.
    static uint IndexToMode(int index);
};
