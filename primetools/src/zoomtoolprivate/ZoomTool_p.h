#pragma once
// The zoom tool. A left click zooms in or out by two around the clicked
// point, a left drag in zoom-in mode zooms so that the dragged rectangle fills
// the view, and the View menu zooms around the centre of the view, to fixed
// magnifications, to actual pixels and to fit on screen. Holding Alt swaps
// the direction. The settings widget holds a loupe that looks at the document
// around the mouse pointer. A drag ends with the tool's hold on the view: a
// deactivation, a change of view or the tool's end drops the band and the
// document lock without zooming. The band and the loupe follow the pointer
// at most once per display frame: moves within a frame wait for its end, and
// a release takes the latest rectangle.

#include "KLViewToolBase.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtCore/QTimer>

#include <memory>

namespace Ui
{
class ZoomToolBar;
class ZoomToolWidget;
} // namespace Ui

class CameraView;
class KeloAppKeyHook;
class QAction;
class QRubberBand;
class QShortcut;

class ZoomToolPrivate : public KLViewToolBase
{
    Q_OBJECT
public:
    explicit ZoomToolPrivate(QObject* parent);
    ~ZoomToolPrivate() override;

    void SaveSettings() override;
    void LoadSettings() override;
    QList<QMenu*> GetMenus() override;
    QList<int> GetMenuIds() override;
    std::set<MainMenuItem> GetMenuItems() override;

protected:
    void MouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void MousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void MouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

public:
    QWidget* GetToolWidget() override;
    QWidget* GetToolBar() override;
    OToolBoxButton* GetToolButton() override;
    int GetToolButtonPosition() override;

protected:
    void CreateToolBar() override;
    void CreateToolButton() override;
    void CreateToolWidget() override;
    QCursor GetToolCursor() override;

private slots:
    void ActivateSlot(bool on);
    void DocumentViewChangedSlot(IDocumentView* oldDocumentView, IDocumentView* newDocumentView);
    void DocumentStateChanged(unsigned long long oldState, unsigned long long newState);
    void SetScale(int scale);
    void ScaleFactorChanged(qreal scale);
    void ZoomIn(bool checked);
    void ZoomOut(bool checked);
    void FitScreen();
    void ActualPixels();
    void EnableFitOptions(bool enable);
    void ZoomInAction();
    void ZoomOutAction();
    void Zoom25();
    void Zoom50();
    void Zoom200();
    void Zoom400();
    void Zoom600();
    void Zoom800();
    void Zoom1000();
    void KeyPressed(int key);
    void KeyReleased(int key);
    void GridTypeChanged(int index);

private:
    Q_DISABLE_COPY(ZoomToolPrivate)
    bool ResizeWindow() const;
    // Zooms by the factor around the scene point.
    void ZoomAt(const QPointF& scenePoint, double factor);
    // Zooms to the scale keeping the centre of the view in the middle.
    void ZoomTo(double scale);
    // Zooms so that the rectangle (view coordinates) fills the view.
    void ZoomToRect(const QRect& rect);
    QPointF ClampToDocument(const QPointF& scenePoint) const;
    // Checks the other mode button.
    void FlipMode();
    // Drops a drag under way without zooming.
    void EndDrag();
    // Shows the pointer's latest position now if a frame has passed since it
    // was last shown, else at the end of the frame.
    void SchedulePointer();
    // The band and the loupe at the pointer's latest position.
    void FollowPointer();
    void CreateMenuEntries();
    QAction* AddMenuEntry(int key, const QString& text, const QKeySequence& shortcut, const char* slot);
    void EnableMenuEntries(bool enable);

    QPointer<QWidget> m_toolWidget;
    QPointer<OToolBoxButton> m_toolButton;
    QPointer<QWidget> m_toolBar;
    std::unique_ptr<Ui::ZoomToolBar> m_bar;
    std::unique_ptr<Ui::ZoomToolWidget> m_widget;
    QPointer<CameraView> m_camera;
    QPointF m_pressPoint;
    QPointer<QRubberBand> m_band;
    KeloAppKeyHook* m_keyHook;
    bool m_altSwap = false;
    QList<int> m_menuIds;
    std::set<MainMenuItem> m_menuItems;
    QPointer<QShortcut> m_actualPixelsShortcut;
    QTimer m_frameTimer;
    QElapsedTimer m_lastFollow;
    QPoint m_lookPoint;
    bool m_lookPending = false;
    QRect m_bandRect;
    bool m_bandPending = false;
};
