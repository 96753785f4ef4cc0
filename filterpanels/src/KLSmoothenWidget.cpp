/*
 * Links a smoothing radius, stored and shown by the single-value base, to the smoothing filter,
 * which runs on a pool thread over a source grown to the area that FillInput returns.
 */
#include "KLSmoothenWidget.h"

#include "private/KLFilterPanelRun.h"
#include "ui_Smoothen.h"

#include <QtConcurrent/QtConcurrent>

KLSmoothenWidget::KLSmoothenWidget(bool dialog, QWidget* parent, Qt::WindowFlags flags)
    : KLSingleValueFilterWidget(dialog, parent, flags)
    , m_ui(new Ui::SmoothenWidget)
{
    m_ui->setupUi(GetUIContent());
    Attach(m_ui->m_pSpin, KLSmoothenProcessing::Params().radius);
}

KLSmoothenWidget::~KLSmoothenWidget()
{
    // Ends the computation while the object is still whole, since Process runs on it from a pool
    // thread.
    EndComputation();
    delete m_ui;
}

KLSmoothenProcessing::Params KLSmoothenWidget::GetValue() const
{
    KLSmoothenProcessing::Params params;
    params.radius = Value();
    return params;
}

void KLSmoothenWidget::SetValue(const KLSmoothenProcessing::Params& params)
{
    ShowValue(params.radius);
}

void KLSmoothenWidget::Reset()
{
    SetValue(KLSmoothenProcessing::Params());
    EmitEdit();
}

int KLSmoothenWidget::Spread() const
{
    return KLSmoothenProcessing::Spread(GetValue());
}

void KLSmoothenWidget::StartWatching(QFutureWatcher<Image>* watcher)
{
    KLSmoothenProcessing::SmoothenData data;
    const QRect area = KLFilterPanelRun::FillInput(*this, data);
    data.radius = Value();
    // The task stores copies of data and area, so the reference that Process takes outlives this
    // function.
    watcher->setFuture(QtConcurrent::run(this, &KLSmoothenWidget::Process, data, area));
}

KLSmoothenWidget::Image KLSmoothenWidget::Process(KLSmoothenProcessing::SmoothenData data, const QRect& area)
{
    // Growing the source here leaves that work to the pool thread instead of the caller of
    // StartWatching.
    return KLFilterPanelRun::Run<KLSmoothenProcessing>(this, GetDataGuard(), GetNewData(),
                                                       KLFilterPanelRun::Grown(std::move(data), area));
}
