#pragma once
// The gamma correction settings: one gamma (0.01..5.00) in a spin box, with a
// slider in hundredths that follows it, and the live preview of the
// transformation. No record: the adjustment keeps the gamma as a plain double.

#include "adjustpanels_export.h"
#include "KLAdjustmentWidget.h"

#include <memory>

class KLScaledSliderCoupling;

namespace Ui
{
class GammaParamWidget;
}

class ADJUSTPANELS_EXPORT KLGammaCorrectionWidget : public KLAdjustmentWidget
{
    Q_OBJECT
public:
    struct GCData : KLAdjustmentProcessing::JobData
    {
        double gamma = 1.0;
    };

    explicit KLGammaCorrectionWidget(bool dialog, QWidget* parent = nullptr,
                                     Qt::WindowFlags flags = Qt::WindowFlags());
    ~KLGammaCorrectionWidget() override;

    double GetGamma() const;
    // Shows the gamma within the spin box's range (NaN as 0.01, the gamma
    // the transformation takes for it); emits nothing.
    void SetGamma(double gamma);

    void Reset() override;
    void StartJobWatching(QFutureWatcher<Image>* watcher) override;

public slots:
    void OnGammaChanged(double value);
    void OnGammaSlider(int position);

signals:
    void GammaChanged();

private:
    Image Process(GCData data);

    Ui::GammaParamWidget* m_ui;
    std::unique_ptr<KLScaledSliderCoupling> m_coupling;
};
