#include "KLNewFileDialog.h"

class KLNewFileDialog::Private
{
public:
    QString name;
};

KLNewFileDialog::KLNewFileDialog(QWidget* parent)
    : KLDialog(parent)
    , d(new Private)
{
}

KLNewFileDialog::~KLNewFileDialog()
{
    delete d;
}

void KLNewFileDialog::SetName(const QString& name)
{
    d->name = name;
}

QString KLNewFileDialog::GetName() const
{
    return d->name;
}

int KLNewFileDialog::GetWidthInPixels() const
{
    return 1024;
}

int KLNewFileDialog::GetHeightInPixels() const
{
    return 768;
}

int KLNewFileDialog::GetResolution() const
{
    return 72;
}

QColor KLNewFileDialog::GetBackgroundColor() const
{
    return QColor(255, 255, 255, 255);
}
