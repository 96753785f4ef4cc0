#pragma once
// The foreground and background colour control: two overlapping swatches, a
// swap and a reset button. It mirrors the application's document colours
// (mode 0) or mask colours (mode 1) and reports every change by signals.

#include "gui_export.h"

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

class KLColorControlPrivate;

class GUI_EXPORT KLColorControl : public QWidget
{
    Q_OBJECT
public:
    // 0 the document colours, 1 the mask colours.
    typedef int ColorMode;

    explicit KLColorControl(QWidget* parent);
    ~KLColorControl() override;

    QColor GetForeground() const;
    QColor GetBackground() const;
    ColorMode GetMode() const;
    void SetMode(ColorMode mode);

signals:
    void BackgroundChanged(QColor background);
    void BackgroundChanged();
    void ForegroundChanged(QColor foreground);
    void ForegroundChanged();
    void ModeChanged();

public slots:
    void SetBackground(QColor background);
    void SetForeground(QColor foreground);

private slots:
    void OnReset();
    void OnSwap();
    void OnBackground();
    void OnForeground();
    void OnAppBackgroundChanged();
    void OnAppForegroundChanged();

private:
    friend class KLColorControlPrivate;
    KLColorControlPrivate* d;
};
