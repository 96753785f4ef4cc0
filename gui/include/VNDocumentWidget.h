#pragma once
// The content of a document sub-window: a document view framed by two rulers,
// its own scroll bars, a thin style progress bar and a bottom row with the
// zoom field, the document size, the unit and the resolution, all kept in
// step with the view and its document; the window title names the document
// and its zoom.

#include "gui_export.h"

#include <QtWidgets/QWidget>

class VNDocumentView;
class VNDocumentWidgetPrivate;

class GUI_EXPORT VNDocumentWidget : public QWidget
{
    Q_OBJECT
public:
    explicit VNDocumentWidget(QWidget* parent = nullptr);
    ~VNDocumentWidget() override;

    VNDocumentView* GetView() const;

public slots:
    void OnDocumentDestroyed();
    void OnDocumentChanged();
    void OnDocumentSizeChanged(QSize size);
    void OnDPIChanged(int dpi);
    void OnHorizontalRangeChanged(int minimum, int maximum);
    void OnVerticalRangeChanged(int minimum, int maximum);
    void OnScaleChanged(double scale);
    void OnScaleChanged(int percent);
    void OnStylizing(bool on);
    void OnDocumentNameChanged(QString name);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class VNDocumentWidgetPrivate;
    VNDocumentWidgetPrivate* d;
};
