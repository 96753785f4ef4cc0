#pragma once
// A short message, with or without a picture, that fades in over a widget or
// at a point, stays for a while and fades out by itself. It never takes the
// focus and lets clicks pass through.

#include "KLWidget.h"

#include <QtGui/QPixmap>

class KLPopupInfoPrivate;

class WIDGETKIT_EXPORT KLPopupInfo : public KLWidget
{
    Q_OBJECT
public:
    explicit KLPopupInfo(QWidget* parent = nullptr);
    ~KLPopupInfo() override;

    // How long the pop-up stays fully visible before it fades out.
    void SetFullIntensifyTime(int ms);

    // Placed by `alignment` (Qt::AlignmentFlag bits) inside the parent's area,
    // or the screen's without a parent. The pop-up deletes itself once closed.
    static void ShowTextPopup(const QString& text, const QPixmap& pixmap, int alignment, QWidget* parent,
                              int displayTime, int intensifyTime, int fadeTime);
    // Placed relative to `anchor` (global coordinates).
    static void ShowTextPopup(const QString& text, const QPixmap& pixmap, int alignment, const QPoint& anchor,
                              QWidget* parent, int displayTime, int intensifyTime, int fadeTime);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private slots:
    void OnFadeStateChanged(int state);

private:
    static KLPopupInfo* Create(const QString& text, const QPixmap& pixmap, QWidget* parent, int displayTime,
                               int intensifyTime, int fadeTime);

    KLPopupInfoPrivate* d;
};
