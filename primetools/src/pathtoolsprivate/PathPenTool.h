#pragma once
// The pen: draws a subpath node by node. Each click adds a node, a drag
// while the button is held pulls out the node's guides, a click on the
// first node closes the subpath. The subpath lives in the document's paths
// model from the first click on, and every step is undoable.

#include "KLPathElement.h"
#include "PathSubToolBase.h"

#include <QtCore/QModelIndex>
#include <QtCore/QPointer>

#include <memory>

class IDocumentView;
class KLPathsListModel;
class KLWidget;
class KeloAppKeyHook;
class PathGeometryCreator;
class QCheckBox;
class QItemSelectionModel;
namespace Ui
{
class PathPentoolGeometryOptions;
}

class PathPenTool : public PathSubToolBase
{
    Q_OBJECT
public:
    explicit PathPenTool(QObject* parent);
    ~PathPenTool() override;

    void SaveSettings() override;
    void LoadSettings() override;

protected:
    void EnterEvent(QEvent* event) override;
    void LeaveEvent(QEvent* event) override;
    void MousePressEvent(QGraphicsSceneMouseEvent* event) override;
    QCursor GetToolCursor() override;

public:
    QAction* GetAction() override;
    int GetSubToolKind() override;
    QWidget* GetOptionsWidget() override;

    // The creator of the subpath being drawn, null while idle.
    PathGeometryCreator* GetCreator() const;
    QCheckBox* GetRubberBandBox() const;

private slots:
    void ActivateActionToggled(bool on);
    void AddWorkPath();
    void AddSubpath(KLPathNodes nodes);
    void OnMouseMoveSlot(QPointF pos, Qt::MouseButtons buttons);
    void OnMouseReleaseSlot(QPointF pos, Qt::MouseButtons buttons);
    void ActivateSlot(bool on);
    void DocumentViewChangedSlot(IDocumentView* oldDocumentView, IDocumentView* newDocumentView);
    void CurrentPathSelectionChanged(QModelIndex current, QModelIndex previous);
    void ChangesCommittedSlot(int pathIndex, int subpathIndex);
    void KeyPressedSlot(int key);
    void KeyReleasedSlot(int key);
    // The view is about to change: the drawing ends on the old view, where
    // the document lock was taken.
    void DocumentViewChangingSlot(IDocumentView* oldDocumentView, IDocumentView* newDocumentView);

private:
    void Connect();
    void Disconnect();
    // The row of a valid index, else -1.
    static int PathRow(const QModelIndex& index);
    int CurrentPath() const;
    bool RubberBand() const;
    // Ends the drawing; a trailing point is taken off the subpath of `path`.
    void EndDrawing(int path);
    // The first node, when the point lies within 5 view pixels of it.
    QPointF SnapToFirst(const QPointF& point) const;
    // Puts the last node's guides and the out-guide of the one before on
    // their nodes; with `save` they are kept for putting back.
    void RemoveCornerGuides(bool save);
    void ShowCreatorPath(int path, bool commit);
    bool CursorInViewport() const;

    QAction* m_action;
    QPointer<KLPathsListModel> m_paths;
    QPointer<QItemSelectionModel> m_selection;
    QPointer<PathGeometryCreator> m_creator;
    bool m_trailing = false;
    bool m_closed = false;
    bool m_corner = false;
    // A press placed a node and its release is still to come: the scene
    // may report one release more than once.
    bool m_pressed = false;
    KLPathNodes m_snapshot;
    QPointF m_savedInGuide;
    QPointF m_savedOutGuide;
    QPointF m_savedPreviousOutGuide;
    QPointer<KeloAppKeyHook> m_keyHook;
    std::unique_ptr<KLWidget> m_options;
    std::unique_ptr<Ui::PathPentoolGeometryOptions> m_optionsForm;
};
