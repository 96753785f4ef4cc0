#pragma once
// The high pass settings: the radius in tenths of a pixel (slider 1 .. 500,
// spin box 0 .. 50 with one decimal), the opacity and the blend mode, in the
// high pass record; the preview computed with the high pass processing over
// the layer grown by the blur's reach where the canvas allows, which keeps
// the blurred image of its last radius in this widget's cache.

#include "filterpanels_export.h"
#include "KLFilterProcessingDetail.h"
#include "KLFilterRecordWidget.h"

#include <QtCore/QReadWriteLock>

namespace Ui
{
class HighPassWidget;
}

class FILTERPANELS_EXPORT KLHighPassWidget : public KLFilterRecordWidget
{
    Q_OBJECT
public:
    KLHighPassWidget(bool dialog, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KLHighPassWidget() override;

    KLHighPassProcessing::Params GetValue() const;
    // Emits nothing.
    void SetValue(const KLHighPassProcessing::Params& params);
    void Reset() override;
    // Forgets the cached blur.
    void ClearInternal() override;

public slots:
    void OnRadiusChanged(int value);
    void OnRadiusSpn(double value);
    void OnModeChanged(int index);
    void OnOpacityChanged(int value);

    // How far the current values carry a pixel beyond where it lies.
    int Spread() const override;

protected:
    void StartWatching(QFutureWatcher<Image>* watcher) override;

private:
    Image Process(KLHighPassProcessing::HighPassData data, const QRect& area);
    void Connect();
    void Disconnect();

    Ui::HighPassWidget* m_ui;
    KLHighPassProcessing::Params m_params;
    QReadWriteLock m_cacheLock;
    double m_cachedRadius = -1.0;
    Image m_cachedImage;
};
