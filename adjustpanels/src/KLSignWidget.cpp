#include "KLSignWidget.h"

#include "KLStampLayout.h"
#include "VNApplication.h"
#include "VNFileDialog.h"
#include "VNImageFileManager.h"
#include "ui_SignWidget.h"

#include <QtCore/QFileInfo>

KLSignWidget::KLSignWidget(QWidget* parent, Qt::WindowFlags flags)
    : KLAdjustmentWidget(false, parent, flags)
    , m_ui(new Ui::SignWidget)
{
    m_ui->setupUi(this);
    m_params = Params();
    Reset();
}

KLSignWidget::~KLSignWidget()
{
    delete m_ui;
}

KLSignWidget::Params KLSignWidget::GetValue() const
{
    return m_params;
}

void KLSignWidget::SetValue(const Params& params)
{
    Disconnect();
    m_params = params;
    m_ui->m_pImageFileName->setText(params.fileName);
    m_ui->m_pHrzAlignment->setCurrentIndex(KLStampLayout::HorizontalIndex(params.alignment));
    m_ui->m_pVrtAlignment->setCurrentIndex(KLStampLayout::VerticalIndex(params.alignment));
    m_ui->m_pLeftMargin->setValue(params.margins.left());
    m_ui->m_pTopMargin->setValue(params.margins.top());
    m_ui->m_pRightMargin->setValue(params.margins.right());
    m_ui->m_pBottomMargin->setValue(params.margins.bottom());
    m_ui->m_pOpacitySpn->setValue(params.opacity);
    m_ui->m_pBlendCombo->setCurrentIndex(BlendingModeToIndex(unsigned(params.blendMode)));
    Connect();
}

void KLSignWidget::Reset()
{
    SetValue(Params());
    Notify();
}

void KLSignWidget::StartJobWatching(QFutureWatcher<Image>*)
{
}

void KLSignWidget::Notify()
{
    emit AboutUserParamsChanged();
    emit ValueChanged();
    emit DataChanged();
}

void KLSignWidget::Connect()
{
    connect(m_ui->m_pSelectAnImage, &QPushButton::clicked, this, &KLSignWidget::OnSelectFileName,
            Qt::UniqueConnection);
    connect(m_ui->m_pHrzAlignment, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &KLSignWidget::OnHorizontalAlignmentChanged, Qt::UniqueConnection);
    connect(m_ui->m_pVrtAlignment, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &KLSignWidget::OnVerticalAlignmentChanged, Qt::UniqueConnection);
    connect(m_ui->m_pLeftMargin, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &KLSignWidget::OnLeftMarginChanged, Qt::UniqueConnection);
    connect(m_ui->m_pRightMargin, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &KLSignWidget::OnRightMarginChanged, Qt::UniqueConnection);
    connect(m_ui->m_pTopMargin, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &KLSignWidget::OnTopMarginChanged, Qt::UniqueConnection);
    connect(m_ui->m_pBottomMargin, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &KLSignWidget::OnBottomMarginChanged, Qt::UniqueConnection);
    connect(m_ui->m_pOpacitySpn, QOverload<int>::of(&QSpinBox::valueChanged), this, &KLSignWidget::OnOpacityChanged,
            Qt::UniqueConnection);
    connect(m_ui->m_pBlendCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &KLSignWidget::OnBlendingModeChanged, Qt::UniqueConnection);
}

void KLSignWidget::Disconnect()
{
    disconnect(m_ui->m_pSelectAnImage, &QPushButton::clicked, this, &KLSignWidget::OnSelectFileName);
    disconnect(m_ui->m_pHrzAlignment, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
               &KLSignWidget::OnHorizontalAlignmentChanged);
    disconnect(m_ui->m_pVrtAlignment, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
               &KLSignWidget::OnVerticalAlignmentChanged);
    disconnect(m_ui->m_pLeftMargin, QOverload<int>::of(&QSpinBox::valueChanged), this,
               &KLSignWidget::OnLeftMarginChanged);
    disconnect(m_ui->m_pRightMargin, QOverload<int>::of(&QSpinBox::valueChanged), this,
               &KLSignWidget::OnRightMarginChanged);
    disconnect(m_ui->m_pTopMargin, QOverload<int>::of(&QSpinBox::valueChanged), this,
               &KLSignWidget::OnTopMarginChanged);
    disconnect(m_ui->m_pBottomMargin, QOverload<int>::of(&QSpinBox::valueChanged), this,
               &KLSignWidget::OnBottomMarginChanged);
    disconnect(m_ui->m_pOpacitySpn, QOverload<int>::of(&QSpinBox::valueChanged), this,
               &KLSignWidget::OnOpacityChanged);
    disconnect(m_ui->m_pBlendCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
               &KLSignWidget::OnBlendingModeChanged);
}

QStringList KLSignWidget::GetOpenFileNames()
{
    const QString filter = VNImageFileManager::GetFilterForRead();
    if (filter.isEmpty())
        return QStringList();
    const QString current = m_ui->m_pImageFileName->text();
    const QString folder = current.isEmpty() ? VNApplication::GetPathOpen() : QFileInfo(current).absolutePath();
    const QString chosen = VNFileDialog::GetOpenFileName(tr("Select an image"), folder, filter);
    return chosen.isEmpty() ? QStringList() : QStringList(chosen);
}

void KLSignWidget::OnSelectFileName()
{
    const QStringList files = GetOpenFileNames();
    if (files.isEmpty())
        return;
    m_ui->m_pImageFileName->setText(files.first());
    m_params.fileName = files.first();
    Notify();
}

void KLSignWidget::OnHorizontalAlignmentChanged(int index)
{
    m_params.alignment = KLStampLayout::WithHorizontalIndex(m_params.alignment, index);
    Notify();
}

void KLSignWidget::OnVerticalAlignmentChanged(int index)
{
    m_params.alignment = KLStampLayout::WithVerticalIndex(m_params.alignment, index);
    Notify();
}

void KLSignWidget::OnLeftMarginChanged(int value)
{
    m_params.margins.setLeft(value);
    Notify();
}

void KLSignWidget::OnTopMarginChanged(int value)
{
    m_params.margins.setTop(value);
    Notify();
}

void KLSignWidget::OnRightMarginChanged(int value)
{
    m_params.margins.setRight(value);
    Notify();
}

void KLSignWidget::OnBottomMarginChanged(int value)
{
    m_params.margins.setBottom(value);
    Notify();
}

void KLSignWidget::OnOpacityChanged(int value)
{
    m_params.opacity = value;
    Notify();
}

void KLSignWidget::OnBlendingModeChanged(int index)
{
    m_params.blendMode = BlendingIndexToMode(index);
    Notify();
}

int KLSignWidget::BlendingIndexToMode(int index) const
{
    return KLStampLayout::BlendingIndexToMode(index);
}

int KLSignWidget::BlendingModeToIndex(unsigned mode) const
{
    return KLStampLayout::BlendingModeToIndex(mode);
}
