/*
 * Copies and destroys the layer, tool and channel records and ties an adjustment layer to its
 * adjustment's session. No copy constructor copies the lock, so the member initialiser gives each
 * new record its own. The layer and channel copies read the source's fields without taking its
 * main lock, which is the caller's duty; tool records and an adjustment's plane and mask are read
 * under their own locks. The destructors take the layer lock before they free tool records, so the
 * destroying thread must not hold it.
 */
#include "KLLayerRecords.h"

#include "KLGenericRGBABlendFunction.h"
#include "VNAdjustment.h"

#include <QtCore/QReadLocker>
#include <QtCore/QWriteLocker>

namespace
{
// Bit 2 of an adjustment's flags: it can serve an adjustment layer.
const int AdjustmentLayerCapability = 2;

// A layer without a tool record gives a copy without one; otherwise the copy constructor locks the
// source record.
std::unique_ptr<AdditionalLayerData> CopyRecord(const std::unique_ptr<AdditionalLayerData>& source)
{
    return source ? std::make_unique<AdditionalLayerData>(*source) : nullptr;
}
} // namespace

AdditionalLayerData::AdditionalLayerData(const AdditionalLayerData& other)
{
    // The fields are assigned in the body and not in an initialiser list, so that every read
    // happens under this lock.
    QReadLocker locker(other.lock.data());
    toolImage = other.toolImage;
    toolMask = other.toolMask;
    sourceImage = other.sourceImage;
    blendMode = other.blendMode;
    layerFlags = other.layerFlags;
    toolImageOffset = other.toolImageOffset;
    toolMaskOffset = other.toolMaskOffset;
    sourceOffset = other.sourceOffset;
    opacity = other.opacity;
    maskEnabled = other.maskEnabled;
    maskType = other.maskType;
    if (other.blendFunction)
        blendFunction.reset(other.blendFunction->Clone());
}

AdditionalLayerData::~AdditionalLayerData() = default;

// The id is copied too, so a copy meant as a separate layer needs a new one before it joins a
// list.
LayerDataBase::LayerDataBase(const LayerDataBase& other)
    : mask(other.mask)
    , maskOffset(other.maskOffset)
    , blendMode(other.blendMode)
    , flags(other.flags)
    , opacity(other.opacity)
    , name(other.name)
    , additionalMask(CopyRecord(other.additionalMask))
    , maskType(other.maskType)
    , uid(other.uid)
{
}

LayerDataBase::~LayerDataBase() = default;

KLDocumentLockSet LayerDataBase::Locks() const
{
    return KLDocumentLockSet(lock);
}

PixelLayerData::PixelLayerData(const PixelLayerData& other, bool withAdditionalLayer)
    : LayerDataBase(other)
    , image(other.image)
    , offset(other.offset)
    , additionalLayer(withAdditionalLayer ? CopyRecord(other.additionalLayer) : nullptr)
{
}

PixelLayerData::~PixelLayerData()
{
    // Tools may hold the tool records' pointers under the layer lock.
    QWriteLocker locker(lock.data());
    additionalLayer.reset();
    additionalMask.reset();
}

RasterLayerData::RasterLayerData(const RasterLayerData& other)
    : PixelLayerData(other, true)
    , rect(other.rect)
{
}

std::unique_ptr<RasterLayerData> RasterLayerData::CopyPicture(const RasterLayerData& source)
{
    // Starting from an empty record leaves the id, the rectangle and both tool records at their
    // defaults.
    auto copy = std::make_unique<RasterLayerData>();
    copy->image = source.image;
    copy->offset = source.offset;
    copy->blendMode = source.blendMode;
    copy->flags = source.flags;
    copy->opacity = source.opacity;
    copy->mask = source.mask;
    copy->maskOffset = source.maskOffset;
    copy->maskType = source.maskType;
    copy->name = source.name;
    return copy;
}

TextLayerData::TextLayerData(const TextLayerData& other)
    : PixelLayerData(other, false)
    , text(other.text)
    , font(other.font)
    , brush(other.brush)
    , style(other.style)
    , orientation(other.orientation)
    , bend(other.bend)
    , horizontalDistortion(other.horizontalDistortion)
    , verticalDistortion(other.verticalDistortion)
    , textOffset(other.textOffset)
    , transformation(other.transformation)
    , renderMode(other.renderMode)
{
}

// The plane and mask are filled before the session is made, because AttachPlane hands the session
// their addresses. Without an adjustment the session name stays empty.
AdjustmentLayerData::AdjustmentLayerData(const AdjustmentLayerData& other, bool attachPlane)
    : LayerDataBase(other)
    , adjustment(other.adjustment)
{
    {
        KLSharedImageLockerForRead<Image> planeLocker(const_cast<KLSharedImage<Image>*>(&other.plane));
        // Only the image is assigned; the new plane keeps its own lock.
        static_cast<Image&>(plane) = other.plane;
    }
    {
        QReadLocker maskLocker(other.maskLock.data());
        mask = other.mask;
    }
    if (!adjustment)
        return;
    session = adjustment->CreateSession();
    if (attachPlane)
        AttachPlane();
    // The copy has a session of its own, so only the data is taken over from the source's session.
    adjustment->SetSessionData(session, adjustment->GetSessionData(other.session));
}

AdjustmentLayerData::~AdjustmentLayerData()
{
    // The session was given the addresses of plane and mask, so it has to be detached before those
    // members are destroyed.
    ReleaseSession();
    QWriteLocker locker(lock.data());
    additionalMask.reset();
}

KLDocumentLockSet AdjustmentLayerData::Locks() const
{
    // The layer lock comes first and the mask lock second, following the store's lock order.
    return KLDocumentLockSet(lock, maskLock);
}

void AdjustmentLayerData::SetAdjustment(VNAdjustment* newAdjustment)
{
    // Tested before the old session is released, so a refused adjustment leaves the current one
    // bound. Flags of 6 pass (6 & 2 = 2), flags of 5 do not (5 & 2 = 0). Null passes and simply
    // unbinds.
    if (newAdjustment && !(newAdjustment->GetFlags() & AdjustmentLayerCapability))
        return;
    ReleaseSession();
    adjustment = newAdjustment;
    if (!adjustment)
        return;
    // Binding the adjustment that is already bound also ends its session and starts a new one; the
    // old session's data is not carried over.
    session = adjustment->CreateSession();
    AttachPlane();
}

// Passes pointers to this record's members, so the record must stay at its address while attached.
// Needs a bound adjustment and an open session.
void AdjustmentLayerData::AttachPlane()
{
    if (flags & KLDocumentInterface::LayerHasMask)
        adjustment->AttachImage(session, &plane, &mask, maskOffset, maskType);
    else
        adjustment->AttachImage(session, &plane, nullptr, QPoint(0, 0), true);
}

void AdjustmentLayerData::ReleaseSession()
{
    if (!adjustment)
        return;
    // The flag is read as it is now, not as it was when the plane was attached, so a change of
    // LayerHasMask in between has to be matched in the session.
    if (flags & KLDocumentInterface::LayerHasMask)
        adjustment->DetachMask(session);
    adjustment->DetachImage(session);
    adjustment->ReleaseSession(session);
    // Clearing the pointer makes a second call return at once, as when the destructor runs after
    // an unbind.
    adjustment = nullptr;
    session.clear();
}

ChannelData::ChannelData(const ChannelData& other)
    : name(other.name)
    , image(other.image)
    , offset(other.offset)
{
}
