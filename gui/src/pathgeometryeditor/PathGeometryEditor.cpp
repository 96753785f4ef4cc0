/*
 * Turns a list of path points into movable child items and turns their scene positions back into
 * such a list. MakeFromPath fills the shared element list, GetPath reads it, and InsertNode goes
 * through both: read, change, rebuild. A closed subpath is held as a flag instead of a repeated
 * last element, so code that looks for neighbours or writes the path has to consult that flag. At
 * most one element is current, and its selection decides which guides are shown.
 */
#include "PathGeometryEditor.h"

#include "ControlNode.h"
#include "PathElement.h"
#include "private/PathGeometryEditorPrivate.h"
#include "private/PathGeometryPoints.h"

PathGeometryEditor::PathGeometryEditor()
    : d(new PathGeometryEditorPrivate)
{
}

// The elements are child items and go with the editor.
PathGeometryEditor::~PathGeometryEditor() = default;

// Replaces the whole chain and leaves no element current. Points A B C D A give five elements at
// first, then four with closed set; two points at the same place stay open, because closing needs
// more than two.
void PathGeometryEditor::MakeFromPath(const QList<KLPathElement>& path)
{
    d->closed = false;
    Release();
    for (const KLPathElement& source : path)
    {
        auto* element = new PathElement(source.GetType(), this);
        element->setZValue(20);
        // setPos takes the editor's coordinates, while the guide setters take scene points.
        element->setPos(mapFromScene(source.GetCenterPoint()));
        element->SetInGuideScenePos(source.GetInPoint());
        element->SetOutGuideScenePos(source.GetOutPoint());
        element->SetBroken(source.GetBrokenFlag());
        if (d->ignore)
            element->SetIgnoreSceneEvents(true);
        d->elements.append(element);
    }
    if (d->elements.size() > 2 && PathPointsEqual(d->elements.last()->scenePos(), d->elements.first()->scenePos()))
    {
        // The repeated last point of a closed subpath has no element of its
        // own; its in-guide shapes the closing segment.
        d->closed = true;
        PathElement* last = d->elements.takeLast();
        d->elements.first()->SetInGuideScenePos(last->GetInGuideScenePos());
        last->hide();
        last->deleteLater();
    }
    // Connected only after the setup above, so placing the points does not emit PathChanged, and
    // the dropped last element is never connected.
    for (PathElement* element : qAsConst(d->elements))
    {
        connect(element, &PathElement::GuidlinesChanged, this, &PathGeometryEditor::PathChanged);
        connect(element, QOverload<PathElement*, bool>::of(&PathElement::Selected), this,
                &PathGeometryEditor::ElementSelectedChange);
        connect(element, &PathElement::Released, this, &PathGeometryEditor::Released);
    }
}

QList<KLPathElement> PathGeometryEditor::GetPath() const
{
    QList<KLPathElement> path;
    for (const PathElement* element : qAsConst(d->elements))
    {
        path.append(KLPathElement(element->scenePos(), element->GetInGuideScenePos(), element->GetOutGuideScenePos(),
                                  KLPathElement::ElementType(element->GetType()), element->IsBroken()));
    }
    // Writes the repeated end point back: four elements of a closed subpath give five points.
    if (d->closed && !d->elements.isEmpty())
    {
        const PathElement* first = d->elements.first();
        KLPathElement::ElementType type = KLPathElement::CurvePoint;
        if (first->GetType() == KLPathElement::StartPoint)
        {
            // A StartPoint type says nothing about the closing segment, so the element before it
            // decides: after a curve point the path closes with a curve, otherwise with a line.
            const KLPathElement::ElementType before = path.last().GetType();
            type = before == KLPathElement::CurveStartPoint || before == KLPathElement::CurvePoint
                ? KLPathElement::CurvePoint
                : KLPathElement::LinePoint;
        }
        path.append(KLPathElement(first->scenePos(), first->GetInGuideScenePos(), first->GetOutGuideScenePos(), type,
                                  first->IsBroken()));
    }
    return path;
}

// Returns false and changes nothing when InsertPoint answers -1. Otherwise every element is
// replaced, so PathElement pointers taken earlier must not be used afterwards.
bool PathGeometryEditor::InsertNode(const QPointF& scenePos)
{
    QList<KLPathElement> path = GetPath();
    const int index = InsertPoint(scenePos, path);
    if (index == -1)
        return false;
    Release();
    MakeFromPath(path);
    emit PathChanged();
    emit Released();
    // On a closed subpath the last path index has no element: six points mean five elements, and
    // index 5 selects nothing.
    if (index < d->elements.size())
        SetSelected(index);
    return true;
}

bool PathGeometryEditor::DeleteNode(PathElement* element)
{
    if (!element || element->IsPressed())
        return false;
    if (element == d->current)
    {
        // Has to come before the removal: NodeSelected finds the neighbours through the element's
        // index, and their guides would stay visible once it is out of the list.
        NodeSelected(element, false);
        d->current = nullptr;
    }
    if (!d->elements.removeOne(element))
        return false;
    element->disconnect(this);
    element->hide();
    // Deletion waits for the event loop, so the element stays valid for code further up the call
    // that still uses it.
    element->deleteLater();
    emit PathChanged();
    emit Released();
    return true;
}

void PathGeometryEditor::DeleteCurrentNode()
{
    PathElement* element = d->current;
    if (!element || element->IsPressed())
        return;
    NodeSelected(element, false);
    if (!d->elements.removeOne(element))
        return;
    element->disconnect(this);
    element->hide();
    element->deleteLater();
    d->current = nullptr;
    emit PathChanged();
    emit Released();
}

bool PathGeometryEditor::SetSelected(int index)
{
    if (index < 0 || index >= d->elements.size())
        return false;
    d->elements.at(index)->SetSelected(true);
    return true;
}

int PathGeometryEditor::GetCurrentEditNodeIndex() const
{
    return d->current ? d->elements.indexOf(d->current) : -1;
}

int PathGeometryEditor::ElementCount() const
{
    return d->elements.size();
}

bool PathGeometryEditor::IsClosed() const
{
    return d->closed;
}

bool PathGeometryEditor::IsEditorItem(const QGraphicsItem* item) const
{
    if (!item || item->type() != ControlNode::Type)
        return false;
    for (const PathElement* element : qAsConst(d->elements))
    {
        if (element->OwnsNode(item))
            return true;
    }
    return false;
}

PathElement* PathGeometryEditor::CentralNodeOf(const ControlNode* node) const
{
    for (PathElement* element : qAsConst(d->elements))
    {
        if (element->IsCentralNode(node))
            return element;
    }
    return nullptr;
}

// The flag is kept so that MakeFromPath can pass it on to elements created later.
void PathGeometryEditor::IgnoreSceneEvents(bool ignore)
{
    if (ignore == d->ignore)
        return;
    d->ignore = ignore;
    for (PathElement* element : qAsConst(d->elements))
        element->SetIgnoreSceneEvents(ignore);
}

QRectF PathGeometryEditor::boundingRect() const
{
    return QRectF();
}

void PathGeometryEditor::paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*)
{
}

void PathGeometryEditor::ElementSelectedChange(PathElement* element, bool selected)
{
    if (element == d->current)
    {
        if (!selected)
        {
            NodeSelected(element, false);
            d->current = nullptr;
        }
        return;
    }
    if (!selected)
        return;
    // The old element goes first. Its guides are hidden by the nested call that its Selected
    // signal makes to this method; done after showing the new one, that would hide guides which
    // two neighbours share.
    if (d->current)
        d->current->SetSelected(false);
    d->current = element;
    NodeSelected(element, true);
}

// Switches an element's own two guides, the in-guide of the next element and the out-guide of the
// previous one. In a closed chain of four, index 3 has index 0 as its next; in an open chain it
// has none.
void PathGeometryEditor::NodeSelected(PathElement* element, bool show)
{
    element->ShowInGuide(show);
    element->ShowOutGuide(show);
    const int count = d->elements.size();
    const int index = d->elements.indexOf(element);
    if (count < 2 || index < 0)
        return;
    PathElement* next = index + 1 < count ? d->elements.at(index + 1) : (d->closed ? d->elements.first() : nullptr);
    PathElement* previous = index > 0 ? d->elements.at(index - 1) : (d->closed ? d->elements.last() : nullptr);
    if (next)
        next->ShowInGuide(show);
    if (previous)
        previous->ShowOutGuide(show);
}

// Empties the chain without emitting a signal, so InsertNode announces the change itself.
void PathGeometryEditor::Release()
{
    for (PathElement* element : qAsConst(d->elements))
    {
        element->disconnect(this);
        element->hide();
        element->deleteLater();
    }
    d->elements.clear();
    d->closed = false;
    d->current = nullptr;
}
