/*
 * Wraps the PNG settings widget in a dialog. The widget holds the settings, which the dialog only
 * hands on, and the frame holds the check box behind DontShowSettings.
 */
#include "VNPNGCompressionDialog.h"

#include "VNCompressionDialogFrame.h"
#include "VNPNGCompressionWidget.h"

#include <QtWidgets/QCheckBox>

VNPNGCompressionDialog::VNPNGCompressionDialog(QWidget* parent)
    : KLDialog(parent)
    , m_pWidget(new VNPNGCompressionWidget(Content()))
    , m_pFrame(new VNCompressionDialogFrame(this, m_pWidget))
{
    connect(m_pFrame->DontShowBox(), &QCheckBox::toggled, this, &VNPNGCompressionDialog::OnDontShowToggled);
}

VNPNGCompressionDialog::~VNPNGCompressionDialog()
{
    // Reverse order of creation: the frame was given the widget and must not outlive it.
    delete m_pFrame;
    delete m_pWidget;
}

VNPNGCompressionSettings VNPNGCompressionDialog::GetSettings() const
{
    return m_pWidget->GetSettings();
}

void VNPNGCompressionDialog::SetSettings(const VNPNGCompressionSettings& settings)
{
    m_pWidget->SetSettings(settings);
}

bool VNPNGCompressionDialog::DontShowSettings() const
{
    return m_pFrame->DontShowBox()->isChecked();
}

void VNPNGCompressionDialog::OnDontShowToggled(bool)
{
    // The state is ignored, so clearing the box asks for the hint just as setting it does.
    m_pFrame->ShowHintOnce(tr("This can be changed back in Preferences."));
}
