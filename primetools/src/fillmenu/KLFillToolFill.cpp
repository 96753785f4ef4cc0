// Filling the selected layer or mask: the target rectangle grows to the
// canvas (or stays the layer's own under the transparency lock) and shrinks
// to the selection; the pool computes the new pixels of that rectangle and
// one paint command writes them.
#include "KLFillToolOperations.h"

#include "CommandHandOver.h"
#include "IDocumentView.h"
#include "KLBlendKernels.h"
#include "KLBlendModes.h"
#include "KLCompositing.h"
#include "KLDocumentInterface.h"
#include "KLDocumentLockers.h"
#include "KLDrawHelpers.h"
#include "KLLog.h"
#include "KLMdiArea.h"
#include "KLMessageBox.h"
#include "KLParallelFor.h"
#include "KLUndefinedOperationProgress.h"
#include "KeloUndoStack.h"
#include "LayerMaskPaintCommand.h"
#include "LayerMaskPaintCommandData.h"
#include "LayerPaintCommand.h"
#include "LayerPaintCommandData.h"

#include <QtGui/QPainterPath>
#include <QtWidgets/QMainWindow>

#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace
{
constexpr unsigned kFillMenuModeSource = 3;
constexpr unsigned kFillMenuModeSourceIn = 5;
constexpr unsigned kFillMenuModeDestinationIn = 6;
constexpr unsigned kFillMenuModeLuminance = 64;
constexpr quint32 kFillMenuOpaqueBlack = 0xFF000000u;

KLFillTool::ProcessHook& FillMenuProcessHook()
{
    static KLFillTool::ProcessHook hook;
    return hook;
}

KLFillTool::RecordHook& FillMenuRecordHook()
{
    static KLFillTool::RecordHook hook;
    return hook;
}

QPainterPath FillMenuWholeRect(const QSize& size)
{
    QPainterPath path;
    path.addRect(QRectF(QPointF(0, 0), QSizeF(size)));
    return path;
}

// The brush laid over an image of the size in source mode. A solid colour
// that is opaque or wholly transparent is one value in every pixel, so the
// image shares a few filled tiles instead of painting each one.
KLFillImage FillMenuBrushImage(const QSize& size, const QBrush& brush)
{
    KLFillImage fill(unsigned(size.width()), unsigned(size.height()));
    const QRgb colour = brush.color().rgba();
    if (brush.style() == Qt::SolidPattern && (qAlpha(colour) == 255 || qAlpha(colour) == 0))
    {
        fill.Fill(KLRGBA32i(qAlpha(colour) == 255 ? quint32(colour) : 0u));
        return fill;
    }
    ::FillPath(fill, int(kFillMenuModeSource), FillMenuWholeRect(size), brush);
    return fill;
}

// The item's old pixels of a (in item coordinates). Where a covers the whole
// item, or nothing of it, the copy shares the item's tiles: they are only
// read, and a tile is duplicated when someone writes it.
KLFillImage FillMenuOldPixels(const KLFillImage& item, const QRect& a)
{
    return a.isEmpty() || a == item.GetRect() ? item : item.Copy(a);
}

// The target's starting pixels: the old ones in their place over an image of
// the target's size that starts at background. When the old pixels cover the
// whole target they are that image, tiles shared.
KLFillImage FillMenuStart(const KLFillImage& old, const QRect& a, const QRect& t, quint32 background)
{
    if (!a.isEmpty() && a == t)
        return old;
    KLFillImage result(unsigned(t.width()), unsigned(t.height()));
    if (background != 0)
        result.Fill(KLRGBA32i(background));
    BlendOn(old, old.GetRect(), kFillMenuModeSource, result, a.translated(-t.topLeft()), 1.0, false);
    return result;
}

// Composes the fill onto the result as BlendOn (or BlendMaskOn with pixels
// outside the mask left alone) would, with the same row kernels: both images
// are W x H at the origin, so their tiles match one to one. A whole tile whose
// fill is one value and whose outcome does not depend on the pixels under it
// (source mode, or an opaque source over at full strength) becomes one shared
// tile of the outcome; every other tile is computed in a buffer and stored
// only where it changed. Each tile's outcome depends on its own pixels alone,
// so rows of tiles are composed on the pool at once, each with buffers of its
// own; only the look-ups of shared fill and outcome tiles are taken in turn.
class FillMenuComposer
{
public:
    FillMenuComposer(unsigned mode, double opacity, bool preserveAlpha, const KLFillImage* mask, const QPoint& toMask)
        : m_mode(mode)
        , m_opacity(KLBlendOpacity(opacity))
        , m_preserveAlpha(preserveAlpha)
        , m_mask(mask)
        , m_toMask(toMask)
        , m_row(GetBlendRowFunction(KLBlendSource::Tile, mode, preserveAlpha))
        , m_maskedRow(GetMaskedBlendRowFunction(KLBlendSource::Tile, mode, preserveAlpha))
    {
    }

    void Compose(const KLFillImage& fill, KLFillImage& result)
    {
        if (m_opacity == 0)
            return;
        KLParallelFor(int(result.GetTilesDown()), [&](int row) {
            Buffers buffers;
            for (quint32 column = 0; column < result.GetTilesAcross(); ++column)
                ComposeTile(*fill.GetTile(column, quint32(row)), *result.GetTile(column, quint32(row)),
                            KLFillToolTiles::TileRect(int(column), row) & result.GetRect(), buffers);
        });
    }

private:
    // The selection's part and the outcome of one tile.
    struct Buffers
    {
        KLFillToolTiles::Buffer mask = KLFillToolTiles::Buffer(KLFillToolTiles::Pixels);
        KLFillToolTiles::Buffer pixels = KLFillToolTiles::Buffer(KLFillToolTiles::Pixels);
    };

    void ComposeTile(const KLFillImage::Tile& fillTile, KLFillImage::Tile& slot, const QRect& part, Buffers& buffers)
    {
        using namespace KLFillToolTiles;
        KLTileReadLock fillLock(fillTile.constData());
        const auto* source = reinterpret_cast<const KLRGBA32i*>(fillLock.Data());
        const QRect masked = m_mask ? GatherMask(*m_mask, part, m_toMask, buffers.mask) : part;
        if (masked.isEmpty())
            return;
        const auto* mask = reinterpret_cast<const KLRGBA32i*>(buffers.mask.data());
        quint32 value = 0;
        quint32 maskValue = 0xFFFFFFFFu;
        if (part.width() == Side && part.height() == Side && masked == part && UniformFill(fillTile, source, value)
            && (!m_mask || IsUniform(buffers.mask.data(), maskValue)) && OutcomeIgnoresDestination(value, maskValue))
        {
            slot = UniformTile(value, maskValue);
            return;
        }
        KLTileReadLock lock(slot.constData());
        const auto* original = reinterpret_cast<const quint32*>(lock.Data());
        std::memcpy(buffers.pixels.data(), original, size_t(Pixels) * 4);
        auto* destination = reinterpret_cast<KLRGBA32i*>(buffers.pixels.data());
        const int left = masked.left() % Side;
        for (int y = masked.top() % Side; y <= masked.bottom() % Side; ++y)
        {
            const int at = y * Side + left;
            if (m_mask)
                m_maskedRow(source + at, destination + at, mask + at, masked.width(), m_opacity);
            else
                m_row(source + at, destination + at, masked.width(), m_opacity);
        }
        const KLFillImage::Tile changed = ChangedTile(original, buffers.pixels);
        lock.Release();
        if (changed.constData())
            slot = changed;
    }

    // Whether every pixel of a fill tile holds one value (then value); fill
    // tiles are usually shared, so each is looked at once.
    bool UniformFill(const KLFillImage::Tile& tile, const KLRGBA32i* pixels, quint32& value)
    {
        {
            const std::lock_guard<std::mutex> lock(m_lookUps);
            const auto known = m_fillValues.find(tile.constData());
            if (known != m_fillValues.end())
            {
                value = known->second.second;
                return known->second.first;
            }
        }
        // Looked at outside the lock: two rows may both look at a tile first.
        const bool uniform = IsUniform(reinterpret_cast<const quint32*>(pixels), value);
        const std::lock_guard<std::mutex> lock(m_lookUps);
        m_fillValues.emplace(tile.constData(), std::make_pair(uniform, value));
        return uniform;
    }

    static bool IsUniform(const quint32* pixels, quint32& value)
    {
        quint32 differs = 0;
        const quint32 first = pixels[0];
        for (int i = 0; i < KLFillToolTiles::Pixels; ++i)
            differs |= pixels[i] ^ first;
        value = first;
        return differs == 0;
    }

    // Whether the outcome of the fill value through the mask pixel is the
    // same over any pixel: source mode writes the source whatever lies below,
    // and source over does so when the effective alpha is 255, which needs an
    // opaque source at full opacity and mask value.
    bool OutcomeIgnoresDestination(quint32 value, quint32 maskValue) const
    {
        if (m_preserveAlpha)
            return false;
        if (m_mode == KLBlendMode::Source)
            return true;
        return m_mode == KLBlendMode::SourceOver && value >> 24 == 255 && m_opacity == KLBlendOpaque
               && maskValue >> 24 == 255;
    }

    // A tile of the outcome, shared by every tile that gets it.
    KLFillImage::Tile UniformTile(quint32 value, quint32 maskValue)
    {
        const std::lock_guard<std::mutex> lock(m_lookUps);
        const auto key = std::make_pair(value, maskValue);
        const auto known = m_uniformTiles.find(key);
        if (known != m_uniformTiles.end())
            return known->second;
        const KLRGBA32i source(value);
        const KLRGBA32i mask(maskValue);
        KLRGBA32i outcome(0u);
        if (m_mask)
            m_maskedRow(&source, &outcome, &mask, 1, m_opacity);
        else
            m_row(&source, &outcome, 1, m_opacity);
        KLFillImage any;
        return m_uniformTiles.emplace(key, any.MakeEdgeTile(KLFillToolTiles::Side, KLFillToolTiles::Side, outcome,
                                                            outcome))
            .first->second;
    }

    const unsigned m_mode;
    const unsigned m_opacity;
    const bool m_preserveAlpha;
    const KLFillImage* m_mask;
    const QPoint m_toMask;
    const KLBlendRowFunction m_row;
    const KLBlendMaskedRowFunction m_maskedRow;
    std::map<const KLTileData*, std::pair<bool, quint32>> m_fillValues;
    std::map<std::pair<quint32, quint32>, KLFillImage::Tile> m_uniformTiles;
    std::mutex m_lookUps;
};

// Where the fill reaches and what it starts from, read on the GUI thread.
struct FillMenuTarget
{
    QRect canvas;
    QRect item;
    bool selected = false;
    QRect selectionRect;
    KLFillImage selectionMask;
};

FillMenuTarget FillMenuReadTarget(KLDocumentInterface* document, const QRect& item)
{
    FillMenuTarget target;
    target.canvas = QRect(QPoint(0, 0), document->GetSize());
    target.item = item;
    const KLDocumentSelectionLockerForRead locker(document);
    target.selected = document->HasSelection();
    target.selectionMask = document->GetSelectionMask();
    if (target.selected)
        target.selectionRect = document->GetSelectionGeometry();
    return target;
}

// Fills the rectangles of the operation: T from the start area grown by D and
// cut to the selection, S, A and D.
void FillMenuPlace(KLFillToolFillData& data, const FillMenuTarget& target, const QRect& start)
{
    data.D = target.item;
    data.T = start | target.item;
    if (target.selected)
    {
        data.T &= target.selectionRect;
        data.S = target.selectionRect;
    }
    data.A = data.T & data.D;
    data.selection = target.selectionMask;
}

// Runs the operation's processing behind the progress dialog and shows the
// failure message when it threw. True when it succeeded.
template <class Operation>
bool FillMenuRun(Operation& operation, const QString& label, QWidget* messageParent, const QString& failure)
{
    {
        KLUndefinedOperationProgressTemplate<Operation> progress(&operation, KLMdiArea::MainWindow());
        progress.SetProgressLabel(label);
        progress.Execute();
    }
    if (!operation.failed)
        return true;
    KLMessageBox::Critical(messageParent, QCoreApplication::translate("KLFillTool", "Operation error"), failure,
                           KLMessageBox::Close, KLMessageBox::Close);
    return false;
}
} // namespace

QRect KLFillToolTiles::GatherMask(const KLFillImage& mask, const QRect& tileRect, const QPoint& toMask, Buffer& block)
{
    const QRect masked = tileRect & mask.GetRect().translated(-toMask);
    if (masked.isEmpty())
        return masked;
    const QRect inMask = masked.translated(toMask);
    for (int row = inMask.top() / Side; row <= inMask.bottom() / Side; ++row)
    {
        for (int column = inMask.left() / Side; column <= inMask.right() / Side; ++column)
        {
            const QRect part = inMask & TileRect(column, row);
            KLTileReadLock lock(mask.GetTile(quint32(column), quint32(row))->constData());
            const auto* pixels = reinterpret_cast<const quint32*>(lock.Data());
            for (int y = part.top(); y <= part.bottom(); ++y)
                std::memcpy(block.data() + ((y - toMask.y()) % Side) * Side + (part.left() - toMask.x()) % Side,
                            pixels + (y % Side) * Side + part.left() % Side, size_t(part.width()) * 4);
        }
    }
    return masked;
}

KLFillImage::Tile KLFillToolTiles::ChangedTile(const quint32* original, const Buffer& computed)
{
    if (std::memcmp(original, computed.data(), size_t(Pixels) * 4) == 0)
        return KLFillImage::Tile();
    KLFillImage::Tile tile(new KLTileData);
    KLTileWriteLock lock(tile.data());
    std::memcpy(lock.Data(), computed.data(), size_t(Pixels) * 4);
    return tile;
}

void KLFillTool::SetProcessHook(const ProcessHook& hook)
{
    FillMenuProcessHook() = hook;
}

void KLFillTool::SetRecordHook(const RecordHook& hook)
{
    FillMenuRecordHook() = hook;
}

void KLFillToolHooks::BeforeProcess()
{
    if (FillMenuProcessHook())
        FillMenuProcessHook()();
}

void KLFillToolHooks::BeforeRecord(const QString& text)
{
    if (FillMenuRecordHook())
        FillMenuRecordHook()(text);
}

// Builds the paint command for the processed operation and records it: on
// the view's stack, or applied at once without one. What was built is freed
// when building throws.
template <class Data, class Command>
static void FillMenuRecord(KLDocumentInterface* document, KeloUndoStack* stack, const KLFillToolFillData& operation,
                       unsigned layerIndex, const QString& text)
{
    KLFillToolHooks::BeforeRecord(text);
    auto data = std::make_unique<Data>();
    data->SetUndoImage(operation.image, QRect());
    data->SetUndoGeometry(operation.D);
    data->SetRedoImage(operation.selection, QRect());
    data->SetRedoGeometry(operation.T);
    data->SetLayerID(layerIndex);
    std::unique_ptr<KeloCommand> command = std::make_unique<Command>(document, true);
    command->SetCommandData(data.release());
    command->setText(text);
    if (stack)
    {
        HandOverCommand(stack, command, nullptr);
        return;
    }
    command->redo();
}

void KLFillTool::FillLayer(const QBrush& brush, unsigned mode, double opacity, unsigned layerIndex)
{
    FillLayerLabelled(brush, mode, opacity, layerIndex, tr("Fill layer"), tr("Fill layer:"));
}

void KLFillTool::FillLayer(const QBrush& brush, unsigned mode, double opacity, unsigned layerIndex,
                           const QString& text)
{
    FillLayerLabelled(brush, mode, opacity, layerIndex, text, tr("Fill a layer:"));
}

void KLFillTool::FillLayerLabelled(const QBrush& brush, unsigned mode, double opacity, unsigned layerIndex,
                                   const QString& text, const QString& label)
{
    KLDocumentInterface* document = GetDocument();
    if (!document)
        return;
    RunOnce([&] {
        LayerFillCustomOperation operation;
        operation.brush = brush;
        operation.mode = mode;
        operation.opacity = opacity;
        operation.flag = document->GetLockFlags(layerIndex) & 1u;
        const FillMenuTarget target = FillMenuReadTarget(document, document->GetLayerOffset(layerIndex));
        FillMenuPlace(operation, target, operation.flag ? target.item : target.canvas);
        if (operation.T.isEmpty())
            return;
        {
            KLDocumentLayerLockerForRead locker(document, layerIndex);
            const KLFillImage* image = document->GetLayerImage(layerIndex);
            if (!image)
                return;
            operation.image = *image;
        }
        if (!FillMenuRun(operation, label, KLMdiArea::MainWindow(),
                     tr("Cannot fill pixels. Unexpected error occurred.")))
            return;
        FillMenuRecord<LayerPaintCommandData, LayerPaintCommand>(document, GetHistory(), operation, layerIndex, text);
    });
}

void KLFillTool::FillMask(const QBrush& brush, unsigned mode, double opacity, unsigned layerIndex)
{
    FillMask(brush, mode, opacity, layerIndex, tr("Fill mask"));
}

void KLFillTool::FillMask(const QBrush& brush, unsigned, double opacity, unsigned layerIndex, const QString& text)
{
    KLDocumentInterface* document = GetDocument();
    if (!document)
        return;
    RunOnce([&] {
        MaskFillCustomOperation operation;
        operation.brush = brush;
        operation.opacity = opacity;
        document->GetMaskType(layerIndex, operation.flag);
        const FillMenuTarget target = FillMenuReadTarget(document, document->GetMaskOffset(layerIndex));
        FillMenuPlace(operation, target, target.canvas);
        if (operation.T.isEmpty())
            return;
        {
            KLDocumentLayerLockerForRead locker(document, layerIndex);
            const KLFillImage* image = document->GetMaskImage(layerIndex);
            if (!image)
                return;
            operation.image = *image;
        }
        if (!FillMenuRun(operation, tr("Fill mask:"), KLMdiArea::MainWindow(),
                     tr("Cannot fill mask pixels. Unexpected error occurred.")))
            return;
        FillMenuRecord<LayerMaskPaintCommandData, LayerMaskPaintCommand>(document, GetHistory(), operation, layerIndex,
                                                                     text);
    });
}

void KLFillTool::LayerFillCustomOperation::Process()
{
    try
    {
        KLFillToolHooks::BeforeProcess();
        const KLFillImage fill = FillMenuBrushImage(T.size(), brush);
        const KLFillImage old = FillMenuOldPixels(image, A.translated(-D.topLeft()));
        KLFillImage result = FillMenuStart(old, A, T, 0u);
        const bool masked = !S.isEmpty();
        FillMenuComposer(mode, opacity, flag, masked ? &selection : nullptr, T.topLeft() - S.topLeft())
            .Compose(fill, result);
        image = old;
        selection = result;
    }
    catch (...)
    {
        failed = true;
    }
}

void KLFillTool::MaskFillCustomOperation::Process()
{
    try
    {
        KLFillToolHooks::BeforeProcess();
        const QSize size = T.size();
        KLFillImage coverage(unsigned(size.width()), unsigned(size.height()));
        coverage.Fill(KLRGBA32i(kFillMenuOpaqueBlack));
        if (!S.isEmpty())
            BlendOn(selection, T.translated(-S.topLeft()), kFillMenuModeDestinationIn, coverage, coverage.GetRect(), 1.0,
                    false);
        ::FillPath(coverage, int(kFillMenuModeSourceIn), FillMenuWholeRect(size), brush);
        const KLFillImage old = FillMenuOldPixels(image, A.translated(-D.topLeft()));
        KLFillImage result = FillMenuStart(old, A, T, flag ? kFillMenuOpaqueBlack : 0u);
        FillMenuComposer(kFillMenuModeLuminance, opacity, false, nullptr, QPoint()).Compose(coverage, result);
        image = old;
        selection = result;
    }
    catch (...)
    {
        failed = true;
    }
}
