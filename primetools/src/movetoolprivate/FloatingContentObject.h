#pragma once
// The shared body of the four pixel objects of the move tool: the selected
// pixels of a layer (or of its mask) float in the document's additional layer
// (or mask) of that layer while they move, and end as undo commands. Begin
// makes the additional layer; the lift on the worker fills it. A copy leaves
// the source in place; a cut takes it out in the lift and keeps it as the
// saved region, so that Rollback can write it back.

#include "CopyPasteBase.h"

#include "KLImage"
#include "KLPixelTypes.h"

#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtCore/QString>

#include <utility>

class KLDocumentInterface;
class KeloCommand;
class KeloCommandData;

class FloatingContentObject : public CopyPasteBase
{
    Q_OBJECT
public:
    using Image = KLImage<KLRGBA32i, 128, 128>;
    // Pixels of undo data: an image and the rectangle of it that counts (the
    // whole image when not valid).
    struct Part
    {
        Image image;
        QRect rect;
        QRect Area() const { return rect.isValid() ? rect : image.GetRect(); }
    };

    ~FloatingContentObject() override;

    bool Begin(VNDocumentView* view, int index) override;
    bool Finish(KeloUndoStack* stack) override;
    bool Rollback() override;
    bool MoveTo(const QPoint& point) override;
    void EndDrag() override;

protected:
    enum class Content
    {
        Layer,
        Mask
    };
    enum class Kind
    {
        Copy,
        Cut
    };
    FloatingContentObject(Content content, Kind kind);
    void Lift() override;
    void PrepareFinish() override;

private:
    // A new command and the data it holds.
    using FloatingMade = std::pair<KeloCommand*, KeloCommandData*>;
    // The content's rectangle (in its own image) that a finish pasted into
    // in place, with its former pixels; no place when nothing was pasted.
    struct Pasted
    {
        QRect place;
        Part former;
    };
    // The paste of a finish into the content worked out once a drag has
    // ended: the content's tiles under the place (shared) and those tiles
    // with the tool's pixels on them. It holds while the tool lies at
    // toolRect over the same content tiles.
    struct Landing
    {
        QRect toolRect;
        QRect contentRect;
        QRect place;
        Part former;
        Image landed;
    };

    bool IsMask() const { return m_content == Content::Mask; }
    bool IsCut() const { return m_kind == Kind::Cut; }
    const char* LogPath() const;
    QString MacroText() const;
    uint Index() const { return uint(m_index); }
    QRect ContentRect() const;
    QRect ToolRect() const;
    Image* ContentImage();
    Image* ToolImage();
    void LockTool(bool write);
    void UnlockTool();
    // The tool's image, sharing its tiles; empty when there is none.
    Image ToolCopy();
    void SetToolOffset(const QPoint& offset);
    void RemoveTool();
    void Unbind();
    // The merge of the tool image over area and its recomposition; within
    // the composition focus only, while there is one.
    void MergeMoved(QRect area);

    void Prepare();
    void CutOut();
    void WriteBack();
    FloatingMade MakePaintCommand(bool repaint, const QRect& undoGeometry, const QRect& redoGeometry, const Part& undo,
                                  const Part& redo);
    FloatingMade MakeMoveCommand();
    FloatingMade MakePasteCommand(const QRect& contentRect, Image& content, bool maskType, const Image& tool,
                                  const QRect& toolRect, Pasted& pasted);
    unsigned PasteMode() const;
    bool LandingHolds(const Image& content, const QRect& contentRect, const QRect& toolRect,
                      const QRect& place) const;
    void FinishContent(KeloUndoStack* stack);
    void FinishAdjustment(KeloUndoStack* stack);

    Content m_content;
    Kind m_kind;
    QPointer<KLDocumentInterface> m_document;
    // Set while the layer object floats nothing over an adjustment layer: it
    // only moves the selection.
    bool m_adjustment = false;
    // The tool layer or mask lock this object holds now.
    bool m_toolLocked = false;
    // Cut objects: the removed pixels, their top-left at the start offset.
    Image m_savedRegion;
    // Moved-over area left unmerged outside the document's composition focus
    // during a drag; merged once the focus is lifted or the drag ends.
    QRect m_unmergedRect;
    // Worked out after the last drag ended; empty when none holds. Guarded by
    // the operation mutex.
    Landing m_landing;
};
