/*
 * Offers a number of levels and previews the posterized image. The spin box itself holds the
 * value, with no separate record: getter, setter and preview all go through it.
 */
#include "KLPosterizeWidget.h"

#include "KLIterativeTransformations.h"
#include "private/KLAdjustmentPreviewRun.h"
#include "ui_PosterizeParamWidget.h"

KLPosterizeWidget::KLPosterizeWidget(bool dialog, QWidget* parent, Qt::WindowFlags flags)
    : KLAdjustmentWidget(dialog, parent, flags)
    , m_ui(new Ui::PosterizeParamWidget)
{
    m_ui->setupUi(GetUIContent());
    connect(m_ui->m_pPosterizeSpin, qOverload<int>(&QSpinBox::valueChanged), this,
            &KLPosterizeWidget::OnPosterizeChanged);
}

KLPosterizeWidget::~KLPosterizeWidget()
{
    delete m_ui;
}

int KLPosterizeWidget::GetPosterize() const
{
    return m_ui->m_pPosterizeSpin->value();
}

void KLPosterizeWidget::SetPosterize(int levels)
{
    // The slot is detached so that setting the value from code emits none of this widget's
    // signals. The box still forces the number into its own range.
    disconnect(m_ui->m_pPosterizeSpin, qOverload<int>(&QSpinBox::valueChanged), this,
               &KLPosterizeWidget::OnPosterizeChanged);
    m_ui->m_pPosterizeSpin->setValue(levels);
    connect(m_ui->m_pPosterizeSpin, qOverload<int>(&QSpinBox::valueChanged), this,
            &KLPosterizeWidget::OnPosterizeChanged);
}

void KLPosterizeWidget::Reset()
{
    // The slot stays connected, so this notifies like a user edit, but only if the box did not
    // already show 4.
    m_ui->m_pPosterizeSpin->setValue(4);
}

void KLPosterizeWidget::StartJobWatching(QFutureWatcher<Image>* watcher)
{
    PosterizeData data;
    data.levels = m_ui->m_pPosterizeSpin->value();
    StartPreview(watcher, &KLPosterizeWidget::Process, data);
}

void KLPosterizeWidget::OnPosterizeChanged(int)
{
    emit AboutUserParamsChanged();
    emit PosterizeChanged();
    emit DataChanged();
}

KLPosterizeWidget::Image KLPosterizeWidget::Process(PosterizeData data)
{
    // Reads the level count before data is handed on.
    const KLIterativePosterizeTransformation transformation(data.levels);
    return RunPreview(transformation, std::move(data));
}
