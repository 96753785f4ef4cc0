#pragma once
// The add noise settings: the amount, uniform or gaussian noise and whether
// the alpha is kept, in the add noise record; the preview computed with the
// add noise processing, which keeps its noise images in this widget's two
// caches between previews.

#include "filterpanels_export.h"
#include "KLFilterProcessingNoise.h"
#include "KLFilterRecordWidget.h"

#include <QtCore/QReadWriteLock>

namespace Ui
{
class NoiseWidget;
}

class FILTERPANELS_EXPORT KLAddNoiseWidget : public KLFilterRecordWidget
{
    Q_OBJECT
public:
    KLAddNoiseWidget(bool dialog, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KLAddNoiseWidget() override;

    KLAddNoiseProcessing::Params GetValue() const;
    // Emits nothing.
    void SetValue(const KLAddNoiseProcessing::Params& params);
    void Reset() override;
    // Empties both caches.
    void ClearInternal() override;

public slots:
    void OnAmountChanged(int value);
    // Only the button switched on counts.
    void OnTypeChanged(bool checked);
    void OnKeepAlpha(bool checked);

protected:
    void StartWatching(QFutureWatcher<Image>* watcher) override;

private:
    Image Process(KLAddNoiseProcessing::AddNoiseData data);
    void Connect();
    void Disconnect();

    Ui::NoiseWidget* m_ui;
    KLAddNoiseProcessing::Params m_params;
    QReadWriteLock m_cacheLock;
    Image m_cache1;
    Image m_cache2;
};
