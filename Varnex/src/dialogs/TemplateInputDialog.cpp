#include "TemplateInputDialog.h"

class TemplateInputDialog::Private
{
public:
    QString name;
};

TemplateInputDialog::TemplateInputDialog(QWidget* parent)
    : KLDialog(parent)
    , d(new Private)
{
}

TemplateInputDialog::~TemplateInputDialog()
{
    delete d;
}

void TemplateInputDialog::SetTemplateName(const QString& name)
{
    d->name = name;
}

QString TemplateInputDialog::GetTemplateName() const
{
    return d->name;
}
