#pragma once
// The path edit tool: edits one subpath of the current path at a time. A
// click picks the subpath under the mouse and lays an editor over it whose
// nodes and guides the user drags; each finished drag is one undoable
// change. A right click offers adding and deleting anchor points and
// filling, stroking or selecting the subpath or the whole path; Delete
// removes the selected node or the subpath, Escape drops the editor.

#include "KLPathElement.h"
#include "PathSubToolBase.h"

#include <QtCore/QModelIndex>
#include <QtCore/QPointer>

class IDocumentView;
class KLPathSelectionModel;
class KLPathsListModel;
class KeloAppKeyHook;
class PathElement;
class PathGeometryEditor;
class QMenu;

class PathEditTool : public PathSubToolBase
{
    Q_OBJECT
public:
    // The entries of the context menu.
    enum MenuEntry
    {
        DeleteAnchorEntry = 0,
        AddAnchorEntry = 1,
        SeparatorEntry = 2,
        FillEntry = 3,
        SelectionEntry = 4,
        StrokeEntry = 5
    };

    explicit PathEditTool(QObject* parent);
    ~PathEditTool() override;

    void SaveSettings() override;
    void LoadSettings() override;

protected:
    QCursor GetToolCursor() override;

public:
    QAction* GetAction() override;
    int GetSubToolKind() override;
    QWidget* GetOptionsWidget() override;
    QWidget* GetSubToolBar() override;

    PathGeometryEditor* GetEditor() const;
    int GetEditedSubpath() const { return m_editedSubpath; }
    int GetEditedPath() const { return m_editedPath; }
    QMenu* GetContextMenu() const { return m_menu; }
    QList<QAction*> GetMenuEntries() const { return m_entries; }
    // The shape that filling and making a selection use.
    QPainterPath SelectionShape() const;

private slots:
    void ActivateActionToggled(bool on);
    void OnMousePressSlot(QPointF pos, Qt::MouseButtons buttons);
    void OnMouseMoveSlot(QPointF pos, Qt::MouseButtons buttons);
    void OnMouseReleaseSlot(QPointF pos, Qt::MouseButton button);
    void ActivateSlot(bool on);
    void DocumentViewChangedSlot(IDocumentView* oldDocumentView, IDocumentView* newDocumentView);
    void CurrentPathSelectionChanged(QModelIndex current, QModelIndex previous);
    void ChangesCommittedSlot(int pathIndex, int subpathIndex);
    void KeyPressedSlot(int key);
    void KeyReleasedSlot(int key);
    void EditPathChanged();
    void EditFinished();
    void AddAnchorPoint();
    void DeleteAnchorPoint();
    void MakeSelectionSlot();
    void FillPathSlot();
    void StrokePathSlot();
    void SubpathRemovedSlot(int pathIndex, int subpathIndex);
    void SubpathInsertedSlot(int pathIndex, int subpathIndex);
    void OnPanningEnabledSlot(bool on);
    // The view is about to change: the editing ends on the old view, where
    // the document lock was taken.
    void DocumentViewChangingSlot(IDocumentView* oldDocumentView, IDocumentView* newDocumentView);

private:
    void Connect();
    void Disconnect();
    int CurrentPath() const;
    void DropEditor();
    void OpenEditor();
    void ChooseSubpath();
    void ClearEdited();
    int HitTest(const QPoint& viewPoint) const;
    PathElement* NodeAt(const QPoint& viewPoint) const;
    bool FillAndStrokeAllowed() const;
    void RemoveEditedSubpath();
    // Where the context menu was opened, in scene coordinates.
    QPointF MenuScenePoint() const;

    QAction* m_action;
    QPointer<KLPathsListModel> m_paths;
    QPointer<KLPathSelectionModel> m_selection;
    QPointer<PathGeometryEditor> m_editor;
    QPointer<KeloAppKeyHook> m_keyHook;
    int m_editedSubpath = -1;
    int m_editedPath = -1;
    QMenu* m_menu;
    QList<QAction*> m_entries;
    KLPathNodes m_snapshot;
};
