#pragma once
// The document area: a scroll area that owns the sub-windows, tracks the
// active one, switches between free and maximised placement, lines minimised
// sub-windows up along the bottom and can be blocked during long operations.

#include "widgetkit_export.h"

#include <QtWidgets/QAbstractScrollArea>

class KLMdiSubWindow;
class KLMdiAreaWidgetPrivate;

class WIDGETKIT_EXPORT KLMdiAreaWidget : public QAbstractScrollArea
{
    Q_OBJECT
public:
    enum MdiState
    {
        Normal = 0,
        Maximized = 1
    };

    explicit KLMdiAreaWidget(QWidget* parent = nullptr);
    ~KLMdiAreaWidget() override;

    // Null (and an error log line) while the area is blocked.
    KLMdiSubWindow* AddWidget(QWidget* widget);
    void AddSubWindow(KLMdiSubWindow* subWindow);
    KLMdiSubWindow* ActiveSubWindow() const;
    KLMdiSubWindow* CurrentSubWindow() const;
    // Most recently activated first.
    QList<KLMdiSubWindow*> SubWindows() const;
    int SubWindowsCount() const;
    void BlockMdiArea(bool block);
    bool IsBlocked() const;
    MdiState GetState() const;

signals:
    void SubWindowActivated(KLMdiSubWindow* subWindow);
    void SubWindowAboutClose(KLMdiSubWindow* subWindow);

public slots:
    void ActivateNextSubWindow();
    void ActivatePreviousSubWindow();
    void CloseActiveSubWindow();
    void CloseAllSubWindows();
    void SetActiveSubWindow(KLMdiSubWindow* subWindow);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private slots:
    void OnStateChanged(Qt::WindowStates oldState, Qt::WindowStates newState);

private:
    friend class KLMdiAreaWidgetPrivate;
    KLMdiAreaWidgetPrivate* d;
};
