#pragma once
// The gaussian blur settings: one radius in whole pixels with a slider and a
// spin box, kept in the gaussian blur record, and the preview computed with
// the gaussian blur processing.

#include "filterpanels_export.h"
#include "KLFilterProcessingBlur.h"
#include "KLFilterWidget.h"

namespace Ui
{
class GaussianBlur;
}

class FILTERPANELS_EXPORT KLGaussianBlurWidget : public KLFilterWidget
{
    Q_OBJECT
public:
    KLGaussianBlurWidget(bool dialog, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KLGaussianBlurWidget() override;

    KLGaussianBlurProcessing::Params GetValue() const;
    // Keeps the record as given and shows its radius within the spin box's
    // range, truncated; emits nothing, so no preview starts by itself.
    void SetValue(const KLGaussianBlurProcessing::Params& params);

    void Reset() override;

signals:
    void ValueChanged();

public slots:
    void OnRadiusChanged(int value);

protected:
    void StartWatching(QFutureWatcher<Image>* watcher) override;

private:
    Image Process(KLGaussianBlurProcessing::BlurData data);

    Ui::GaussianBlur* m_ui;
    KLGaussianBlurProcessing::Params m_params;
};
