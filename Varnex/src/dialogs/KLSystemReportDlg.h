#pragma once
// Offers to mail the system report to support or to copy it; Exec returns 0.

#include "KLDialog.h"

class KLSystemReportDlg : public KLDialog
{
    Q_OBJECT
public:
    explicit KLSystemReportDlg(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KLSystemReportDlg() override;

private slots:
    void OnSendToSupport();
    void OnCopyToClipboard();
};
