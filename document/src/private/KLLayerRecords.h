#pragma once
// The records that the layer store keeps: one per layer kind, the temporary
// tool record hung on a layer, and the channel record. Every record has a lock
// of its own held through a shared pointer, so a holder of the lock keeps it
// alive even when the record goes.

#include "KLDocumentInterface.h"
#include "KLDocumentLockSet.h"
#include "KLSharedImage.h"

#include <QtCore/QPoint>
#include <QtCore/QReadWriteLock>
#include <QtCore/QRect>
#include <QtCore/QSharedPointer>

#include <memory>

using KLLockPointer = QSharedPointer<QReadWriteLock>;

inline KLLockPointer MakeRecordLock()
{
    return KLLockPointer::create();
}

// The temporary tool layer or tool mask of a layer.
struct AdditionalLayerData
{
    using Image = KLDocumentInterface::Image;

    AdditionalLayerData() = default;
    // Shares the images' tiles, clones the blend function, makes a new lock;
    // reads the source under its own lock.
    AdditionalLayerData(const AdditionalLayerData& other);
    AdditionalLayerData& operator=(const AdditionalLayerData&) = delete;
    ~AdditionalLayerData();

    Image toolImage;
    Image toolMask;
    Image sourceImage;
    int blendMode = 0;
    int layerFlags = 0;
    QPoint toolImageOffset;
    QPoint toolMaskOffset;
    QPoint sourceOffset;
    double opacity = 1.0;
    bool maskEnabled = false;
    KLLockPointer lock = MakeRecordLock();
    bool maskType = true;
    std::unique_ptr<KLBlend::GenericRGBABlendFunction> blendFunction;
};

// What every layer kind carries.
struct LayerDataBase
{
    using Image = KLDocumentInterface::Image;

    virtual ~LayerDataBase();
    LayerDataBase& operator=(const LayerDataBase&) = delete;

    // The locks a layer lock operation takes for this record, in order.
    virtual KLDocumentLockSet Locks() const;

    Image mask;
    QPoint maskOffset;
    uint blendMode = 0;
    uint flags = KLDocumentInterface::LayerVisible;
    double opacity = 1.0;
    QString name;
    KLLockPointer lock = MakeRecordLock();
    std::unique_ptr<AdditionalLayerData> additionalMask;
    bool maskType = true;
    QString uid;

protected:
    LayerDataBase() = default;
    // Every field but the lock (a new one) and the additional mask (deep copy).
    LayerDataBase(const LayerDataBase& other);
};

// Raster and text layers: an image placed at an offset, and the slot of a
// tool layer.
struct PixelLayerData : LayerDataBase
{
    ~PixelLayerData() override;

    Image image;
    QPoint offset;
    std::unique_ptr<AdditionalLayerData> additionalLayer;

protected:
    PixelLayerData() = default;
    // The tool layer is copied only when withAdditionalLayer is set.
    PixelLayerData(const PixelLayerData& other, bool withAdditionalLayer);
};

struct RasterLayerData : PixelLayerData
{
    RasterLayerData() = default;
    // The whole record, tool records and rectangle included.
    RasterLayerData(const RasterLayerData& other);

    // A new layer holding the source's picture and properties: image, offset,
    // blend mode, flags, opacity, mask, mask offset, mask type and name;
    // neither rectangle nor tool records.
    static std::unique_ptr<RasterLayerData> CopyPicture(const RasterLayerData& source);

    QRect rect;
};

struct TextLayerData : PixelLayerData
{
    TextLayerData() = default;
    // The whole record except the tool layer.
    TextLayerData(const TextLayerData& other);

    QString text;
    QFont font;
    QBrush brush;
    int style = 0;
    int orientation = 0;
    double bend = 0.0;
    double horizontalDistortion = 0.0;
    double verticalDistortion = 0.0;
    QPoint textOffset;
    QMatrix4x4 transformation;
    int renderMode = 0;
};

// An adjustment layer: an adjustment session that sees the picture below the
// layer through the image plane. It has no offset of its own.
struct AdjustmentLayerData : LayerDataBase
{
    AdjustmentLayerData() = default;
    // The whole record with a new session of the same adjustment holding the
    // source session's data; attachPlane hands the new plane (and mask) to it.
    AdjustmentLayerData(const AdjustmentLayerData& other, bool attachPlane);
    ~AdjustmentLayerData() override;

    KLDocumentLockSet Locks() const override;

    // Binds an adjustment: releases the session of the one before and opens a
    // session of the new one with the plane attached. An adjustment that cannot
    // serve an adjustment layer changes nothing.
    void SetAdjustment(VNAdjustment* newAdjustment);

    VNAdjustment* adjustment = nullptr;
    QString session;
    // The picture below the layer, attached to the session: the adjustment
    // reads it on threads of its own (the histogram of its settings widget)
    // under the plane's own lock, so the plane is replaced under its write lock.
    KLSharedImage<Image> plane;
    KLLockPointer maskLock = MakeRecordLock();

private:
    void AttachPlane();
    void ReleaseSession();
};

// One extra channel of a document.
struct ChannelData
{
    using Image = KLDocumentInterface::Image;

    ChannelData() = default;
    // Name, shared image tiles and offset under a new lock.
    ChannelData(const ChannelData& other);
    ChannelData& operator=(const ChannelData&) = delete;

    QString name;
    KLLockPointer lock = MakeRecordLock();
    Image image;
    QPoint offset;
};
