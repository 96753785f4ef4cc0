#pragma once
// The navigator: a floating panel that follows the current document view with
// three displays: a reduced picture of the document with the visible part
// marked (dragging the mark scrolls the view) and zoom controls; a loupe that
// looks at the pixel under the pointer; and the histogram of a chosen
// channel. The panel is shown and hidden by the "Navigator" entry of the
// Module menu (Shift+F2), whose check mark follows the picture's visibility.
// The tool filters the scene whether or not it is active, so that the loupe
// follows the pointer at all times; it has no button and no option bar.

#include "KLViewToolBase.h"
#include "CameraView.h"
#include "HistogramWidget.h"
#include "KLWidget.h"
#include "NavigatorWidget.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QRectF>

#include <memory>

namespace Ui
{
class NavigatorWidget;
}

class QAction;

// The panel window.
class NavigatorToolWidget : public KLWidget
{
    Q_OBJECT
public:
    explicit NavigatorToolWidget(QWidget* parent);
};

class NavigatorPrivate : public KLViewToolBase
{
    Q_OBJECT
public:
    explicit NavigatorPrivate(QObject* parent);
    ~NavigatorPrivate() override;

    bool eventFilter(QObject* watched, QEvent* event) override;
    QList<QMenu*> GetMenus() override;
    QList<int> GetMenuIds() override;
    std::set<MainMenuItem> GetMenuItems() override;
    int GetToolButtonPosition() override;

    // The panel, for the main window and the tests; null before Initialize.
    NavigatorToolWidget* GetPanel() const;

protected:
    void CreateToolBar() override;
    void CreateToolButton() override;
    void CreateToolWidget() override;
    QCursor GetToolCursor() override;

private slots:
    void DocumentViewChangedSlot(IDocumentView* oldDocumentView, IDocumentView* newDocumentView);
    void ShowNavigator(bool on);
    void ScaleSldValueChanged(int value);
    void ScaleSpnValueChanged(double percent);
    void ZoomInClicked();
    void ZoomOutClicked();
    void ViewRectPosChanged(QRectF rect);
    void ViewScaleChanged();
    void ViewScaleChanged(double scale);
    void ViewRectChanged();
    void CompositionChanged();
    void SetCameraViewWidgetVisible(bool on);
    void HistogramChannelChanged(int index);
    void SetMainWidget();
    void MouseMove(QPointF pos, Qt::MouseButtons buttons);
    void GridTypeChanged(int index);
    void HistogramLevelRangeChanged(int minLevel, int maxLevel);
    void HistogramCountChanged(int count);
    void HistogramStatsNoInfo();
    void HistogramStatsChanged(int level, int count);
    void OnCompositionChanged(QRect rect);
    void OnStyleStateChanged(bool styled);
    int ToolButtonPosition();

private:
    Q_DISABLE_COPY(NavigatorPrivate)
    // The view rectangle mapped into the scene.
    QRectF VisibleRect() const;
    void SetSpinValue(double value);
    // Steps the spin box to the next preset up or down.
    void StepZoom(bool in);
    // The histogram's value labels take the width of the widest value each
    // can show in its font: the channel box gives way, never the numbers.
    void ReserveHistogramValueWidths();

    QPointer<NavigatorToolWidget> m_toolWidget;
    QPointer<NavigatorWidget> m_picture;
    QPointer<CameraView> m_camera;
    QPointer<HistogramWidget> m_histogram;
    std::unique_ptr<Ui::NavigatorWidget> m_form;
    QList<int> m_menuIds;
    QList<QAction*> m_actions;
    std::set<MainMenuItem> m_menuItems;
    QList<double> m_presets;
};
