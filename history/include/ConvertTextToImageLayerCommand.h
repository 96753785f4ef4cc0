#pragma once
// Turns a text layer into a raster layer (redo) and builds the text layer
// again (undo) with the text values captured when the command was made, the
// raster layer's pixels, place, opacity, visibility, locks and mask, and the
// blend mode captured with the text values. Both keep the layers panel's
// selection through the command's data (which names the layer); redo raises
// the document state by one and undo lowers it. A conversion the document
// refuses is logged; the undo after it builds nothing. GUI thread only.

#include "history_export.h"

#include "KeloCommand.h"
#include "LayerDataItem.h"

class KLDocumentInterface;
class LayerDuplicateCommandData;
class QItemSelectionModel;

class HISTORY_EXPORT ConvertTextToImageLayerCommand : public KeloCommand
{
public:
    // document and selection are not owned; selection may be null.
    ConvertTextToImageLayerCommand(KLDocumentInterface* document, unsigned int layer,
                                   QItemSelectionModel* selection);
    ~ConvertTextToImageLayerCommand() override;

protected:
    void UndoExecute(KeloCommandData* data) override;
    void RedoExecute(KeloCommandData* data) override;

private:
    KLDocumentInterface* m_document;
    unsigned int m_layer;
    // Owned by the command until the push, then by the undo stack's
    // serializer, which keeps this object for the command's whole life.
    LayerDuplicateCommandData* m_data;
    // The text values, the name and the blend mode of the text layer.
    LayerDataItem m_text;
    int m_renderMode = 0;
    bool m_converted = false;
};
