#pragma once
// The base of every window of the system's own look: a frameless window with
// its own title bar, a bordered content area, moving by the title bar, resizing
// by the border, a fade-in when shown and a fade-out before it closes.

#include "widgetkit_export.h"

#include <QtWidgets/QWidget>

class QToolButton;
class KLTitleBar;
class KLWidgetPrivate;

class WIDGETKIT_EXPORT KLWidget : public QWidget
{
    Q_OBJECT
public:
    explicit KLWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KLWidget() override;

    QWidget* Content() const;
    KLTitleBar* TitleBar() const;

    void IgnoreResize(bool ignore);
    void IgnoreTitleMove(bool ignore);
    // Fade-out and fade-in durations; negative times count as 0 (no fade).
    void SetFadeTime(int ms);
    void SetIntensifyTime(int ms);
    // Stops a running fade and shows the window fully opaque (true) or hides
    // it fully transparent (false).
    void CancelFadeAction(bool visible);

    virtual void AddMinimizeButton();
    virtual void AddMaximizeButton();
    virtual void AddRestoreButton();

public slots:
    void ShowMaximized();

signals:
    // 0 faded out for closing, 1 fading in, 2 idle, 3 fading after hide,
    // 4 fading out before closing.
    void FadeStateChanged(int newState);

protected:
    virtual void WindowDeactivated(QEvent* event);
    QToolButton* CloseButton() const;
    virtual QToolButton* MinimizeButton() const;
    virtual QToolButton* RestoreButton() const;
    virtual QToolButton* MaximizeButton() const;

    void ReplaceContent(QWidget* widget);
    void SetMainContentMargins(int left, int top, int right, int bottom);
    void RestoreMainContentMargins();

    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void SetTitleBarText(const QString& text);

    friend class KLWidgetPrivate;
    KLWidgetPrivate* d;
};
