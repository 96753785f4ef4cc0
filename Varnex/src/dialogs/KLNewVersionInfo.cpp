/*
 * Fills the note of a ready-made form with the news of a newer version and turns a click on one of
 * its links into the dialog's result. SetVersionInfo writes its paragraphs over a marker in the
 * note's HTML, so it belongs before the dialog is run. OnLink keeps the clicked address and ends
 * the dialog, after which GetDownloadLink can hand it out.
 */
#include "KLNewVersionInfo.h"

#include "VNStringHelper.h"
#include "ui_KLNewVersionInfo.h"

#include <QtWidgets/QPushButton>

namespace
{
// A centred link paragraph of the note. The texts come from the web service,
// so they are escaped: the note shows them, it never reads them as markup.
QString NewVersionLinkParagraph(const QString& link, const QString& caption)
{
    // Both values go into a single arg call, which fills the places in one pass. With chained
    // calls, a link holding "%2F" would have its "%2" taken for the caption's place.
    const QString anchor = QStringLiteral("<a href=\"%1\"><span style=\" font-size:12pt; text-decoration: underline; "
                                          "color:#0000ff;\">%2</span></a>")
                               .arg(link.toHtmlEscaped(), caption);
    return QStringLiteral("<p align=\"center\" style=\" margin-top:12px; margin-bottom:12px; margin-left:0px; "
                          "margin-right:0px; -qt-block-indent:0; text-indent:0px;\">%1</p>")
        .arg(anchor);
}
} // namespace

// The form and the clicked link.
class KLNewVersionInfo::Private
{
public:
    Ui::KLNewVersionInfo form;
    QString link;
};

KLNewVersionInfo::KLNewVersionInfo(QWidget* parent, Qt::WindowFlags flags)
    : KLDialog(parent, flags)
    , d(new Private)
{
    d->form.setupUi(Content());
    // Links end the dialog; the browser itself never follows them.
    d->form.m_pNote->setOpenLinks(false);
    d->form.m_pNote->setOpenExternalLinks(false);
    connect(d->form.m_pButtonBox, &QDialogButtonBox::accepted, this, &KLDialog::Accept);
    connect(d->form.m_pButtonBox, &QDialogButtonBox::rejected, this, &KLDialog::Reject);
    connect(d->form.m_pNote, &QTextBrowser::anchorClicked, this, &KLNewVersionInfo::OnLink);
    connect(d->form.m_pRemind, &QPushButton::clicked, this, &KLDialog::Accept);
}

KLNewVersionInfo::~KLNewVersionInfo()
{
    // Frees the form's pointers and the stored link; the widgets themselves are children of the
    // content widget and go with it.
    delete d;
}

void KLNewVersionInfo::SetVersionInfo(const QString& newVersion, const QString& downloadLink,
                                      const QString& releaseNotesLink)
{
    QString note = QStringLiteral("<p align=\"center\" style=\" font-size:12pt; margin-top:12px; margin-bottom:12px; "
                                  "margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;\"><br />%1</p>")
                       .arg(tr("New version is available (%1).").arg(newVersion.toHtmlEscaped()));
    note += NewVersionLinkParagraph(downloadLink, tr("Download now"));
    if (!releaseNotesLink.isEmpty())
        note += NewVersionLinkParagraph(releaseNotesLink, tr("What's new"));
    // The marker has to be found in the HTML that the browser gives back. It is gone after the
    // replacement, so a second call would find no place for its text. The font sizes are converted
    // last, so that the sizes in the new paragraphs are covered too.
    QString html = d->form.m_pNote->toHtml();
    html.replace(QStringLiteral("[Note text]"), note);
    d->form.m_pNote->setHtml(VNStringHelper::HtmlReplaceFontSizeToPixels(html));
}

void KLNewVersionInfo::SetRemindButtonVisible(bool hidden)
{
    d->form.m_pRemind->setHidden(hidden);
}

QString KLNewVersionInfo::GetDownloadLink() const
{
    return d->link;
}

void KLNewVersionInfo::OnLink(const QUrl& url)
{
    // Stored before Done, because the caller reads the link as soon as Exec has returned.
    d->link = url.toString();
    Done(2);
}
