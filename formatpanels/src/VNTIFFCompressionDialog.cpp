/*
 * Hosts the TIFF option widget in a dialog and passes settings straight through to it.
 */
#include "VNTIFFCompressionDialog.h"

#include "VNCompressionDialogFrame.h"
#include "VNTIFFCompressionWidget.h"

#include <QtWidgets/QCheckBox>

// The frame's initializer uses m_pWidget, so that member must be declared before m_pFrame.
VNTIFFCompressionDialog::VNTIFFCompressionDialog(QWidget* parent)
    : KLDialog(parent)
    , m_pWidget(new VNTIFFCompressionWidget(Content()))
    , m_pFrame(new VNCompressionDialogFrame(this, m_pWidget))
{
    connect(m_pFrame->DontShowBox(), &QCheckBox::toggled, this, &VNTIFFCompressionDialog::OnDontShowToggled);
}

VNTIFFCompressionDialog::~VNTIFFCompressionDialog()
{
    // Reverse order of construction: the frame was built around the widget, so it goes first.
    delete m_pFrame;
    delete m_pWidget;
}

VNTIFFCompressionSettings VNTIFFCompressionDialog::GetSettings() const
{
    return m_pWidget->GetSettings();
}

void VNTIFFCompressionDialog::SetSettings(const VNTIFFCompressionSettings& settings)
{
    m_pWidget->SetSettings(settings);
}

bool VNTIFFCompressionDialog::DontShowSettings() const
{
    return m_pFrame->DontShowBox()->isChecked();
}

void VNTIFFCompressionDialog::OnDontShowToggled(bool)
{
    // Ticking and unticking both arrive here; whichever comes first uses up the hint.
    m_pFrame->ShowHintOnce(tr("This can be changed back in Preferences."));
}
