#include "KLDocumentScreen.h"

#include "KLChannelModel.h"
#include "KLDocumentInterface.h"
#include "KLDocumentLockers.h"
#include "KLRenderTask.h"
#include "KLScreenSampler.h"
#include "VNCMSManager.h"
#include "VNCMSProfile.h"

#include <QtGui/QPainter>

#include <cmath>

namespace
{
// Rows of the composite, or of one of its reduced levels, through the
// screen's transforms: one call per row on the distinct pixels the row shows.
class KLCompositeSource : public KLScaledSource
{
public:
    KLCompositeSource(KLScaledSource& rows, const KLColorTransformBase& transforms)
        : m_rows(rows), m_transforms(transforms)
    {
    }
    bool ReadRow(int row, int first, int count, quint32* buffer) override
    {
        return m_rows.ReadRow(row, first, count, buffer);
    }
    bool ReadColumns(int row, int first, int count, const std::vector<int>& offsets, std::vector<quint32>& scratch,
                     quint32* pixels) override
    {
        return m_rows.ReadColumns(row, first, count, offsets, scratch, pixels);
    }
    void Convert(quint32* pixels, int count) override { m_transforms(pixels, unsigned(count) * 4u); }

private:
    KLScaledSource& m_rows;
    const KLColorTransformBase& m_transforms;
};
} // namespace

KLDocumentScreen::KLDocumentScreen()
{
    m_transforms.Push(&m_channelFilter);
    m_transforms.Push(&m_profileTransform);
    if (VNCMSManager* manager = VNCMSManager::GetInstance())
        connect(manager, &VNCMSManager::WorkingRGBIndexChanged, this, &KLDocumentScreen::OnWorkingRGBIndexChanged);
}

KLDocumentScreen::~KLDocumentScreen()
{
    StopProcessing();
    // Both transforms are members: the stack must not delete them.
    m_transforms.PopAll();
}

void KLDocumentScreen::SetDocument(KLDocumentInterface* document)
{
    StopProcessing();
    if (m_document)
    {
        disconnect(m_document, nullptr, this, nullptr);
        if (KLChannelModel* channels = m_document->GetChannelModel())
            disconnect(channels, nullptr, this, nullptr);
    }
    m_document = document;
    m_pyramid.Reset(QSize());
    if (!document)
        return;
    connect(document, &KLDocumentInterface::AboutToClose, this, &KLDocumentScreen::OnAboutToClose);
    connect(document, &KLDocumentInterface::CompositionChanged, this, &KLDocumentScreen::OnCompositionChanged);
    connect(document, &KLDocumentInterface::StyledCompositionChanged, this,
            &KLDocumentScreen::OnStyledCompositionChanged);
    connect(document, &KLDocumentInterface::StyleStateChanged, this, &KLDocumentScreen::OnStyleStateChanged);
    if (KLChannelModel* channels = document->GetChannelModel())
    {
        connect(channels, &KLChannelModel::VisibilityChanged, this, &KLDocumentScreen::OnChannelVisibility);
        OnChannelVisibility();
    }
    if (VNCMSManager* manager = VNCMSManager::GetInstance())
        OnWorkingRGBIndexChanged(manager->GetWorkingRGBIndex());
}

void KLDocumentScreen::UpdateStyle(const QRect& rect)
{
    Queue(new KLUpdateStyleTask(rect));
}

void KLDocumentScreen::UpdateChannelFilter(int filter)
{
    Queue(new KLUpdateChannelFilter(filter));
}

void KLDocumentScreen::UpdateProfile(int profileIndex)
{
    Queue(new KLUpdateProfile(profileIndex));
}

void KLDocumentScreen::OnAboutToClose(KLDocumentInterface*)
{
    SetDocument(nullptr);
}

// A change of the composite that the screen does not show (the plain one
// while the style is on, the styled one while it is off) asks for no picture:
// it would be the same one, merged and drawn again. A switch of the style
// asks for the whole of the composite it shows.
void KLDocumentScreen::OnCompositionChanged(QRect rect)
{
    if (!m_document || !m_document->GetStyleState())
        Update(rect);
}

void KLDocumentScreen::OnStyledCompositionChanged(QRect rect)
{
    if (!m_document || m_document->GetStyleState())
        UpdateStyle(rect);
}

void KLDocumentScreen::OnStyleStateChanged(bool enabled)
{
    if (enabled)
        UpdateStyle(QRect());
    else
        Update(QRect());
}

void KLDocumentScreen::OnChannelVisibility()
{
    if (!m_document)
        return;
    if (KLChannelModel* channels = m_document->GetChannelModel())
        UpdateChannelFilter(int(channels->CurrentFilter().GetChannelFilter()));
}

void KLDocumentScreen::OnWorkingRGBIndexChanged(int index)
{
    UpdateProfile(index);
}

QSharedPointer<QImage> KLDocumentScreen::Render(const QList<KLRenderTask*>& batch)
{
    if (!m_document)
        return {};
    m_documentSize = m_document->GetSize();
    const QRect documentRect(QPoint(0, 0), m_documentSize);
    if (m_documentSize.width() < 1 || m_documentSize.height() < 1)
        return Compose(m_documentSize, m_frameColour, &m_background);

    const KLTaskBatch summary(batch, m_step, documentRect);
    // Reduced levels go with every change of the shown composite, whatever
    // the canvas does with it.
    if (SyncPyramid())
    {
        if (summary.Has(KLRenderTask::Update) && !m_pyramidStyled)
            m_pyramid.Invalidate(summary.UpdateRect());
        if (summary.Has(KLRenderTask::UpdateStyle) && m_pyramidStyled)
            m_pyramid.Invalidate(summary.StyleRect());
    }
    if (const auto* filter = static_cast<const KLUpdateChannelFilter*>(summary.LastTask(KLRenderTask::ChannelFilter)))
        m_channelFilter.SetChannelFilter(KLRGBChannelFilter::RGBFilter(filter->GetFilter()));
    const auto* profile = static_cast<const KLUpdateProfile*>(summary.LastTask(KLRenderTask::Profile));
    if (profile)
    {
        if (VNCMSManager* manager = VNCMSManager::GetInstance())
            m_profileTransform =
                KLRGBA32ColorProfileTransform(m_document->GetICCProfile(), manager->GetRGBProfile(profile->GetIndex()));
    }

    const bool resized = summary.Has(KLRenderTask::Resize);
    const bool scaled = summary.Has(KLRenderTask::Scale);
    const CanvasState state = ApplyGeometry(summary, true);
    // A scale counts with a resize (even to no canvas) or on a canvas.
    if (scaled && (resized || state != CanvasState::None))
        UpdateCheckerBrush();
    if (state == CanvasState::None)
        return Compose(m_documentSize, m_frameColour, &m_background);
    if (state == CanvasState::Whole || summary.Has(KLRenderTask::ChannelFilter) || profile)
    {
        RenderRect(documentRect, false);
    }
    else if (!resized && !scaled)
    {
        // Updates of the plain composite count while the style is off, those
        // of the styled composite while it is on.
        const bool styled = m_document->GetStyleState();
        if (summary.Has(KLRenderTask::Update) && !styled)
            RenderRect(summary.UpdateRect(), true);
        if (summary.Has(KLRenderTask::UpdateStyle) && styled)
            RenderRect(summary.StyleRect(), true);
    }
    return Compose(m_documentSize, m_frameColour, &m_background);
}

void KLDocumentScreen::RenderRect(const QRect& rect, bool changed)
{
    const int d = KLScreenMapping::Growth(m_scale);
    const QRect area = ScaledArea(rect.adjusted(-d, -d, d, d), m_documentSize);
    if (!area.isEmpty())
        DrawScaled(area, changed);
}

void KLDocumentScreen::RenderStrip(const QRect& strip)
{
    if (!DrawScaled(strip.translated(m_offset), false))
        FillCanvas(strip, Qt::transparent);
}

bool KLDocumentScreen::DrawScaled(const QRect& target, bool changed)
{
    KLDocumentInterface::Image source;
    if (m_document->GetStyleState())
    {
        source = m_document->GetComposition();
    }
    else
    {
        KLDocumentLayerLockerForRead locker(m_document, 0);
        if (const KLDocumentInterface::Image* composite = m_document->GetLayerImage(0))
            source = *composite;
    }
    if (source.IsEmpty())
        return false;
    const QSize scaledSize = KLScreenMapping::ScaledSize(m_documentSize, m_scale);
    // Zoomed out, a reduced level holding every pixel the target samples is
    // read instead of the composite: the same picture from fewer pixels. A
    // level is worth building only when it holds at most twice the pixels
    // shown along each side; otherwise the composite's sampled pixels are read
    // directly, which costs no more than the frame shows. Where the composite
    // changed, the first level's tiles would be built again from the very
    // pixels the frame samples, a quarter of all it passes over: they are
    // read directly unless the level is whole already, and built by the next
    // frame that shows the same pixels. Deeper levels, a sixteenth and less,
    // cost less to build tile by tile than the frame's sampled reads.
    SyncPyramid();
    const KLSampledSpan span = m_scale <= 0.5
                                   ? KLSampledSource(target, scaledSize, source.GetSize(), KLScreenPyramid::MaxLevel)
                                   : KLSampledSpan();
    const bool reduced = span.level > 0 && m_scale * double(1 << span.level) >= 0.5 &&
                         (changed && span.level == 1 ? m_pyramid.IsBuilt(source, span.level, span.source)
                                  : m_pyramid.Prepare(source, span.level, span.source));
    return DrawSampled(target, [&](const QRect& band) {
        // A source of its own for each band: the composite's holds tiles.
        KLPyramidSource level(m_pyramid, reduced ? span.level : 0);
        KLPlacedImageSource composite(source, QPoint(0, 0), 0u);
        KLCompositeSource reader(reduced ? static_cast<KLScaledSource&>(level) : composite, m_transforms);
        return KLSampleScaled(band, scaledSize, source.GetSize(), reader, 0u);
    });
}

bool KLDocumentScreen::SyncPyramid()
{
    const bool styled = m_document->GetStyleState();
    if (styled == m_pyramidStyled && m_pyramid.SourceSize() == m_documentSize)
        return true;
    m_pyramid.Reset(m_documentSize);
    m_pyramidStyled = styled;
    return false;
}

void KLDocumentScreen::UpdateCheckerBrush()
{
    // Checks of 8 pixels up to scale 1, of nine document pixels cut to whole
    // picture pixels above it.
    const int check = m_scale <= 1.0 ? 8 : int(std::trunc(9.0 / (1.0 / m_scale)));
    // The same checks keep their texture, so that the backdrop drawn with it
    // is kept too.
    if (m_background.style() == Qt::TexturePattern && m_background.textureImage().width() == 2 * check)
        return;
    QImage texture(2 * check, 2 * check, QImage::Format_ARGB32_Premultiplied);
    texture.fill(Qt::white);
    {
        QPainter painter(&texture);
        painter.fillRect(QRect(0, 0, check, check), QBrush(Qt::gray));
        painter.fillRect(QRect(check, check, check, check), QBrush(Qt::gray));
    }
    m_background.setTextureImage(texture);
}
