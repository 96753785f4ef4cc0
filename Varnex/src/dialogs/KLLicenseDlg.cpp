/*
 * Shows the licence agreement as one HTML page in a note dialog. The constructor does all the
 * work: it loads a base document, turns the title, the introduction and the numbered terms into
 * paragraphs with blank ones between them, and fills the result into the document. The class keeps
 * no state of its own afterwards.
 */
#include "KLLicenseDlg.h"

#include "KLNoteDialogForm.h"

#include <QtWidgets/QTextBrowser>

namespace
{
// The text goes in as HTML without escaping, so a raw "<" or "&" in a term or its translation
// would be read as markup. Quotation marks can stay plain, because the text stands between tags
// and not in an attribute.
QString LicenseParagraph(const QString& text)
{
    return QStringLiteral("<p style=\" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; "
                          "-qt-block-indent:0; text-indent:0px;\"><span style=\" font-size:12pt;\">%1</span></p>")
        .arg(text);
}
} // namespace

KLLicenseDlg::KLLicenseDlg(QWidget* parent, Qt::WindowFlags flags)
    : KLDialog(parent, flags)
{
    const KLNoteDialogForm form = BuildNoteDialogForm(this, QSize(600, 410), QSize(20, 282), 400);
    setWindowTitle(tr("License Agreement"));
    // Must come before the toHtml call at the end, which reads this document back for FillNote.
    form.browser->setHtml(NoteDocument(8));

    // The entries become paragraphs in array order, and each number is part of the translated
    // text, so inserting a term means renumbering those after it.
    const QString terms[] = {
        tr("1. Grant of licence. VarnexLabs grants you a non-exclusive licence to install and use the SOFTWARE on "
           "the computers you own or control, for your own purposes."),
        tr("2. Ownership. The SOFTWARE is licensed, not sold. VarnexLabs and its suppliers keep the title, the "
           "copyright and every other right in the SOFTWARE."),
        tr("3. Restrictions. You may not rent, lease or lend the SOFTWARE, and you may not reverse engineer, "
           "decompile or disassemble it, except as far as the applicable law expressly permits."),
        tr("4. Components of other parties. The components listed under Legal Notices are used under their own "
           "licences, which govern your use of them."),
        tr("5. Transfer. You may transfer the SOFTWARE once to another user who accepts this AGREEMENT, keeping no "
           "copy of it."),
        tr("6. Termination. This AGREEMENT ends when you fail to comply with it; you must then destroy every copy "
           "of the SOFTWARE."),
        tr("7. No warranty. The SOFTWARE is provided \"as is\", without warranty of any kind, express or implied, "
           "including the warranties of merchantability and fitness for a particular purpose."),
        tr("8. Limitation of liability. In no event shall VarnexLabs or its suppliers be liable for any damages "
           "arising out of the use of or the inability to use the SOFTWARE."),
        tr("9. Governing law. This AGREEMENT is governed by the laws of the country in which you acquired the "
           "SOFTWARE."),
    };
    // The paragraphs have zero margins, so blank ones make the gaps: two after the title, one
    // after each later paragraph and one more at the end.
    const QString blank = LicenseParagraph(QStringLiteral(" "));
    QString text = LicenseParagraph(tr("END-USER LICENSE AGREEMENT")) + blank + blank;
    text += LicenseParagraph(tr("This End-User License Agreement (\"AGREEMENT\") is a legal agreement between you "
                                "and VarnexLabs for the Varnex software (\"SOFTWARE\"). By installing or using the "
                                "SOFTWARE you agree to be bound by its terms.")) +
            blank;
    text += LicenseParagraph(tr("Definitions. \"SOFTWARE\" means the program, its images, texts and "
                                "documentation; \"you\" means the person or the organisation that uses it.")) +
            blank;
    for (const QString& term : terms)
        text += LicenseParagraph(term) + blank;
    text += blank;
    form.browser->setHtml(FillNote(form.browser->toHtml(), text));
}

KLLicenseDlg::~KLLicenseDlg() = default;
