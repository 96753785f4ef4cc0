/*
 * Renders a preview of one layer's mask as a blend of two colours. Setters and document signals
 * queue tasks; Render takes them as a batch, copies the colours, reads the mask from the document
 * and draws the parts of the canvas that changed. The layer is kept by its UID and its index is
 * looked up again whenever the mask is read, so layers may be reordered in between. m_foreground
 * and m_background serve the setters, while drawing uses m_renderForeground and
 * m_renderBackground, which change only when a batch is applied.
 */
#include "KLMaskScreen.h"

#include "KLDocumentInterface.h"
#include "KLDocumentLockers.h"
#include "KLRenderTask.h"
#include "KLScreenSampler.h"

namespace
{
// The mask value (alpha) blended between the background and the foreground,
// byte by byte: B + (F - B) * a / 255, truncated toward zero.
class KLMaskBlendSource : public KLPlacedImageSource
{
public:
    // The value handed to the base has alpha 255 or 0, which Convert would turn into pure
    // foreground or pure background, the same choice OutsideColor makes.
    KLMaskBlendSource(const Image& mask, const QPoint& origin, bool maskType, QRgb background, QRgb foreground)
        : KLPlacedImageSource(mask, origin, maskType ? 0xFFFFFFFFu : 0u), m_background(background),
          m_foreground(foreground)
    {
    }

    void Convert(quint32* pixels, int count) override
    {
        for (int i = 0; i < count; ++i)
        {
            const int a = int(pixels[i] >> 24);
            quint32 out = 0;
            for (int shift = 0; shift < 32; shift += 8)
            {
                const int b = int((m_background >> shift) & 0xFFu);
                const int f = int((m_foreground >> shift) & 0xFFu);
                // With b = 200, f = 100 and a = 128 this is 200 - 12800 / 255 = 200 - 50 = 150.
                // The result stays between b and f, so it fits its byte and cannot spill into the
                // next one.
                out |= quint32(b + (f - b) * a / 255) << shift;
            }
            pixels[i] = out;
        }
    }

private:
    QRgb m_background;
    QRgb m_foreground;
};
} // namespace

KLMaskScreen::KLMaskScreen() = default;

KLMaskScreen::~KLMaskScreen()
{
    // Has to run here and not be left to a base destructor: once this body ends, the members
    // Render uses are destroyed and virtual calls no longer reach this class.
    StopProcessing();
}

void KLMaskScreen::SetMask(KLDocumentInterface* document, int layerIndex)
{
    // Render also reads m_document and m_layerUID, so the job is waited for before they change.
    WaitForJob();
    if (document != m_document)
    {
        // Otherwise the old document's signals would still queue tasks, and its closing would drop
        // the new document.
        if (m_document)
            disconnect(m_document, nullptr, this, nullptr);
        m_layerUID.clear();
        m_document = document;
        if (document)
        {
            m_layerUID = layerIndex >= 0 ? document->GetLayerUID(uint(layerIndex)) : QString();
            connect(document, &KLDocumentInterface::AboutToClose, this, &KLMaskScreen::OnAboutToClose);
            connect(document, &KLDocumentInterface::SizeChanged, this, &KLMaskScreen::OnDocumentSizeChanged);
            connect(document, &KLDocumentInterface::CompositionChanged, this, &KLMaskScreen::OnCompositionChanged);
            SetDocumentSize(document->GetSize());
        }
        else
        {
            SetDocumentSize(QSize(-1, -1));
        }
        return;
    }
    if (!document)
        return;
    const QString uid = layerIndex >= 0 ? document->GetLayerUID(uint(layerIndex)) : QString();
    if (uid != m_layerUID)
    {
        m_layerUID = uid;
        Queue(new KLUpdateTask(QRect()));
    }
}

QString KLMaskScreen::GetMaskLayer() const
{
    return m_layerUID;
}

void KLMaskScreen::SetDocumentSize(const QSize& size)
{
    Append(new KLResizeCanvas(size));
    Append(new KLUpdateTask(QRect()));
    StartProcessing();
}

void KLMaskScreen::SetForegroundColor(const QColor& colour)
{
    if (colour == m_foreground)
        return;
    m_foreground = colour;
    Queue(new KLMaskForegroundTask(colour));
}

void KLMaskScreen::SetBackgroundColor(const QColor& colour)
{
    if (colour == m_background)
        return;
    m_background = colour;
    Queue(new KLMaskBackgroundTask(colour));
}

void KLMaskScreen::OnAboutToClose(KLDocumentInterface*)
{
    SetMask(nullptr, -1);
}

void KLMaskScreen::OnCompositionChanged(QRect rect)
{
    Queue(new KLUpdateTask(rect));
}

void KLMaskScreen::OnDocumentSizeChanged(QSize size)
{
    SetDocumentSize(size);
}

void KLMaskScreen::ApplyColours(const QList<KLRenderTask*>& batch)
{
    for (const KLRenderTask* task : batch)
    {
        if (task->GetType() == KLRenderTask::MaskForeground)
            m_renderForeground = static_cast<const KLShieldColorTask*>(task)->GetColor();
        else if (task->GetType() == KLRenderTask::MaskBackground)
            m_renderBackground = static_cast<const KLShieldColorTask*>(task)->GetColor();
    }
}

void KLMaskScreen::ReadMaskSource()
{
    m_mask = Image();
    m_maskRect = QRect();
    m_maskType = false;
    const int index = m_document->GetLayerIndex(m_layerUID);
    // A deleted layer (or none) has no mask: the outside colour only.
    if (index < 0)
        return;
    const uint layer = uint(index);
    {
        KLDocumentLayerLockerForRead locker(m_document, layer);
        if (m_document->GetAdditionalMask(layer))
        {
            // A mask being edited shows its snapshot.
            locker.Unlock();
            m_mask = m_document->CopyAdditionalMaskSource(layer);
            m_maskRect = m_document->GetAdditionalMaskSourceRect(layer);
        }
        else
        {
            // The image pointer is used only while the read lock is held.
            if (const Image* mask = m_document->GetMaskImage(layer))
                m_mask = *mask;
            locker.Unlock();
            m_maskRect = m_document->GetMaskOffset(layer);
        }
    }
    // QRect() has left 0 and right -1, so an unset rectangle passes this test, and an existing
    // mask is then taken to cover the document.
    if ((m_maskRect.right() < m_maskRect.left() || m_maskRect.bottom() < m_maskRect.top()) &&
        m_document->HasMask(layer))
        m_maskRect = DocumentRect();
    bool type = false;
    if (m_document->GetMaskType(layer, type))
        m_maskType = type;
}

QSharedPointer<QImage> KLMaskScreen::Render(const QList<KLRenderTask*>& batch)
{
    if (!m_document)
    {
        // The colours are taken over even without a document: the setters do not send an unchanged
        // colour twice, so one dropped here would be lost.
        ApplyColours(batch);
        return {};
    }
    const QSize live = m_document->GetSize();
    if (live.width() < 1 || live.height() < 1)
    {
        ApplyColours(batch);
        return Compose(m_documentSize, m_frameColour, nullptr);
    }
    ApplyColours(batch);
    const KLTaskBatch summary(batch, m_step, QRect(QPoint(0, 0), live));
    if (const auto* canvasSize = static_cast<const KLResizeTask*>(summary.LastTask(KLRenderTask::ResizeCanvas)))
        m_documentSize = canvasSize->GetSize();
    // Comes before any drawing, since RenderRect and GetScaledMask work from the members it fills.
    ReadMaskSource();
    const bool coloured = summary.Has(KLRenderTask::MaskForeground) || summary.Has(KLRenderTask::MaskBackground);
    const CanvasState state = ApplyGeometry(summary, true);
    if (state == CanvasState::Whole)
    {
        RenderRect(DocumentRect());
    }
    else if (state == CanvasState::Kept)
    {
        // A colour change touches the blended pixels and the area outside the mask alike, so the
        // update rectangle alone would not be enough.
        if (coloured)
            RenderRect(DocumentRect());
        else if (summary.Has(KLRenderTask::Update))
            RenderRect(summary.UpdateRect().adjusted(-1, -1, 1, 1));
    }
    return Compose(m_documentSize, m_frameColour, nullptr);
}

QColor KLMaskScreen::OutsideColor() const
{
    return m_maskType ? m_renderForeground : m_renderBackground;
}

void KLMaskScreen::RenderRect(const QRect& rect)
{
    // rect is in document coordinates, the canvas in scaled ones shifted by m_offset. The outside
    // colour goes down first over the whole grown area, so places the mask has left are repainted
    // even when the method returns early.
    const int d = KLScreenMapping::Growth(m_scale);
    const QRect grown = rect.adjusted(-d, -d, d, d);
    FillCanvas(ScaledArea(grown, m_documentSize).translated(-m_offset), OutsideColor());
    const QRect area = ScaledArea(grown & m_maskRect, m_documentSize);
    if (area.isEmpty())
        return;
    DrawOnCanvas(area.topLeft() - m_offset, GetScaledMask(area));
}

void KLMaskScreen::RenderStrip(const QRect& strip)
{
    FillCanvas(strip, Qt::transparent);
    const QSize scaled = KLScreenMapping::ScaledSize(m_documentSize, m_scale);
    // With m_offset.x() at 100 and a scaled width of 120, a strip over columns 0 to 49 maps to 100
    // to 149 and is cut to 100 to 119; columns 20 to 49 stay transparent.
    const QRect part = strip.translated(m_offset) & QRect(QPoint(0, 0), scaled);
    if (part.isEmpty())
        return;
    // Where the mask does not reach, the sampled picture is the outside colour.
    FillCanvas(part.translated(-m_offset), OutsideColor());
    DrawOnCanvas(part.topLeft() - m_offset, GetScaledMask(part));
}

QImage KLMaskScreen::GetScaledMask(const QRect& target) const
{
    if (m_mask.IsEmpty())
        return QImage();
    KLMaskBlendSource source(m_mask, m_maskRect.topLeft(), m_maskType, m_renderBackground.rgba(),
                             m_renderForeground.rgba());
    return KLSampleScaled(target, KLScreenMapping::ScaledSize(m_documentSize, m_scale), m_documentSize, source,
                          OutsideColor().rgba());
}
