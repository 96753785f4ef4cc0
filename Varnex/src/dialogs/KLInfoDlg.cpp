#include "KLInfoDlg.h"

#include <QtCore/QUrl>

class KLInfoDlg::Private
{
public:
    QString link;
};

KLInfoDlg::KLInfoDlg(QWidget* parent, Qt::WindowFlags flags)
    : KLDialog(parent, flags)
    , d(new Private)
{
}

KLInfoDlg::~KLInfoDlg()
{
    delete d;
}

QString KLInfoDlg::GetLink() const
{
    return d->link;
}

bool KLInfoDlg::IsShowOnStartup()
{
    return true;
}

void KLInfoDlg::LoadShowOnStartup()
{
}

void KLInfoDlg::SaveShowOnStartup()
{
}

void KLInfoDlg::OnLink(const QUrl& url)
{
    d->link = url.toString();
    Done(7);
}
