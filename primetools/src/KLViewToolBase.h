#pragma once
// The base of every canvas tool that works on the document view. It follows
// the active view through the view handle, filters the events of the view's
// scene into virtual calls and signals, switches the tool's cursor, follows
// the tool's activate action in the tool group, places the tool's button in
// the tool box and lets the tool take and release the document lock and the
// view lock. A derived tool makes its button, option bar, settings widget and
// cursor and overrides the event hooks it needs; the hooks get a null event
// when the base calls them itself.

#include "MainMenuItem.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointF>
#include <QtCore/QSize>
#include <QtGui/QCursor>

#include <set>

class IDocumentView;
class KLDocumentInterface;
class KLViewToolBasePrivate;
class KeloUndoStack;
class LayersWidget;
class OToolBoxButton;
class OToolBoxWidget;
class QGraphicsScene;
class QGraphicsSceneMouseEvent;
class QMenu;
class VNActivateAction;
class VNDocumentView;

class KLViewToolBase : public QObject
{
    Q_OBJECT
public:
    // With alwaysFilter the scene filter stays installed whenever the tool
    // has a view handle, not only while it is active.
    KLViewToolBase(QObject* parent, bool alwaysFilter);
    // Gives back a document lock and a view lock that the tool still holds.
    ~KLViewToolBase() override;

    virtual void AttachToolBox(OToolBoxWidget* toolBox);
    virtual void SetLayersWidget(LayersWidget* layersWidget);
    virtual void SaveSettings();
    virtual void LoadSettings();
    virtual quint64 GetDocumentStateFlags();
    virtual QList<QMenu*> GetMenus();
    virtual QList<int> GetMenuIds();
    virtual std::set<MainMenuItem> GetMenuItems();
    // Second-stage set-up: the owner becomes the parent, then the activate
    // action, the settings widget, the option bar and the button are made.
    virtual void Initialize(QObject* owner);

protected:
    virtual void EnterEvent(QEvent* event);
    virtual void LeaveEvent(QEvent* event);
    virtual void MouseMoveEvent(QGraphicsSceneMouseEvent* event);
    virtual void MousePressEvent(QGraphicsSceneMouseEvent* event);
    virtual void MouseReleaseEvent(QGraphicsSceneMouseEvent* event);
    virtual void MouseDoubleClickEvent(QGraphicsSceneMouseEvent* event);

public:
    virtual QWidget* GetToolWidget();
    virtual QWidget* GetToolBar();
    virtual OToolBoxButton* GetToolButton();
    // The cell of the tool box that the button takes.
    virtual int GetToolButtonPosition() = 0;
    // Checks the button to match and shows the tool's bar and settings widget.
    virtual void ActivateControls(bool on);

protected slots:
    // Connected by the derived tool to its button's presses.
    virtual void ToolBoxButtonPressed(OToolBoxButton* button);

protected:
    virtual void CreateToolBar() = 0;
    virtual void CreateToolButton() = 0;
    virtual void CreateToolWidget() = 0;
    virtual QCursor GetToolCursor() = 0;

public:
    // False keeps the tool in its current activation state.
    virtual bool IsAllowChange();

    VNActivateAction* GetActivateAction() const;
    OToolBoxWidget* GetToolBoxWidget() const;
    // Stores the box without moving any button.
    void SetToolBoxWidget(OToolBoxWidget* toolBox);
    IDocumentView* GetDocumentView() const;
    VNDocumentView* GetView() const;
    bool IsActivated() const;
    KLDocumentInterface* GetDocument() const;
    KeloUndoStack* GetHistory() const;
    QGraphicsScene* GetScene() const;
    // (-1, -1) without handle or document.
    QSize GetDocumentSize() const;
    // Row + 1 of the one selected layer row; -1 unless exactly one is selected.
    int GetSelectedLayerIndex() const;
    QList<int> GetSelectedLayerIndexes() const;

    bool SetActivated(bool on);
    bool SetDocumentView(IDocumentView* documentView);
    bool SetView(VNDocumentView* view);
    void SetMainWidget(QWidget* mainWidget);

    bool LockDocument();
    bool UnlockDocument();
    bool LockView();
    bool UnlockView();

    bool DisableShortcuts();
    bool EnableShortcuts();
    void UpdateCursor();
    void CreateActivateAction();

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void OnActivate(bool on);
    void OnDocumentViewChanged(IDocumentView* oldDocumentView, IDocumentView* newDocumentView);
    void OnDocumentViewChange(IDocumentView* oldDocumentView, IDocumentView* newDocumentView);
    void OnMousePress(QPointF scenePos, Qt::MouseButtons buttons);
    void OnMousePress(QPointF scenePos, Qt::MouseButton button);
    void OnMouseMove(QPointF scenePos, Qt::MouseButtons buttons);
    void OnMouseRelease(QPointF scenePos, Qt::MouseButtons buttons);
    void OnMouseRelease(QPointF scenePos, Qt::MouseButton button);
    void OnDocumentStateChanged(qulonglong oldState, qulonglong newState);
    void OnSetMainWidget();
    void LayerWidgetChanged(LayersWidget* oldLW, LayersWidget* newLW);
    void CurrentDocumentLocked(bool locked);
    void FocusOut();
    void FocusIn();
    void Enter();
    void Leave();
    void PanningEnabled(bool enabled);

protected slots:
    void OnCurrentDocumentLocked();
    void OnCurrentDocumentUnlocked();
    void OnPanningEnabled(bool enabled);

private slots:
    void OnExplicitlyActivated(bool);
    void OnImplicitlyActivated(bool);

private:
    Q_DISABLE_COPY(KLViewToolBase)
    friend class KLViewToolBasePrivate;
    KLViewToolBasePrivate* d;
};
