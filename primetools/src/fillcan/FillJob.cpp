// The fill can's jobs: find the region around the seed in a document-sized
// copy of what is sampled, soften it, clip it to the selection, paint it with
// the brush and compose it onto a copy of the target's pixels. The document
// is only read; the undo step writes the result on the GUI thread.

#include "FillCan_p.h"

#include "KLCompositing.h"
#include "KLDocumentInterface.h"
#include "KLDocumentLockers.h"
#include "KLDrawHelpers.h"
#include "KLFloodFillHelper.h"
#include "KLImageConvoluteAlpha.h"
#include "KLLog.h"

#include <QtGui/QPainterPath>

#include <stdexcept>

namespace
{
using FillImage = FillJobResult::Image;

const char* const kFillJobLogPath = "src\\fillcan\\FillCan_p";

// Opaque black: what the region search writes, and the background of a mask
// of the set type.
const KLRGBA32i kFillMark(0xFF000000u);

constexpr unsigned kFillCopyMode = 3;
constexpr unsigned kFillSourceInMode = 5;
constexpr unsigned kFillKeepByAlphaMode = 6;
constexpr unsigned kFillMaskPaintMode = 64;

// The softening kernel of the antialiasing. The convolution keeps only its
// address, so it lives as long as the program.
constexpr double kFillSoftKernel[25] = {
    1 / 60.0, 1 / 60.0, 1 / 60.0,  1 / 60.0, 1 / 60.0, //
    1 / 60.0, 4 / 60.0, 4 / 60.0,  4 / 60.0, 1 / 60.0, //
    1 / 60.0, 4 / 60.0, 12 / 60.0, 4 / 60.0, 1 / 60.0, //
    1 / 60.0, 4 / 60.0, 4 / 60.0,  4 / 60.0, 1 / 60.0, //
    1 / 60.0, 1 / 60.0, 1 / 60.0,  1 / 60.0, 1 / 60.0};

// The compositing mode of each entry of the blend list.
unsigned FillBlendModeOf(int blendIndex)
{
    static const unsigned modes[13] = {0, 13, 14, 15, 22, 23, 17, 16, 21, 20, 18, 19, 12};
    return blendIndex >= 0 && blendIndex < 13 ? modes[blendIndex] : 0;
}

KLRGBA32i FillPixel(int b, int g, int r, int a)
{
    KLRGBA32i pixel;
    pixel.b = quint8(b);
    pixel.g = quint8(g);
    pixel.r = quint8(r);
    pixel.a = quint8(a);
    return pixel;
}

// One tolerance per channel. Sampling a mask compares the mask value alone.
KLRGBA32i FillTolerance(const FillJobData& data, bool sampleIsMask)
{
    const int t = qBound(0, data.tolerance, 255);
    if (sampleIsMask)
        return FillPixel(255, 255, 255, t);
    return FillPixel(t, t, t, data.ignoreTransparency ? 255 : t);
}

// The part of the image inside rect as an image of its own; an empty rect
// gives an empty image, the whole image shares its tiles.
FillImage FillCut(const FillImage& image, const QRect& rect)
{
    if (rect.isEmpty())
        return FillImage();
    if (rect == image.GetRect())
        return image;
    return image.Copy(rect);
}

// The pixels of the layer (or its mask) of index, with their rectangle.
struct FillSource
{
    const FillImage* image = nullptr;
    QRect rect;
};

FillSource FillSourceOf(const KLDocumentInterface* document, uint index, bool mask)
{
    FillSource source;
    source.rect = mask ? document->GetMaskOffset(index) : document->GetLayerOffset(index);
    source.image = mask ? document->GetMaskImage(index) : document->GetLayerImage(index);
    return source;
}

// The region found around the seed, as painted coverage: region holds the
// mark (alpha = coverage) within rect; its pixel (0, 0) lies at origin.
struct FillRegion
{
    FillImage image;
    QRect rect;
    QPoint origin;
};

FillRegion FillFindRegion(KLDocumentInterface* document, const FillJobData& data, bool maskJob)
{
    const QRect documentRect(QPoint(0, 0), document->GetSize());
    const uint sampled = data.allLayers ? 0u : uint(data.layerIndex);
    const bool sampleIsMask = maskJob && sampled != 0;
    FillImage sample;
    QRect sampleRect;
    {
        KLDocumentLayerLockerForRead locker(document, sampled);
        const FillSource source = FillSourceOf(document, sampled, sampleIsMask);
        if (!source.image)
            throw std::invalid_argument("The sampled layer has no pixels.");
        sampleRect = source.rect;
        bool background = false;
        if (sampleIsMask)
            document->GetMaskType(sampled, background);
        if (!background && sampleRect == documentRect && source.image->GetSize() == documentRect.size())
        {
            // Shared tiles: the search only reads the sample.
            sample = *source.image;
        }
        else
        {
            sample = FillImage(unsigned(documentRect.width()), unsigned(documentRect.height()));
            if (background)
                sample.Fill(kFillMark);
            BlendOn(*source.image, source.image->GetRect(), kFillCopyMode, sample,
                    QRect(sampleRect.topLeft(), source.image->GetSize()), 1.0, false);
        }
    }
    FillRegion region;
    region.image = FillImage(unsigned(documentRect.width()), unsigned(documentRect.height()));
    const KLRGBA32i tolerance = FillTolerance(data, sampleIsMask);
    const bool found = data.contiguous
                           ? KLFloodFillHelper::FloodFill(sample, region.image, data.seed, tolerance, kFillMark,
                                                          &region.rect)
                           : KLFloodFillHelper::ColorRangeFill(sample, region.image, data.seed, tolerance, kFillMark,
                                                               &region.rect);
    if (!found)
        throw std::out_of_range("The fill seed lies outside the image.");
    // Only the region is needed from here on.
    sample = FillImage();
    // Started inside what is sampled, the later passes work on the region's
    // rectangle only; started outside it, the region stays document-sized so
    // that a pattern starts at the document's origin.
    if ((sampleRect & documentRect).contains(data.seed) && region.rect != region.image.GetRect())
    {
        region.image = region.image.Copy(region.rect);
        region.origin = region.rect.topLeft();
        region.rect.moveTopLeft(QPoint(0, 0));
    }
    return region;
}

// Keeps the region in proportion to the selection and within its rectangle.
// The selection is read under its own lock: the GUI thread may change it.
void FillClipToSelection(KLDocumentInterface* document, FillRegion& region)
{
    FillImage selection;
    QRect selectionRect;
    {
        KLDocumentSelectionLockerForRead locker(document);
        if (!document->HasSelection())
            return;
        selection = document->GetSelectionMask();
        selectionRect = document->GetSelectionGeometry();
    }
    const QPoint shift = region.origin - selectionRect.topLeft();
    BlendOn(selection, region.rect.translated(shift), kFillKeepByAlphaMode, region.image, region.rect, 1.0, false);
    region.rect &= selection.GetRect().translated(-shift);
}

FillJobResult FillRun(const FillJobData& data, bool maskJob)
{
    KLDocumentInterface* document = data.document;
    if (!document)
        throw std::invalid_argument("The fill has no document.");
    FillRegion region = FillFindRegion(document, data, maskJob);
    if (data.antialiasing)
        KLImageConvoluteAlpha(kFillSoftKernel, QSize(5, 5))(region.image);
    FillClipToSelection(document, region);

    QPainterPath everything;
    everything.addRect(QRectF(0, 0, region.image.GetWidth(), region.image.GetHeight()));
    FillPath(region.image, int(kFillSourceInMode), everything, data.brush);

    FillJobResult result;
    result.isMask = maskJob;
    result.layerIndex = data.layerIndex;
    const uint index = uint(data.layerIndex);
    const QRect fillRect = region.rect.isEmpty() ? QRect() : region.rect.translated(region.origin);
    KLDocumentLayerLockerForRead locker(document, index);
    const FillSource target = FillSourceOf(document, index, maskJob);
    if (!target.image)
        throw std::invalid_argument("The fill target has no pixels.");
    const QRect overlap = target.rect & fillRect;
    result.undoImage = FillCut(*target.image, overlap.translated(-target.rect.topLeft()));
    result.undoGeometry = target.rect;
    result.redoGeometry = fillRect;
    if (fillRect.isEmpty())
        return result;
    if (overlap == fillRect)
    {
        // Copy-on-write: the composition below detaches what it changes.
        result.redoImage = result.undoImage;
    }
    else
    {
        result.redoImage = FillImage(unsigned(fillRect.width()), unsigned(fillRect.height()));
        if (maskJob && data.maskType)
            result.redoImage.Fill(kFillMark);
        if (!overlap.isEmpty())
            BlendOn(result.undoImage, result.undoImage.GetRect(), kFillCopyMode, result.redoImage,
                    overlap.translated(-fillRect.topLeft()), 1.0, false);
    }
    BlendOn(region.image, region.rect, maskJob ? kFillMaskPaintMode : FillBlendModeOf(data.blendIndex),
            result.redoImage, result.redoImage.GetRect(), data.opacity, false);
    return result;
}
} // namespace

FillJobResult FillCanPrivate::FillLayerJob(const FillJobData& data) const
{
    try
    {
        return FillRun(data, false);
    }
    catch (const std::exception& e)
    {
        KL_LOG_EXCEPTION(kFillJobLogPath, e);
        FillJobResult failed;
        failed.error = 1;
        return failed;
    }
    catch (...)
    {
        KL_LOG_UNKNOWN_EXCEPTION(kFillJobLogPath);
        FillJobResult failed;
        failed.error = 2;
        return failed;
    }
}

FillJobResult FillCanPrivate::FillMaskJob(const FillJobData& data) const
{
    try
    {
        return FillRun(data, true);
    }
    catch (const std::exception& e)
    {
        KL_LOG_EXCEPTION(kFillJobLogPath, e);
        FillJobResult failed;
        failed.isMask = true;
        failed.error = 1;
        return failed;
    }
    catch (...)
    {
        KL_LOG_UNKNOWN_EXCEPTION(kFillJobLogPath);
        FillJobResult failed;
        failed.isMask = true;
        failed.error = 2;
        return failed;
    }
}
