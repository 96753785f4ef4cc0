#pragma once
// The exposure settings: the exposure (-20..20) and the offset (-0.5..0.5),
// each in a spin box with a slider in ten-thousandths that follows it, and the
// live preview of the transformation. No record: the adjustment keeps the two
// values as plain doubles, and each has its own change signal.

#include "adjustpanels_export.h"
#include "KLAdjustmentWidget.h"

#include <memory>

class KLScaledSliderCoupling;

namespace Ui
{
class ExposureParamWidget;
}

class ADJUSTPANELS_EXPORT KLExposureWidget : public KLAdjustmentWidget
{
    Q_OBJECT
public:
    struct ExposureData : KLAdjustmentProcessing::JobData
    {
        double exposure = 0.0;
        double offset = 0.0;
    };

    explicit KLExposureWidget(bool dialog, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KLExposureWidget() override;

    double GetExposure() const;
    double GetOffset() const;
    // Show a value within the spin box's range (NaN as 0, what the
    // transformation takes for it); emit nothing.
    void SetExposure(double exposure);
    void SetOffset(double offset);

    void Reset() override;
    void StartJobWatching(QFutureWatcher<Image>* watcher) override;

public slots:
    void OnExposureChanged(double value);
    void OnOffsetChanged(double value);
    void OnExposureSlider(int position);
    void OnOffsetSlider(int position);

signals:
    void ExposureChanged();
    void OffsetChanged();

private:
    Image Process(ExposureData data);

    Ui::ExposureParamWidget* m_ui;
    std::unique_ptr<KLScaledSliderCoupling> m_exposure;
    std::unique_ptr<KLScaledSliderCoupling> m_offset;
};
