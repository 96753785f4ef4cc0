/*
 * Lets a test build a KLDocumentInterface from a single number. Two answers carry content: the
 * native format, cast from that number, and the channel model, created with the document and
 * returned unchanged afterwards. The other queries give back a value-initialised result, and the
 * changes are dropped, those with a bool result reporting false. No call leaves a trace that a
 * later one could read, so calls may come in any order and a getter never reflects a setter. A
 * test that needs a connected state, such as a layer with a size and pixels, derives from the
 * class and overrides the methods that describe it together.
 */
#pragma once
// A document that answers every question with nothing (no layers, no
// style, no channels), of a native format of the test's choosing, with its
// own channel model. Tests use it where a factory document cannot stand in:
// a document without a style, or one of another native format; a test
// overrides what its case needs.

#include "KLChannelModel.h"
#include "KLDocumentInterface.h"

// The braces in "return {}" mean false for a bool, 0 for a number and null for a pointer, while a
// Qt value type gets its default constructor, which is not always zero: QSize() is -1 x -1 and
// QMatrix4x4() is the identity. Parameters passed by reference or pointer for a result are not
// written, so a caller must initialise them or look at the returned bool first.
class StubDocument : public KLDocumentInterface
{
public:
    // The model receives the document while it is still being constructed. The interface part and
    // m_format are ready by then, but m_channels is not yet set, and a virtual call made at this
    // point reaches the versions in this class, not the overrides of a test's derived class.
    explicit StubDocument(int format)
        : m_format(format)
        , m_channels(new KLChannelModel(this))
    {
    }

    // The number is not checked against the enumerators, so the constructor's caller is
    // responsible for passing one that NativeFormat has. It is converted on each call and kept as
    // a plain int.
    NativeFormat GetNativeFormat() const override { return static_cast<NativeFormat>(m_format); }
    // Hands out a modifiable model from a const document, the same pointer on each call. It is one
    // of the few pointers here that is not null, so code that works on channels can run even
    // though GetChannelsCount() says 0.
    KLChannelModel* GetChannelModel() const override { return m_channels; }

    // The overloads differ only in pixel type and refuse the layer with false, without reading the
    // image. A derived class that overrides one of them hides the others for calls made through
    // the derived type; calls through KLDocumentInterface still find them all.
    bool AddLayer(const QString& name, const KLImage<KLRGBA128f, 128, 32>& image) override { return {}; }
    bool AddLayer(const QString& name, const KLImage<KLRGBA128i, 128, 32>& image) override { return {}; }
    bool AddLayer(const QString& name, const KLImage<KLHSLA, 128, 64>& image) override { return {}; }
    bool AddLayer(const QString& name, const KLImage<KLCMYKA, 128, 64>& image) override { return {}; }
    bool AddLayer(const QString& name, const KLImage<KLRGBA64f, 128, 64>& image) override { return {}; }
    bool AddLayer(const QString& name, const KLImage<KLRGBA64i, 128, 64>& image) override { return {}; }
    bool AddLayer(const QString& name, const Image& image) override { return {}; }
    bool AddLayer(const QString& name, const Image& image, const QPoint& position, uint blendMode, double opacity, uint index) override { return {}; }
    bool CreateLayer(const QString& name, uint index) override { return {}; }
    bool AddBackgroundLayer(const Image& image) override { return {}; }
    // Refusing here does not involve the channel model: m_channels is neither asked nor told about
    // the name, the image or the index.
    bool InsertChannel(const QString& name, uint channelIndex) override { return {}; }
    bool InsertChannel(const QString& name, const Image& image, uint channelIndex) override { return {}; }
    bool AddChannel(const QString& name, const Image& image) override { return {}; }
    bool CreateTextLayer(const QString& name, uint index) override { return {}; }
    bool CreateAdjustmentLayer(const QString& name, uint index, VNAdjustment* adjustment) override { return {}; }
    // Deleting reports false as well, whatever the index. With GetLayersCount() at 0 no index is
    // valid, so the answer agrees with a document that has no layers.
    bool DeleteLayer(uint index) override { return {}; }
    bool DeleteChannel(uint channelIndex) override { return {}; }
    bool DuplicateLayer(uint index, const QString& name) override { return {}; }
    bool CreateMask(uint index, const Image& mask, bool maskType) override { return {}; }
    bool RemoveMask(uint index) override { return {}; }
    bool CreateAdditionalLayer(uint index, bool fitToCanvas) override { return {}; }
    bool CreateAdditionalMask(uint index, bool fitToCanvas) override { return {}; }
    bool RemoveAdditionalLayer(uint index) override { return {}; }
    bool RemoveAdditionalMask(uint index) override { return {}; }
    bool SetAdditionalLayerBlendMode(uint index, int blendMode) override { return {}; }
    bool SetAdditionalMaskBlendMode(uint index, int blendMode) override { return {}; }
    bool SetAdditionalLayerOpacity(uint index, double opacity) override { return {}; }
    bool SetAdditionalMaskOpacity(uint index, double opacity) override { return {}; }
    bool SetAdditionalLayerMaskOffset(uint index, const QPoint& offset) override { return {}; }
    bool SetAdditionalLayerMaskType(uint index, bool maskType) override { return {}; }
    bool SetAdditionalLayerMaskEnabled(uint index, bool enabled) override { return {}; }
    bool SetAdditionalMaskMaskEnabled(uint index, bool enabled) override { return {}; }
    // The lists of layers are not examined, so an empty list, a repeated index or one out of range
    // gives the same false as a proper order.
    bool MoveLayersOver(uint target, const QList<uint>& layers) override { return {}; }
    bool MoveLayersUnder(uint target, const QList<uint>& layers) override { return {}; }
    bool SetLayersSequence(const QList<uint>& order) override { return {}; }
    // The void setters give the caller no sign that nothing happened. A test that moves a layer
    // and then reads GetLayerOffset() still gets the null rectangle, unless it overrides both.
    void SetLayerOffset(uint index, const QPoint& position) override {}
    void SetMaskOffset(uint index, const QPoint& position) override {}
    void SetLayerAndMaskOffset(uint index, const QPoint& layerPosition, const QPoint& maskPosition) override {}
    bool SetChannelOffset(uint channelIndex, const QPoint& offset) override { return {}; }
    bool SetAdditionalLayerOffset(uint index, const QPoint& offset) override { return {}; }
    bool SetAdditionalMaskOffset(uint index, const QPoint& offset) override { return {}; }
    void TranslateLayer(uint index, const QPoint& delta) override {}
    void TranslateMask(uint index, const QPoint& delta) override {}
    void TranslateLayerAndMask(uint index, const QPoint& layerDelta, const QPoint& maskDelta) override {}
    // The size cannot be set from outside: after SetSize() the getters answer as before. A case
    // that needs a canvas overrides GetSize(), GetWidth() and GetHeight() together.
    bool SetWidth(int width) override { return {}; }
    bool SetHeight(int height) override { return {}; }
    bool SetSize(const QSize& size) override { return {}; }
    bool SetOpacity(uint index, double opacity) override { return {}; }
    bool SetBlendingMode(uint index, uint blendMode) override { return {}; }
    bool SetLockFlags(uint index, uint lockFlags) override { return {}; }
    bool SetAdditionalLayerFlags(uint index, int flags) override { return {}; }
    bool SetVisible(uint index, bool visible) override { return {}; }
    bool SetLayerName(uint index, const QString& name) override { return {}; }
    bool SetChannelName(uint channelIndex, const QString& name) override { return {}; }
    bool SetMaskLinked(uint index, bool linked) override { return {}; }
    bool SetMaskEnabled(uint index, bool enabled) override { return {}; }
    bool SetMaskImage(uint index, const Image& image) override { return {}; }
    bool SetMaskType(uint index, bool maskType) override { return {}; }
    // Returns false and leaves maskType as the caller had it. A caller that passes in true and
    // ignores the result goes on with true, although the document has no mask.
    bool GetMaskType(uint index, bool& maskType) const override { return {}; }
    uint GetLayersCount() const override { return {}; }
    int GetChannelsCount() const override { return {}; }
    // An opacity of 0.0 and a visibility of false describe a layer that would not be seen. A test
    // that overrides GetLayersCount() to offer layers usually needs these two as well, or code
    // that skips hidden layers passes over them.
    double GetOpacity(uint index) const override { return {}; }
    bool GetVisible(uint index) const override { return {}; }
    uint GetLockFlags(uint index) const override { return {}; }
    uint GetBlendingMode(uint index) const override { return {}; }
    bool HasMask(uint index) const override { return {}; }
    bool GetMaskLinked(uint index) const override { return {}; }
    bool GetMaskEnabled(uint index) const override { return {}; }
    // The picture queries return a null QImage, for which isNull() is true and the width and
    // height are 0, whatever size was asked for. Code that paints or scales the result must cope
    // with that or get an override.
    QImage GetLayerQImage(uint index, const QRect& rect) const override { return {}; }
    QImage GetTransformedLayerQImage(uint index, const QTransform& transform, const QSize& size) const override { return {}; }
    QImage GetScaledAdditionalLayerQImage(uint index, const QPointF& offset, double factor, const QSize& size) const override { return {}; }
    QImage GetScaledLayerQImage(uint index, const QPointF& offset, double factor, const QSize& size, const KLColorTransformBase& transform) const override { return {}; }
    QImage GetScaledLayerQImage(uint index, const QPointF& offset, double factor, const QSize& size) const override { return {}; }
    QImage MakeLayerThumbnail(const QString& layerUID, const QSize& size, bool keepAspect) const override { return {}; }
    QImage MakeLayerThumbnail(uint index, const QSize& size, bool keepAspect) const override { return {}; }
    QImage MakeChannelThumbnail(uint channelIndex, const QSize& size) const override { return {}; }
    Image GetLayerImageResized(uint index, const QSize& size) const override { return {}; }
    QImage MakeMaskThumbnail(const QString& layerUID, const QSize& size) const override { return {}; }
    QImage MakeMaskThumbnail(uint index, const QSize& size) const override { return {}; }
    QImage GetTransformedMaskQImage(const QTransform& transform, const QSize& size, uint index) const override { return {}; }
    // The rect pointer is not touched, so it may be null here, and a rectangle behind it keeps the
    // value it had before the call.
    QImage GetScaledMaskQImage(const QString& layerUID, double factor, QRect* rect) const override { return {}; }
    QImage GetScaledMaskQImage(uint index, const QPointF& offset, double factor, const QSize& size) const override { return {}; }
    // An invalid size, -1 x -1, and not 0 x 0: isValid() is false and isEmpty() is true. It
    // therefore differs from GetWidth() and GetHeight(), which give 0, and a comparison of the two
    // forms fails.
    QSize GetSize() const override { return {}; }
    int GetWidth() const override { return {}; }
    int GetHeight() const override { return {}; }
    QString GetLayerName(uint index) const override { return {}; }
    QString GetChannelName(uint channelIndex) const override { return {}; }
    // Despite the name the result is a whole rectangle. The default QRect has its top left at (0,
    // 0), a width and height of 0 and right() and bottom() at -1, so a loop from left() to right()
    // does not run.
    QRect GetLayerOffset(const QString& layerUID) const override { return {}; }
    QRect GetLayerOffset(uint index) const override { return {}; }
    QRect GetMaskOffset(const QString& layerUID) const override { return {}; }
    QRect GetMaskOffset(uint index) const override { return {}; }
    QRect GetChannelRect(uint channelIndex) const override { return {}; }
    QRect GetAdditionalLayerRect(uint index) const override { return {}; }
    QRect GetAdditionalMaskRect(uint index) const override { return {}; }
    // Both the const and the modifiable overload return null, and which one is called depends on
    // the constness of the document expression. A test that supplies pixels should override both,
    // or a reader through a const pointer still finds no image.
    const Image* GetLayerImage(uint index) const override { return {}; }
    Image* GetLayerImage(uint index) override { return {}; }
    KLSharedImage<Image>* GetAdjustmentImage(uint index) override { return {}; }
    const KLSharedImage<Image>* GetAdjustmentImage(uint index) const override { return {}; }
    void SetLayerImage(uint index, const Image& image) override {}
    Image* GetAdditionalLayer(uint index) override { return {}; }
    Image CopyAdditionalLayerSource(uint index) const override { return {}; }
    Image GetAdditionalLayerSource(uint index) const override { return {}; }
    QRect GetAdditionalLayerSourceRect(uint index) const override { return {}; }
    Image GetAdditionalLayerImage(uint index, const QRect& rect) const override { return {}; }
    Image CopyAdditionalLayerRect(uint index, const QRect& rect) const override { return {}; }
    Image* GetAdditionalMask(uint index) override { return {}; }
    Image CopyAdditionalMaskSource(uint index) const override { return {}; }
    Image GetAdditionalMaskSource(uint index) const override { return {}; }
    QRect GetAdditionalMaskSourceRect(uint index) const override { return {}; }
    Image CopyLayerRect(uint index, const QRect& rect) const override { return {}; }
    Image CopyMaskRect(uint index, const QRect& rect) const override { return {}; }
    Image* GetAdditionalLayerBuffer(uint index) override { return {}; }
    Image* GetAdditionalMaskBuffer(uint index) override { return {}; }
    const Image* GetMaskImage(uint index) const override { return {}; }
    Image* GetMaskImage(uint index) override { return {}; }
    const Image* GetChannelImage(uint channelIndex) const override { return {}; }
    Image* GetChannelImage(uint channelIndex) override { return {}; }
    bool CopyMaskImage(uint index, Image& mask) const override { return {}; }
    // The adjustment pointer is left as it was, not cleared. A caller that did not initialise it
    // must not use it after the false result.
    bool GetAdjustment(uint index, VNAdjustment*& adjustment) const override { return {}; }
    bool GetAdjustment(uint index, VNAdjustment*& adjustment) override { return {}; }
    bool GetAdjustmentUID(uint index, QString& sessionID) const override { return {}; }
    // Locking does nothing and excludes nobody, which suffices while there are no pixels to share.
    // A derived class that hands out an image used from several threads has to override the lock,
    // the unlock and the image getter as a set.
    void LockLayerForRead(uint index) const override {}
    void LockLayerForWrite(uint index) override {}
    void UnlockLayer(uint index) const override {}
    void LockChannelForRead(uint channelIndex) const override {}
    void LockChannelForWrite(uint channelIndex) override {}
    void UnlockChannel(uint channelIndex) const override {}
    void LockAdditionalLayerForRead(uint index) const override {}
    void LockAdditionalMaskForRead(uint index) const override {}
    void LockAdditionalLayerForWrite(uint index) override {}
    void LockAdditionalMaskForWrite(uint index) override {}
    void UnlockAdditionalLayer(uint index) const override {}
    void UnlockAdditionalMask(uint index) const override {}
    void ClearLayerRect(uint index, const QRect& rect) override {}
    void ClearCompositeRect(uint index, const QRect& rect) override {}
    void ClearMaskRect(uint index, const QRect& rect) override {}
    void ClearCompositeMaskRect(uint index, const QRect& rect) override {}
    void DeleteSelectionFromLayer(uint index, const QRect& rect) override {}
    void DeleteSelectionFromMask(uint index, const QRect& rect) override {}
    void Recompose(const QRect& rect) override {}
    // Returns false without writing to colour, so a caller sees a colour only if it put one there
    // itself.
    bool CopyLayerRegion(uint index, const QPoint& pos, KLRGBA32i* colour) const override { return {}; }
    LayerType GetLayerType(const QString& layerUID) const override { return {}; }
    LayerType GetLayerType(uint index) const override { return {}; }
    void SetLayerText(uint index, const QString& text) override {}
    QString GetLayerText(uint index) const override { return {}; }
    void SetLayerFont(uint index, const QFont& font) override {}
    QFont GetLayerFont(uint index) const override { return {}; }
    void SetLayerBrush(uint index, const QBrush& brush) override {}
    QBrush GetLayerBrush(uint index) const override { return {}; }
    bool SetTextLayerOffset(uint index, const QPoint& offset) override { return {}; }
    void SetTextLayerStyle(uint index, int style) override {}
    void SetTextLayerOrientation(uint index, bool orientation) override {}
    void SetTextLayerBend(uint index, double bend) override {}
    void SetTextLayerHDistortion(uint index, double value) override {}
    void SetTextLayerVDistortion(uint index, double value) override {}
    void SetTextLayerTransformation(uint index, const QMatrix4x4& matrix) override {}
    void SetTextLayerRenderMode(uint index, int mode) override {}
    // The text getters describe plain defaults whatever was set: offset (0, 0), style and render
    // mode 0, no bend or distortion and an identity transformation, so mapping through the matrix
    // leaves points where they are.
    QPoint GetTextLayerOffset(uint index) const override { return {}; }
    int GetTextLayerStyle(uint index) const override { return {}; }
    bool GetTextLayerOrientation(uint index) const override { return {}; }
    double GetTextLayerBend(uint index) const override { return {}; }
    double GetTextLayerHDistortion(uint index) const override { return {}; }
    double GetTextLayerVDistortion(uint index) const override { return {}; }
    QMatrix4x4 GetTextLayerTransformation(uint index) const override { return {}; }
    int GetTextLayerRenderMode(uint index) const override { return {}; }
    bool ConvertTextToImageLayer(uint index) override { return {}; }
    QString GetLayerUID(uint index) const override { return {}; }
    // Any UID, even an empty one, maps to index 0 and not to a negative number. Code that takes a
    // negative index for "not found" will believe it found the layer, so tests of a missing layer
    // need an override.
    int GetLayerIndex(const QString& layerUID) const override { return {}; }
    QImage GetScaledLayerQImage(const QString& layerUID, double factor, QRect* rect) const override { return {}; }
    // Null goes with GetStyleState() being false, and EnableStyle(true) changes neither. A test
    // that waits for the state to become true would wait until its timeout.
    KLStyleProxy* GetStyleProxy() const override { return {}; }
    bool GetStyleState() const override { return {}; }
    void EnableStyle(bool enable) override {}
    Image GetComposition() const override { return {}; }
    QImage GetScaledComposition(const QPointF& offset, double factor, const QSize& size, const KLColorTransformBase& transform) const override { return {}; }
    QImage GetScaledComposition(const QPointF& offset, double factor, const QSize& size) const override { return {}; }
    QImage MakeDocumentThumbnail(const QSize& size, bool keepAspect) const override { return {}; }
    Image ComposeImage() override { return {}; }
    // The pair keeps no nesting count: IsInModification() is false even between
    // BeginModification() and EndModification().
    void BeginModification() override {}
    bool IsInModification() const override { return {}; }
    void EndModification() override {}
    // No work is ever reported as running, so a wait for blending and stylizing to end finishes at
    // its first check.
    bool IsInBlending() const override { return {}; }
    bool IsStylizing() const override { return {}; }
    void StopBlending() override {}
    void ReleaseResources() override {}
    void StyleAttachedImageChanged(const QRect& rect) override {}
    void SetAdditionalLayerParams(uint index, const KLBlend::GenericRGBABlendFunction* function) override {}

private:
    // Declared before m_channels and so initialised first, which lets the model's constructor ask
    // for the format.
    int m_format;
    KLChannelModel* m_channels;
};
