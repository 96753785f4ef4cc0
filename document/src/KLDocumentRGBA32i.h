#pragma once
// The one document implementation: layers of KLRGBA32i pixels in tiles of
// 128 by 128, kept in a layer store. Made and freed only by the document factory.

#include "KLDocumentInterface.h"
#include "KLDocumentLockSet.h"
#include "KLDocumentTemplate.h"

#include <QtCore/QMap>
#include <QtCore/QMutex>
#include <QtCore/QPair>

class KLBlendingThread;
class KLDocumentParamProxy;

class KLDocumentRGBA32i : public KLDocumentInterface
{
    Q_OBJECT

public:
    KLDocumentRGBA32i();
    // The source must be a KLDocumentRGBA32i (native format 0).
    explicit KLDocumentRGBA32i(const KLDocumentInterface& source);
    ~KLDocumentRGBA32i() override;

    // The lock objects that LockLayerForRead/ForWrite and LockChannelForRead/
    // ForWrite take for an index at this moment; the lockers hold them.
    KLDocumentLockSet GetLayerLocks(uint index) const;
    KLDocumentLockSet GetChannelLocks(uint channelIndex) const;

    // Used by the blending thread. The composition of a rectangle (a null
    // rectangle or the whole canvas: of everything) into the composite; the
    // style pass over a rectangle into the styled composite; each returns the
    // rectangle it changed.
    // mergeTools: the tool records are merged anew over the rectangle, as
    // the whole document's composition does, for the part of a whole
    // request that a composition focus lets through.
    QRect ComposeRectangle(const QRect& rect, bool mergeTools = false);
    QRect StyleRectangle(const QRect& rect, const QSize& canvasSize);
    void CopyCompositeToStyled();
    // Stores the style-enabled flag when it differs.
    void SetStyleEnabled(bool enabled);
    // Used by the parameter thread: writes the opacities of the layers with
    // these ids (the composite and unknown ids skipped) and returns the
    // layers that changed, by their index now, in ascending order.
    QList<QPair<uint, double>> ApplyOpacities(const QMap<QString, double>& opacities);

    // Layers, channels and masks.
    bool AddLayer(const QString& name, const KLImage<KLRGBA128f, 128, 32>& image) override;
    bool AddLayer(const QString& name, const KLImage<KLRGBA128i, 128, 32>& image) override;
    bool AddLayer(const QString& name, const KLImage<KLHSLA, 128, 64>& image) override;
    bool AddLayer(const QString& name, const KLImage<KLCMYKA, 128, 64>& image) override;
    bool AddLayer(const QString& name, const KLImage<KLRGBA64f, 128, 64>& image) override;
    bool AddLayer(const QString& name, const KLImage<KLRGBA64i, 128, 64>& image) override;
    bool AddLayer(const QString& name, const Image& image) override;
    bool AddLayer(const QString& name, const Image& image, const QPoint& position, uint blendMode, double opacity,
                  uint index) override;
    bool CreateLayer(const QString& name, uint index) override;
    bool AddBackgroundLayer(const Image& image) override;
    bool InsertChannel(const QString& name, uint channelIndex) override;
    bool InsertChannel(const QString& name, const Image& image, uint channelIndex) override;
    bool AddChannel(const QString& name, const Image& image) override;
    bool CreateTextLayer(const QString& name, uint index) override;
    bool CreateAdjustmentLayer(const QString& name, uint index, VNAdjustment* adjustment) override;
    bool DeleteLayer(uint index) override;
    bool DeleteChannel(uint channelIndex) override;
    bool DuplicateLayer(uint index, const QString& name) override;
    bool CreateMask(uint index, const Image& mask, bool maskType) override;
    bool RemoveMask(uint index) override;
    // Temporary tool layers and masks.
    bool CreateAdditionalLayer(uint index, bool fitToCanvas) override;
    bool CreateAdditionalMask(uint index, bool fitToCanvas) override;
    bool RemoveAdditionalLayer(uint index) override;
    bool RemoveAdditionalMask(uint index) override;
    bool SetAdditionalLayerBlendMode(uint index, int blendMode) override;
    bool SetAdditionalMaskBlendMode(uint index, int blendMode) override;
    bool SetAdditionalLayerOpacity(uint index, double opacity) override;
    bool SetAdditionalMaskOpacity(uint index, double opacity) override;
    bool SetAdditionalLayerMaskOffset(uint index, const QPoint& offset) override;
    bool SetAdditionalLayerMaskType(uint index, bool maskType) override;
    bool SetAdditionalLayerMaskEnabled(uint index, bool enabled) override;
    bool SetAdditionalMaskMaskEnabled(uint index, bool enabled) override;
    // Order, positions and size.
    bool MoveLayersOver(uint target, const QList<uint>& layers) override;
    bool MoveLayersUnder(uint target, const QList<uint>& layers) override;
    bool SetLayersSequence(const QList<uint>& order) override;
    void SetLayerOffset(uint index, const QPoint& position) override;
    void SetMaskOffset(uint index, const QPoint& position) override;
    void SetLayerAndMaskOffset(uint index, const QPoint& layerPosition, const QPoint& maskPosition) override;
    bool SetChannelOffset(uint channelIndex, const QPoint& offset) override;
    bool SetAdditionalLayerOffset(uint index, const QPoint& offset) override;
    bool SetAdditionalMaskOffset(uint index, const QPoint& offset) override;
    void TranslateLayer(uint index, const QPoint& delta) override;
    void TranslateMask(uint index, const QPoint& delta) override;
    void TranslateLayerAndMask(uint index, const QPoint& layerDelta, const QPoint& maskDelta) override;
    bool SetWidth(int width) override;
    bool SetHeight(int height) override;
    bool SetSize(const QSize& size) override;
    // Layer properties.
    bool SetOpacity(uint index, double opacity) override;
    bool SetBlendingMode(uint index, uint blendMode) override;
    bool SetLockFlags(uint index, uint lockFlags) override;
    bool SetAdditionalLayerFlags(uint index, int flags) override;
    bool SetVisible(uint index, bool visible) override;
    bool SetLayerName(uint index, const QString& name) override;
    bool SetChannelName(uint channelIndex, const QString& name) override;
    bool SetMaskLinked(uint index, bool linked) override;
    bool SetMaskEnabled(uint index, bool enabled) override;
    bool SetMaskImage(uint index, const Image& image) override;
    bool SetMaskType(uint index, bool maskType) override;
    bool GetMaskType(uint index, bool& maskType) const override;
    NativeFormat GetNativeFormat() const override;
    uint GetLayersCount() const override;
    int GetChannelsCount() const override;
    double GetOpacity(uint index) const override;
    double GetRequestedOpacity(uint index) const override;
    bool GetVisible(uint index) const override;
    uint GetLockFlags(uint index) const override;
    uint GetBlendingMode(uint index) const override;
    bool HasMask(uint index) const override;
    bool GetMaskLinked(uint index) const override;
    bool GetMaskEnabled(uint index) const override;
    // Pictures, thumbnails and scaled views.
    QImage GetLayerQImage(uint index, const QRect& rect) const override;
    QImage GetTransformedLayerQImage(uint index, const QTransform& transform, const QSize& size) const override;
    QImage GetScaledAdditionalLayerQImage(uint index, const QPointF& offset, double factor,
                                          const QSize& size) const override;
    QImage GetScaledLayerQImage(uint index, const QPointF& offset, double factor, const QSize& size,
                                const KLColorTransformBase& transform) const override;
    QImage GetScaledLayerQImage(uint index, const QPointF& offset, double factor, const QSize& size) const override;
    QImage MakeLayerThumbnail(const QString& layerUID, const QSize& size, bool keepAspect) const override;
    QImage MakeLayerThumbnail(uint index, const QSize& size, bool keepAspect) const override;
    QImage MakeChannelThumbnail(uint channelIndex, const QSize& size) const override;
    Image GetLayerImageResized(uint index, const QSize& size) const override;
    QImage MakeMaskThumbnail(const QString& layerUID, const QSize& size) const override;
    QImage MakeMaskThumbnail(uint index, const QSize& size) const override;
    QImage GetTransformedMaskQImage(const QTransform& transform, const QSize& size, uint index) const override;
    QImage GetScaledMaskQImage(const QString& layerUID, double factor, QRect* rect) const override;
    QImage GetScaledMaskQImage(uint index, const QPointF& offset, double factor, const QSize& size) const override;
    // Geometry and names.
    QSize GetSize() const override;
    int GetWidth() const override;
    int GetHeight() const override;
    QString GetLayerName(uint index) const override;
    QString GetChannelName(uint channelIndex) const override;
    QRect GetLayerOffset(const QString& layerUID) const override;
    QRect GetLayerOffset(uint index) const override;
    QRect GetMaskOffset(const QString& layerUID) const override;
    QRect GetMaskOffset(uint index) const override;
    QRect GetChannelRect(uint channelIndex) const override;
    QRect GetAdditionalLayerRect(uint index) const override;
    QRect GetAdditionalMaskRect(uint index) const override;
    // Images. The pointer forms hand out the stored image: the caller holds
    // the layer's (or channel's) lock while it uses the pointer.
    const Image* GetLayerImage(uint index) const override;
    Image* GetLayerImage(uint index) override;
    KLSharedImage<Image>* GetAdjustmentImage(uint index) override;
    const KLSharedImage<Image>* GetAdjustmentImage(uint index) const override;
    void SetLayerImage(uint index, const Image& image) override;
    Image* GetAdditionalLayer(uint index) override;
    Image CopyAdditionalLayerSource(uint index) const override;
    Image GetAdditionalLayerSource(uint index) const override;
    QRect GetAdditionalLayerSourceRect(uint index) const override;
    Image GetAdditionalLayerImage(uint index, const QRect& rect) const override;
    Image CopyAdditionalLayerRect(uint index, const QRect& rect) const override;
    Image* GetAdditionalMask(uint index) override;
    Image CopyAdditionalMaskSource(uint index) const override;
    Image GetAdditionalMaskSource(uint index) const override;
    QRect GetAdditionalMaskSourceRect(uint index) const override;
    Image CopyLayerRect(uint index, const QRect& rect) const override;
    Image CopyMaskRect(uint index, const QRect& rect) const override;
    Image* GetAdditionalLayerBuffer(uint index) override;
    Image* GetAdditionalMaskBuffer(uint index) override;
    const Image* GetMaskImage(uint index) const override;
    Image* GetMaskImage(uint index) override;
    const Image* GetChannelImage(uint channelIndex) const override;
    Image* GetChannelImage(uint channelIndex) override;
    bool CopyMaskImage(uint index, Image& mask) const override;
    bool GetAdjustment(uint index, VNAdjustment*& adjustment) const override;
    bool GetAdjustment(uint index, VNAdjustment*& adjustment) override;
    bool GetAdjustmentUID(uint index, QString& sessionID) const override;
    // Locks. Index 0 locks the composite; an index out of range does nothing.
    void LockLayerForRead(uint index) const override;
    void LockLayerForWrite(uint index) override;
    void UnlockLayer(uint index) const override;
    void LockChannelForRead(uint channelIndex) const override;
    void LockChannelForWrite(uint channelIndex) override;
    void UnlockChannel(uint channelIndex) const override;
    void LockAdditionalLayerForRead(uint index) const override;
    void LockAdditionalMaskForRead(uint index) const override;
    void LockAdditionalLayerForWrite(uint index) override;
    void LockAdditionalMaskForWrite(uint index) override;
    void UnlockAdditionalLayer(uint index) const override;
    void UnlockAdditionalMask(uint index) const override;
    // Merges of the tool layers and masks.
    void ClearLayerRect(uint index, const QRect& rect) override;
    void ClearCompositeRect(uint index, const QRect& rect) override;
    void ClearMaskRect(uint index, const QRect& rect) override;
    void ClearCompositeMaskRect(uint index, const QRect& rect) override;
    void DeleteSelectionFromLayer(uint index, const QRect& rect) override;
    void DeleteSelectionFromMask(uint index, const QRect& rect) override;
    // Asks the blending thread to recompose rect (a null rectangle: everything).
    void Recompose(const QRect& rect) override;
    void SetCompositionFocus(const QRect& rect) override;
    QRect GetCompositionFocus() const override;
    bool CopyLayerRegion(uint index, const QPoint& pos, KLRGBA32i* colour) const override;
    // Whether the document can serve work on the given rectangles.
    bool CheckResourceRequest(const QList<QRect>& a, const QList<QRect>& b) const override;
    KLChannelModel* GetChannelModel() const override;
    // Callers report that they changed a layer's pixels or its mask.
    void LayerDataChangedExternal(uint index) override;
    void LayerMaskChangedExternal(uint index) override;
    // Layer kinds and text layers.
    LayerType GetLayerType(const QString& layerUID) const override;
    LayerType GetLayerType(uint index) const override;
    void SetLayerText(uint index, const QString& text) override;
    QString GetLayerText(uint index) const override;
    void SetLayerFont(uint index, const QFont& font) override;
    QFont GetLayerFont(uint index) const override;
    void SetLayerBrush(uint index, const QBrush& brush) override;
    QBrush GetLayerBrush(uint index) const override;
    bool SetTextLayerOffset(uint index, const QPoint& offset) override;
    void SetTextLayerStyle(uint index, int style) override;
    void SetTextLayerOrientation(uint index, bool orientation) override;
    void SetTextLayerBend(uint index, double bend) override;
    void SetTextLayerHDistortion(uint index, double value) override;
    void SetTextLayerVDistortion(uint index, double value) override;
    void SetTextLayerTransformation(uint index, const QMatrix4x4& matrix) override;
    void SetTextLayerRenderMode(uint index, int mode) override;
    QPoint GetTextLayerOffset(uint index) const override;
    int GetTextLayerStyle(uint index) const override;
    bool GetTextLayerOrientation(uint index) const override;
    double GetTextLayerBend(uint index) const override;
    double GetTextLayerHDistortion(uint index) const override;
    double GetTextLayerVDistortion(uint index) const override;
    QMatrix4x4 GetTextLayerTransformation(uint index) const override;
    int GetTextLayerRenderMode(uint index) const override;
    bool ConvertTextToImageLayer(uint index) override;
    // Layer ids.
    QString GetLayerUID(uint index) const override;
    int GetLayerIndex(const QString& layerUID) const override;
    QImage GetScaledLayerQImage(const QString& layerUID, double factor, QRect* rect) const override;
    // Layer style and composition.
    KLStyleProxy* GetStyleProxy() const override;
    bool GetStyleState() const override;
    void EnableStyle(bool enable) override;
    void BlockStylization(bool block) override;
    Image GetComposition() const override;
    QImage GetScaledComposition(const QPointF& offset, double factor, const QSize& size,
                                const KLColorTransformBase& transform) const override;
    QImage GetScaledComposition(const QPointF& offset, double factor, const QSize& size) const override;
    QImage MakeDocumentThumbnail(const QSize& size, bool keepAspect) const override;
    Image ComposeImage() override;
    void BeginModification() override;
    bool IsInModification() const override;
    void EndModification() override;
    bool IsInBlending() const override;
    bool IsStylizing() const override;
    void StopBlending() override;
    void ReleaseResources() override;
    void StyleAttachedImageChanged(const QRect& rect) override;
    void SetAdditionalLayerParams(uint index, const KLBlend::GenericRGBABlendFunction* function) override;
private slots:
    void BlendException(QString message);
    void OnInBlendingChanged(bool inBlending);
    void OnStylizingChanged(bool stylizing);
    void OnStyleChanged();
    void OnAdjustmentchanged(QString layerUID);
    void BlendByLayerRect(uint layerID);

private:
    // Appends (index at or past the count) or inserts a new layer record under
    // the list write lock. Index 0 is refused: entry 0 stays the composite.
    bool InsertRecord(LayerType type, std::unique_ptr<LayerDataBase> record, uint index);
    // The count read again under the list read lock.
    uint ReadCount() const;
    // Applies a new order of all entries; false when it is refused or changes
    // nothing.
    bool ApplySequence(const QList<uint>& order);
    bool MoveLayers(uint target, const QList<uint>& layers, bool under);
    // What an adjustment layer does to its image plane and its session while
    // it is composed.
    struct AdjustmentPass
    {
        bool storePlane;
        bool notify;
    };
    // Draws entries count-1 up to 1 onto target, which covers the document
    // rectangle area: in bands of rows on the pool, unless an adjustment
    // layer needs the whole picture below it. The caller holds the list read
    // lock.
    void DrawLayers(Image& target, const QRect& area, bool wholeDocument, bool mergeTools, AdjustmentPass pass) const;
    // Whether the list holds an adjustment layer. The caller holds the list
    // read lock.
    bool HasAdjustmentLayers() const;
    void DrawAdjustmentLayer(AdjustmentLayerData& layer, Image& target, const QRect& area, bool wholeDocument,
                             AdjustmentPass pass) const;
    // Tells the adjustment layers above index that their input changed.
    void NotifyAdjustmentsAbove(uint index);
    // Sets the canvas size and clears the composites.
    void ResizeCanvas(const QSize& size);
    bool IsStale(const Image& composite) const;
    // Changes one property of the layer at index under its write lock:
    // change(record) returns whether anything changed.
    template <class Change>
    bool ChangeLayer(uint index, bool acceptComposite, Change change);
    // Sets or clears one flag of the layer at index; false when the index is
    // refused or the flag already had that state.
    bool SwitchLayerFlag(uint index, uint flag, bool on);
    // Reads through read(record) under the list read lock and the layer's
    // read lock; fallback for an index out of range.
    template <class Result, class Read>
    Result ReadLayer(uint index, Result fallback, Read read) const;
    void CopyChannels(const KLDocumentInterface& source);

    // Calls notify(adjustment, record) for the adjustment layer at index
    // under its read lock, unless the document is in modification.
    template <class Notify>
    void TellAdjustment(uint index, Notify notify) const;
    // The signals and the composition after a move of layer and mask.
    void FinishLayerAndMaskMove(uint index, unsigned moved, const QPoint& layerPosition, const QPoint& maskPosition);
    // Makes the triggers through which the session of the adjustment layer
    // with layerUID reports new parameters, and registers them on the session.
    void WireTriggers(VNAdjustment* adjustment, const QString& session, const QString& layerUID);
    // Tool records. Creation of the record of a layer's tool layer or tool
    // mask slot (the request and created signals are the callers').
    bool CreateToolRecord(uint index, bool fitToCanvas, bool maskSlot);
    // change(record) on the slot's record under the layer's write lock; false
    // when there is none.
    template <class Change>
    bool ChangeToolRecord(uint index, bool maskSlot, Change change);
    // change(record) -> bool under the list lock alone.
    template <class Change>
    bool ChangeToolRecordUnlocked(uint index, bool maskSlot, Change change);
    // The tool image's (or the source image's) rectangle of a slot.
    QRect ReadToolRect(uint index, bool maskSlot, bool source) const;
    Image* ToolImagePointer(uint index, bool maskSlot, bool toolMask, bool textToo);
    Image CopyToolSource(uint index, bool maskSlot) const;
    Image CopyToolRect(uint index, const QRect& rect, bool maskSlot) const;
    // mode 0 read-locks, 1 write-locks, 2 releases the slot record's lock.
    void LockToolRecord(uint index, bool maskSlot, int mode) const;
    // The layer or mask merge over rect (limited by the selection when asked),
    // computed on a copy and stored into the record's source image.
    void MergeToolRecord(uint index, const QRect& rect, bool maskSlot, bool inSelection);
    // The image behind an index, copied under its locks: the composite, a
    // raster or text layer's image at its offset, an adjustment layer's plane.
    struct LayerSource
    {
        Image image;
        QPoint offset;
        LayerType type = RasterLayer;
    };
    bool CopyLayerSource(uint index, LayerSource& source) const;
    // The same for a caller that holds the layer list's read lock already: a
    // second read lock of the same thread would wait behind a queued writer
    // that waits for the first, forever.
    bool CopyLayerSourceListed(uint index, LayerSource& source) const;
    // Makes the triggers of the session of the copied adjustment layer at
    // index (a duplicate or a layer of a copied document).
    void WireCopiedTriggers(uint index);
    // Makes the blending thread and connects it to the document.
    void MakeBlendingThread();
    // Posts a recomposition (style false) or a style update of rect to the
    // blending thread, if there is one. Callable from any thread.
    void PostToBlendingThread(const QRect& rect, bool style);

    KLDocumentTemplate m_store;
    KLBlendingThread* m_blendingThread = nullptr;
    KLChannelModel* m_channelModel = nullptr;
    KLDocumentParamProxy* m_paramProxy = nullptr;
    bool m_inBlending = false;
    bool m_stylizing = false;
    // A document made as a copy does not pass on the style progress.
    bool m_forwardsProgress = true;
    // Guards the blending thread pointer for posts from other threads.
    mutable QMutex m_threadMutex;
    // The composition focus last posted to the blending thread; guarded by
    // the thread mutex.
    QRect m_compositionFocus;
    // The opacities asked of SetOpacity that the parameter thread has not
    // applied yet, by layer id; ApplyOpacities drops the ones it wrote.
    mutable QMutex m_requestedMutex;
    QMap<QString, double> m_requestedOpacities;
};

template <class Change>
bool KLDocumentRGBA32i::ChangeLayer(uint index, bool acceptComposite, Change change)
{
    QReadLocker list(&m_store.listLock);
    if (!m_store.IsValid(index) || (index == 0 && !acceptComposite))
        return false;
    const LayerEntry& entry = m_store.layers[index];
    QWriteLocker layer(entry.record->lock.data());
    return change(entry);
}

template <class Result, class Read>
Result KLDocumentRGBA32i::ReadLayer(uint index, Result fallback, Read read) const
{
    QReadLocker list(&m_store.listLock);
    if (!m_store.IsValid(index))
        return fallback;
    const LayerEntry& entry = m_store.layers[index];
    QReadLocker layer(entry.record->lock.data());
    return read(entry);
}
