#pragma once
// The end-user licence agreement, read-only; Exec always returns 0.

#include "KLDialog.h"

class KLLicenseDlg : public KLDialog
{
    Q_OBJECT
public:
    explicit KLLicenseDlg(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KLLicenseDlg() override;
};
