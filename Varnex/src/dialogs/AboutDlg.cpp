#include "AboutDlg.h"

class AboutDlg::Private
{
};

AboutDlg::AboutDlg(QWidget* parent)
    : KLDialog(parent)
    , d(new Private)
{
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
