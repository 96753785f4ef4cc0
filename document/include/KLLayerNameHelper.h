#pragma once
// The default name of a new layer or of a copy of a layer, unique among the
// document's layer names. Stateless.

#include "document_export.h"

#include <QtCore/QString>

class KLDocumentInterface;

class DOCUMENT_EXPORT KLLayerNameHelper
{
public:
    enum MakeMode
    {
        MakeNew = 0,
        MakeCopy = 1
    };

    KLLayerNameHelper& operator=(const KLLayerNameHelper&) = default;

    // Empty for a null document or another mode.
    static QString MakeDefaultName(KLDocumentInterface* document, MakeMode mode, uint index);

private:
    // "Layer", or "Layer n" with n one above the highest number of the layers
    // named like that.
    static QString MakeDefaultNewName(KLDocumentInterface* document, uint index);
    // The name of layer index (or "Layer copy") with its copy suffix renewed
    // to the first free " copy n".
    static QString MakeDefaultCopyName(KLDocumentInterface* document, uint index);
    // True when no entry of the document, index 0 included, is named name.
    static bool NotFound(const KLDocumentInterface* document, const QString& name);
};
