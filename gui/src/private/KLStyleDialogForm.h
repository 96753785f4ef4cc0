#pragma once
// What the style dialogs share: a form built on the dialog's content widget,
// the dialog titled as the form, and the form's OK and Cancel buttons ending
// the dialog.

#include "KLDialog.h"

#include <QtWidgets/QDialogButtonBox>

#include <memory>

template <class Form>
class KLStyleDialogForm
{
public:
    explicit KLStyleDialogForm(KLDialog* dialog)
        : form(new Form)
    {
        form->setupUi(dialog->Content());
        dialog->setWindowTitle(dialog->Content()->windowTitle());
        QObject::connect(form->m_pButtonBox, &QDialogButtonBox::accepted, dialog, &KLDialog::Accept);
        QObject::connect(form->m_pButtonBox, &QDialogButtonBox::rejected, dialog, &KLDialog::Reject);
    }

    std::unique_ptr<Form> form;
};
