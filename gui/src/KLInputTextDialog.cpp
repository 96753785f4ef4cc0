/*
 * Asks the user for one line of text. GetInputText wraps the whole course in a single call: it
 * fills the dialog, runs it modally and returns its result, with the text passed both in and out
 * through the same argument.
 */
#include "KLInputTextDialog.h"

#include "private/KLInputTextDialogPrivate.h"

KLInputTextDialog::KLInputTextDialog(QWidget* parent)
    : KLDialog(parent, Qt::WindowFlags())
    , d(new KLInputTextDialogPrivate(this))
{
}

KLInputTextDialog::~KLInputTextDialog()
{
    delete d;
}

QString KLInputTextDialog::GetText() const
{
    return d->form->m_pText->text();
}

void KLInputTextDialog::SetText(const QString& text)
{
    d->form->m_pText->setText(text);
}

void KLInputTextDialog::SetTextLabel(const QString& label)
{
    d->form->m_pTextLabel->setText(label);
}

int KLInputTextDialog::GetInputText(const QString& title, const QString& label, QString& text, QWidget* parent)
{
    KLInputTextDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.SetTextLabel(label);
    dialog.SetText(text);
    // Focus goes to the input field, so the user can type at once.
    dialog.d->form->m_pText->setFocus(Qt::OtherFocusReason);
    const int result = dialog.Exec();
    // Cancel writes back too: only the result tells the answers apart.
    text = dialog.GetText();
    return result;
}
