/*
 * Edits a record of watermark settings through a form and announces user changes. The record,
 * m_params, is the state that the slots write and GetValue returns; the controls mirror it. Values
 * from outside enter through SetValue, which shows them with the control signals disconnected, so
 * nothing is announced. A user's edit runs the other way: a control's signal reaches its slot,
 * which stores the new value and then calls Notify.
 */
#include "KLWatermarkWidget.h"

#include "KLColorDlg.h"
#include "KLFontDialog.h"
#include "KLStampLayout.h"
#include "ui_WatermarkWidget.h"

#include <QtGui/QPixmap>

KLWatermarkWidget::KLWatermarkWidget(QWidget* parent, Qt::WindowFlags flags)
    : KLAdjustmentWidget(false, parent, flags)
    , m_ui(new Ui::WatermarkWidget)
{
    // The controls must exist before Reset, whose SetValue writes to them and makes the first
    // connections.
    m_ui->setupUi(this);
    m_params = Params();
    Reset();
}

KLWatermarkWidget::~KLWatermarkWidget()
{
    // Frees the form's struct of pointers; the controls themselves are children of this widget and
    // go with it.
    delete m_ui;
}

KLWatermarkWidget::Params KLWatermarkWidget::GetValue() const
{
    return m_params;
}

// Shows a record silently; a caller that wants listeners told calls Notify afterwards, as Reset
// does. The record is kept as given, so GetValue returns it unchanged even where a spin box clamps
// what it shows. The font has no control to update here.
void KLWatermarkWidget::SetValue(const Params& params)
{
    // Without this, each setter that changes its control would run a slot and notify: a record
    // differing in four margins would send four notifications, and a clamped number would be
    // written back over the stored one.
    Disconnect();
    m_params = params;
    m_ui->m_pHrzTiles->setValue(params.horizontalCount);
    m_ui->m_pVrtTiles->setValue(params.verticalCount);
    m_ui->m_pText->setText(params.text);
    m_ui->m_pAngleSpn->setValue(params.angle);
    m_ui->m_pLeftMargin->setValue(params.margins.left());
    m_ui->m_pTopMargin->setValue(params.margins.top());
    m_ui->m_pRightMargin->setValue(params.margins.right());
    m_ui->m_pBottomMargin->setValue(params.margins.bottom());
    m_ui->m_pOpacitySpn->setValue(params.opacity);
    m_ui->m_pBlendCombo->setCurrentIndex(BlendingModeToIndex(unsigned(params.blendMode)));
    SetColor(params.color);
    Connect();
}

// Listeners get one notification for the whole record, sent after the defaults are in place.
void KLWatermarkWidget::Reset()
{
    SetValue(Params());
    Notify();
}

void KLWatermarkWidget::StartJobWatching(QFutureWatcher<Image>*)
{
}

// Call it after m_params is updated, since a listener may read GetValue from within these signals.
void KLWatermarkWidget::Notify()
{
    emit AboutUserParamsChanged();
    emit ValueChanged();
    emit DataChanged();
}

// Stores and shows the colour without notifying, so SetValue can use it silently and OnSelectColor
// notifies by itself.
void KLWatermarkWidget::SetColor(const QColor& color)
{
    m_params.color = color;
    QPixmap swatch(m_ui->m_pColor->iconSize());
    swatch.fill(color);
    m_ui->m_pColor->setIcon(QIcon(swatch));
}

// UniqueConnection keeps a repeated call from doubling a slot, which would notify twice for one
// edit.
void KLWatermarkWidget::Connect()
{
    const auto spinChanged = QOverload<int>::of(&QSpinBox::valueChanged);
    connect(m_ui->m_pSelectFont, &QPushButton::clicked, this, &KLWatermarkWidget::OnSelectFont, Qt::UniqueConnection);
    connect(m_ui->m_pAngleSpn, spinChanged, this, &KLWatermarkWidget::OnAnglechanged, Qt::UniqueConnection);
    connect(m_ui->m_pText, &QLineEdit::textChanged, this, &KLWatermarkWidget::OnTextChanged, Qt::UniqueConnection);
    connect(m_ui->m_pLeftMargin, spinChanged, this, &KLWatermarkWidget::OnLeftMarginChanged, Qt::UniqueConnection);
    connect(m_ui->m_pRightMargin, spinChanged, this, &KLWatermarkWidget::OnRightMarginChanged, Qt::UniqueConnection);
    connect(m_ui->m_pTopMargin, spinChanged, this, &KLWatermarkWidget::OnTopMarginChanged, Qt::UniqueConnection);
    connect(m_ui->m_pBottomMargin, spinChanged, this, &KLWatermarkWidget::OnBottomMarginChanged,
            Qt::UniqueConnection);
    connect(m_ui->m_pOpacitySpn, spinChanged, this, &KLWatermarkWidget::OnOpacityChanged, Qt::UniqueConnection);
    connect(m_ui->m_pBlendCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &KLWatermarkWidget::OnBlendingModeChanged, Qt::UniqueConnection);
    connect(m_ui->m_pColor, &QPushButton::clicked, this, &KLWatermarkWidget::OnSelectColor, Qt::UniqueConnection);
    connect(m_ui->m_pVrtTiles, spinChanged, this, &KLWatermarkWidget::OnVrtTilesChanged, Qt::UniqueConnection);
    connect(m_ui->m_pHrzTiles, spinChanged, this, &KLWatermarkWidget::OnHrzTilesChanged, Qt::UniqueConnection);
}

// Must mirror Connect pair by pair: a connection left out here would still fire during SetValue.
// Naming the slot leaves other receivers of the same signals connected.
void KLWatermarkWidget::Disconnect()
{
    const auto spinChanged = QOverload<int>::of(&QSpinBox::valueChanged);
    disconnect(m_ui->m_pSelectFont, &QPushButton::clicked, this, &KLWatermarkWidget::OnSelectFont);
    disconnect(m_ui->m_pAngleSpn, spinChanged, this, &KLWatermarkWidget::OnAnglechanged);
    disconnect(m_ui->m_pText, &QLineEdit::textChanged, this, &KLWatermarkWidget::OnTextChanged);
    disconnect(m_ui->m_pLeftMargin, spinChanged, this, &KLWatermarkWidget::OnLeftMarginChanged);
    disconnect(m_ui->m_pRightMargin, spinChanged, this, &KLWatermarkWidget::OnRightMarginChanged);
    disconnect(m_ui->m_pTopMargin, spinChanged, this, &KLWatermarkWidget::OnTopMarginChanged);
    disconnect(m_ui->m_pBottomMargin, spinChanged, this, &KLWatermarkWidget::OnBottomMarginChanged);
    disconnect(m_ui->m_pOpacitySpn, spinChanged, this, &KLWatermarkWidget::OnOpacityChanged);
    disconnect(m_ui->m_pBlendCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
               &KLWatermarkWidget::OnBlendingModeChanged);
    disconnect(m_ui->m_pColor, &QPushButton::clicked, this, &KLWatermarkWidget::OnSelectColor);
    disconnect(m_ui->m_pVrtTiles, spinChanged, this, &KLWatermarkWidget::OnVrtTilesChanged);
    disconnect(m_ui->m_pHrzTiles, spinChanged, this, &KLWatermarkWidget::OnHrzTilesChanged);
}

void KLWatermarkWidget::OnSelectColor()
{
    KLColorDlg dialog(this, Qt::WindowFlags());
    dialog.setWindowTitle(tr("Select text color"));
    dialog.SetCurrentColor(m_params.color);
    // Any result but 1 leaves the stored colour as it was and sends nothing.
    if (dialog.Exec() != 1)
        return;
    SetColor(dialog.CurrentColor());
    Notify();
}

void KLWatermarkWidget::OnSelectFont()
{
    KLFontDialog dialog(m_params.font, this);
    dialog.setWindowTitle(tr("Font parameters"));
    if (dialog.Exec() != 1)
        return;
    // The record is the font's one place in this widget; the next opening of the dialog starts
    // from it.
    m_params.font = dialog.GetSelectedFont();
    Notify();
}

void KLWatermarkWidget::OnAnglechanged(int value)
{
    m_params.angle = value;
    Notify();
}

void KLWatermarkWidget::OnTextChanged(const QString& text)
{
    m_params.text = text;
    Notify();
}

// Replaces one side and keeps the others: margins 10, 20, 30, 40 (left, top, right, bottom) with a
// new left of 5 become 5, 20, 30, 40.
void KLWatermarkWidget::OnLeftMarginChanged(int value)
{
    m_params.margins.setLeft(value);
    Notify();
}

void KLWatermarkWidget::OnTopMarginChanged(int value)
{
    m_params.margins.setTop(value);
    Notify();
}

void KLWatermarkWidget::OnRightMarginChanged(int value)
{
    m_params.margins.setRight(value);
    Notify();
}

void KLWatermarkWidget::OnBottomMarginChanged(int value)
{
    m_params.margins.setBottom(value);
    Notify();
}

void KLWatermarkWidget::OnOpacityChanged(int value)
{
    m_params.opacity = value;
    Notify();
}

// The combo box reports a position in its list, while the record stores a mode, so the index is
// converted before it is kept.
void KLWatermarkWidget::OnBlendingModeChanged(int index)
{
    m_params.blendMode = BlendingIndexToMode(index);
    Notify();
}

void KLWatermarkWidget::OnHrzTilesChanged(int value)
{
    m_params.horizontalCount = value;
    Notify();
}

void KLWatermarkWidget::OnVrtTilesChanged(int value)
{
    m_params.verticalCount = value;
    Notify();
}

int KLWatermarkWidget::BlendingIndexToMode(int index) const
{
    return KLStampLayout::BlendingIndexToMode(index);
}

// SetValue uses this to select the stored mode's entry; it has to undo BlendingIndexToMode, or the
// combo box would show another mode than the one stored.
int KLWatermarkWidget::BlendingModeToIndex(unsigned mode) const
{
    return KLStampLayout::BlendingModeToIndex(mode);
}
