#pragma once
// The base of the tools that the user picks in the tool box and drives with
// the mouse on the canvas: the activate action in the tool group, the tool's
// own tool-box button, and, while the tool is active, the binding to the
// active document view, whose scene mouse and view hover events and the
// application's key events become calls of the virtual operations below.

#include "VNGeneralTool.h"

#include <QtCore/QPointF>
#include <QtCore/QPointer>

class OToolBoxButton;
class QGraphicsScene;
class VNActivateAction;
class VNDocumentView;

class VNUserInteractionTool : public VNGeneralTool
{
    Q_OBJECT
public:
    VNUserInteractionTool(const QString& uid, const QString& name, int version);
    // Deletes the activate action and the tool button.
    ~VNUserInteractionTool() override;

    // Never consumes an event.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void Initialize() override;
    void UpdateState() override;
    void OnDocumentStateChanged(int state) override;
    void OnDocumentAttached(KLMdiSubWindow* subWindow) override;
    void OnDocumentDetached(KLMdiSubWindow* subWindow) override;

    // Asked through the activate action before its checked state may change.
    virtual bool CanActivate();
    virtual void MousePress(const QPointF& scenePos, Qt::MouseButton button, Qt::MouseButtons buttons);
    virtual void MouseRelease(const QPointF& scenePos, Qt::MouseButton button, Qt::MouseButtons buttons);
    virtual void MouseMove(const QPointF& scenePos, const QPointF& lastScenePos, Qt::MouseButtons buttons);
    virtual void MouseDoubleClick(const QPointF& scenePos, Qt::MouseButton button, Qt::MouseButtons buttons);
    virtual void HoverEnter(const QPointF& scenePos);
    virtual void HoverLeave(const QPointF& scenePos);
    // Abandons the interaction that runs.
    virtual void CancelOperation();
    // Completes the interaction that runs.
    virtual void FinishOperation();
    // The arrow over the canvas.
    virtual void UpdateCursor(const QPointF& scenePos);
    // Places the tool button in the tool box at GetToolBoxIndex.
    virtual void AddToToolBox();
    virtual int GetToolBoxIndex() = 0;

public slots:
    virtual void OnKeyPressed(int key);
    virtual void OnKeyReleased(int key);

public:
    // When activated, shows neither a tool widget nor an option bar.
    virtual void OnActivationChanged(bool activated);
    virtual void OnViewBindingChanged(bool bound);
    virtual VNActivateAction* CreateAction();
    // Null for a tool without a button of its own.
    virtual OToolBoxButton* CreateToolButton();
    virtual void OnViewAttached(VNDocumentView* view);
    virtual void OnViewDetached(VNDocumentView* view);

    VNActivateAction* GetAction() const;
    OToolBoxButton* GetToolButton() const;
    VNDocumentView* GetView() const;

public slots:
    void OnActivated(bool activated);
    void OnActivatedImplicitly(bool activated);
    void OnToolButton(OToolBoxButton* button);

private:
    Q_DISABLE_COPY(VNUserInteractionTool)
    void UpdateBinding();
    void ForgetView();
    VNDocumentView* BoundView() const;

    VNActivateAction* m_action = nullptr;
    // Once in the tool box the button is its child, and the box may go first.
    QPointer<OToolBoxButton> m_button;
    QPointer<QGraphicsScene> m_scene;
    // Kept as a widget: the view still filters events while its QWidget base
    // is destroyed, when it is a document view no more.
    QPointer<QWidget> m_view;
    QMetaObject::Connection m_keyPressed;
    QMetaObject::Connection m_keyReleased;
};
