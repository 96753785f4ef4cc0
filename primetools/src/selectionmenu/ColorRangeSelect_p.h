#pragma once
// The colour range selection: selects pixels by colour through its dialog.
// For now the tool has its activate action only: no widgets, no dialog and
// the view's own cursor.

#include "KLDialogViewToolBase.h"

class ColorRangeSelectPrivate : public KLDialogViewToolBase
{
    Q_OBJECT
public:
    explicit ColorRangeSelectPrivate(QObject* parent);
    ~ColorRangeSelectPrivate() override;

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
    Q_DISABLE_COPY(ColorRangeSelectPrivate)
};
