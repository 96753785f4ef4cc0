/*
 * Edits a vignette's radius, curve, amount and colour and runs the filter on a pool thread. The
 * controls write into m_params and report an edit, while SetValue fills them with the slots
 * disconnected. SetInitials derives the radius range from the source's size. While m_reset is set,
 * SetInitials restores the defaults too, and so does a changed source in a dialog. StartWatching
 * gives the task a copy of m_params, so later edits do not alter a run already started.
 */
#include "KLVignetteWidget.h"

#include "KLColorDlg.h"
#include "private/KLFilterPanelRun.h"
#include "ui_Vignette.h"

#include <QtConcurrent/QtConcurrent>

#include <algorithm>
#include <cmath>

namespace
{
// Upper limit of the radius controls, however large the source is.
constexpr int VignetteMaxRadius = 10000;
} // namespace

KLVignetteWidget::KLVignetteWidget(bool dialog, QWidget* parent, Qt::WindowFlags flags)
    : KLFilterRecordWidget(dialog, parent, flags)
    , m_ui(new Ui::VignetteWidget)
{
    m_ui->setupUi(GetUIContent());
    // Before Connect, because filling the empty combo box changes its index and would reach
    // OnCurveChanged as an edit.
    CreateCurves();
    Connect();
    // Made once and not touched by Disconnect, so a new source is noticed whatever SetValue does.
    connect(this, &KLOperationWidget::SourceChanged, this, &KLVignetteWidget::OnSourceChanged);
}

KLVignetteWidget::~KLVignetteWidget()
{
    // Ended before the form is deleted, as Process runs on this object from a pool thread.
    EndComputation();
    delete m_ui;
}

KLVignetteProcessing::Params KLVignetteWidget::GetValue() const
{
    return m_params;
}

void KLVignetteWidget::SetValue(const KLVignetteProcessing::Params& params)
{
    Disconnect();
    m_params = params;
    m_ui->m_pRadius->setValue(params.radius);
    m_ui->m_pAmount->setValue(params.amount);
    m_ui->m_pCurve->setCurrentIndex(CurveToIndex(params.curve));
    SetColor(params.color);
    Connect();
}

void KLVignetteWidget::Reset()
{
    // An explicit reset also turns the flag on, so the next source gets fresh defaults as well.
    // Edits leave the flag alone; UnsetResetFlag turns it off.
    m_reset = true;
    const Image source = SourceImage();
    KLVignetteProcessing::Params params;
    // A twentieth of width plus height, truncated: 800 x 600 gives 70. A sum below 20 would give
    // 0, so 1 is the least.
    params.radius = std::max(1, int((source.GetWidth() + source.GetHeight()) / 20.0));
    SetValue(params);
    EmitEdit();
}

void KLVignetteWidget::SetInitials()
{
    const Image source = SourceImage();
    const double w = source.GetWidth();
    const double h = source.GetHeight();
    // Twice the diagonal, rounded and capped: 300 x 400 gives 1000, while 6000 x 8000 would give
    // 20000 and is held at 10000.
    const int maximum = std::min(VignetteMaxRadius, int(2.0 * std::sqrt(w * w + h * h) + 0.5));
    // The range is set before Reset, so that the box can show the new default radius. The slots
    // are connected, so a radius cut down by a smaller maximum is reported as an edit.
    m_ui->m_pRadius->setMaximum(maximum);
    m_ui->m_pRadiusSldr->setMaximum(maximum);
    if (m_reset)
        Reset();
}

void KLVignetteWidget::UnsetResetFlag()
{
    m_reset = false;
}

void KLVignetteWidget::SetResetFlag()
{
    m_reset = true;
}

bool KLVignetteWidget::IsResetFlag() const
{
    return m_reset;
}

void KLVignetteWidget::OnSourceChanged()
{
    // Outside a dialog a new source leaves the values as they are; SetInitials makes no such
    // distinction.
    if (IsDialog() && m_reset)
        Reset();
}

void KLVignetteWidget::OnRadiusChanged(int value)
{
    m_params.radius = value;
    EmitEdit();
}

void KLVignetteWidget::OnCurveChanged(int index)
{
    m_params.curve = IndexToCurve(index);
    EmitEdit();
}

void KLVignetteWidget::OnAmountChanged(int value)
{
    m_params.amount = value;
    EmitEdit();
}

void KLVignetteWidget::OnColor()
{
    KLColorDlg dialog(this, Qt::WindowFlags());
    dialog.setWindowTitle(tr("Choose a color"));
    dialog.SetCurrentColor(m_params.color);
    // The colour is taken only when the dialog is accepted with a different one; there is no live
    // update while it is open.
    if (dialog.Exec() != 1 || dialog.CurrentColor() == m_params.color)
        return;
    SetColor(dialog.CurrentColor());
    EmitEdit();
}

void KLVignetteWidget::SetColor(const QColor& color)
{
    m_params.color = color;
    ShowColor(m_ui->m_pColor, color);
}

void KLVignetteWidget::CreateCurves()
{
    m_ui->m_pCurve->clear();
    // The order of the items is fixed by IndexToCurve and CurveToIndex: linear is 0, parabolic is
    // 1.
    m_ui->m_pCurve->addItem(QIcon(), tr("Linear"));
    m_ui->m_pCurve->addItem(QIcon(), tr("Parabolic"));
}

KLVignetteProcessing::Params::CurveType KLVignetteWidget::IndexToCurve(int index)
{
    // An index other than 0 counts as parabolic, including the -1 of a combo box with no
    // selection.
    return index == 0 ? KLVignetteProcessing::Params::Linear : KLVignetteProcessing::Params::Parabolic;
}

int KLVignetteWidget::CurveToIndex(KLVignetteProcessing::Params::CurveType curve)
{
    return curve == KLVignetteProcessing::Params::Linear ? 0 : 1;
}

void KLVignetteWidget::Connect()
{
    connect(m_ui->m_pRadius, QOverload<int>::of(&QSpinBox::valueChanged), this, &KLVignetteWidget::OnRadiusChanged);
    connect(m_ui->m_pCurve, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &KLVignetteWidget::OnCurveChanged);
    connect(m_ui->m_pAmount, QOverload<int>::of(&QSpinBox::valueChanged), this, &KLVignetteWidget::OnAmountChanged);
    connect(m_ui->m_pColor, &QPushButton::clicked, this, &KLVignetteWidget::OnColor);
}

void KLVignetteWidget::Disconnect()
{
    disconnect(m_ui->m_pRadius, QOverload<int>::of(&QSpinBox::valueChanged), this,
               &KLVignetteWidget::OnRadiusChanged);
    disconnect(m_ui->m_pCurve, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
               &KLVignetteWidget::OnCurveChanged);
    disconnect(m_ui->m_pAmount, QOverload<int>::of(&QSpinBox::valueChanged), this,
               &KLVignetteWidget::OnAmountChanged);
    disconnect(m_ui->m_pColor, &QPushButton::clicked, this, &KLVignetteWidget::OnColor);
}

void KLVignetteWidget::StartWatching(QFutureWatcher<Image>* watcher)
{
    KLVignetteProcessing::VignetteData data;
    KLFilterPanelRun::FillInput(*this, data);
    static_cast<KLVignetteProcessing::Params&>(data) = m_params;
    watcher->setFuture(QtConcurrent::run(this, &KLVignetteWidget::Process, data));
}

KLVignetteWidget::Image KLVignetteWidget::Process(KLVignetteProcessing::VignetteData data)
{
    return KLFilterPanelRun::Run<KLVignetteProcessing>(this, GetDataGuard(), GetNewData(), std::move(data));
}
