/*
 * Wraps the JPEG settings widget in a dialog. Settings pass straight through to the widget and
 * back, while the frame built around it supplies the check box that DontShowSettings reads.
 */
#include "VNJPEGCompressionDialog.h"

#include "VNCompressionDialogFrame.h"
#include "VNJPEGCompressionWidget.h"

#include <QtWidgets/QCheckBox>

VNJPEGCompressionDialog::VNJPEGCompressionDialog(QWidget* parent)
    : KLDialog(parent)
    , m_pWidget(new VNJPEGCompressionWidget(Content()))
    , m_pFrame(new VNCompressionDialogFrame(this, m_pWidget))
{
    connect(m_pFrame->DontShowBox(), &QCheckBox::toggled, this, &VNJPEGCompressionDialog::OnDontShowToggled);
}

VNJPEGCompressionDialog::~VNJPEGCompressionDialog()
{
    // The frame was built on the widget, so it goes first.
    delete m_pFrame;
    delete m_pWidget;
}

VNJPEGCompressionSettings VNJPEGCompressionDialog::GetSettings() const
{
    return m_pWidget->GetSettings();
}

void VNJPEGCompressionDialog::SetSettings(const VNJPEGCompressionSettings& settings)
{
    m_pWidget->SetSettings(settings);
}

bool VNJPEGCompressionDialog::DontShowSettings() const
{
    return m_pFrame->DontShowBox()->isChecked();
}

void VNJPEGCompressionDialog::OnDontShowToggled(bool)
{
    // Runs for ticking and unticking alike, as the new state is not looked at.
    m_pFrame->ShowHintOnce(tr("This can be changed back in Preferences."));
}
