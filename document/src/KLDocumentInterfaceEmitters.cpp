/*
 * Lets code outside the class raise the document's signals, which carry layer changes to listeners
 * such as KLDocumentModel. Nothing is stored or locked on the way, so the caller must have
 * finished the change first: a listener may read the document back at once. Directly connected
 * receivers have run by the time an emitter returns, while queued ones run later on their own
 * thread.
 */
#include "KLDocumentInterface.h"

// Each emitter only sends its signal with the same arguments.

void KLDocumentInterface::EmitAboutToClose(KLDocumentInterface* document)
{
    emit AboutToClose(document);
}

void KLDocumentInterface::EmitAdditionalLayerCreated(uint layerIndex, bool fitToCanvas)
{
    emit AdditionalLayerCreated(layerIndex, fitToCanvas);
}

void KLDocumentInterface::EmitAdditionalLayerRemoved(uint layerIndex)
{
    emit AdditionalLayerRemoved(layerIndex);
}

void KLDocumentInterface::EmitAdditionalLayerSizeChanged(uint layerIndex, const QSize& newSize)
{
    emit AdditionalLayerSizeChanged(layerIndex, newSize);
}

void KLDocumentInterface::EmitBlendModeChanged(uint layerIndex, uint blendMode)
{
    emit BlendModeChanged(layerIndex, blendMode);
}

void KLDocumentInterface::EmitChannelDeleted(uint channelIndex)
{
    emit ChannelDeleted(channelIndex);
}

void KLDocumentInterface::EmitChannelInserted(uint channelIndex)
{
    emit ChannelInserted(channelIndex);
}

void KLDocumentInterface::EmitChannelNameChanged(uint channelIndex, const QString& name)
{
    emit ChannelNameChanged(channelIndex, name);
}

void KLDocumentInterface::EmitCompositionChanged(QRect rect)
{
    emit CompositionChanged(rect);
}

void KLDocumentInterface::EmitException(const QString& message)
{
    emit Exception(message);
}

void KLDocumentInterface::EmitLayerBrushChanged(uint layerIndex)
{
    emit LayerBrushChanged(layerIndex);
}

// KLDocumentModel reads the name, opacity and other values of the layer at this index to build its
// row, so the layer must already be in place.
void KLDocumentInterface::EmitLayerCreated(uint layerIndex)
{
    emit LayerCreated(layerIndex);
}

// The index is the one the layer had before it went: KLDocumentModel removes row layerIndex - 1.
void KLDocumentInterface::EmitLayerDeleted(uint layerIndex)
{
    emit LayerDeleted(layerIndex);
}

void KLDocumentInterface::EmitLayerDuplicated(uint layerIndex)
{
    emit LayerDuplicated(layerIndex);
}

void KLDocumentInterface::EmitLayerFontChanged(uint layerIndex)
{
    emit LayerFontChanged(layerIndex);
}

void KLDocumentInterface::EmitLayerImageSet(uint layerIndex)
{
    emit LayerImageSet(layerIndex);
}

void KLDocumentInterface::EmitLayerMaskChanged(uint layerIndex)
{
    emit LayerMaskChanged(layerIndex);
}

void KLDocumentInterface::EmitLayerMaskCreated(uint layerIndex, bool maskType)
{
    emit LayerMaskCreated(layerIndex, maskType);
}

void KLDocumentInterface::EmitLayerMaskDeleted(uint layerIndex)
{
    emit LayerMaskDeleted(layerIndex);
}

void KLDocumentInterface::EmitLayerMaskTypeChanged(uint layerIndex, bool maskType)
{
    emit LayerMaskTypeChanged(layerIndex, maskType);
}

// KLDocumentModel ignores newPos and reads the layer again, so the new position has to be stored
// before this is sent.
void KLDocumentInterface::EmitLayerPositionChanged(uint layerIndex, QPoint newPos)
{
    emit LayerPositionChanged(layerIndex, newPos);
}

void KLDocumentInterface::EmitLayerTextChanged(uint layerIndex)
{
    emit LayerTextChanged(layerIndex);
}

// Entry k is the former index of the layer now at k. KLDocumentModel skips entry 0, which has no
// row, and keeps its order if the rest is not a full permutation.
void KLDocumentInterface::EmitLayersSequenceChanged(const QList<uint>& srcIDs)
{
    emit LayersSequenceChanged(srcIDs);
}

void KLDocumentInterface::EmitLocksChanged(uint layerIndex, uint lockFlags)
{
    emit LocksChanged(layerIndex, lockFlags);
}

void KLDocumentInterface::EmitMaskEnabled(uint layerIndex, bool enabled)
{
    emit MaskEnabled(layerIndex, enabled);
}

void KLDocumentInterface::EmitMaskLinkedChanged(uint layerIndex, bool linked)
{
    emit MaskLinkedChanged(layerIndex, linked);
}

void KLDocumentInterface::EmitMaskPositionChanged(uint layerIndex, QPoint newPos)
{
    emit MaskPositionChanged(layerIndex, newPos);
}

// The signal has a different name from the emitter: listeners connect to LayerNameChanged.
void KLDocumentInterface::EmitNameChanged(uint layerIndex, QString oldName, QString newName)
{
    emit LayerNameChanged(layerIndex, oldName, newName);
}

void KLDocumentInterface::EmitOpacityChanged(uint layerIndex, double val)
{
    emit OpacityChanged(layerIndex, val);
}

void KLDocumentInterface::EmitSizeChanged(QSize size)
{
    emit SizeChanged(size);
}

void KLDocumentInterface::EmitStyleStateChanged(bool enabled)
{
    emit StyleStateChanged(enabled);
}

void KLDocumentInterface::EmitStyledCompositionChanged(QRect rect)
{
    emit StyledCompositionChanged(rect);
}

void KLDocumentInterface::EmitVisibilityChanged(uint layerIndex, bool val)
{
    emit VisibilityChanged(layerIndex, val);
}
