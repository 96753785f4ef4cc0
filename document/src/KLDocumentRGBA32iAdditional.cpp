// The temporary tool layers and masks that painting tools hang on a layer.
// Until tools paint through the document, no tool record is made: creation is
// refused after its request signal, and every accessor answers "none".

#include "KLDocumentRGBA32i.h"

bool KLDocumentRGBA32i::CreateAdditionalLayer(uint index, bool)
{
    EmitAboutRequesAdditionalLayer(index);
    return false;
}

bool KLDocumentRGBA32i::CreateAdditionalMask(uint index, bool)
{
    EmitAboutRequesAdditionalMask(index);
    return false;
}

bool KLDocumentRGBA32i::RemoveAdditionalLayer(uint)
{
    return false;
}

bool KLDocumentRGBA32i::RemoveAdditionalMask(uint)
{
    return false;
}

bool KLDocumentRGBA32i::SetAdditionalLayerBlendMode(uint, int)
{
    return false;
}

bool KLDocumentRGBA32i::SetAdditionalMaskBlendMode(uint, int)
{
    return false;
}

bool KLDocumentRGBA32i::SetAdditionalLayerOpacity(uint, double)
{
    return false;
}

bool KLDocumentRGBA32i::SetAdditionalMaskOpacity(uint, double)
{
    return false;
}

bool KLDocumentRGBA32i::SetAdditionalLayerMaskOffset(uint, const QPoint&)
{
    return false;
}

bool KLDocumentRGBA32i::SetAdditionalLayerMaskType(uint, bool)
{
    return false;
}

bool KLDocumentRGBA32i::SetAdditionalLayerMaskEnabled(uint, bool)
{
    return false;
}

bool KLDocumentRGBA32i::SetAdditionalMaskMaskEnabled(uint, bool)
{
    return false;
}

bool KLDocumentRGBA32i::SetAdditionalLayerOffset(uint, const QPoint&)
{
    return false;
}

bool KLDocumentRGBA32i::SetAdditionalMaskOffset(uint, const QPoint&)
{
    return false;
}

bool KLDocumentRGBA32i::SetAdditionalLayerFlags(uint, int)
{
    return false;
}

void KLDocumentRGBA32i::SetAdditionalLayerParams(uint, const KLBlend::GenericRGBABlendFunction*)
{
}

QImage KLDocumentRGBA32i::GetScaledAdditionalLayerQImage(uint, const QPointF&, double, const QSize&) const
{
    return QImage();
}

QRect KLDocumentRGBA32i::GetAdditionalLayerRect(uint) const
{
    return QRect();
}

QRect KLDocumentRGBA32i::GetAdditionalMaskRect(uint) const
{
    return QRect();
}

KLDocumentInterface::Image* KLDocumentRGBA32i::GetAdditionalLayer(uint)
{
    return nullptr;
}

KLDocumentInterface::Image KLDocumentRGBA32i::CopyAdditionalLayerSource(uint) const
{
    return Image();
}

KLDocumentInterface::Image KLDocumentRGBA32i::GetAdditionalLayerSource(uint index) const
{
    return CopyAdditionalLayerSource(index);
}

QRect KLDocumentRGBA32i::GetAdditionalLayerSourceRect(uint) const
{
    return QRect();
}

KLDocumentInterface::Image KLDocumentRGBA32i::GetAdditionalLayerImage(uint, const QRect&) const
{
    return Image();
}

KLDocumentInterface::Image KLDocumentRGBA32i::CopyAdditionalLayerRect(uint, const QRect&) const
{
    return Image();
}

KLDocumentInterface::Image* KLDocumentRGBA32i::GetAdditionalMask(uint)
{
    return nullptr;
}

KLDocumentInterface::Image KLDocumentRGBA32i::CopyAdditionalMaskSource(uint) const
{
    return Image();
}

KLDocumentInterface::Image KLDocumentRGBA32i::GetAdditionalMaskSource(uint index) const
{
    return CopyAdditionalMaskSource(index);
}

QRect KLDocumentRGBA32i::GetAdditionalMaskSourceRect(uint) const
{
    return QRect();
}

KLDocumentInterface::Image KLDocumentRGBA32i::CopyMaskRect(uint, const QRect&) const
{
    return Image();
}

KLDocumentInterface::Image* KLDocumentRGBA32i::GetAdditionalLayerBuffer(uint)
{
    return nullptr;
}

KLDocumentInterface::Image* KLDocumentRGBA32i::GetAdditionalMaskBuffer(uint)
{
    return nullptr;
}

void KLDocumentRGBA32i::LockAdditionalLayerForRead(uint) const
{
}

void KLDocumentRGBA32i::LockAdditionalMaskForRead(uint) const
{
}

void KLDocumentRGBA32i::LockAdditionalLayerForWrite(uint)
{
}

void KLDocumentRGBA32i::LockAdditionalMaskForWrite(uint)
{
}

void KLDocumentRGBA32i::UnlockAdditionalLayer(uint) const
{
}

void KLDocumentRGBA32i::UnlockAdditionalMask(uint) const
{
}

void KLDocumentRGBA32i::ClearLayerRect(uint, const QRect&)
{
}

void KLDocumentRGBA32i::ClearCompositeRect(uint, const QRect&)
{
}

void KLDocumentRGBA32i::ClearMaskRect(uint, const QRect&)
{
}

void KLDocumentRGBA32i::ClearCompositeMaskRect(uint, const QRect&)
{
}

void KLDocumentRGBA32i::DeleteSelectionFromLayer(uint, const QRect&)
{
}

void KLDocumentRGBA32i::DeleteSelectionFromMask(uint, const QRect&)
{
}
