/*
 * Shows a progress bar with a label and a cancel button, and serves as the base for dialogs that
 * drive it. Callers set a range and then positions; with auto-accept on, reaching the maximum
 * closes the dialog as accepted, while the cancel button rejects it.
 */
#include "KLOperationProgressDlg.h"

#include "KLOperationProgressPrivate.h"
#include "ui_KLOperationProgressDlg.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QLayout>

KLOperationProgressDlg::KLOperationProgressDlg(QWidget* parent, Qt::WindowFlags flags)
    : KLDialog(parent, flags)
    , d(new KLOperationProgressDlgPrivate)
{
    d->form = new Ui::OperationProgress;
    d->form->setupUi(Content());
    // The form sets its title on the content widget, so it is copied to the window itself.
    setWindowTitle(Content()->windowTitle());
    IgnoreResize(true);
    connect(d->form->m_pCancel, &QPushButton::clicked, this, &KLDialog::Reject);
    // The dialog keeps to its layout's size hint and follows it when the contents change.
    if (layout())
        layout()->setSizeConstraint(QLayout::SetFixedSize);
}

KLOperationProgressDlg::~KLOperationProgressDlg()
{
    delete d->form;
    delete d;
}

void KLOperationProgressDlg::SetProgressMin(int minimum)
{
    d->form->m_pProgressBar->setMinimum(minimum);
}

void KLOperationProgressDlg::SetProgressMax(int maximum)
{
    d->form->m_pProgressBar->setMaximum(maximum);
}

int KLOperationProgressDlg::GetProgressMin() const
{
    return d->form->m_pProgressBar->minimum();
}

int KLOperationProgressDlg::GetProgressMax() const
{
    return d->form->m_pProgressBar->maximum();
}

int KLOperationProgressDlg::GetProgressPos() const
{
    return d->form->m_pProgressBar->value();
}

QString KLOperationProgressDlg::GetProgressLabel() const
{
    return d->form->m_pProgressLabel->text();
}

void KLOperationProgressDlg::SetAutoAccept(bool autoAccept)
{
    d->autoAccept = autoAccept;
}

bool KLOperationProgressDlg::IsAutoAccept() const
{
    return d->autoAccept;
}

void KLOperationProgressDlg::SetCancelButtonVisible(bool visible)
{
    d->form->m_pCancel->setVisible(visible);
}

void KLOperationProgressDlg::SetProgressRange(int minimum, int maximum)
{
    d->form->m_pProgressBar->setRange(minimum, maximum);
}

void KLOperationProgressDlg::SetProgressPos(int val)
{
    d->form->m_pProgressBar->setValue(val);
    // Compares the value passed in, not the bar's own: with a range of 0 to 100, 100 accepts,
    // while 150 is ignored by the bar and does not accept.
    if (d->autoAccept && val == d->form->m_pProgressBar->maximum())
        Accept();
}

void KLOperationProgressDlg::SetProgressLabel(const QString& text)
{
    d->form->m_pProgressLabel->setText(text);
}

void KLOperationProgressDlg::keyPressEvent(QKeyEvent* event)
{
    // The base class is not called, so its key handling, such as closing on Escape, does not run
    // from here.
    event->ignore();
}
