/*
 * Floats the selected pixels of one layer or its mask in the document's additional layer or mask,
 * and ends the float as undo commands or as a rollback. Begin binds the object and makes the tool
 * image, Lift fills it and, for a cut, clears the source, and MoveTo shifts tool and selection
 * together. PrepareFinish may work out the paste ahead; Finish takes that result while the tiles
 * it was built on are unchanged. A set m_view marks the object as bound, and m_startOffset with
 * m_startSelectionOffset ties the tool's place to the selection's.
 */
#include "FloatingContentObject.h"

#include "CommandHandOver.h"
#include "CommandMacro.h"
#include "KLBandedCompositing.h"
#include "KLBlendModes.h"
#include "KLCompositing.h"
#include "KLDocumentInterface.h"
#include "KLDocumentLockers.h"
#include "KLDocumentModel.h"
#include "KLLog.h"
#include "KLSelectionMaskHelper.h"
#include "KeloUndoStack.h"
#include "LayerMaskPaintCommand.h"
#include "LayerMaskPaintCommandData.h"
#include "LayerPaintCommand.h"
#include "LayerPaintCommandData.h"
#include "MoveCommand.h"
#include "MoveCommandData.h"
#include "VNApplication.h"
#include "VNDocumentView.h"

#include <QtGui/QColor>

#include <exception>
#include <memory>
#include <vector>

namespace
{
using FloatingImage = KLImage<KLRGBA32i, 128, 128>;
using FloatingPart = FloatingContentObject::Part;

// A part of an image; the empty image for an empty part (Copy answers the
// whole image then). The whole image shares its tiles until one side writes.
FloatingImage FloatingCopyPart(const FloatingImage& image, const QRect& part)
{
    const QRect inside = part & image.GetRect();
    if (inside.isEmpty())
        return FloatingImage();
    return inside == image.GetRect() ? image : image.Copy(inside);
}

// A part of an image as undo data holds it: an image and the rectangle in it.
// The whole image as it is; another part as the whole tiles that cover it,
// shared with the image (tiles are copied only when one side writes).
FloatingPart FloatingSharedPart(const FloatingImage& image, const QRect& part)
{
    const QRect inside = part & image.GetRect();
    if (inside.isEmpty())
        return FloatingPart();
    // The invalid rect stands for the whole image, as Part::Area reads it.
    if (inside == image.GetRect())
        return FloatingPart{image, QRect()};
    // For a part of 20 x 20 at (130, 10) of a larger image, the second tile across covers it: the
    // shared image is that one tile and rect becomes 20 x 20 at (2, 10).
    FloatingPart shared;
    shared.image = image.GetTiles(inside, &shared.rect);
    return shared;
}

// Commands of one finish with the data each holds, deleted unless handed
// over to a stack.
struct FloatingCommands
{
    // The command owns its data; the raw pointer beside it only names that data for redoExec or
    // the handover and must not be deleted here.
    struct Entry
    {
        std::unique_ptr<KeloCommand> command;
        KeloCommandData* data;
    };
    std::vector<Entry> list;
    void Add(std::pair<KeloCommand*, KeloCommandData*> made)
    {
        // MakePasteCommand answers a null pair when there is nothing to paste; such a pair leaves
        // no entry.
        if (made.first)
            list.push_back(Entry{std::unique_ptr<KeloCommand>(made.first), made.second});
    }
};
}

FloatingContentObject::FloatingContentObject(Content content, Kind kind)
    : m_content(content)
    , m_kind(kind)
{
}

// An object destroyed while still bound takes its tool image out of the document but does not
// write cut pixels back; that is Rollback's work. m_document is a QPointer, so it reads null once
// the document is gone.
FloatingContentObject::~FloatingContentObject()
{
    if (m_view && m_document)
        RemoveTool();
}

const char* FloatingContentObject::LogPath() const
{
    return IsCut() ? "src/movetoolprivate/CutPasteObject" : "src/movetoolprivate/CopyPasteObject";
}

QString FloatingContentObject::MacroText() const
{
    // The mask copy is recorded under the cut's name.
    return m_kind == Kind::Copy && m_content == Content::Layer ? QStringLiteral("Copy") : QStringLiteral("Cut");
}

// A whole rectangle in document coordinates, whatever the getters' names suggest. Subtracting its
// top-left turns a document rectangle into one of the content image.
QRect FloatingContentObject::ContentRect() const
{
    return IsMask() ? m_document->GetMaskOffset(Index()) : m_document->GetLayerOffset(Index());
}

QRect FloatingContentObject::ToolRect() const
{
    return IsMask() ? m_document->GetAdditionalMaskRect(Index()) : m_document->GetAdditionalLayerRect(Index());
}

// May answer null, so callers check it; they hold a layer lock for as long as they use the
// pointer.
FloatingContentObject::Image* FloatingContentObject::ContentImage()
{
    return IsMask() ? m_document->GetMaskImage(Index()) : m_document->GetLayerImage(Index());
}

FloatingContentObject::Image* FloatingContentObject::ToolImage()
{
    return IsMask() ? m_document->GetAdditionalMask(Index()) : m_document->GetAdditionalLayer(Index());
}

void FloatingContentObject::LockTool(bool write)
{
    if (IsMask())
        write ? m_document->LockAdditionalMaskForWrite(Index()) : m_document->LockAdditionalMaskForRead(Index());
    else
        write ? m_document->LockAdditionalLayerForWrite(Index()) : m_document->LockAdditionalLayerForRead(Index());
    // Remembered so that an error path can call UnlockTool without knowing whether the failure
    // came inside the lock.
    m_toolLocked = true;
}

void FloatingContentObject::UnlockTool()
{
    if (!m_toolLocked)
        return;
    // Cleared before the unlock call, so a second UnlockTool after a failure does nothing.
    m_toolLocked = false;
    if (IsMask())
        m_document->UnlockAdditionalMask(Index());
    else
        m_document->UnlockAdditionalLayer(Index());
}

// The read lock spans only the copy. The result shares tiles that are copied on write, so it can
// be read after the unlock and even after RemoveTool.
FloatingContentObject::Image FloatingContentObject::ToolCopy()
{
    Image tool;
    LockTool(false);
    if (const Image* toolImage = ToolImage())
        tool = *toolImage;
    UnlockTool();
    return tool;
}

void FloatingContentObject::SetToolOffset(const QPoint& offset)
{
    if (IsMask())
        m_document->SetAdditionalMaskOffset(Index(), offset);
    else
        m_document->SetAdditionalLayerOffset(Index(), offset);
}

void FloatingContentObject::RemoveTool()
{
    if (IsMask())
        m_document->RemoveAdditionalMask(Index());
    else
        m_document->RemoveAdditionalLayer(Index());
}

// Ends the binding on this side only: the document is not touched, so a tool image that still
// exists has to be removed first. With m_view null, Lift, MoveTo, Finish and Rollback do nothing.
void FloatingContentObject::Unbind()
{
    m_view = nullptr;
    m_unmergedRect = QRect();
    m_adjustment = false;
    m_savedRegion = Image();
    m_landing = Landing();
}

bool FloatingContentObject::Begin(VNDocumentView* view, int index)
{
    // One object floats one content at a time, so a bound object refuses. Index 0 is refused too;
    // valid indexes run from 1 to the layer count less one.
    if (m_view || !view || index < 1 || !view->GetModel())
        return false;
    KLDocumentInterface* document = view->GetModel()->GetDocument();
    if (!document || uint(index) >= document->GetLayersCount())
        return false;
    m_view = view;
    m_index = index;
    m_document = document;
    // An adjustment layer gets no tool image. A cut stays bound just to move the selection, while
    // a copy is refused.
    if (!IsMask() && document->GetLayerType(Index()) == KLDocumentInterface::AdjustmentLayer)
    {
        m_startSelectionOffset = document->GetSelectionMaskOffset();
        if (!IsCut())
        {
            m_view = nullptr;
            return false;
        }
        m_adjustment = true;
        return true;
    }
    bool created = false;
    try
    {
        // A selection that misses the content has nothing to lift; the binding is taken back
        // before any tool image is made.
        const QRect covered = ContentRect() & document->GetSelectionGeometry();
        if (covered.isEmpty())
        {
            m_view = nullptr;
            return false;
        }
        // Set before Prepare, because Prepare creates the tool image first and may fail after
        // that; the handler then knows to remove it.
        created = true;
        // The tool image must exist before the lift is posted, since Lift writes into it.
        Prepare();
        PostLift();
        return true;
    }
    catch (const std::exception& e)
    {
        KL_LOG_EXCEPTION(LogPath(), e);
        if (created)
            RemoveTool();
        Unbind();
        return false;
    }
    catch (...)
    {
        KL_LOG_UNKNOWN_EXCEPTION(LogPath());
        throw;
    }
}

void FloatingContentObject::Prepare()
{
    // Only the selected area that lies on the content floats. Content of 100 x 100 at (0, 0) and a
    // selection of 50 x 50 at (80, 80) give a covered part of 20 x 20 at (80, 80).
    const QRect covered = ContentRect() & m_document->GetSelectionGeometry();
    if (IsMask())
    {
        m_document->CreateAdditionalMask(Index(), false);
    }
    else
    {
        m_document->CreateAdditionalLayer(Index(), false);
        m_document->SetAdditionalLayerFlags(Index(), 0);
    }
    // Two origins are kept because the selection may begin outside the content: the selection's
    // own offset and the top-left of the covered part. MoveTo needs both to keep the tool at the
    // same distance from the selection.
    m_startSelectionOffset = m_document->GetSelectionMaskOffset();
    m_startOffset = covered.topLeft();
    SetToolOffset(m_startOffset);
}

void FloatingContentObject::Lift()
{
    if (!m_view || !m_document || m_adjustment)
        return;
    // The floating pixels are taken from the content before CutOut clears them; the other way
    // round the tool would receive the emptied area.
    KLSelectionMaskHelper helper(m_document);
    const Image floating =
        IsMask() ? helper.GetSelectionMaskGrayScale(Index()) : helper.GetSelectionRGBA32iImage(Index());
    LockTool(true);
    Image* tool = ToolImage();
    if (tool)
        *tool = floating;
    UnlockTool();
    // Checked after the unlock, so this failure leaves no tool lock behind. It also comes before
    // CutOut: the source is not cleared when the tool could not take its pixels.
    if (!tool)
        throw std::runtime_error("no tool layer");
    if (IsCut())
        CutOut();
}

void FloatingContentObject::CutOut()
{
    // The mask is copied under its own lock and used after the unlock, so the selection lock is
    // not held together with the layer's write lock.
    m_document->LockSelectionMaskForRead();
    const Image selection = m_document->GetSelectionMask();
    const QRect selectionRect = m_document->GetSelectionGeometry();
    m_document->UnlockSelectionMask();
    const QRect contentRect = ContentRect();
    // With content of 100 x 100 at (10, 10) and a selection of 40 x 40 at (90, 50), covered is 20
    // x 40 at (90, 50). In the selection mask that is (0, 0), in the content image (80, 40), both
    // 20 x 40.
    const QRect covered = contentRect & selectionRect;
    const QRect selectionPart = covered.translated(-selectionRect.topLeft());
    const QRect target(m_startOffset - contentRect.topLeft(), covered.size());
    KLDocumentLayerLockerForWrite locker(m_document, Index());
    Image* content = ContentImage();
    if (!content)
        throw std::runtime_error("no layer image");
    // Saved before either blend below writes to the content. Undo of the cut and WriteBack both
    // rely on these former pixels.
    m_savedRegion = FloatingCopyPart(*content, covered.translated(-contentRect.topLeft()));
    // A mask is not made transparent where it is cut: the mask background colour, limited to the
    // selection's shape by DestinationIn, is blended over it.
    if (IsMask())
    {
        Image fill(unsigned(selection.GetWidth()), unsigned(selection.GetHeight()));
        fill.Fill(KLRGBA32i(VNApplication::GetMaskBackground().rgba()));
        BlendOn(selection, selection.GetRect(), KLBlendMode::DestinationIn, fill, fill.GetRect(), 1.0, false);
        BlendOn(fill, selectionPart, KLBlendMode::LuminanceToAlpha, *content, target, 1.0, false);
    }
    else
    {
        // DestinationOut takes away content in proportion to the selection's alpha, so partly
        // selected edge pixels stay in part.
        BlendOn(selection, selectionPart, KLBlendMode::DestinationOut, *content, target, 1.0, false);
    }
}

// The point is the selection's new top-left in the document, not a step from the last position.
// Answers true when nothing is bound and false after a logged failure.
bool FloatingContentObject::MoveTo(const QPoint& point)
{
    if (!m_view || !m_document)
        return true;
    try
    {
        if (m_adjustment)
        {
            m_document->MoveToSelection(point);
            return true;
        }
        // A paste worked out for the former place is of no use once the tool moves.
        m_landing = Landing();
        // Read before MoveToSelection below changes it; the area must cover both the place left
        // and the place reached.
        const QRect old = m_document->GetSelectionGeometry();
        QRect area = old | old.translated(point - old.topLeft());
        // The tool keeps its distance from the selection. With the selection starting at (-5, 0)
        // and the covered part at (0, 0), a move to (20, 30) puts the tool at (25, 30).
        SetToolOffset(m_startOffset + point - m_startSelectionOffset);
        if (!IsMask())
            area.adjust(-1, -1, 1, 1);
        // Runs after the tool has its new offset, so that the merge finds it at the new place.
        MergeMoved(area);
        m_document->MoveToSelection(point);
        m_document->AdditionalLayerDataChangedExternal(Index(), area);
        return true;
    }
    catch (const std::exception& e)
    {
        KL_LOG_EXCEPTION(LogPath(), e);
        return false;
    }
    catch (...)
    {
        KL_LOG_UNKNOWN_EXCEPTION(LogPath());
        throw;
    }
}

void FloatingContentObject::MergeMoved(QRect area)
{
    const QRect focus = m_document->GetCompositionFocus();
    if (focus.isValid())
    {
        // The whole area is noted, not just what lies outside the focus; the later merge without a
        // focus covers it again in full.
        if (!focus.contains(area))
            m_unmergedRect |= area;
        area &= focus;
    }
    else
    {
        // Without a focus, all that earlier moves left over is merged along with this area and
        // then forgotten.
        area |= m_unmergedRect;
        m_unmergedRect = QRect();
    }
    // An area wholly outside the focus stops here and waits in m_unmergedRect.
    if (area.isEmpty())
        return;
    if (IsMask())
        m_document->ClearMaskRect(Index(), area);
    else
        m_document->ClearLayerRect(Index(), area);
    m_document->Recompose(area);
}

void FloatingContentObject::EndDrag()
{
    // The empty rectangle adds nothing of its own: with the focus lifted, MergeMoved takes just
    // the noted rest. While a focus is still set it returns early and the rest stays noted.
    if (m_view && m_document && !m_adjustment && m_unmergedRect.isValid())
        MergeMoved(QRect());
}

FloatingContentObject::FloatingMade FloatingContentObject::MakePaintCommand(bool repaint, const QRect& undoGeometry,
                                                                            const QRect& redoGeometry, const Part& undo,
                                                                            const Part& redo)
{
    // Data and command stay in smart pointers until complete, so a failure on the way frees them.
    // Callers pass repaint as false where the content already holds the redo pixels, and as true
    // where the content has yet to grow.
    std::unique_ptr<KLPaintCommandData> data;
    if (IsMask())
        data.reset(new LayerMaskPaintCommandData);
    else
        data.reset(new LayerPaintCommandData);
    data->SetUndoGeometry(undoGeometry);
    data->SetRedoGeometry(redoGeometry);
    data->SetRedoImage(redo.image, redo.rect);
    data->SetUndoImage(undo.image, undo.rect);
    data->SetLayerID(Index());
    std::unique_ptr<KeloCommand> command;
    if (IsMask())
        command.reset(new LayerMaskPaintCommand(m_document, repaint));
    else
        command.reset(new LayerPaintCommand(m_document, repaint));
    // Taken before release empties the pointer; the command owns the data from the next line on.
    KeloCommandData* held = data.get();
    command->SetCommandData(data.release());
    return {command.release(), held};
}

FloatingContentObject::FloatingMade FloatingContentObject::MakeMoveCommand()
{
    auto data = std::make_unique<MoveCommandData>();
    // MoveTo has already put the selection at its final place, so the delta is the whole way since
    // Begin: from (10, 10) to (25, 5) it is (15, -5).
    data->SetDelta(m_document->GetSelectionMaskOffset() - m_startSelectionOffset);
    auto command = std::make_unique<MoveCommand>(m_document, false);
    KeloCommandData* held = data.get();
    command->SetCommandData(data.release());
    return {command.release(), held};
}

// The paste of the tool's pixels (lying at toolRect) at the final place: the
// former pixels of the target, covered by the floating content, clipped to
// the canvas. Null when the content lies wholly off the canvas. A target
// inside the content is pasted into the content here, under the caller's
// write lock (taking the tiles worked out after the drag where they still
// hold), and both images of the command share the content's tiles; pasted
// then receives the former pixels. Another target grows the content when the
// command first runs.
FloatingContentObject::FloatingMade FloatingContentObject::MakePasteCommand(const QRect& contentRect, Image& content,
                                                                            bool maskType, const Image& tool,
                                                                            const QRect& toolRect, Pasted& pasted)
{
    // Pixels beyond the canvas are dropped. A 20 x 20 tool at (-5, 10) leaves a target of 15 x 20
    // at (0, 10), read from the tool at (5, 0).
    const QRect target = toolRect & QRect(QPoint(0, 0), m_document->GetSize());
    if (target.isEmpty())
        return {nullptr, nullptr};
    const QRect toolPart = target.translated(-toolRect.topLeft());
    const unsigned mode = PasteMode();
    const QRect kept = target & contentRect;
    const QRect place = kept.translated(-contentRect.topLeft());
    // The target lies wholly inside the content, so no growth is needed and the paste can be done
    // in place.
    if (kept == target)
    {
        if (LandingHolds(content, contentRect, toolRect, place))
        {
            // The former pixels and the place are noted before the content is written, here and in
            // the branch below. If the write fails halfway, FinishContent restores from them.
            pasted.former = m_landing.former;
            pasted.place = place;
            KLPlaceSource(m_landing.landed, m_landing.former.Area(), content, place);
        }
        else
        {
            pasted.former = FloatingSharedPart(content, place);
            pasted.place = place;
            BlendOnInBands(tool, toolPart, mode, content, place, 1.0, false);
        }
        m_landing = Landing();
        // Shared anew after the paste, so this part holds the redo pixels while pasted.former
        // still holds those before it.
        return MakePaintCommand(false, contentRect, target, pasted.former, FloatingSharedPart(content, place));
    }
    const Image undoImage = FloatingCopyPart(content, place);
    Image redoImage(unsigned(target.width()), unsigned(target.height()));
    // The area beyond the old content has no former pixels and starts from this fill: opaque black
    // for a mask whose type flag is set, otherwise zero.
    redoImage.Fill(KLRGBA32i(IsMask() && maskType ? 0xFF000000u : 0u));
    // With content of 100 x 100 at (0, 0) and a target of 20 x 20 at (90, 0), the former 10 x 20
    // pixels go to (0, 0) of the redo image; the right half keeps the fill.
    if (!undoImage.IsEmpty())
        KLPlaceSource(undoImage, undoImage.GetRect(), redoImage, kept.translated(-target.topLeft()));
    BlendOnInBands(tool, toolPart, mode, redoImage, redoImage.GetRect(), 1.0, false);
    return MakePaintCommand(true, contentRect, target, Part{undoImage, QRect()}, Part{redoImage, QRect()});
}

// Used by both PrepareFinish and MakePasteCommand, so a paste worked out ahead is blended in the
// same mode as one made at the finish.
unsigned FloatingContentObject::PasteMode() const
{
    return IsMask() ? KLBlendMode::LuminanceToAlpha : KLBlendMode::SourceOver;
}

// The paste worked out after the drag ended holds when the tool and the
// content lie where they lay then and the content under the place still has
// the very tiles it was worked on (any write to them gives the content tiles
// of its own).
bool FloatingContentObject::LandingHolds(const Image& content, const QRect& contentRect, const QRect& toolRect,
                                         const QRect& place) const
{
    if (m_landing.landed.IsEmpty() || m_landing.toolRect != toolRect || m_landing.contentRect != contentRect ||
        m_landing.place != place)
        return false;
    const Image& former = m_landing.former.image;
    const QRect area = m_landing.former.Area();
    // Finds the content tile at which the shared tiles begin. A place at x 130 has its area at x 2
    // of the shared image, and (130 - 2) / 128 gives column 1.
    const quint32 left = quint32((place.left() - area.left()) / 128);
    const quint32 top = quint32((place.top() - area.top()) / 128);
    for (quint32 row = 0; row < former.GetTilesDown(); ++row)
    {
        for (quint32 column = 0; column < former.GetTilesAcross(); ++column)
        {
            const Image::Tile* own = content.GetTile(left + column, top + row);
            const Image::Tile* worked = former.GetTile(column, row);
            // Compares addresses, not pixels. The landing keeps its tiles alive, so an equal
            // address means the same tile and not a new one in reused memory.
            if (!own || !worked || own->constData() != worked->constData())
                return false;
        }
    }
    return true;
}

// The in-place paste of a finish at the tool's place, on new tiles beside
// the content's; the content itself is not written.
void FloatingContentObject::PrepareFinish()
{
    // Dropped first, so each early return below leaves no landing and the finish does the paste
    // itself.
    m_landing = Landing();
    if (!m_view || !m_document || m_adjustment)
        return;
    const QRect contentRect = ContentRect();
    const QRect toolRect = ToolRect();
    const QRect target = toolRect & QRect(QPoint(0, 0), m_document->GetSize());
    // The same condition under which MakePasteCommand pastes in place; a paste that must grow the
    // content is not worked out ahead.
    if (target.isEmpty() || (target & contentRect) != target)
        return;
    Landing landing{toolRect, contentRect, target.translated(-contentRect.topLeft()), Part(), Image()};
    const Image tool = ToolCopy();
    {
        KLDocumentLayerLockerForRead locker(m_document, Index());
        const Image* content = ContentImage();
        if (!content || tool.IsEmpty())
            return;
        // The read lock is needed only while the tiles are being shared; the longer blend below
        // runs without it.
        landing.former = FloatingSharedPart(*content, landing.place);
    }
    // Starts as the same tiles as former. The blend gives landed tiles of its own, so former and
    // the content keep their pixels.
    landing.landed = landing.former.image;
    BlendOnInBands(tool, target.translated(-toolRect.topLeft()), PasteMode(), landing.landed, landing.former.Area(),
                   1.0, false);
    m_landing = std::move(landing);
}

void FloatingContentObject::FinishAdjustment(KeloUndoStack* stack)
{
    const FloatingMade made = MakeMoveCommand();
    std::unique_ptr<KeloCommand> move(made.first);
    if (stack)
    {
        const CommandMacro macro(stack, QStringLiteral("Cut"));
        HandOverCommand(stack, move, made.second);
    }
    else
    {
        // Without a stack, the redo step is run directly on the data the command holds.
        move->redoExec(made.second);
    }
}

// Builds the commands in the order in which they must run: the cut, the paste, then the
// selection's move. The paste is absent when the content was dropped wholly off the canvas; a cut
// then just leaves its gap.
void FloatingContentObject::FinishContent(KeloUndoStack* stack)
{
    FloatingCommands commands;
    Pasted pasted;
    const QRect contentRect = ContentRect();
    const QRect toolRect = ToolRect();
    // The tool's pixels stay with this copy of the image once the tool goes:
    // as before, the tool leaves the view before its content lands.
    const Image tool = ToolCopy();
    {
        KLDocumentLayerLockerForRead locker(m_document, Index());
        const Image* content = ContentImage();
        if (!content)
            throw std::runtime_error("no layer image");
        if (IsCut() && !m_savedRegion.IsEmpty())
        {
            const QRect savedRect(m_startOffset, m_savedRegion.GetSize());
            // Must be read before the paste writes to the content: the redo pixels of the cut are
            // the content with the gap and without the pasted pixels.
            const Part after = FloatingSharedPart(*content, savedRect.translated(-contentRect.topLeft()));
            commands.Add(MakePaintCommand(false, contentRect, savedRect, Part{m_savedRegion, QRect()}, after));
        }
    }
    RemoveTool();
    bool maskType = false;
    if (IsMask())
        m_document->GetMaskType(Index(), maskType);
    try
    {
        {
            // The write lock ends with this block, before any command is handed over or run.
            KLDocumentLayerLockerForWrite locker(m_document, Index());
            Image* content = ContentImage();
            if (!content)
                throw std::runtime_error("no layer image");
            commands.Add(MakePasteCommand(contentRect, *content, maskType, tool, toolRect, pasted));
        }
        commands.Add(MakeMoveCommand());
        if (stack)
        {
            // The macro stays open for the whole loop, so the cut, paste and move are grouped
            // under one name.
            const CommandMacro macro(stack, MacroText());
            for (auto& entry : commands.list)
                HandOverCommand(stack, entry.command, entry.data);
        }
        else
        {
            // Unpushed commands still hold their data: run their steps on it.
            for (auto& entry : commands.list)
                entry.command->redoExec(entry.data);
        }
    }
    catch (...)
    {
        // Content pasted in place (or partly) goes back before the failure
        // is answered, so that a rollback finds the content of the drag.
        if (pasted.place.isValid())
        {
            KLDocumentLayerLockerForWrite locker(m_document, Index());
            if (Image* content = ContentImage())
                KLPlaceSource(pasted.former.image, pasted.former.Area(), *content, pasted.place);
        }
        throw;
    }
    // The in-place paste was recorded with repaint off, so its area is recomposed here, moved back
    // to document coordinates. The growing paste has repaint on and leaves no place.
    if (pasted.place.isValid())
        m_document->Recompose(pasted.place.translated(contentRect.topLeft()));
}

// Answers true when the change was handed over or applied. On a failed lift or a standard
// exception it rolls back and answers false.
bool FloatingContentObject::Finish(KeloUndoStack* stack)
{
    if (!m_view || !m_document)
        return false;
    if (m_adjustment)
    {
        FinishAdjustment(stack);
        return true;
    }
    if (IsLiftFailed())
    {
        Rollback();
        return false;
    }
    try
    {
        FinishContent(stack);
        Unbind();
        return true;
    }
    catch (const std::exception& e)
    {
        KL_LOG_EXCEPTION(LogPath(), e);
        // ToolCopy may have failed while holding the read lock; if it did not, this call does
        // nothing.
        UnlockTool();
        Rollback();
        return false;
    }
    catch (...)
    {
        KL_LOG_UNKNOWN_EXCEPTION(LogPath());
        UnlockTool();
        RemoveTool();
        Unbind();
        throw;
    }
}

void FloatingContentObject::WriteBack()
{
    // A copy never changed its source, and a cut that failed before saving its pixels has nothing
    // to restore.
    if (!IsCut() || m_savedRegion.IsEmpty())
        return;
    const QRect target(m_startOffset - ContentRect().topLeft(), m_savedRegion.GetSize());
    KLDocumentLayerLockerForWrite locker(m_document, Index());
    Image* content = ContentImage();
    if (!content)
        throw std::runtime_error("no layer image");
    KLPlaceSource(m_savedRegion, m_savedRegion.GetRect(), *content, target);
}

// False means that the cut pixels could not be written back; even then the tool is removed, the
// selection returns to its start and the object is unbound.
bool FloatingContentObject::Rollback()
{
    if (!m_view)
        return true;
    // With the document gone there is nothing to restore, only the binding to drop.
    if (!m_document)
    {
        Unbind();
        return true;
    }
    if (m_adjustment)
    {
        m_document->MoveToSelection(m_startSelectionOffset);
        return true;
    }
    bool written = true;
    try
    {
        WriteBack();
    }
    catch (const std::exception& e)
    {
        KL_LOG_EXCEPTION(LogPath(), e);
        written = false;
    }
    catch (...)
    {
        KL_LOG_UNKNOWN_EXCEPTION(LogPath());
        RemoveTool();
        m_document->MoveToSelection(m_startSelectionOffset);
        Unbind();
        throw;
    }
    RemoveTool();
    m_document->Recompose(QRect());
    m_document->LayerDataChangedExternal(Index());
    m_document->MoveToSelection(m_startSelectionOffset);
    Unbind();
    return written;
}
