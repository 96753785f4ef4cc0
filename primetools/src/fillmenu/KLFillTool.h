#pragma once
// The Edit menu's fill: fills a layer or mask through its dialog.
// For now the tool has its activate action only: no widgets, no dialog and
// the view's own cursor.

#include "KLDialogViewToolBase.h"

class KLFillTool : public KLDialogViewToolBase
{
    Q_OBJECT
public:
    explicit KLFillTool(QObject* parent);
    ~KLFillTool() override;

protected:
    void CreateToolBar() override;
    void CreateToolButton() override;
    void CreateToolWidget() override;
    QCursor GetToolCursor() override;
    QWidget* GetDialog() override;
    void OnDialogOpened() override;
    void OnDialogClosed() override;
    void OnDialogAccepted() override;
    void OnDialogRejected() override;

private:
    Q_DISABLE_COPY(KLFillTool)
};
