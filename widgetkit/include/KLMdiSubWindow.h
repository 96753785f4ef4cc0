#pragma once
// A document's window inside the MDI area: a frameless kit window with its
// own minimise, maximise and restore buttons and its own state bookkeeping,
// so that these happen inside the area instead of through the window system.

#include "KLWidget.h"

class KLMdiSubWindowPrivate;

class WIDGETKIT_EXPORT KLMdiSubWindow : public KLWidget
{
    Q_OBJECT
public:
    explicit KLMdiSubWindow(QWidget* parent = nullptr);
    ~KLMdiSubWindow() override;

    QWidget* GetWidget() const;
    // Hosts `widget` (the previous one is deleted later); none only removes.
    void SetWidget(QWidget* widget);
    Qt::WindowStates GetState() const;
    // Only Qt::WindowMinimized and Qt::WindowMaximized are kept; the buttons
    // follow this state alone. Geometry is not touched.
    void SetState(Qt::WindowStates state);
    bool IsMaximized() const;
    bool IsMinimized() const;
    QRect NormalGeometry() const;
    // While set, maximising, minimising, restoring and the title double-click do nothing.
    void IgnoreAllActions(bool ignore);

    void AddMinimizeButton() override;
    void AddMaximizeButton() override;

signals:
    void StateChanged(Qt::WindowStates oldState, Qt::WindowStates newState);

public slots:
    void ShowMaximized();
    void ShowNormal();
    void ShowMinimized();

protected:
    QToolButton* MinimizeButton() const override;
    QToolButton* RestoreButton() const override;
    QToolButton* MaximizeButton() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void OnTitleDoubleClicked(Qt::MouseButton button);
    void OnFocusChanged(QWidget* old, QWidget* now);

private:
    KLMdiSubWindowPrivate* d;
};
