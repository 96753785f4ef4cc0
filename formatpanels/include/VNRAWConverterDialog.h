#pragma once
// The modal dialog in which the user decides to open a camera raw file after
// its preview development: "Open " accepts, "Don't open" rejects. It drives
// the caller's processor and never changes its mode, cancels it or stores
// its settings; the settings left in the processor are those the caller's
// final development uses.

#include "formatpanels_export.h"

#include "KLDialog.h"

class QPushButton;
class VNRAWProcessor;

class FORMATPANELS_EXPORT VNRAWConverterDialog : public KLDialog
{
    Q_OBJECT
public:
    // The processor stays the caller's and has finished one development.
    VNRAWConverterDialog(VNRAWProcessor& processor, QWidget* parent);
    ~VNRAWConverterDialog() override;

    // Blocks until a development that the dialog started has ended; the
    // dialog touches the processor no more afterwards.
    void WaitForFinished();

private:
    Q_DISABLE_COPY(VNRAWConverterDialog)
    QPushButton* m_pOpen;
    QPushButton* m_pCancel;
};
