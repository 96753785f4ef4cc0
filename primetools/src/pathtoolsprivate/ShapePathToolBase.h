#pragma once
// What the five shape tools share: one left-button drag on the view becomes
// a closed outline, shown on the scene while the drag lasts and then added
// to the document's paths, as the next subpath of the current path or as
// the first subpath of a new "Work path". Shift constrains the shape, Alt
// draws it from its centre, Space moves it, Escape cancels it. Each tool
// adds only its shape, its undo text and its extra widgets.

#include "PathSubToolBase.h"

#include <QtCore/QPointF>
#include <QtCore/QPointer>
#include <QtGui/QPainterPath>

class IDocumentView;
class KLWidget;
class PathStrokeItem;
class QAction;
class QGraphicsScene;

class ShapePathToolBase : public PathSubToolBase
{
    Q_OBJECT
public:
    explicit ShapePathToolBase(QObject* parent);
    ~ShapePathToolBase() override;

protected:
    QCursor GetToolCursor() override;

public:
    QAction* GetAction() override;
    int GetSubToolKind() override;
    QWidget* GetOptionsWidget() override;

    // The outline of a drag from start to end (scene coordinates) with the
    // Shift and Alt states the tool holds.
    virtual QPainterPath CreateShapePath(QPointF start, QPointF end) = 0;
    virtual QString GetCommandText() = 0;
    // Puts the tool's extra controls into the path tool's bar, or takes them
    // out again.
    virtual void ShowShapeOptions(bool show);

    // The held Shift and Alt states, as the key hook and activation set them.
    void SetModifierState(bool shiftDown, bool altDown);
    bool IsShiftDown() const { return m_shiftDown; }
    bool IsAltDown() const { return m_altDown; }
    bool IsDragging() const { return m_pressed; }
    PathStrokeItem* GetPreview() const { return m_preview; }

protected:
    void InitAction(const QString& text, const QString& icon);
    // A frameless options popup; the caller builds its form on Content()
    // and then fits it with FitOptionsWidget.
    static KLWidget* NewOptionsWidget();
    static void FitOptionsWidget(KLWidget* widget);
    // Adds the dynamics widget to the bar's dynamics layout and shows it, or
    // hides it and takes it out; nothing without a form or widget.
    void ShowDynamicsWidget(QWidget* widget, bool show);

private slots:
    void ActivateActionToggled(bool on);
    void ActivateSlot(bool on);
    void DocumentViewChangedSlot(IDocumentView* oldDocumentView, IDocumentView* newDocumentView);
    void OnMousePressSlot(QPointF pos, Qt::MouseButton button);
    void OnMouseMoveSlot(QPointF pos, Qt::MouseButtons buttons);
    void OnMouseReleaseSlot(QPointF pos, Qt::MouseButton button);
    void KeyPressedSlot(int key);
    void KeyReleasedSlot(int key);
    void AltStateChaged(bool down);
    void ShiftStateChanged(bool down);
    void SpaceStateChanged(bool down);
    // The view is about to change: a drag in progress ends as a
    // deactivation ends it, while the old view is still reachable.
    void DocumentViewChangingSlot(IDocumentView* oldDocumentView, IDocumentView* newDocumentView);

private:
    void AddShapeSubpath(const QPainterPath& path);
    void DeletePreview();
    void RebuildPreview();
    // Ends a drag that is in progress: the view lock is given back and
    // panning allowed again once that succeeds.
    void EndDrag();

    QAction* m_action = nullptr;
    QPointer<QObject> m_keyHook;
    bool m_altDown = false;
    bool m_shiftDown = false;
    bool m_spaceDown = false;
    bool m_pressed = false;
    PathStrokeItem* m_preview = nullptr;
    // The scene the preview was put on: once it is gone, so is the preview.
    QPointer<QGraphicsScene> m_previewScene;
    bool m_previewOnScene = false;
    QPointF m_start;
    QPointF m_last;
};
