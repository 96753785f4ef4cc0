#include "CropCommand.h"

#include "CropCommandData.h"
#include "KLBlendModes.h"
#include "KLCanvasSteps.h"
#include "KLCompositing.h"
#include "KLDocumentLockers.h"
#include "KLLayerOpsSupport.h"
#include "KLLog.h"
#include "KLPathsListModel.h"
#include "KLResample.h"

#include <cmath>

namespace
{
const char* const kCropCommandPath = "src\\layerchangecommands\\cropcommand";

using CropImage = KLDocumentInterface::Image;

struct CropRedo
{
    QTransform transform;
    QSize size;
    bool keep = false;
    bool smooth = false;
};

struct CropPlaced
{
    CropImage image;
    QPointF position;
};

// Checks shared by both steps; logs and answers null when they fail.
const CropCommandData* CropStepData(KeloCommandData* data, KLDocumentInterface* document)
{
    if (!data || data->GetDataType() != CropCommandData::DataType)
    {
        KL_LOG_ERROR(kCropCommandPath, QStringLiteral("Error to read data."));
        return nullptr;
    }
    if (!document)
    {
        KL_LOG_ERROR(kCropCommandPath, QStringLiteral("Error."));
        return nullptr;
    }
    return static_cast<const CropCommandData*>(data);
}

bool CropValidSize(const QSize& size)
{
    return size.width() >= 0 && size.height() >= 0;
}

// True when transform moves by whole pixels and does nothing else, so that
// each sampled pixel is the source pixel itself.
bool CropWholeTranslation(const QTransform& transform)
{
    const double largest = double(KLDocumentInterface::MAX_DOC_DIMENSION) * 4;
    return transform.type() <= QTransform::TxTranslate && std::trunc(transform.dx()) == transform.dx() &&
           std::trunc(transform.dy()) == transform.dy() && std::abs(transform.dx()) <= largest &&
           std::abs(transform.dy()) <= largest;
}

// The pixels of source inside region as a new image, as PartOf makes them:
// when region starts on a tile corner, the tiles that lie wholly inside it
// are shared with source and only the partial tiles of its right and bottom
// edges are copied row by row.
CropImage CropTranslatedPart(const CropImage& source, const QRect& region)
{
    constexpr int tileWidth = 128;
    constexpr int tileHeight = 128;
    if (region.x() % tileWidth != 0 || region.y() % tileHeight != 0)
        return KLCanvasSteps::PartOf(source, region);
    CropImage part(unsigned(region.width()), unsigned(region.height()));
    const int across = region.width() / tileWidth;
    const int down = region.height() / tileHeight;
    part.SetTiles(source, QRect(region.x() / tileWidth, region.y() / tileHeight, across, down), QPoint(0, 0));
    const QRect right(across * tileWidth, 0, region.width() - across * tileWidth, region.height());
    const QRect bottom(0, down * tileHeight, across * tileWidth, region.height() - down * tileHeight);
    for (const QRect& rest : {right, bottom})
    {
        if (!rest.isEmpty())
            BlendOn(source, rest.translated(region.topLeft()), KLBlendMode::Source, part, rest, 1.0, false);
    }
    return part;
}

// source, lying at origin in the old document, mapped into the new one.
// Masks move by whole pixels inside their new bounds (wholeOffsets), layer
// images by the exact offsets. Cut to the canvas unless kept whole: what
// lies outside it (or is rounded away) leaves an empty image.
CropPlaced CropResample(const CropImage& source, const QPoint& origin, const CropRedo& redo, quint32 fill,
                        bool wholeOffsets)
{
    const QSizeF size(source.GetWidth(), source.GetHeight());
    const QRectF placed = redo.transform.mapRect(QRectF(QPointF(origin), size));
    // A move by whole pixels samples every pixel at its own place: the
    // mapped image is the source's pixels, so they are copied (or their
    // tiles shared) instead of sampled.
    const bool translated = CropWholeTranslation(redo.transform);
    CropImage mapped;
    if (!translated)
    {
        const QRectF bounds = redo.transform.mapRect(QRectF(QPointF(0, 0), size));
        mapped = KLCanvasSteps::NewMappedImage(bounds, fill);
        const QTransform shift = wholeOffsets ? QTransform::fromTranslate(qRound(-bounds.x()), qRound(-bounds.y()))
                                              : QTransform::fromTranslate(-bounds.x(), -bounds.y());
        if (redo.smooth)
            BicubicTransformImage(source, redo.transform * shift, mapped, QRect());
        else
            NearestNeighbourTransformImage(source, redo.transform * shift, mapped, QRect());
    }
    const QRect whole = translated ? source.GetRect() : mapped.GetRect();
    if (redo.keep)
        return {translated ? CropTranslatedPart(source, whole) : mapped, placed.topLeft()};
    const QRectF overlap = placed & QRectF(0, 0, redo.size.width(), redo.size.height());
    const QRect region =
        QRectF(overlap.x() - placed.x(), overlap.y() - placed.y(), overlap.width(), overlap.height()).toRect()
        & whole;
    if (region.isEmpty() || overlap.isEmpty())
        return {CropImage(), overlap.topLeft()};
    if (translated)
        return {CropTranslatedPart(source, region), overlap.topLeft()};
    if (region == whole)
        return {mapped, overlap.topLeft()};
    return {KLCanvasSteps::PartOf(mapped, region), overlap.topLeft()};
}

void CropLayer(KLDocumentInterface* document, const CropCommandData& values, uint index, const CropRedo& redo)
{
    // The document's getters take the layer's lock themselves, so they are
    // read before the write lock is taken.
    const QPoint origin = document->GetLayerOffset(index).topLeft();
    const int type = document->GetLayerType(index);
    if (type == KLDocumentInterface::RasterLayer)
    {
        KLDocumentLayerLockerForWrite locker(document, index);
        if (CropImage* image = document->GetLayerImage(index))
        {
            const CropPlaced placed = CropResample(*image, origin, redo, 0, false);
            *image = placed.image;
            locker.Unlock();
            document->SetLayerOffset(index, placed.position.toPoint());
        }
    }
    QRect layerRect;
    QTransform layerTransform;
    QTransform fullTransform;
    bool hasMask = false;
    QRect maskRect;
    CropImage maskImage;
    if (type == KLDocumentInterface::TextLayer
        && values.GetUndoLayerData(index, layerRect, layerTransform, fullTransform, hasMask, maskRect, maskImage))
        KLCanvasSteps::DrawTextForCanvasChange(document, index, redo.transform);
    if (document->HasMask(index))
    {
        const QPoint maskOrigin = document->GetMaskOffset(index).topLeft();
        bool maskType = true;
        document->GetMaskType(index, maskType);
        KLDocumentLayerLockerForWrite locker(document, index);
        if (CropImage* mask = document->GetMaskImage(index))
        {
            const CropPlaced placed = CropResample(*mask, maskOrigin, redo, maskType ? 0xFF000000u : 0u, true);
            *mask = placed.image;
            locker.Unlock();
            document->SetMaskOffset(index, placed.position.toPoint());
        }
    }
    document->LayerDataChangedExternal(index);
}

// Puts back the mask of a record that has one.
void CropRestoreMask(KLDocumentInterface* document, uint index, const QRect& maskRect, const CropImage& maskImage)
{
    {
        KLDocumentLayerLockerForWrite locker(document, index);
        if (CropImage* mask = document->GetMaskImage(index))
            *mask = maskImage;
    }
    document->SetMaskOffset(index, maskRect.topLeft());
}

void CropRestoreLayer(KLDocumentInterface* document, const CropCommandData& values, uint index)
{
    QRect layerRect;
    CropImage layerImage;
    QTransform layerTransform;
    QTransform fullTransform;
    bool hasMask = false;
    QRect maskRect;
    CropImage maskImage;
    if (document->GetLayerType(index) == KLDocumentInterface::RasterLayer
        && values.GetUndoLayerData(index, layerRect, layerImage, hasMask, maskRect, maskImage))
    {
        {
            KLDocumentLayerLockerForWrite locker(document, index);
            if (CropImage* image = document->GetLayerImage(index))
                *image = layerImage;
            CropImage* mask = hasMask ? document->GetMaskImage(index) : nullptr;
            if (mask)
                *mask = maskImage;
        }
        if (hasMask)
            document->SetLayerAndMaskOffset(index, layerRect.topLeft(), maskRect.topLeft());
        else
            document->SetLayerOffset(index, layerRect.topLeft());
        document->LayerDataChangedExternal(index);
    }
    else if (document->GetLayerType(index) == KLDocumentInterface::AdjustmentLayer
             && values.GetUndoLayerData(index, hasMask, maskRect, maskImage))
    {
        if (hasMask)
        {
            CropRestoreMask(document, index, maskRect, maskImage);
            document->LayerDataChangedExternal(index);
        }
    }
    else if (document->GetLayerType(index) == KLDocumentInterface::TextLayer
             && values.GetUndoLayerData(index, layerRect, layerTransform, fullTransform, hasMask, maskRect,
                                        maskImage))
    {
        document->SetLayerOffset(index, layerRect.topLeft());
        KLCanvasSteps::SetTextTransform(document, index, layerTransform);
        KLLayerOps::RenderTextLayer(document, index);
        if (hasMask)
        {
            CropRestoreMask(document, index, maskRect, maskImage);
            document->LayerDataChangedExternal(index);
        }
    }
}

// Every stored path, mapped through transform, as the model's path of its
// row; the stored paths are those before the crop.
void CropSetPaths(KLDocumentInterface* document, const CropCommandData& values, const QTransform& transform)
{
    KLPathsListModel* model = document->GetPathListModel();
    QList<KLPath> paths;
    if (!model || !values.GetUndoPathList(paths))
        return;
    for (int row = 0; row < paths.size(); ++row)
    {
        KLPath path = paths.at(row);
        for (auto& subpath : path)
            TransformPath(subpath.first, transform);
        model->SetPath(row, path);
    }
}

void CropLogAndRethrow()
{
    try
    {
        throw;
    }
    catch (const std::exception& e)
    {
        KL_LOG_EXCEPTION(kCropCommandPath, e);
        throw;
    }
    catch (...)
    {
        KL_LOG_UNKNOWN_EXCEPTION(kCropCommandPath);
        throw;
    }
}

void CropSetCanvas(KLDocumentInterface* document, const CropCommandData& values)
{
    QSize size;
    if (values.GetUndoCanvasSize(size) && CropValidSize(size))
        document->SetSize(size);
}
} // namespace

CropCommand::CropCommand(KLDocumentInterface* document)
    : m_document(document)
{
}

CropCommand::~CropCommand() = default;

void CropCommand::RedoExecute(KeloCommandData* data)
{
    const CropCommandData* values = CropStepData(data, m_document);
    if (!values)
        return;
    CropRedo redo;
    // An empty record or a size that no canvas can have changes nothing.
    if (!values->GetRedoData(redo.transform, redo.size, redo.keep, redo.smooth) || !CropValidSize(redo.size))
    {
        KL_LOG_ERROR(kCropCommandPath, QStringLiteral("Internal error."));
        return;
    }
    const QList<unsigned int> indexes = values->GetIndexes();
    int done = 0;
    try
    {
        m_document->SetSize(redo.size);
        for (; done < indexes.size(); ++done)
            CropLayer(m_document, *values, indexes.at(done), redo);
        CropSetPaths(m_document, *values, redo.transform);
    }
    catch (...)
    {
        // Everything goes back to the stored state, so a failed push leaves
        // the document as it was.
        CropSetCanvas(m_document, *values);
        for (int index = 0; index <= done && index < indexes.size(); ++index)
            CropRestoreLayer(m_document, *values, indexes.at(index));
        CropSetPaths(m_document, *values, QTransform());
        m_document->Recompose(QRect());
        CropLogAndRethrow();
    }
    m_document->SetDocumentState(m_document->GetDocumentState() + 1);
    m_document->Recompose(QRect());
}

void CropCommand::UndoExecute(KeloCommandData* data)
{
    const CropCommandData* values = CropStepData(data, m_document);
    QSize size;
    // An empty record changed nothing at redo, so there is nothing to undo.
    if (!values || !values->GetUndoCanvasSize(size))
        return;
    CropSetCanvas(m_document, *values);
    for (unsigned int index : values->GetIndexes())
        CropRestoreLayer(m_document, *values, index);
    CropSetPaths(m_document, *values, QTransform());
    m_document->SetDocumentState(m_document->GetDocumentState() - 1);
    m_document->Recompose(QRect());
}
