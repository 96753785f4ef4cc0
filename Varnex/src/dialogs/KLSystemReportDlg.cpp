#include "KLSystemReportDlg.h"

KLSystemReportDlg::KLSystemReportDlg(QWidget* parent, Qt::WindowFlags flags)
    : KLDialog(parent, flags)
{
}

KLSystemReportDlg::~KLSystemReportDlg() = default;

void KLSystemReportDlg::OnSendToSupport()
{
}

void KLSystemReportDlg::OnCopyToClipboard()
{
}
