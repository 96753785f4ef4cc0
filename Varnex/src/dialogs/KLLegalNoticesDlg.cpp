/*
 * Lists the outside components in a note dialog and hands the clicked licence link back to the
 * caller. The browser first receives a base document; its HTML is then read back and filled with
 * paragraphs made by the small builders. A click runs OnLink, which stores the path and accepts
 * the dialog, so GetLink is meant to be asked once Exec has returned.
 */
#include "KLLegalNoticesDlg.h"

#include "KLNoteDialogForm.h"

#include <QtCore/QUrl>
#include <QtWidgets/QTextBrowser>

namespace
{
const QString LegalParagraphStyle = QStringLiteral(
    "margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;");

QString LegalText(const QString& text)
{
    return QStringLiteral("<p style=\" %1\"><span style=\" font-size:12pt;\">%2</span></p>")
        .arg(LegalParagraphStyle, text);
}

QString LegalAnchor(const QString& target, const QString& text)
{
    return QStringLiteral("<a href=\"%1\"><span style=\" font-size:12pt; text-decoration: underline; "
                          "color:#0000ff;\">%2</span></a>")
        .arg(target, text);
}

// A link to a licence file below the resource folder, named by its file name.
QString LegalFileLink(const QString& path)
{
    // Section -1 is the part after the last slash: "legal/Libraw_COPYRIGHT.txt" is shown as
    // "Libraw_COPYRIGHT.txt", while the target keeps the whole path.
    return QStringLiteral("<p style=\" %1\">%2</p>")
        .arg(LegalParagraphStyle, LegalAnchor(path, path.section(QLatin1Char('/'), -1)));
}

// A text followed in the same paragraph by a web link showing its address.
QString LegalTextWithWebLink(const QString& text, const QString& address)
{
    return QStringLiteral("<p style=\" %1\"><span style=\" font-size:12pt;\">%2</span>%3</p>")
        .arg(LegalParagraphStyle, text, LegalAnchor(address, address));
}
} // namespace

class KLLegalNoticesDlg::Private
{
public:
    QString link;
};

KLLegalNoticesDlg::KLLegalNoticesDlg(QWidget* parent, Qt::WindowFlags flags)
    : KLDialog(parent, flags)
    , d(new Private)
{
    const KLNoteDialogForm form = BuildNoteDialogForm(this, QSize(600, 300), QSize(72, 268), 0);
    setWindowTitle(tr("Legal Notices"));
    // The base document has to be in the browser before toHtml is called below, because FillNote
    // works on the HTML that comes back from there.
    form.browser->setHtml(NoteDocument(10));
    connect(form.browser, &QTextBrowser::anchorClicked, this, &KLLegalNoticesDlg::OnLink);

    // The text paragraphs have zero margins, so this empty one makes the gap between two entries.
    const QString empty = QStringLiteral(
        "<p style=\"-qt-paragraph-type:empty; margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; "
        "-qt-block-indent:0; text-indent:0px; font-size:12pt;\"><br /></p>");
    QString text = LegalText(tr("This SOFTWARE contains as integral part components as follows: ")) + empty;
    const QPair<QString, QString> components[] = {
        {tr("LibRaw, copyright (C) 2008-2010 LibRaw LLC, used under the GNU Lesser General Public License version "
            "2.1:"),
         QStringLiteral("legal/Libraw_COPYRIGHT.txt")},
        {tr("Little CMS, copyright (C) 1998-2022 Marti Maria Saguer, used under the MIT License:"),
         QStringLiteral("legal/LittleCMS_COPYRIGHT.txt")},
        {tr("Qt, copyright (C) The Qt Company Ltd. and other contributors, used under the GNU Lesser General Public "
            "License version 2.1 published by the Free Software Foundation:"),
         QStringLiteral("legal/FreeSoftwareFoundation_LGPL.txt")},
    };
    // Each pair gives a notice, a link line and a gap, so a further component with a licence file
    // needs only one more pair.
    for (const auto& component : components)
        text += LegalText(component.first) + LegalFileLink(component.second) + empty;
    text += LegalTextWithWebLink(tr("Adobe Systems Incorporated Color Profiles: "),
                                 QStringLiteral("https://www.adobe.com/support/downloads/iccprofiles/icc_eula.html")) +
            empty;
    text += LegalTextWithWebLink(tr("ImageMagick, copyright (C) 1999-2023 ImageMagick Studio LLC, used under the "
                                    "ImageMagick License: "),
                                 QStringLiteral("https://imagemagick.org/script/license.php"));
    form.browser->setHtml(FillNote(form.browser->toHtml(), text));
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
    // A target such as "legal/LittleCMS_COPYRIGHT.txt" has no scheme or host, so its path is the
    // whole link. FullyDecoded turns codes such as %20 back into characters, as a file name needs
    // them.
    d->link = url.path(QUrl::FullyDecoded);
    Accept();
}
