// The native reader's block handlers: layers with their masks, the
// selection, channels, paths and colour samples into the document.
#include "VNInternalReadProcessor.h"

#include "KLColorSampleModel.h"
#include "KLDocumentInterface.h"
#include "KLDocumentLockers.h"
#include "KLImageHelper.h"
#include "KLLog.h"
#include "KLPathElementStream.h"
#include "KLPathsListModel.h"
#include "VNAdjustment.h"
#include "VNAdjustmentManager.h"
#include "VNInternalFormat.h"
#include "VNInternalReadProcessorPrivate.h"
#include "VNInternalReadRanges.h"

#include <QtCore/QDataStream>
#include <QtGui/QBrush>
#include <QtGui/QFont>
#include <QtGui/QTransform>

namespace
{
// Status for a layer or channel that the document would not take, kept apart from damage in the
// file.
constexpr int ReadBlocksRefused = 256;
// The stream form of one path node and of a subpath's node count and
// logical operation.
constexpr quint64 ReadBlocksNodeBytes = 56;
// Four bytes for the node count and four for the operation.
constexpr quint64 ReadBlocksSubpathBytes = 8;

// The outcome decides how the path block goes on: a path cut short is inserted with a warning,
// while a damaged one fails the block.
enum class ReadBlocksPathResult
{
    Whole,
    CutShort,
    Damaged
};

// The subpaths of a path data stream. Counts are checked against the bytes
// that remain, and a stream cut short keeps the subpaths read whole. Damaged
// for a node out of range.
ReadBlocksPathResult ReadBlocksPath(const QByteArray& data, KLPath& path)
{
    QDataStream stream(data);
    // The version is pinned because the encoding of streamed types depends on it, whatever Qt the
    // program runs with.
    stream.setVersion(QDataStream::Qt_5_15);
    quint32 count = 0;
    stream >> count;
    if (stream.status() != QDataStream::Ok)
        return ReadBlocksPathResult::CutShort;
    for (quint32 i = 0; i < count; ++i)
    {
        quint32 nodes = 0;
        stream >> nodes;
        // Checked before the reserve below, so that a false count cannot ask for a huge
        // allocation. The count itself is already read, hence the minus 4: a subpath of 3 nodes
        // needs 3 * 56 + 8 - 4 = 172 more bytes. The 64-bit product keeps a large count from
        // wrapping round to a small number.
        if (stream.status() != QDataStream::Ok ||
            quint64(nodes) * ReadBlocksNodeBytes + ReadBlocksSubpathBytes - 4 > VNInternalRead::BytesLeft(stream.device()))
            return ReadBlocksPathResult::CutShort;
        KLPathNodes subpath;
        subpath.reserve(int(nodes));
        for (quint32 n = 0; n < nodes; ++n)
        {
            KLPathElement element;
            stream >> element;
            // Running past the end is not damage. The stream keeps that status, so the check after
            // the operation catches it and the subpath is dropped.
            if (stream.status() == QDataStream::ReadCorruptData ||
                (stream.status() == QDataStream::Ok && !VNInternalReadRanges::IsPathNode(element)))
                return ReadBlocksPathResult::Damaged;
            subpath.append(element);
        }
        qint32 operation = 0;
        stream >> operation;
        if (stream.status() != QDataStream::Ok)
            return ReadBlocksPathResult::CutShort;
        // Appended only once its nodes and its operation are in, which is why a cut stream still
        // leaves whole subpaths in the path.
        path.append(qMakePair(subpath, int(operation)));
    }
    return ReadBlocksPathResult::Whole;
}
} // namespace

// Draws the text layer from its current attributes and tells whether a picture came of it. Blank
// text may draw nothing and still counts as done, so false means that visible text gave an empty
// picture.
bool VNInternalRead::DrawText(KLDocumentInterface* document, uint index)
{
    KLImageHelper helper;
    helper.InitHelper(document, index);
    helper.SetRenderMode(document->GetTextLayerRenderMode(index));
    QTransform result;
    helper.drawImage(document, index, QTransform(), result, false, false);
    return helper.GetLastImage().GetWidth() > 0 || document->GetLayerText(index).trimmed().isEmpty();
}

// Adds one layer from the block at the device's position. The content and mask offsets in the
// header count from p, the position just after that header. False stands for damage or a refusal
// by the document; a layer that is merely left out gives a warning and true, so the rest of the
// file still opens.
bool VNInternalReadProcessor::ReadLayerBlock(QIODevice* device)
{
    VNInternalLayerHeader layer;
    if (!layer.Read(device) || !VNInternalReadRanges::IsLayer(layer))
        return d->Damaged("Read layer error.");
    const quint64 p = quint64(device->pos());
    const QString name = layer.GetName();
    if (layer.GetContentRecordSize() == 0)
    {
        d->Warn(QStringLiteral("Layer \"%1\" has no content; it is left out.").arg(name));
        return d->SkipBlockRest(device, p, layer.GetPayloadSize(), "Read layer error.");
    }
    if (!VNInternalRead::SeekTo(device, p, layer.GetContentRecordOffset()))
        return d->Damaged("Read layer error.");
    KLDocumentInterface* document = d->document;
    // The count before the insertion is the index of the new layer: with 3 layers present, this
    // one becomes number 3.
    const uint index = document->GetLayersCount();
    switch (layer.GetKind())
    {
    case quint16(VNInternalLayerKind::Raster): {
        VNInternalRasterHeader raster;
        if (!raster.Read(device) || !VNInternalReadRanges::IsPosition(raster.GetX(), raster.GetY()))
            return d->Damaged("Read raster header error.");
        Image image;
        // No data means an empty picture, and the layer is added all the same. The data offset
        // counts from the end of the raster header, not from p.
        if (raster.GetDataSize() != 0 &&
            (!VNInternalRead::SeekTo(device, quint64(device->pos()), raster.GetDataOffset()) ||
             !ReadRasterData(device, image, raster.GetDataSize())))
            return d->Damaged("Read layer raster error.");
        const QPoint position(raster.GetX(), raster.GetY());
        bool added = false;
        // The name alone does not make a background: a layer called this at index 2 is added as an
        // ordinary one.
        if (index == 1 && name == QLatin1String("Background layer"))
        {
            added = document->AddBackgroundLayer(image);
            // AddBackgroundLayer takes no position, so the offset follows separately.
            if (added)
                document->SetLayerOffset(index, position);
        }
        else
        {
            added = document->AddLayer(name, image, position, layer.GetBlendMode(), layer.GetOpacity(), index);
        }
        if (!added)
        {
            KL_LOG_ERROR(d->LogSource, QStringLiteral("Create layer error."));
            d->Fail(ReadBlocksRefused);
            return false;
        }
        break;
    }
    case quint16(VNInternalLayerKind::Text): {
        VNInternalTextHeader text;
        if (!text.Read(device) || !VNInternalReadRanges::IsText(text))
            return d->Damaged("Read text header error.");
        if (!document->CreateTextLayer(name, index))
        {
            KL_LOG_ERROR(d->LogSource, QStringLiteral("Create layer error."));
            d->Fail(ReadBlocksRefused);
            return false;
        }
        document->SetLayerOffset(index, QPoint(text.GetX(), text.GetY()));
        document->SetTextLayerStyle(index, text.GetWarpStyle());
        // The file counts render modes from 0 and the document from 1, so a stored 0 becomes 1.
        document->SetTextLayerRenderMode(index, int(text.GetRenderMode()) + 1);
        document->SetTextLayerOrientation(index, text.GetWarpOrientation() != 0);
        document->SetTextLayerHDistortion(index, text.GetHDistortion());
        document->SetTextLayerVDistortion(index, text.GetVDistortion());
        document->SetTextLayerBend(index, text.GetBend());
        QFont font(text.GetFontFamily(), text.GetPointSize(), text.GetFontWeight(), false);
        // Bit 0 of the flags is italic and bit 1 underline; flags of 3 give both. The
        // constructor's own italic argument stays false for that reason.
        font.setStyle((text.GetFontFlags() & 1) != 0 ? QFont::StyleItalic : QFont::StyleNormal);
        font.setUnderline((text.GetFontFlags() & 2) != 0);
        document->SetLayerFont(index, font);
        document->SetLayerBrush(index, QBrush(QColor(QRgb(text.GetColor()))));
        document->SetLayerText(index, text.GetText());
        document->SetTextLayerTransformation(index, text.GetTransformation());
        document->SetTextLayerOffset(index, QPoint(text.GetTextX(), text.GetTextY()));
        // Drawn last, since the picture depends on the font, brush, text and warp set above. A
        // failure costs only the picture: the layer stays in the document with its text.
        if (!VNInternalRead::DrawText(document, index))
            d->Warn(QStringLiteral("Text layer \"%1\" is too large to draw; it opens empty.").arg(name));
        break;
    }
    case quint16(VNInternalLayerKind::Adjustment): {
        VNInternalAdjustmentHeader record;
        if (!record.Read(device))
            return d->Damaged("Read adjustment header error.");
        VNAdjustmentManager* manager = VNAdjustmentManager::GetInstance();
        VNAdjustment* adjustment = manager ? manager->GetAdjustment(record.GetAdjustmentID()) : nullptr;
        if (!adjustment)
        {
            KL_LOG_ERROR(d->LogSource,
                         QStringLiteral("Adjustment is not exists UID\"%1\"").arg(record.GetAdjustmentID()));
            d->Warn(QStringLiteral("Adjustment layer \"%1\" names an unknown adjustment; it is left out.").arg(name));
            break;
        }
        bool created = false;
        const auto create = [&] {
            // The new layer refers to the manager's adjustment object. Its own parameters are
            // filed there under the identifier that the document gives for the layer, and layers
            // stored without parameters skip that step.
            created = document->CreateAdjustmentLayer(name, index, adjustment);
            QString session;
            if (!record.GetParameters().isEmpty() && document->GetAdjustmentUID(index, session))
                adjustment->SetSessionData(session, record.GetParameters());
        };
        // The layer is created through InThreadOf, which also gets the cancel test. Giving up here
        // is not reported as damage; RunJob learns of a cancel from IsCancelled.
        if (!VNInternalRead::InThreadOf(document, create, [this] { return IsCancelled(); }))
            return true;
        if (!created)
            d->Warn(QStringLiteral("Adjustment layer \"%1\" was refused; it is left out.").arg(name));
        break;
    }
    default:
        d->Warn(QStringLiteral("Layer \"%1\" is of unknown kind %2; it is left out.").arg(name).arg(layer.GetKind()));
        break;
    }
    // AddLayer has already been given the blend mode and opacity, but the background, text and
    // adjustment layers are created without them.
    document->SetBlendingMode(index, layer.GetBlendMode());
    document->SetOpacity(index, layer.GetOpacity());
    document->SetLockFlags(index, layer.GetLockFlags());
    document->SetVisible(index, layer.GetVisible() != 0);
    if (layer.GetMaskRecordSize() != 0)
    {
        VNInternalMaskHeader mask;
        // Sought from p again, so it does not matter where reading the content left the device.
        if (!VNInternalRead::SeekTo(device, p, layer.GetMaskRecordOffset()) || !mask.Read(device) ||
            !VNInternalReadRanges::IsPosition(mask.GetX(), mask.GetY()))
            return d->Damaged("Read mask header error.");
        Image image;
        if (mask.GetDataSize() != 0 &&
            (!VNInternalRead::SeekTo(device, quint64(device->pos()), mask.GetDataOffset()) ||
             !ReadRasterData(device, image, mask.GetDataSize())))
            return d->Damaged("Read mask raster error.");
        // The document refuses the mask of a layer left out, among others.
        if (!document->CreateMask(index, image, mask.GetType() != 0))
            d->Warn(QStringLiteral("The mask of layer \"%1\" is left out.").arg(name));
        document->SetMaskLinked(index, mask.GetLinked() != 0);
        document->SetMaskEnabled(index, mask.GetEnabled() != 0);
        document->SetMaskOffset(index, QPoint(mask.GetX(), mask.GetY()));
    }
    // Moves on by the payload size counted from p, however much of it the content and mask used,
    // so that the next block is read from its own start.
    return d->SkipBlockRest(device, p, layer.GetPayloadSize(), "Read layer error.");
}

bool VNInternalReadProcessor::ReadChannelBlock(QIODevice* device)
{
    VNInternalChannelHeader record;
    if (!record.Read(device) || !VNInternalReadRanges::IsPosition(record.GetX(), record.GetY()))
        return d->Damaged("Read channel error.");
    const quint64 p = quint64(device->pos());
    Image image;
    // Channel data follows its header directly; unlike a selection, the record has no data offset
    // to seek to.
    if (record.GetDataSize() != 0 && !ReadRasterData(device, image, record.GetDataSize()))
        return d->Damaged("Read channel raster error.");
    // Taken before the channel is added, since the old count is the index of the new channel.
    const int channel = d->document->GetChannelsCount();
    if (!d->document->AddChannel(record.GetName(), image))
    {
        KL_LOG_ERROR(d->LogSource, QStringLiteral("Unexcpected error."));
        d->Fail(ReadBlocksRefused);
        return false;
    }
    d->document->SetChannelOffset(uint(channel), QPoint(record.GetX(), record.GetY()));
    return d->SkipBlockRest(device, p, record.GetPayloadSize(), "Read channel error.");
}

bool VNInternalReadProcessor::ReadSelectionBlock(QIODevice* device)
{
    VNInternalSelectionHeader record;
    if (!record.Read(device) || !VNInternalReadRanges::IsPosition(record.GetX(), record.GetY()))
        return d->Damaged("Read selection error.");
    const quint64 p = quint64(device->pos());
    // A record without data leaves the document's selection as it is, position included.
    if (record.GetDataSize() != 0)
    {
        // Decoded aside and put in place whole, so that no one sees a half
        // decoded selection of a shown document.
        Image mask;
        if (!VNInternalRead::SeekTo(device, p, record.GetDataOffset()) ||
            !ReadRasterData(device, mask, record.GetDataSize()))
            return d->Damaged("Read selection raster error.");
        {
            // The write lock spans only the assignment. It is released by the inner scope before
            // EndEditSelection and MoveToSelection are called.
            KLDocumentSelectionLockerForWrite locker(d->document);
            d->document->BeginEditSelection() = mask;
        }
        d->document->EndEditSelection();
        // The decoded mask carries no position of its own, so the stored one is applied after the
        // edit has ended.
        d->document->MoveToSelection(QPoint(record.GetX(), record.GetY()));
    }
    return d->SkipBlockRest(device, p, record.GetPayloadSize(), "Read selection error.");
}

bool VNInternalReadProcessor::ReadPathBlock(QIODevice* device)
{
    VNInternalPathHeader record;
    if (!record.Read(device))
        return d->Damaged("Read path error.");
    KLPathsListModel* model = d->document->GetPathListModel();
    KLPath path;
    const ReadBlocksPathResult read = ReadBlocksPath(record.GetPathData(), path);
    // Tested before the model, so a node out of range fails the read even for a document that
    // holds no paths.
    if (read == ReadBlocksPathResult::Damaged)
        return d->Damaged("Read path error.");
    if (!model)
        d->Warn(QStringLiteral("Path \"%1\" is left out: the document holds no paths.").arg(record.GetName()));
    else
    {
        if (read == ReadBlocksPathResult::CutShort)
            d->Warn(QStringLiteral("Path \"%1\" is cut short; only its whole subpaths open.").arg(record.GetName()));
        // Inserting at the row count appends, which keeps the paths in the order of the file.
        model->InsertPath(model->rowCount(QModelIndex()), path, record.GetName());
    }
    // The path data came in with the header, so only the trailing bytes after it remain to be
    // passed over.
    return d->SkipBlockRest(device, quint64(device->pos()), record.GetTrailingSize(), "Read path error.");
}

bool VNInternalReadProcessor::ReadSamplesBlock(QIODevice* device)
{
    VNInternalSamplesHeader record;
    if (!record.Read(device))
        return d->Damaged("Read samples error.");
    KLColorSampleModel* model = d->document->GetColorSamples();
    const QByteArray data = record.GetSamplesData();
    // Empty data ends the block before the model is looked at, so no warning appears when nothing
    // is lost.
    if (data.isEmpty())
        return true;
    if (!model)
    {
        d->Warn(QStringLiteral("The colour samples are left out: the document holds none."));
        return true;
    }
    QDataStream stream(data);
    stream.setVersion(QDataStream::Qt_5_15);
    // The records carry no count and run to the end of the data. Each takes 13 bytes: 8 for the
    // point, 4 for the radius and 1 for the format. A remainder, such as the last 4 of 30 bytes,
    // fails the read, where a path would have been kept in part.
    while (!stream.atEnd())
    {
        QPoint point;
        qint32 radius = 0;
        qint8 format = 0;
        stream >> point >> radius >> format;
        if (stream.status() != QDataStream::Ok || !VNInternalReadRanges::IsSample(point, radius))
            return d->Damaged("Unexpected error.");
        const int row = model->rowCount(QModelIndex());
        // The record holds no colour, so the sample starts with an invalid one.
        model->InsertPoint(row, point, QColor());
        if (!model->SetSampleRadius(row, radius) ||
            !model->SetDisplayFormat(row, KLColorSampleModel::SampleFormat(quint8(format))))
            return d->Damaged("Unexpected error.");
    }
    return true;
}
