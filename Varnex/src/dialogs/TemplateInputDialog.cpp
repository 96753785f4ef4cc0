/*
 * Wraps a form with one line edit in a dialog whose OK and Cancel accept or reject it, with the
 * form kept behind a private class.
 */
#include "TemplateInputDialog.h"

#include "ui_TemplateInputDialog.h"

class TemplateInputDialog::Private
{
public:
    Ui::TemplateInputDialog form;
};

TemplateInputDialog::TemplateInputDialog(QWidget* parent)
    : KLDialog(parent)
    , d(new Private)
{
    d->form.setupUi(Content());
    setWindowTitle(Content()->windowTitle());
    connect(d->form.buttonBox, &QDialogButtonBox::accepted, this, &KLDialog::Accept);
    connect(d->form.buttonBox, &QDialogButtonBox::rejected, this, &KLDialog::Reject);
}

TemplateInputDialog::~TemplateInputDialog()
{
    delete d;
}

void TemplateInputDialog::SetTemplateName(const QString& name)
{
    d->form.lineEdit->setText(name);
    d->form.lineEdit->setFocus(Qt::OtherFocusReason);
    // Selecting comes after setText, which clears any selection; typing then replaces the whole
    // proposal.
    d->form.lineEdit->selectAll();
}

QString TemplateInputDialog::GetTemplateName() const
{
    // Returned exactly as typed, so it may be empty.
    return d->form.lineEdit->text();
}
