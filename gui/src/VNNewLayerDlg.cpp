/*
 * Asks for a new layer's name, opacity and blend mode: callers fill the form through the setters
 * and read the getters afterwards, while the form's controls alone hold the values in between.
 */
#include "VNNewLayerDlg.h"

#include "VNGUI.h"
#include "ui_VNNewLayerDlg.h"

#include <QtWidgets/QLayout>

VNNewLayerDlg::VNNewLayerDlg(QWidget* parent, Qt::WindowFlags flags)
    : KLDialog(parent, flags)
    , m_pForm(new Ui::NewLayer)
{
    m_pForm->setupUi(Content());
    connect(m_pForm->m_pButtonBox, &QDialogButtonBox::accepted, this, &KLDialog::Accept);
    connect(m_pForm->m_pButtonBox, &QDialogButtonBox::rejected, this, &KLDialog::Reject);
    if (layout())
        layout()->setSizeConstraint(QLayout::SetFixedSize);
    m_pForm->m_pBlendCombo->addItems(VNGUI::GetSupportedBlendingModes());
    m_pForm->m_pBlendCombo->setCurrentIndex(0);
}

VNNewLayerDlg::~VNNewLayerDlg()
{
    delete m_pForm;
}

void VNNewLayerDlg::SetName(const QString& name)
{
    m_pForm->m_pNameEdit->setText(name);
    m_pForm->m_pNameEdit->selectAll();
}

QString VNNewLayerDlg::GetName() const
{
    return m_pForm->m_pNameEdit->text();
}

void VNNewLayerDlg::SetOpacity(double opacity)
{
    // Adding 0.5 before the cut to int rounds to the nearest percent: 0.456 becomes 46.1, then 46,
    // and GetOpacity returns 0.46.
    m_pForm->m_pOpacitySlider->setValue(int(opacity * 100 + 0.5));
}

double VNNewLayerDlg::GetOpacity() const
{
    return m_pForm->m_pOpacitySlider->value() / 100.0;
}

void VNNewLayerDlg::SetBlendMode(unsigned int mode)
{
    m_pForm->m_pBlendCombo->setCurrentIndex(int(mode));
}

unsigned int VNNewLayerDlg::GetBlendMode() const
{
    const int current = m_pForm->m_pBlendCombo->currentIndex();
    // An index of -1, no current entry, reads as mode 0.
    return current < 0 ? 0u : unsigned(current);
}
