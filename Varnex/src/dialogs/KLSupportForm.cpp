/*
 * Fills a dialog's content widget with a grid and returns pointers to that grid and its three
 * buttons, so that the caller can add rows of its own and connect Send and Copy. The other two
 * functions take text that is already complete: one puts it on the clipboard, the other packs it
 * into a mailto link for the desktop to open. Nothing is kept between calls.
 */
#include "KLSupportForm.h"

#include "KLDialog.h"
#include "KLDistributor.h"
#include "KLMessageBox.h"

#include <QtCore/QUrl>
#include <QtGui/QClipboard>
#include <QtGui/QDesktopServices>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

KLSupportForm BuildSupportForm(KLDialog* dialog, const QString& icon, const QString& heading, const QString& text,
                               int buttonRow, int closeWidth)
{
    // The widgets all get the content widget as parent, so Qt deletes them with it and the
    // returned struct owns nothing. The content widget must not have a layout yet, because the new
    // grid installs itself as its layout.
    QWidget* content = dialog->Content();
    KLSupportForm form;
    form.layout = new QGridLayout(content);
    auto* picture = new QLabel(content);
    picture->setObjectName(QStringLiteral("m_pIcon"));
    picture->setFixedSize(64, 64);
    picture->setScaledContents(true);
    picture->setPixmap(QPixmap(icon));
    auto* title = new QLabel(heading, content);
    title->setObjectName(QStringLiteral("m_pHeading"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto* body = new QLabel(text, content);
    body->setObjectName(QStringLiteral("m_pText"));
    body->setWordWrap(true);
    auto* texts = new QVBoxLayout;
    texts->addWidget(title);
    texts->addWidget(body);
    auto* top = new QHBoxLayout;
    // Stretch 0 against 1 gives spare width to the texts, while the icon stays at the top beside a
    // long wrapped text.
    top->addWidget(picture, 0, Qt::AlignTop);
    top->addLayout(texts, 1);
    form.layout->addLayout(top, 0, 0);

    form.send = new QPushButton(KLDialog::tr("Send to support"), content);
    form.send->setObjectName(QStringLiteral("m_pSend"));
    form.send->setFixedWidth(150);
    form.copy = new QPushButton(KLDialog::tr("Copy to clipboard"), content);
    form.copy->setObjectName(QStringLiteral("m_pCopy"));
    form.copy->setFixedWidth(150);
    form.close = new QPushButton(KLDialog::tr("Close"), content);
    form.close->setObjectName(QStringLiteral("m_pClose"));
    form.close->setFixedWidth(closeWidth);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(form.send);
    buttons->addWidget(form.copy);
    buttons->addStretch(1);
    buttons->addWidget(form.close);
    // The caller picks the row to leave space above the buttons: the diagnostic dialog passes 3
    // and fills rows 1 and 2 itself, the report dialog passes 1 and has nothing between.
    form.layout->addLayout(buttons, buttonRow, 0);
    QObject::connect(form.close, &QPushButton::clicked, dialog, &KLDialog::Reject);
    return form;
}

void CopySupportText(const QString& text)
{
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

void SendSupportMail(KLDialog* dialog, const QString& subject, const QString& text)
{
    // The whole text is percent-encoded, so that its line ends become
    // "%0D%0A" and a "&", "#" or "%" of a row reaches the mail unchanged
    // instead of ending the body or being read as an escape.
    const QString body = QString::fromLatin1(QUrl::toPercentEncoding(text));
    const QString address = GetDistributorValue(2).toString();
    // The three-argument arg() replaces its markers in a single pass, so a "%20" in the encoded
    // body is not taken for a place marker. The subject goes in unencoded: tolerant parsing copes
    // with its spaces, but a "&" or "#" in it would end the field.
    const QUrl url(QStringLiteral("mailto:%1?subject=%2&body=%3").arg(address, subject, body), QUrl::TolerantMode);
    // True means only that the link was handed to a program, not that a mail was sent.
    if (QDesktopServices::openUrl(url))
        return;
    KLMessageBox::Information(dialog, QStringLiteral("Varnex"),
                              KLDialog::tr("No mail client configured. Use \"Copy to clipboard\" button."),
                              KLMessageBox::Close, KLMessageBox::Close);
}
