#pragma once
// What the two support dialogs (system diagnostic, system report) share: the
// heading with its icon, the button row, and handing the text over to the
// clipboard or to a new e-mail for the distributor's support address.

#include <QtCore/QString>

class KLDialog;
class QGridLayout;
class QPushButton;

struct KLSupportForm
{
    QGridLayout* layout = nullptr;
    QPushButton* send = nullptr;
    QPushButton* copy = nullptr;
    QPushButton* close = nullptr;
};

// Row 0: the icon beside the bold heading above the word-wrapped text; the
// buttons "Send to support", "Copy to clipboard" and "Close" in the given
// row. Close rejects the dialog; the caller connects the other two.
KLSupportForm BuildSupportForm(KLDialog* dialog, const QString& icon, const QString& heading, const QString& text,
                               int buttonRow, int closeWidth);

// The text, whose lines end in "\r\n", as plain text on the clipboard.
void CopySupportText(const QString& text);
// Opens a new e-mail to the support address with the subject and the text as
// its body; without a mail program a message says so.
void SendSupportMail(KLDialog* dialog, const QString& subject, const QString& text);
