#pragma once
// Moves the one selected path of a document, or only its current subpath, by
// the distance the mouse has travelled. Every move starts again from the path
// as it was at Begin, so coalesced moves lose nothing.

#include "CopyPasteBase.h"

#include "KLPathElement.h"

#include <QtCore/QPointer>

class KLDocumentInterface;
class KLPathsListModel;

class PathMoveObject : public CopyPasteBase
{
    Q_OBJECT
public:
    PathMoveObject();
    ~PathMoveObject() override;

    // The index is ignored: the object finds the selected path itself.
    bool Begin(VNDocumentView* view, int index) override;
    bool Finish(KeloUndoStack* stack) override;
    bool Rollback() override;
    // The point is the translation from the path's place at Begin.
    bool MoveTo(const QPoint& point) override;
    void EndDrag() override;

private:
    KLDocumentInterface* Document() const;
    KLPathsListModel* Paths() const;
    bool HoldsPath() const;
    void FinishSubpath(KeloUndoStack* stack, KLDocumentInterface* document, const KLPath& current);
    void FinishWholePath(KeloUndoStack* stack, KLDocumentInterface* document);

    QPointer<KLDocumentInterface> m_document;
    int m_subpathIndex = -1;
    KLPath m_startPath;
    // The translation of the last move, which a whole-path Finish records.
    QPoint m_lastPoint;
};
