/*
 * Keeps a blur radius, shows it in a spin box as a whole number and runs the blur as a staged
 * task. A user edit or a reset changes m_params and then emits three signals, while SetValue
 * changes it silently. StartWatching collects the input, works out a reduction factor from the
 * visible part and hands copies to the task, which calls Process. Process can report an image for
 * the viewed area first and returns the final one through the same future. The reduced source is
 * shared between runs until ClearInternal replaces it.
 */
#include "KLGaussianBlurWidget.h"

#include "ui_GaussianBlur.h"

#include "KLOperationStagedRun.h"
#include "private/KLFilterPanelRun.h"

#include <QtCore/QFutureWatcher>

#include <cmath>

namespace
{
// The spin box's value for a stored radius: truncated, within the box's range;
// limited before the conversion, which is undefined for NaN and for values
// beyond an int.
int GaussianSpinValue(double radius, int minimum, int maximum)
{
    // With a range of 1 to 250, NaN and 0.4 give 1, 7.9 gives 7 and 1e12 gives 250.
    if (std::isnan(radius) || radius <= minimum)
        return minimum;
    if (radius >= maximum)
        return maximum;
    return int(radius);
}
} // namespace

KLGaussianBlurWidget::KLGaussianBlurWidget(bool dialog, QWidget* parent, Qt::WindowFlags flags)
    : KLFilterWidget(dialog, parent, flags)
    , m_ui(new Ui::GaussianBlur)
    , m_reducedSource(std::make_shared<KLGaussianBlurProcessing::ReducedSource>())
{
    m_ui->setupUi(GetUIContent());
    SetValue(m_params);
}

KLGaussianBlurWidget::~KLGaussianBlurWidget()
{
    delete m_ui;
}

KLGaussianBlurProcessing::Params KLGaussianBlurWidget::GetValue() const
{
    return m_params;
}

void KLGaussianBlurWidget::SetValue(const KLGaussianBlurProcessing::Params& params)
{
    // The slot is off while the box is set, since it would write the truncated number back: a
    // radius of 2.7 shows as 2 but stays 2.7 in m_params. The constructor's call finds nothing to
    // disconnect and makes the first connection.
    disconnect(m_ui->m_pRadiusSpin, QOverload<int>::of(&QSpinBox::valueChanged), this,
               &KLGaussianBlurWidget::OnRadiusChanged);
    m_params = params;
    m_ui->m_pRadiusSpin->setValue(
        GaussianSpinValue(params.radius, m_ui->m_pRadiusSpin->minimum(), m_ui->m_pRadiusSpin->maximum()));
    connect(m_ui->m_pRadiusSpin, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &KLGaussianBlurWidget::OnRadiusChanged);
}

void KLGaussianBlurWidget::Reset()
{
    SetValue(KLGaussianBlurProcessing::Params());
    emit AboutUserParamsChanged();
    emit ValueChanged();
    emit DataChanged();
}

void KLGaussianBlurWidget::ClearInternal()
{
    // A new object, not an emptied one: a task already started holds its own shared pointer and
    // goes on with the object it was given.
    m_reducedSource = std::make_shared<KLGaussianBlurProcessing::ReducedSource>();
}

void KLGaussianBlurWidget::OnRadiusChanged(int value)
{
    m_params.radius = double(value);
    emit AboutUserParamsChanged();
    emit ValueChanged();
    emit DataChanged();
}

int KLGaussianBlurWidget::Spread() const
{
    return KLGaussianBlurProcessing::Spread(m_params);
}

void KLGaussianBlurWidget::StartWatching(QFutureWatcher<Image>* watcher)
{
    KLGaussianBlurProcessing::BlurData data;
    const QRect area = KLFilterPanelRun::FillInput(*this, data);
    data.radius = m_params.radius;
    // The view's part and the layer's place, on the grown source.
    const QRect viewArea = GetViewArea().translated(-area.topLeft());
    // If the grown area starts at (-10, -10), a view corner at (50, 50) becomes (60, 60), and the
    // layer's offset changes by -10 each way.
    ViewSampling sampling = GetViewSampling();
    sampling.layerOffset += area.topLeft();
    // Only the part of the view that overlaps the source counts: a 200 x 200 view from (60, 60) on
    // a 120 x 120 source leaves 60 x 60.
    const int reducedFactor = KLGaussianBlurProcessing::ReducedFactor(
        (viewArea & QRect(QPoint(0, 0), area.size())).size(), data.radius, sampling.scale);
    // Copies of a QFutureInterface share one state, so what Process reports through the captured
    // copy reaches this watcher.
    QFutureInterface<Image> future;
    watcher->setFuture(KLOperationStagedRun<Image>::Start(
        future, [this, data, area, viewArea, sampling, reducedFactor, kept = m_reducedSource, future] {
            return Process(KLFilterPanelRun::Grown(data, area), viewArea, sampling, reducedFactor, kept, future);
        }));
}

KLGaussianBlurWidget::Image KLGaussianBlurWidget::Process(KLGaussianBlurProcessing::BlurData data,
                                                          const QRect& viewArea, const ViewSampling& sampling,
                                                          int reducedFactor,
                                                          std::shared_ptr<KLGaussianBlurProcessing::ReducedSource> kept,
                                                          QFutureInterface<Image> future)
{
    KLGaussianBlurProcessing processing(GetDataGuard(), GetNewData());
    // The callback refers to the parameter future, so it must not be called after Process has
    // returned.
    processing.SetFirstArea(viewArea, [&future](const Image& image) { future.reportResult(image); });
    processing.SetReducedFactor(reducedFactor);
    processing.SetViewSampling(sampling.documentSize, sampling.layerOffset, sampling.scale);
    processing.SetReducedSource(std::move(kept));
    // Queued, so that progress is passed on in the widget's thread, whichever thread the
    // processing runs in.
    connect(&processing, &KLAdjustmentProcessing::RangeChanged, this, &KLFilterWidgetBase::ProgressRangeChanged,
            Qt::QueuedConnection);
    connect(&processing, &KLAdjustmentProcessing::ProgressChanged, this, &KLFilterWidgetBase::ProgressValueChanged,
            Qt::QueuedConnection);
    return processing.run(std::move(data));
}
