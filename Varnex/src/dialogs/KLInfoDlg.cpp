/*
 * Shows a welcome page made of HTML fragments and reports which link ended the dialog. The
 * constructor joins the results of small paragraph, span and link builders into one text, with the
 * distributor's picture and support address in it, and hands it to the browser. A click reaches
 * OnLink, which keeps the link and closes with a code for it. The start-up box is separate: its
 * stored state is read or written only when the caller asks.
 */
#include "KLInfoDlg.h"

#include "KLDistributor.h"
#include "KLNoteDialogForm.h"
#include "VNApplication.h"

#include <QtCore/QUrl>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QTextBrowser>

namespace
{
const QString InfoShowKey = QStringLiteral("InfoDlg/ShowOnStartup");

// The align text lands directly after "<p", so one that is not empty must begin with a space. Both
// values go in with a single arg call, so a "%1" inside the body is not taken for a placeholder.
QString InfoParagraph(const QString& body, const QString& align = QString())
{
    return QStringLiteral("<p%1 style=\" margin-top:12px; margin-bottom:12px; margin-left:0px; margin-right:0px; "
                          "-qt-block-indent:0; text-indent:0px;\">%2</p>")
        .arg(align, body);
}

QString InfoSpan(const QString& text)
{
    return QStringLiteral("<span style=\" font-size:12pt;\">%1</span>").arg(text);
}

QString InfoLink(const QString& target, const QString& text)
{
    return QStringLiteral("<a href=\"%1\"><span style=\" font-size:12pt; text-decoration: underline; "
                          "color:#0000ff;\">%2</span></a>")
        .arg(target, text);
}
} // namespace

class KLInfoDlg::Private
{
public:
    QTextBrowser* browser = nullptr;
    QCheckBox* showOnStart = nullptr;
    QString link;
};

KLInfoDlg::KLInfoDlg(QWidget* parent, Qt::WindowFlags flags)
    : KLDialog(parent, flags)
    , d(new Private)
{
    QWidget* content = Content();
    content->setFixedSize(665, 450);
    setWindowTitle(tr("Varnex Info"));
    auto* layout = new QGridLayout(content);
    d->browser = new QTextBrowser(content);
    d->browser->setObjectName(QStringLiteral("m_pText"));
    // With links switched off the browser stays on the page after a click and only emits
    // anchorClicked; what happens next is up to OnLink.
    d->browser->setOpenLinks(false);
    d->browser->setOpenExternalLinks(false);
    d->showOnStart = new QCheckBox(tr("Show on start"), content);
    d->showOnStart->setObjectName(QStringLiteral("m_pShowOnStart"));
    d->showOnStart->setChecked(true);
    // Distributor value 4 decides whether the user sees the box; a value that does not convert to
    // a number counts as 0 and hides it.
    d->showOnStart->setVisible(GetDistributorValue(4).toInt() != 0);
    auto* close = new QPushButton(tr("Close"), content);
    close->setObjectName(QStringLiteral("m_pClose"));
    close->setFixedWidth(100);
    auto* row = new QHBoxLayout;
    row->addWidget(d->showOnStart);
    row->addItem(new QSpacerItem(335, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    row->addWidget(close);
    layout->addWidget(d->browser, 0, 0);
    layout->addLayout(row, 1, 0);
    connect(close, &QPushButton::clicked, this, &KLDialog::Reject);
    connect(d->browser, &QTextBrowser::anchorClicked, this, &KLInfoDlg::OnLink);

    const QString support = GetDistributorValue(2).toString();
    QString text = InfoParagraph(QStringLiteral("<img src=\"%1\" />").arg(GetDistributorValue(1).toString()));
    text += InfoParagraph(InfoSpan(tr("Thank you for using Varnex! ")));
    text += InfoParagraph(
        InfoSpan(tr("After installed, Varnex is ready to use. The only thing may worth adjusting before start is the "
                    "UI theme. ") +
                 QStringLiteral("<br />") + tr("Click \"")) +
        InfoLink(QStringLiteral("preferences"), tr("Settings > Preferences")) +
        InfoSpan(tr("\" menu item and choose a theme you prefer. ")));
    // The address serves as target and as visible text. OnLink builds the same "mailto:" text from
    // distributor value 2 to recognise the click, so the two places must change together.
    text += InfoParagraph(InfoSpan(tr("Should any support issue pop up, contact our support team at ")) +
                          InfoLink(QStringLiteral("mailto:") + support, support) +
                          InfoSpan(QStringLiteral(". <br />") + tr("We will reply promptly! ")));
    text += InfoParagraph(InfoSpan(tr("For more information please consult with ")) +
                          InfoLink(QStringLiteral("manual"), tr("Varnex User Manual")) +
                          InfoSpan(tr(" (you need a PDF reader installed to read it)")) +
                          QStringLiteral("<a name=\"_GoBack\"></a>") + InfoSpan(QStringLiteral(".")) +
                          InfoSpan(QStringLiteral(" ")));
    text += InfoParagraph(InfoSpan(QStringLiteral("-----------------------------")), QStringLiteral(" align=\"center\""));
    d->browser->setHtml(FillNote(NoteDocument(8), text));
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
    // A value stored without content counts as missing.
    const QVariant value = VNApplication::GetUserValue(InfoShowKey);
    return value.isValid() ? value.toBool() : true;
}

// Until this runs the box shows the checked state set by the constructor, not the stored one.
void KLInfoDlg::LoadShowOnStartup()
{
    d->showOnStart->setChecked(IsShowOnStartup());
}

void KLInfoDlg::SaveShowOnStartup()
{
    VNApplication::SetUserValue(InfoShowKey, d->showOnStart->isChecked());
}

// The targets compared here must match those written in the constructor. Case is ignored for
// "preferences" and the mail address but not for "manual", so "Manual" would give 7. The link is
// stored before Done, so GetLink is already valid when Exec returns.
void KLInfoDlg::OnLink(const QUrl& url)
{
    d->link = url.toString();
    int code = 7;
    if (d->link.compare(QStringLiteral("preferences"), Qt::CaseInsensitive) == 0)
        code = 1;
    else if (d->link.compare(QStringLiteral("mailto:%1").arg(GetDistributorValue(2).toString()), Qt::CaseInsensitive) ==
             0)
        code = 2;
    else if (d->link == QLatin1String("manual"))
        code = 5;
    Done(code);
}
