/*
 * Fills the product box from its generated form, held by the private object for the dialog's whole
 * life, and ends the dialog with a different result for each button.
 */
#include "AboutDlg.h"

#include "KLVersion.h"
#include "ui_AboutDlg.h"

class AboutDlg::Private
{
public:
    Ui::AboutDlg form;
};

AboutDlg::AboutDlg(QWidget* parent)
    : KLDialog(parent)
    , d(new Private)
{
    d->form.setupUi(Content());
    setWindowTitle(tr("About Varnex"));
    connect(d->form.m_pClose, &QPushButton::clicked, this, &KLDialog::Reject);
    connect(d->form.m_pLicense, &QPushButton::clicked, this, &AboutDlg::OnLicense);
    connect(d->form.m_pLegalNoteces, &QPushButton::clicked, this, &AboutDlg::OnLegalNoteces);
    d->form.m_pWarning->setText(
        tr("Warning: this computer program is protected by copyright law and international treaties. Unauthorized "
           "reproduction or distribution of this program, or any portion of it, may result in civil and criminal "
           "penalties, and will be prosecuted to the maximum extent possible under the law."));
    d->form.label_7->setText(tr("\u00a9 VarnexLabs"));
    d->form.m_pVersion->setText(g_VarnexVersion);
    d->form.m_pBuildNumber->setText(GetBuildNumber());
    // Taken after the texts are set, so that the hint includes them; an equal minimum and maximum
    // keep the user from resizing the box.
    setMinimumSize(sizeHint());
    setMaximumSize(sizeHint());
}

AboutDlg::~AboutDlg()
{
    delete d;
}

void AboutDlg::OnLicense()
{
    Done(11);
}

void AboutDlg::OnLegalNoteces()
{
    Done(12);
}
