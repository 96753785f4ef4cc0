/*
 * Edits the diffuse glow record and computes its preview on a pool thread. Control slots write one
 * value into m_params and call EmitEdit; SetValue goes the other way with the controls
 * disconnected, so showing a record announces nothing. The glow colour is changed through a dialog
 * whose live picks already count as edits and are taken back on cancel. StartWatching copies the
 * record and input for Process, together with the area that FillInput returned.
 */
#include "KLDiffuseGlowWidget.h"

#include "KLColorDlg.h"
#include "private/KLFilterPanelRun.h"
#include "ui_DiffuseGlow.h"

#include <QtConcurrent/QtConcurrent>
#include <QtWidgets/QColorDialog>

KLDiffuseGlowWidget::KLDiffuseGlowWidget(bool dialog, QWidget* parent, Qt::WindowFlags flags)
    : KLFilterRecordWidget(dialog, parent, flags)
    , m_ui(new Ui::DiffuseGlowWidget)
{
    m_ui->setupUi(GetUIContent());
    // Filled before Connect because adding the first item to an empty combo box moves its index
    // from -1 to 0, which would otherwise call OnOrderChanged and announce an edit.
    CreateOrders();
    Connect();
}

KLDiffuseGlowWidget::~KLDiffuseGlowWidget()
{
    EndComputation();
    delete m_ui;
}

KLDiffuseGlowProcessing::Params KLDiffuseGlowWidget::GetValue() const
{
    return m_params;
}

void KLDiffuseGlowWidget::SetValue(const KLDiffuseGlowProcessing::Params& params)
{
    Disconnect();
    m_params = params;
    m_ui->m_pOpacity->setValue(params.opacity);
    m_ui->m_pRadius->setValue(params.radius);
    m_ui->m_pLevel->setValue(params.level);
    SetGlowColor(params.glowColor);
    m_ui->m_pGlowOrder->setCurrentIndex(OrderToIndex(params.order));
    Connect();
}

void KLDiffuseGlowWidget::Reset()
{
    SetValue(KLDiffuseGlowProcessing::Params());
    EmitEdit();
}

void KLDiffuseGlowWidget::OnOpacityChanged(int value)
{
    m_params.opacity = value;
    EmitEdit();
}

void KLDiffuseGlowWidget::OnLevelChanged(int value)
{
    m_params.level = value;
    EmitEdit();
}

void KLDiffuseGlowWidget::OnRadiusChanged(int value)
{
    m_params.radius = value;
    EmitEdit();
}

void KLDiffuseGlowWidget::OnOrderChanged(int index)
{
    m_params.order = IndexToOrder(index);
    EmitEdit();
}

// Live picks are stored and announced by OnGlowColorChanged while the dialog is open. Starting at
// black with red picked: accepting finds red already stored and emits nothing more, while
// cancelling finds black different from red, restores black and announces one further edit.
void KLDiffuseGlowWidget::OnGlowColor()
{
    KLColorDlg dialog(this, Qt::WindowFlags());
    dialog.setWindowTitle(tr("Select a color"));
    dialog.SetCurrentColor(m_params.glowColor);
    connect(dialog.GetColorDlg(), &QColorDialog::currentColorChanged, this, &KLDiffuseGlowWidget::OnGlowColorChanged);
    const QColor starting = m_params.glowColor;
    if (dialog.Exec() == 1)
    {
        if (dialog.CurrentColor() != m_params.glowColor)
        {
            SetGlowColor(dialog.CurrentColor());
            EmitEdit();
        }
        return;
    }
    if (starting != m_params.glowColor)
    {
        SetGlowColor(starting);
        EmitEdit();
    }
}

void KLDiffuseGlowWidget::OnGlowColorChanged(const QColor& color)
{
    if (color == m_params.glowColor)
        return;
    SetGlowColor(color);
    EmitEdit();
}

// Keeps the record and the button's swatch in step without emitting; callers that act for the user
// follow it with EmitEdit.
void KLDiffuseGlowWidget::SetGlowColor(const QColor& color)
{
    m_params.glowColor = color;
    ShowColor(m_ui->m_pGlowColor, color);
}

// The item positions are the mapping: IndexToOrder and OrderToIndex rely on Above at 0 and Below
// at 1.
void KLDiffuseGlowWidget::CreateOrders()
{
    m_ui->m_pGlowOrder->clear();
    m_ui->m_pGlowOrder->addItem(QIcon(), tr("Above"));
    m_ui->m_pGlowOrder->addItem(QIcon(), tr("Below"));
}

KLDiffuseGlowProcessing::Params::GlowOrder KLDiffuseGlowWidget::IndexToOrder(int index)
{
    // Index -1, a combo box with nothing selected, also gives Above.
    return index == 1 ? KLDiffuseGlowProcessing::Params::Below : KLDiffuseGlowProcessing::Params::Above;
}

int KLDiffuseGlowWidget::OrderToIndex(KLDiffuseGlowProcessing::Params::GlowOrder order)
{
    return order == KLDiffuseGlowProcessing::Params::Below ? 1 : 0;
}

void KLDiffuseGlowWidget::Connect()
{
    connect(m_ui->m_pOpacity, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &KLDiffuseGlowWidget::OnOpacityChanged);
    connect(m_ui->m_pLevel, QOverload<int>::of(&QSpinBox::valueChanged), this, &KLDiffuseGlowWidget::OnLevelChanged);
    connect(m_ui->m_pRadius, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &KLDiffuseGlowWidget::OnRadiusChanged);
    connect(m_ui->m_pGlowOrder, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &KLDiffuseGlowWidget::OnOrderChanged);
    connect(m_ui->m_pGlowColor, &QPushButton::clicked, this, &KLDiffuseGlowWidget::OnGlowColor);
}

// Has to mirror Connect. A pair left out here would gain another connection with every SetValue,
// and its slot would then run several times per edit.
void KLDiffuseGlowWidget::Disconnect()
{
    disconnect(m_ui->m_pOpacity, QOverload<int>::of(&QSpinBox::valueChanged), this,
               &KLDiffuseGlowWidget::OnOpacityChanged);
    disconnect(m_ui->m_pLevel, QOverload<int>::of(&QSpinBox::valueChanged), this,
               &KLDiffuseGlowWidget::OnLevelChanged);
    disconnect(m_ui->m_pRadius, QOverload<int>::of(&QSpinBox::valueChanged), this,
               &KLDiffuseGlowWidget::OnRadiusChanged);
    disconnect(m_ui->m_pGlowOrder, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
               &KLDiffuseGlowWidget::OnOrderChanged);
    disconnect(m_ui->m_pGlowColor, &QPushButton::clicked, this, &KLDiffuseGlowWidget::OnGlowColor);
}

int KLDiffuseGlowWidget::Spread() const
{
    return KLDiffuseGlowProcessing::Spread(GetValue());
}

void KLDiffuseGlowWidget::StartWatching(QFutureWatcher<Image>* watcher)
{
    KLDiffuseGlowProcessing::DiffuseGlowData data;
    const QRect area = KLFilterPanelRun::FillInput(*this, data);
    // Assigns only the Params part of data, leaving the input that FillInput put there.
    static_cast<KLDiffuseGlowProcessing::Params&>(data) = m_params;
    watcher->setFuture(QtConcurrent::run(this, &KLDiffuseGlowWidget::Process, data, area));
}

KLDiffuseGlowWidget::Image KLDiffuseGlowWidget::Process(KLDiffuseGlowProcessing::DiffuseGlowData data,
                                                        const QRect& area)
{
    return KLFilterPanelRun::Run<KLDiffuseGlowProcessing>(this, GetDataGuard(), GetNewData(),
                                                          KLFilterPanelRun::Grown(std::move(data), area));
}
