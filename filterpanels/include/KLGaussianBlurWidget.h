#pragma once
// The gaussian blur settings: one radius in whole pixels with a slider and a
// spin box, kept in the gaussian blur record, and the preview computed with
// the gaussian blur processing, the view's area first when the view shows
// only part of the layer, and before it, when that would take too long, a
// quick reduced stand-in of the view's area, worked out only at the pixels a
// view showing the layer reduced reads, that the exact result replaces; the
// stand-in's reduced source is kept for the next change of the radius.

#include "filterpanels_export.h"
#include "KLFilterProcessingBlur.h"
#include "KLFilterWidget.h"

#include <QtCore/QFutureInterface>

#include <memory>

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
    // Forgets the kept reduced source.
    void ClearInternal() override;
    // The blur's reach: the preview and the result cover the layer grown by
    // it within the canvas.
    int Spread() const override;

signals:
    void ValueChanged();

public slots:
    void OnRadiusChanged(int value);

protected:
    void StartWatching(QFutureWatcher<Image>* watcher) override;

private:
    // The whole blurred source, and first, reported to future, the source
    // with viewArea alone blurred; before that, when reducedFactor is above
    // 1, a stand-in of viewArea blurred at that fraction of its resolution,
    // worked out at the pixels the view reads by sampling, its reduced source
    // taken from (or left in) kept.
    Image Process(KLGaussianBlurProcessing::BlurData data, const QRect& viewArea, const ViewSampling& sampling,
                  int reducedFactor,
                  std::shared_ptr<KLGaussianBlurProcessing::ReducedSource> kept, QFutureInterface<Image> future);

    Ui::GaussianBlur* m_ui;
    KLGaussianBlurProcessing::Params m_params;
    // Only ever replaced on the GUI thread; a running computation holds its own.
    std::shared_ptr<KLGaussianBlurProcessing::ReducedSource> m_reducedSource;
};
