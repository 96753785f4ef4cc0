/*
 * Puts the shared support form in a dialog of its own and, at each click on Send or Copy, builds a
 * new system report with "\r\n" line ends for the mail or the clipboard.
 */
#include "KLSystemReportDlg.h"

#include "KLSupportForm.h"
#include "KLSystemReport.h"

#include <QtWidgets/QPushButton>

KLSystemReportDlg::KLSystemReportDlg(QWidget* parent, Qt::WindowFlags flags)
    : KLDialog(parent, flags)
{
    // Button row 1 places the buttons directly under the heading, as this dialog adds no rows
    // between.
    const KLSupportForm form = BuildSupportForm(
        this, QStringLiteral("theme:warningicon.png"), tr("Send system report to support."),
        tr("Use \"Send to support\" button to open a new email with the information or use \"Copy to Clipboard\" "
           "button to copy the information and further paste it to the email. "),
        1, 75);
    setWindowTitle(tr("System report"));
    connect(form.send, &QPushButton::clicked, this, &KLSystemReportDlg::OnSendToSupport);
    connect(form.copy, &QPushButton::clicked, this, &KLSystemReportDlg::OnCopyToClipboard);
    resize(522, 123);
}

KLSystemReportDlg::~KLSystemReportDlg() = default;

void KLSystemReportDlg::OnSendToSupport()
{
    SendSupportMail(this, QStringLiteral("Varnex system report"), BuildSystemReport(QStringLiteral("\r\n")));
}

void KLSystemReportDlg::OnCopyToClipboard()
{
    CopySupportText(BuildSystemReport(QStringLiteral("\r\n")));
}
