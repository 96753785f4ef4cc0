#include "KLLicenseDlg.h"

KLLicenseDlg::KLLicenseDlg(QWidget* parent, Qt::WindowFlags flags)
    : KLDialog(parent, flags)
{
}

KLLicenseDlg::~KLLicenseDlg() = default;
