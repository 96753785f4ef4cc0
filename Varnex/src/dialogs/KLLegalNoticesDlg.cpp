#include "KLLegalNoticesDlg.h"

#include <QtCore/QUrl>

class KLLegalNoticesDlg::Private
{
public:
    QString link;
};

KLLegalNoticesDlg::KLLegalNoticesDlg(QWidget* parent, Qt::WindowFlags flags)
    : KLDialog(parent, flags)
    , d(new Private)
{
}

KLLegalNoticesDlg::~KLLegalNoticesDlg()
{
    delete d;
}

QString KLLegalNoticesDlg::GetLink() const
{
    return d->link;
}

void KLLegalNoticesDlg::OnLink(const QUrl& url)
{
    d->link = url.path(QUrl::FullyDecoded);
    Accept();
}
