#pragma once
// The product box: logo, version and build, the legal warning. It opens
// nothing itself: Exec returns 11 for "License Agreement", 12 for "Legal
// Notices" and 0 for Close, Escape or closing the window.

#include "KLDialog.h"

class AboutDlg : public KLDialog
{
    Q_OBJECT
public:
    explicit AboutDlg(QWidget* parent = nullptr);
    ~AboutDlg() override;

private slots:
    void OnLicense();
    void OnLegalNoteces();

private:
    class Private;
    Private* const d;
};
