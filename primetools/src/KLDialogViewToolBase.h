#pragma once
// The base of tools that work through a non-modal dialog over the document
// view. Opening the dialog selects the tool, makes the dialog a child of the
// view, blocks the view's layer and path reordering and style display,
// disables the tool box and locks the document; closing it gives all of that
// back and selects the tool chosen before. The dialog gives back exactly what
// it took, on the view it took it from: a change of the active view while the
// dialog is open closes it as rejected, and a document lock held by someone
// else before the dialog opened stays with them.

#include "KLViewToolBase.h"

#include <QtCore/QPointer>

class KLDialogViewToolBase : public KLViewToolBase
{
    Q_OBJECT
public:
    explicit KLDialogViewToolBase(QObject* parent);
    ~KLDialogViewToolBase() override;

    bool eventFilter(QObject* watched, QEvent* event) override;
    // Dialog tools have no tool-box button of their own.
    int GetToolButtonPosition() override;

    void OpenDialog();
    void CloseDialog();
    // The open dialog, or null.
    QWidget* GetOpenDialog() const;

protected:
    // The dialog to show, with the signals Accepted () and Rejected (); owned
    // by the derived tool.
    virtual QWidget* GetDialog() = 0;
    virtual void OnDialogOpened() = 0;
    // The dialog has lost its parent; the view and document are still held.
    virtual void OnDialogClosed() = 0;
    virtual void OnDialogAccepted() = 0;
    virtual void OnDialogRejected() = 0;

private slots:
    void OnAccepted();
    void OnRejected();

private:
    Q_DISABLE_COPY(KLDialogViewToolBase)
    void OnViewChange();

    QPointer<VNActivateAction> m_previousAction;
    QPointer<QWidget> m_dialog;
    // What OpenDialog took: the view it blocked and the document whose lock
    // it took itself (null when another holder had it).
    QPointer<VNDocumentView> m_blockedView;
    QPointer<KLDocumentInterface> m_lockedDocument;
};
