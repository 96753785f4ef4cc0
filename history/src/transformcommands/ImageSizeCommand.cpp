/*
 * Applies and reverts a change of image size and DPI on a whole document. Redo sets the DPI and,
 * if resampling was asked for, clears the selection, scales layers, masks and paths by the
 * recorded transform and sets the new size last. Undo writes back the pixels, places, paths and
 * selection kept in the command data instead of scaling the other way, which would lose detail.
 * Records are numbered from 0 and belong to the document layer one higher.
 */
#include "ImageSizeCommand.h"

#include "ImageSizeCommandData.h"
#include "KLCanvasSteps.h"
#include "KLCommandSupport.h"
#include "KLDocumentLockers.h"
#include "KLLog.h"
#include "KLPathsListModel.h"
#include "KLResample.h"

#include <cmath>

namespace
{
const char* const kImageSizePath = "src\\transformcommands\\imagesizecommand";

using SizeImage = ImageSizeCommandData::Image;

SizeImage SizeResampled(const SizeImage& source, const QTransform& scale, ImageSizeCommandData::ResampleType type)
{
    // The mapped rectangle gives the size of the result: 100 x 50 scaled by 0.5 becomes 50 x 25.
    // The sizes are held at 0 or above before the cast, because a negative int would turn into a
    // huge unsigned one.
    const QRect mapped = scale.mapRect(QRect(0, 0, source.GetWidth(), source.GetHeight()));
    SizeImage result(unsigned(qMax(0, mapped.width())), unsigned(qMax(0, mapped.height())));
    // Any type other than the two named here ends up as bicubic.
    if (type == ImageSizeCommandData::NearestNeighbour)
        NearestNeighbourTransformImage(source, scale, result, QRect());
    else if (type == ImageSizeCommandData::Bilinear)
        BilinearTransformImage(source, scale, result, QRect());
    else
        BicubicTransformImage(source, scale, result, QRect());
    return result;
}

// Scales the layer's image (mask false) or mask (mask true) in place: read
// under the read lock, replaced under the write lock.
void SizeScalePixels(KLDocumentInterface* document, uint index, bool mask, const QTransform& scale,
                     ImageSizeCommandData::ResampleType type)
{
    // The result is built in a local image, so the inner block can end the read lock before the
    // write lock is taken. The two are not held together here.
    SizeImage scaled;
    {
        KLDocumentLayerLockerForRead locker(document, index);
        // Going through a const pointer limits the reading to const accessors.
        const KLDocumentInterface* reader = document;
        const SizeImage* current = mask ? reader->GetMaskImage(index) : reader->GetLayerImage(index);
        if (!current)
            return;
        scaled = SizeResampled(*current, scale, type);
    }
    KLDocumentLayerLockerForWrite locker(document, index);
    // The image is looked up again under the write lock, and nothing is written if it has gone.
    if (SizeImage* target = mask ? document->GetMaskImage(index) : document->GetLayerImage(index))
        *target = scaled;
}

void SizeReplacePixels(KLDocumentInterface* document, uint index, bool mask, const SizeImage& stored)
{
    KLDocumentLayerLockerForWrite locker(document, index);
    if (SizeImage* target = mask ? document->GetMaskImage(index) : document->GetLayerImage(index))
        *target = stored;
}

// What the data kept of one layer, as its getters give it.
struct SizeRecord
{
    SizeImage image;
    SizeImage mask;
    QPoint layerPosition;
    QPoint maskPosition;
    bool hasMask = false;
    QTransform text;
};

// Record position of values (layer index position + 1) scaled: a raster
// layer's pixels resampled, a text layer drawn anew where the scaling puts
// its text, and the mask of any kind resampled.
void SizeScaleLayer(KLDocumentInterface* document, const ImageSizeCommandData& values, unsigned position,
                    const QTransform& scale, ImageSizeCommandData::ResampleType type)
{
    // The record starts with document layer 1, so record 0 describes layer 1.
    const uint index = position + 1;
    SizeRecord record;
    // GetLayerData answers only for raster layers and GetTextLayerData only for text layers, so at
    // most one branch runs. Other kinds fall through to the mask.
    if (values.GetLayerData(position, record.image, record.mask, record.layerPosition, record.maskPosition,
                            record.hasMask))
    {
        // The pixels are taken from the document but the place from the record, so redo relies on
        // the document being in the state that was recorded. An offset of (10, 20) scaled by 0.5
        // becomes (5, 10).
        SizeScalePixels(document, index, false, scale, type);
        document->SetLayerOffset(index, scale.map(record.layerPosition));
    }
    else if (values.GetTextLayerData(position, record.image, record.layerPosition, record.text))
    {
        KLCanvasSteps::DrawTextForCanvasChange(document, index, scale);
    }
    if (values.GetMaskData(position, record.mask, record.maskPosition))
    {
        SizeScalePixels(document, index, true, scale, type);
        document->SetMaskOffset(index, scale.map(record.maskPosition));
    }
}

// Record position of values as it was before the change.
void SizeRestoreLayer(KLDocumentInterface* document, const ImageSizeCommandData& values, unsigned position)
{
    const uint index = position + 1;
    SizeRecord record;
    if (values.GetLayerData(position, record.image, record.mask, record.layerPosition, record.maskPosition,
                            record.hasMask))
    {
        SizeReplacePixels(document, index, false, record.image);
        document->SetLayerOffset(index, record.layerPosition);
    }
    else if (values.GetTextLayerData(position, record.image, record.layerPosition, record.text))
    {
        // Text gets its stored pixels back instead of being drawn again, and its old
        // transformation with them, so that pixels and parameters agree.
        SizeReplacePixels(document, index, false, record.image);
        document->SetLayerOffset(index, record.layerPosition);
        KLCanvasSteps::SetTextTransform(document, index, record.text);
        document->LayerDataChangedExternal(index);
    }
    if (values.GetMaskData(position, record.mask, record.maskPosition))
    {
        SizeReplacePixels(document, index, true, record.mask);
        document->SetMaskOffset(index, record.maskPosition);
    }
}

void SizeScale(KLDocumentInterface* document, const ImageSizeCommandData& values)
{
    // The selection is dropped, not scaled. Undo brings it back from the record.
    document->SetSelectionMask(SizeImage(), QPoint(0, 0));
    const ImageSizeCommandData::ResampleType type = values.GetResampleType();
    const QTransform scale = values.GetRedoTransform();
    for (int position = 0; position < values.GetLayersCount(); ++position)
        SizeScaleLayer(document, values, unsigned(position), scale, type);
    if (KLPathsListModel* model = document->GetPathListModel())
    {
        KLPath path;
        for (int row = 0; row < values.GetPathCount(); ++row)
        {
            // Each path is a copy of the recorded one, so scaling it leaves the record untouched,
            // and repeated redo steps do not add up rounding errors. A row without a record keeps
            // the path it has.
            if (!values.GetPath(unsigned(row), path))
                continue;
            // Only the element list is transformed; the int paired with it stays as it is.
            for (auto& subpath : path)
                TransformPath(subpath.first, scale);
            model->SetPath(row, path);
        }
    }
    document->SetSize(values.GetNewSize());
}

// Everything the data kept, as it was before the change.
void SizeRestore(KLDocumentInterface* document, const ImageSizeCommandData& values)
{
    QPoint offset;
    const SizeImage selection = values.GetSelection(offset);
    document->SetSelectionMask(selection, offset);
    for (int position = 0; position < values.GetLayersCount(); ++position)
        SizeRestoreLayer(document, values, unsigned(position));
    if (KLPathsListModel* model = document->GetPathListModel())
    {
        KLPath path;
        for (int row = 0; row < values.GetPathCount(); ++row)
            if (values.GetPath(unsigned(row), path))
                model->SetPath(row, path);
    }
    document->SetSize(values.GetOldSize());
}

// The checks both steps share; logs and answers null when they fail.
const ImageSizeCommandData* SizeStepData(KeloCommandData* data, KLDocumentInterface* document)
{
    const auto* values = KLCommandSupport::Cast<ImageSizeCommandData>(data);
    if (!values || !document)
    {
        KL_LOG_ERROR(kImageSizePath, QStringLiteral("Error input data."));
        return nullptr;
    }
    return values;
}

int SizeDPI(double dpi)
{
    // The fraction is cut off, not rounded: 299.7 becomes 299.
    return int(std::trunc(dpi));
}
} // namespace

ImageSizeCommand::ImageSizeCommand(KLDocumentInterface* document)
    : m_document(document)
{
}

ImageSizeCommand::~ImageSizeCommand() = default;

void ImageSizeCommand::RedoExecute(KeloCommandData* data)
{
    KLCanvasSteps::WaitCursor cursor;
    const ImageSizeCommandData* values = SizeStepData(data, m_document);
    if (!values)
        return;
    m_document->SetDPI(SizeDPI(values->GetNewDPI()));
    // Without resampling the record holds nothing beyond the DPI values, so there is nothing to
    // scale, and the document state does not move. Undo leaves at the same point.
    if (!values->GetResample())
        return;
    try
    {
        SizeScale(m_document, *values);
    }
    catch (...)
    {
        // A half scaled document would not match what undo puts back, so
        // the kept state returns before the failure is passed on.
        KLCommandSupport::LogCurrentException(kImageSizePath);
        m_document->SetDPI(SizeDPI(values->GetOldDPI()));
        SizeRestore(m_document, *values);
        throw;
    }
    // Reached only after a complete scaling, since the handler above throws again.
    KLCommandSupport::MoveState(m_document, 1);
}

void ImageSizeCommand::UndoExecute(KeloCommandData* data)
{
    KLCanvasSteps::WaitCursor cursor;
    const ImageSizeCommandData* values = SizeStepData(data, m_document);
    if (!values)
        return;
    m_document->SetDPI(SizeDPI(values->GetOldDPI()));
    if (!values->GetResample())
        return;
    KLCommandSupport::Logged(kImageSizePath, [&] { SizeRestore(m_document, *values); });
    KLCommandSupport::MoveState(m_document, -1);
}
