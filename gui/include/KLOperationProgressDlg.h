#pragma once
// The dialog of a long operation: a stage label, a progress bar and a cancel
// button that rejects the dialog. It does no work of its own.

#include "gui_export.h"

#include "KLDialog.h"

class KLOperationProgressDlgPrivate;

class GUI_EXPORT KLOperationProgressDlg : public KLDialog
{
    Q_OBJECT
public:
    explicit KLOperationProgressDlg(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KLOperationProgressDlg() override;

    void SetProgressMin(int minimum);
    void SetProgressMax(int maximum);
    int GetProgressMin() const;
    int GetProgressMax() const;
    int GetProgressPos() const;
    QString GetProgressLabel() const;
    // Whether reaching the bar's maximum accepts the dialog.
    void SetAutoAccept(bool autoAccept);
    bool IsAutoAccept() const;

public slots:
    void SetProgressRange(int minimum, int maximum);
    void SetProgressPos(int val);
    void SetCancelButtonVisible(bool visible = true);
    void SetProgressLabel(const QString& text);

protected:
    // Keys never close the dialog.
    void keyPressEvent(QKeyEvent* event) override;

private:
    KLOperationProgressDlgPrivate* const d;
};
