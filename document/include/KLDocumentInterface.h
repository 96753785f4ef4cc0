#pragma once
// The abstract document that views, tools, panels, undo commands, file readers
// and writers and the batch server work on.
//
// Layers are addressed by index: index 0 is the composite ("cache layer"),
// real layers count from 1 (the top of the stack) to GetLayersCount() - 1
// (the bottom). Every real layer also has a unique id (a braced QUuid string).
// Channels are indexed from 0 in a list of their own without a composite entry.
//
// The base keeps what every document has whatever its layers are: name,
// resolution, modification counter, the advisory lock, the selection mask with
// its offset, the colour profile, the EXIF list and the paths and colour sample
// models. Everything that depends on how layers are stored is a virtual
// operation of the one implementation, which only the document factory makes.

#include "document_export.h"

#include "KLCanvasLimits.h"
#include "KLImage"
#include "KLPixelTypes.h"
#include "KLSharedImage.h"
#include "VNCMSProfile.h"
#include "VNEXIFElement.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPoint>
#include <QtCore/QPointF>
#include <QtCore/QReadWriteLock>
#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QBrush>
#include <QtGui/QFont>
#include <QtGui/QImage>
#include <QtGui/QMatrix4x4>
#include <QtGui/QTransform>

class KLChannelModel;
class KLColorSampleModel;
class KLColorTransformBase;
class KLDocumentModel;
class KLPathsListModel;
class KLStyleProxy;
class VNAdjustment;
namespace KLBlend
{
class GenericRGBABlendFunction;
}

class DOCUMENT_EXPORT KLDocumentInterface : public QObject
{
    Q_OBJECT

public:
    // The limit that file readers and size tools apply to a document's width
    // and height; the document itself accepts larger sizes.
    static const unsigned int MAX_DOC_DIMENSION = KLCanvasLimits::MaxSide;

    // The pixel format of a document's layers; keys the document factory.
    enum NativeFormat
    {
        FormatRGBA32i = 0
    };

    enum LayerType
    {
        RasterLayer = 0,
        TextLayer = 1,
        AdjustmentLayer = 2
    };

    // Layer flag bits.
    enum LayerFlags : unsigned int
    {
        LayerLocked = 0x0F,
        LayerVisible = 0x10,
        LayerHasMask = 0x20,
        LayerMaskLinked = 0x40,
        LayerMaskEnabled = 0x80
    };

    using Image = KLImage<KLRGBA32i, 128, 128>;

    ~KLDocumentInterface() override;

    // Advisory document lock: tools and panels test it and refuse edits.
    bool Lock();
    bool Unlock();
    bool GetLockState() const;

    // Selection. The mask's alpha is the degree of selection; the mask is
    // placed at its offset in document coordinates.
    const Image& GetSelectionMask() const;
    Image& BeginEditSelection();
    const QPoint& GetSelectionMaskOffset() const;
    bool HasSelection() const;
    QRect GetSelectionGeometry();
    QRect GetSelectionBoundingRect();
    void SetSelectionMask(const Image& mask, const QPoint& offset);
    void ClearSelection();
    void EndEditSelection();
    void MoveToSelection(const QPoint& pos);
    void TranslateSelection(const QPoint& delta);
    bool HasAboveSelected(uchar threshold);
    QImage GetTransformedSelection(const QTransform& transform, const QSize& size) const;
    void LockSelectionMaskForRead() const;
    void LockSelectionMaskForWrite();
    void UnlockSelectionMask() const;

    // Document properties.
    int GetDPI() const;
    void SetDPI(int dpi);
    QString GetDocumentName();
    void SetDocumentName(const QString& name);
    int GetDocumentState() const;
    void SetDocumentState(int state);
    QList<VNEXIFElement> GetExif();
    void SetExif(const QList<VNEXIFElement>& list);
    VNCMSProfile GetICCProfile();
    void SetICCProfile(const VNCMSProfile& profile);

    // Models.
    KLDocumentModel* GetModel() const;
    KLPathsListModel* GetPathListModel() const;
    KLColorSampleModel* GetColorSamples() const;

    // Notifications that other parts send through the document.
    void MarkRectAsChanged(uint layerIndex, const QRect& rect);
    void AdditionalLayerDataChangedExternal(uint layerIndex, QRect rect);
    void AdditionalLayerSizeChangedExternally(uint layerIndex, const QSize& size);
    void ChannelChangedExternal(uint channelIndex);
    void NotifyAboutWantToClose();

    // Brush tools announce a temporary layer or mask they are about to request.
    void EmitAboutRequesAdditionalLayer(uint layerIndex);
    void EmitAboutRequesAdditionalMask(uint layerIndex);

    // Layers, channels and masks.
    virtual bool AddLayer(const QString& name, const KLImage<KLRGBA128f, 128, 32>& image) = 0;
    virtual bool AddLayer(const QString& name, const KLImage<KLRGBA128i, 128, 32>& image) = 0;
    virtual bool AddLayer(const QString& name, const KLImage<KLHSLA, 128, 64>& image) = 0;
    virtual bool AddLayer(const QString& name, const KLImage<KLCMYKA, 128, 64>& image) = 0;
    virtual bool AddLayer(const QString& name, const KLImage<KLRGBA64f, 128, 64>& image) = 0;
    virtual bool AddLayer(const QString& name, const KLImage<KLRGBA64i, 128, 64>& image) = 0;
    virtual bool AddLayer(const QString& name, const Image& image) = 0;
    virtual bool AddLayer(const QString& name, const Image& image, const QPoint& position, uint blendMode,
                          double opacity, uint index) = 0;
    virtual bool CreateLayer(const QString& name, uint index) = 0;
    virtual bool AddBackgroundLayer(const Image& image) = 0;
    virtual bool InsertChannel(const QString& name, uint channelIndex) = 0;
    virtual bool InsertChannel(const QString& name, const Image& image, uint channelIndex) = 0;
    virtual bool AddChannel(const QString& name, const Image& image) = 0;
    virtual bool CreateTextLayer(const QString& name, uint index) = 0;
    virtual bool CreateAdjustmentLayer(const QString& name, uint index, VNAdjustment* adjustment) = 0;
    virtual bool DeleteLayer(uint index) = 0;
    virtual bool DeleteChannel(uint channelIndex) = 0;
    virtual bool DuplicateLayer(uint index, const QString& name) = 0;
    virtual bool CreateMask(uint index, const Image& mask, bool maskType) = 0;
    virtual bool RemoveMask(uint index) = 0;

    // Temporary tool layers and masks.
    virtual bool CreateAdditionalLayer(uint index, bool fitToCanvas) = 0;
    virtual bool CreateAdditionalMask(uint index, bool fitToCanvas) = 0;
    virtual bool RemoveAdditionalLayer(uint index) = 0;
    virtual bool RemoveAdditionalMask(uint index) = 0;
    virtual bool SetAdditionalLayerBlendMode(uint index, int blendMode) = 0;
    virtual bool SetAdditionalMaskBlendMode(uint index, int blendMode) = 0;
    virtual bool SetAdditionalLayerOpacity(uint index, double opacity) = 0;
    virtual bool SetAdditionalMaskOpacity(uint index, double opacity) = 0;
    virtual bool SetAdditionalLayerMaskOffset(uint index, const QPoint& offset) = 0;
    virtual bool SetAdditionalLayerMaskType(uint index, bool maskType) = 0;
    virtual bool SetAdditionalLayerMaskEnabled(uint index, bool enabled) = 0;
    virtual bool SetAdditionalMaskMaskEnabled(uint index, bool enabled) = 0;

    // Order, positions and size.
    virtual bool MoveLayersOver(uint target, const QList<uint>& layers) = 0;
    virtual bool MoveLayersUnder(uint target, const QList<uint>& layers) = 0;
    virtual bool SetLayersSequence(const QList<uint>& order) = 0;
    virtual void SetLayerOffset(uint index, const QPoint& position) = 0;
    virtual void SetMaskOffset(uint index, const QPoint& position) = 0;
    virtual void SetLayerAndMaskOffset(uint index, const QPoint& layerPosition, const QPoint& maskPosition) = 0;
    virtual bool SetChannelOffset(uint channelIndex, const QPoint& offset) = 0;
    virtual bool SetAdditionalLayerOffset(uint index, const QPoint& offset) = 0;
    virtual bool SetAdditionalMaskOffset(uint index, const QPoint& offset) = 0;
    virtual void TranslateLayer(uint index, const QPoint& delta) = 0;
    virtual void TranslateMask(uint index, const QPoint& delta) = 0;
    virtual void TranslateLayerAndMask(uint index, const QPoint& layerDelta, const QPoint& maskDelta) = 0;
    virtual bool SetWidth(int width) = 0;
    virtual bool SetHeight(int height) = 0;
    virtual bool SetSize(const QSize& size) = 0;

    // Layer properties.
    virtual bool SetOpacity(uint index, double opacity) = 0;
    virtual bool SetBlendingMode(uint index, uint blendMode) = 0;
    virtual bool SetLockFlags(uint index, uint lockFlags) = 0;
    virtual bool SetAdditionalLayerFlags(uint index, int flags) = 0;
    virtual bool SetVisible(uint index, bool visible) = 0;
    virtual bool SetLayerName(uint index, const QString& name) = 0;
    virtual bool SetChannelName(uint channelIndex, const QString& name) = 0;
    virtual bool SetMaskLinked(uint index, bool linked) = 0;
    virtual bool SetMaskEnabled(uint index, bool enabled) = 0;
    virtual bool SetMaskImage(uint index, const Image& image) = 0;
    virtual bool SetMaskType(uint index, bool maskType) = 0;
    virtual bool GetMaskType(uint index, bool& maskType) const = 0;
    virtual NativeFormat GetNativeFormat() const = 0;
    virtual uint GetLayersCount() const = 0;
    virtual int GetChannelsCount() const = 0;
    virtual double GetOpacity(uint index) const = 0;
    // The opacity last asked of SetOpacity for the layer while the parameter
    // thread has not applied it yet, else GetOpacity: what the layer is about
    // to show.
    virtual double GetRequestedOpacity(uint index) const;
    virtual bool GetVisible(uint index) const = 0;
    virtual uint GetLockFlags(uint index) const = 0;
    virtual uint GetBlendingMode(uint index) const = 0;
    virtual bool HasMask(uint index) const = 0;
    virtual bool GetMaskLinked(uint index) const = 0;
    virtual bool GetMaskEnabled(uint index) const = 0;

    // Pictures, thumbnails and scaled views.
    virtual QImage GetLayerQImage(uint index, const QRect& rect) const = 0;
    virtual QImage GetTransformedLayerQImage(uint index, const QTransform& transform, const QSize& size) const = 0;
    virtual QImage GetScaledAdditionalLayerQImage(uint index, const QPointF& offset, double factor,
                                                  const QSize& size) const = 0;
    virtual QImage GetScaledLayerQImage(uint index, const QPointF& offset, double factor, const QSize& size,
                                        const KLColorTransformBase& transform) const = 0;
    virtual QImage GetScaledLayerQImage(uint index, const QPointF& offset, double factor,
                                        const QSize& size) const = 0;
    virtual QImage MakeLayerThumbnail(const QString& layerUID, const QSize& size, bool keepAspect) const = 0;
    virtual QImage MakeLayerThumbnail(uint index, const QSize& size, bool keepAspect) const = 0;
    virtual QImage MakeChannelThumbnail(uint channelIndex, const QSize& size) const = 0;
    virtual Image GetLayerImageResized(uint index, const QSize& size) const = 0;
    virtual QImage MakeMaskThumbnail(const QString& layerUID, const QSize& size) const = 0;
    virtual QImage MakeMaskThumbnail(uint index, const QSize& size) const = 0;
    virtual QImage GetTransformedMaskQImage(const QTransform& transform, const QSize& size, uint index) const = 0;
    virtual QImage GetScaledMaskQImage(const QString& layerUID, double factor, QRect* rect) const = 0;
    virtual QImage GetScaledMaskQImage(uint index, const QPointF& offset, double factor,
                                       const QSize& size) const = 0;

    // Geometry and names.
    virtual QSize GetSize() const = 0;
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    virtual QString GetLayerName(uint index) const = 0;
    virtual QString GetChannelName(uint channelIndex) const = 0;
    virtual QRect GetLayerOffset(const QString& layerUID) const = 0;
    virtual QRect GetLayerOffset(uint index) const = 0;
    virtual QRect GetMaskOffset(const QString& layerUID) const = 0;
    virtual QRect GetMaskOffset(uint index) const = 0;
    virtual QRect GetChannelRect(uint channelIndex) const = 0;
    virtual QRect GetAdditionalLayerRect(uint index) const = 0;
    virtual QRect GetAdditionalMaskRect(uint index) const = 0;

    // Images. The pointer forms hand out the stored image: the caller holds
    // the layer's (or channel's) lock while it uses the pointer.
    virtual const Image* GetLayerImage(uint index) const = 0;
    virtual Image* GetLayerImage(uint index) = 0;
    // The picture below an adjustment layer. Its adjustment reads it on
    // threads of its own under the plane's own lock only, so a caller holds
    // that lock too, inside the layer's lock, while it reads or writes it.
    virtual KLSharedImage<Image>* GetAdjustmentImage(uint index) = 0;
    virtual const KLSharedImage<Image>* GetAdjustmentImage(uint index) const = 0;
    virtual void SetLayerImage(uint index, const Image& image) = 0;
    virtual Image* GetAdditionalLayer(uint index) = 0;
    virtual Image CopyAdditionalLayerSource(uint index) const = 0;
    virtual Image GetAdditionalLayerSource(uint index) const = 0;
    virtual QRect GetAdditionalLayerSourceRect(uint index) const = 0;
    virtual Image GetAdditionalLayerImage(uint index, const QRect& rect) const = 0;
    virtual Image CopyAdditionalLayerRect(uint index, const QRect& rect) const = 0;
    virtual Image* GetAdditionalMask(uint index) = 0;
    virtual Image CopyAdditionalMaskSource(uint index) const = 0;
    virtual Image GetAdditionalMaskSource(uint index) const = 0;
    virtual QRect GetAdditionalMaskSourceRect(uint index) const = 0;
    virtual Image CopyLayerRect(uint index, const QRect& rect) const = 0;
    virtual Image CopyMaskRect(uint index, const QRect& rect) const = 0;
    virtual Image* GetAdditionalLayerBuffer(uint index) = 0;
    virtual Image* GetAdditionalMaskBuffer(uint index) = 0;
    virtual const Image* GetMaskImage(uint index) const = 0;
    virtual Image* GetMaskImage(uint index) = 0;
    virtual const Image* GetChannelImage(uint channelIndex) const = 0;
    virtual Image* GetChannelImage(uint channelIndex) = 0;
    virtual bool CopyMaskImage(uint index, Image& mask) const = 0;
    virtual bool GetAdjustment(uint index, VNAdjustment*& adjustment) const = 0;
    virtual bool GetAdjustment(uint index, VNAdjustment*& adjustment) = 0;
    virtual bool GetAdjustmentUID(uint index, QString& sessionID) const = 0;

    // Locks. Index 0 locks the composite; an index out of range does nothing.
    virtual void LockLayerForRead(uint index) const = 0;
    virtual void LockLayerForWrite(uint index) = 0;
    virtual void UnlockLayer(uint index) const = 0;
    virtual void LockChannelForRead(uint channelIndex) const = 0;
    virtual void LockChannelForWrite(uint channelIndex) = 0;
    virtual void UnlockChannel(uint channelIndex) const = 0;
    virtual void LockAdditionalLayerForRead(uint index) const = 0;
    virtual void LockAdditionalMaskForRead(uint index) const = 0;
    virtual void LockAdditionalLayerForWrite(uint index) = 0;
    virtual void LockAdditionalMaskForWrite(uint index) = 0;
    virtual void UnlockAdditionalLayer(uint index) const = 0;
    virtual void UnlockAdditionalMask(uint index) const = 0;

    // Merges of the tool layers and masks.
    virtual void ClearLayerRect(uint index, const QRect& rect) = 0;
    virtual void ClearCompositeRect(uint index, const QRect& rect) = 0;
    virtual void ClearMaskRect(uint index, const QRect& rect) = 0;
    virtual void ClearCompositeMaskRect(uint index, const QRect& rect) = 0;
    virtual void DeleteSelectionFromLayer(uint index, const QRect& rect) = 0;
    virtual void DeleteSelectionFromMask(uint index, const QRect& rect) = 0;

    // Asks the blending thread to recompose rect (a null rectangle: everything).
    virtual void Recompose(const QRect& rect) = 0;
    // While a gesture runs, its view's document rectangle: each composition
    // is limited to it and the rest is kept until an invalid rectangle lifts
    // the focus, when that rest is composed. A new focus composes what it
    // uncovers of the rest. Nothing happens without a blending thread.
    virtual void SetCompositionFocus(const QRect& rect);
    // The focus set last; invalid when there is none.
    virtual QRect GetCompositionFocus() const;
    virtual bool CopyLayerRegion(uint index, const QPoint& pos, KLRGBA32i* colour) const = 0;
    // Whether the document can serve work on the given rectangles.
    virtual bool CheckResourceRequest(const QList<QRect>& a, const QList<QRect>& b) const;
    virtual KLChannelModel* GetChannelModel() const = 0;
    // Callers report that they changed a layer's pixels or its mask.
    virtual void LayerDataChangedExternal(uint index);
    virtual void LayerMaskChangedExternal(uint index);

    // Layer kinds and text layers.
    virtual LayerType GetLayerType(const QString& layerUID) const = 0;
    virtual LayerType GetLayerType(uint index) const = 0;
    virtual void SetLayerText(uint index, const QString& text) = 0;
    virtual QString GetLayerText(uint index) const = 0;
    virtual void SetLayerFont(uint index, const QFont& font) = 0;
    virtual QFont GetLayerFont(uint index) const = 0;
    virtual void SetLayerBrush(uint index, const QBrush& brush) = 0;
    virtual QBrush GetLayerBrush(uint index) const = 0;
    virtual bool SetTextLayerOffset(uint index, const QPoint& offset) = 0;
    virtual void SetTextLayerStyle(uint index, int style) = 0;
    virtual void SetTextLayerOrientation(uint index, bool orientation) = 0;
    virtual void SetTextLayerBend(uint index, double bend) = 0;
    virtual void SetTextLayerHDistortion(uint index, double value) = 0;
    virtual void SetTextLayerVDistortion(uint index, double value) = 0;
    virtual void SetTextLayerTransformation(uint index, const QMatrix4x4& matrix) = 0;
    virtual void SetTextLayerRenderMode(uint index, int mode) = 0;
    virtual QPoint GetTextLayerOffset(uint index) const = 0;
    virtual int GetTextLayerStyle(uint index) const = 0;
    virtual bool GetTextLayerOrientation(uint index) const = 0;
    virtual double GetTextLayerBend(uint index) const = 0;
    virtual double GetTextLayerHDistortion(uint index) const = 0;
    virtual double GetTextLayerVDistortion(uint index) const = 0;
    virtual QMatrix4x4 GetTextLayerTransformation(uint index) const = 0;
    virtual int GetTextLayerRenderMode(uint index) const = 0;
    virtual bool ConvertTextToImageLayer(uint index) = 0;

    // Layer ids.
    virtual QString GetLayerUID(uint index) const = 0;
    virtual int GetLayerIndex(const QString& layerUID) const = 0;
    virtual QImage GetScaledLayerQImage(const QString& layerUID, double factor, QRect* rect) const = 0;

    // Layer style and composition.
    virtual KLStyleProxy* GetStyleProxy() const = 0;
    virtual bool GetStyleState() const = 0;
    virtual void EnableStyle(bool enable) = 0;
    virtual void BlockStylization(bool block);
    virtual Image GetComposition() const = 0;
    virtual QImage GetScaledComposition(const QPointF& offset, double factor, const QSize& size,
                                        const KLColorTransformBase& transform) const = 0;
    virtual QImage GetScaledComposition(const QPointF& offset, double factor, const QSize& size) const = 0;
    virtual QImage MakeDocumentThumbnail(const QSize& size, bool keepAspect) const = 0;
    virtual Image ComposeImage() = 0;
    virtual void BeginModification() = 0;
    virtual bool IsInModification() const = 0;
    virtual void EndModification() = 0;
    virtual bool IsInBlending() const = 0;
    virtual bool IsStylizing() const = 0;
    virtual void StopBlending() = 0;
    virtual void ReleaseResources() = 0;
    virtual void StyleAttachedImageChanged(const QRect& rect) = 0;
    virtual void SetAdditionalLayerParams(uint index, const KLBlend::GenericRGBABlendFunction* function) = 0;

signals:
    void Locked();
    void Unlocked();
    void AdjustmentChanged(const QString& layerUID);
    void AdjustmentAboutChanged(const QString& layerUID);
    void CompositionChanged(QRect rect);
    void StyledCompositionChanged(QRect rect);
    void DataChanged(uint layerIndex, QRect rect);
    void SelectionChanged();
    void SelectionMovedTo(QPoint oldPos, QPoint newPos);
    void AboutSelectionMove();
    void OpacityChanged(uint layerIndex, double val);
    void VisibilityChanged(uint layerIndex, bool val);
    void BlendModeChanged(uint layerIndex, uint blendMode);
    void LocksChanged(uint layerIndex, uint lockFlags);
    void LayerNameChanged(uint layerIndex, QString oldName, QString newName);
    void LayerPositionChanged(uint layerIndex, QPoint newPos);
    void MaskPositionChanged(uint layerIndex, QPoint newPos);
    void MaskLinkedChanged(uint layerIndex, bool linked);
    void MaskEnabled(uint layerIndex, bool enabled);
    void LayersSequenceChanged(const QList<uint>& srcIDs);
    void LayerCreated(uint layerIndex);
    void LayerDeleted(uint layerIndex);
    void LayerAboutDelete(uint layerIndex);
    void LayerImageSet(uint layerIndex);
    void LayerDuplicated(uint layerIndex);
    void LayerMaskChanged(uint layerIndex);
    void LayerMaskCreated(uint layerIndex, bool maskType);
    void LayerMaskDeleted(uint layerIndex);
    void LayerMaskTypeChanged(uint layerIndex, bool maskType);
    void LayerDataChanged(uint layerIndex);
    void AdditionalLayerCreated(uint layerIndex, bool fitToCanvas);
    void AdditionalLayerSizeChanged(uint layerIndex, const QSize& newSize);
    void AdditionalLayerDataChanged(uint layerIndex, QRect rect);
    void AdditionalLayerRemoved(uint layerIndex);
    void SizeChanged(QSize);
    void DPIChanged(int);
    void DocumentStateChanged(int);
    void LayerTextChanged(uint layerIndex);
    void LayerFontChanged(uint layerIndex);
    void LayerBrushChanged(uint layerIndex);
    void LayerTextDeformationChanged(uint layerIndex);
    void ChannelInserted(uint channelIndex);
    void ChannelDeleted(uint channelIndex);
    void ChannelChanged(uint channelIndex);
    void ChannelNameChanged(uint channelIndex, const QString& name);
    void DocumentNameChanged(const QString&);
    void AboutRequesAdditionalLayer(uint layerID);
    void AboutRequesAdditionalMask(uint layerID);
    void Exception(const QString&);
    void WantToClose(KLDocumentInterface*);
    void AboutToClose(KLDocumentInterface*);
    void StyleStateChanged(bool);
    void InBlending(bool);
    void Stylizing(bool);
    void StylizingProgressRangeChanged(int, int);
    void StylizingProgressChanged(int);
    void StylizationBlocked(bool);

protected:
    KLDocumentInterface();
    KLDocumentInterface(const KLDocumentInterface& other);

    // One emitter per signal that the implementation sends.
    void EmitAboutToClose(KLDocumentInterface* document);
    void EmitAdditionalLayerCreated(uint layerIndex, bool fitToCanvas);
    void EmitAdditionalLayerRemoved(uint layerIndex);
    void EmitAdditionalLayerSizeChanged(uint layerIndex, const QSize& newSize);
    void EmitBlendModeChanged(uint layerIndex, uint blendMode);
    void EmitChannelDeleted(uint channelIndex);
    void EmitChannelInserted(uint channelIndex);
    void EmitChannelNameChanged(uint channelIndex, const QString& name);
    void EmitCompositionChanged(QRect rect);
    void EmitException(const QString& message);
    void EmitLayerBrushChanged(uint layerIndex);
    void EmitLayerCreated(uint layerIndex);
    void EmitLayerDeleted(uint layerIndex);
    void EmitLayerDuplicated(uint layerIndex);
    void EmitLayerFontChanged(uint layerIndex);
    void EmitLayerImageSet(uint layerIndex);
    void EmitLayerMaskChanged(uint layerIndex);
    void EmitLayerMaskCreated(uint layerIndex, bool maskType);
    void EmitLayerMaskDeleted(uint layerIndex);
    void EmitLayerMaskTypeChanged(uint layerIndex, bool maskType);
    void EmitLayerPositionChanged(uint layerIndex, QPoint newPos);
    void EmitLayerTextChanged(uint layerIndex);
    void EmitLayersSequenceChanged(const QList<uint>& srcIDs);
    void EmitLocksChanged(uint layerIndex, uint lockFlags);
    void EmitMaskEnabled(uint layerIndex, bool enabled);
    void EmitMaskLinkedChanged(uint layerIndex, bool linked);
    void EmitMaskPositionChanged(uint layerIndex, QPoint newPos);
    void EmitNameChanged(uint layerIndex, QString oldName, QString newName);
    void EmitOpacityChanged(uint layerIndex, double val);
    void EmitSizeChanged(QSize size);
    void EmitStyleStateChanged(bool enabled);
    void EmitStyledCompositionChanged(QRect rect);
    void EmitVisibilityChanged(uint layerIndex, bool val);

private:
    friend class KLDocumentModel;

    Image m_selectionMask;
    QPoint m_selectionOffset;
    QRect m_selectionBoundingRect;
    KLPathsListModel* m_pathsModel;
    KLColorSampleModel* m_colorSamples;
    bool m_lockState = false;
    bool m_hasSelection = false;
    int m_documentState = 0;
    QString m_documentName;
    mutable QReadWriteLock m_selectionLock;
    int m_dpi = 72;
    KLDocumentModel* m_layersModel = nullptr;
    mutable QReadWriteLock m_metadataLock;
    VNCMSProfile m_profile;
    QList<VNEXIFElement> m_exif;
};
