#pragma once

#include <QtCore/QPoint>

class KLTitleBar;
class KLWidget;
class QGridLayout;
class QObject;
class QToolButton;
class QWidget;

class KLWidgetPrivate
{
public:
    explicit KLWidgetPrivate(KLWidget* owner)
        : owner(owner)
    {
    }

    // Kills a running fade timer, starts a new one and reports the new state.
    void StartFade(int state);
    void SetFadeState(int state);
    // Ends a fade in `state` with the given opacity.
    void EndFade(int state, double opacity);
    void StopFadeTimer(int timer);
    // Hover kind at a point in parent coordinates, with the cursor it shows.
    void UpdateHover(const QPoint& parentPoint);
    void ApplyHoverCursor();
    bool IsMaximizedOrMinimized() const;
    // Handles a mouse move seen on the title bar or the main content.
    bool FilterMouseMove(QObject* watched, QEvent* event);
    void ResizeTo(const QPoint& globalPos);
    QGridLayout* MainContentLayout() const;

    KLWidget* owner;
    KLTitleBar* titleBar = nullptr;
    QWidget* content = nullptr;
    QPoint pressPosition;
    bool moving = false;
    bool moveArmed = false;
    QPoint resizeOffset;
    bool resizeStarted = false;
    bool resizeArmed = false;
    int resizeEdge = 0;
    int hoverKind = 0;
    QToolButton* closeButton = nullptr;
    QToolButton* minimizeButton = nullptr;
    QToolButton* maximizeButton = nullptr;
    QToolButton* restoreButton = nullptr;
    bool ignoreTitleMove = false;
    bool ignoreResize = false;
    int fadeState = 0;
    int fadeTimer = -1;
    int fadeTime = 0;
    int intensifyTime = 0;
    double fadeStep = 1.0;
    double intensifyStep = 1.0;
    QWidget* mainContent = nullptr;
};
