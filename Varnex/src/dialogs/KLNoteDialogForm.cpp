/*
 * Builds the browser and Close button in code and prepares the HTML for them. NoteDocument gives
 * the page with its marker and FillNote puts the paragraphs there; neither touches the browser, so
 * setting the finished text is left to the caller.
 */
#include "KLNoteDialogForm.h"

#include "KLDialog.h"
#include "VNStringHelper.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QTextBrowser>

// The content widget must not have a layout yet, as a widget takes only one. The widgets created
// here are its children, so the returned pointers are borrowed and end with it.
KLNoteDialogForm BuildNoteDialogForm(KLDialog* dialog, const QSize& fixedSize, const QSize& spacer,
                                     int browserMinimumWidth)
{
    QWidget* content = dialog->Content();
    content->setFixedSize(fixedSize);
    auto* layout = new QGridLayout(content);
    KLNoteDialogForm form;
    form.browser = new QTextBrowser(content);
    form.browser->setObjectName(QStringLiteral("m_pText"));
    form.browser->setMinimumWidth(browserMinimumWidth);
    form.browser->setOpenLinks(false);
    form.browser->setOpenExternalLinks(false);
    // A free function has no translation context of its own, so the caption is looked up under
    // KLDialog.
    form.close = new QPushButton(KLDialog::tr("Close"), content);
    form.close->setObjectName(QStringLiteral("m_pClose"));
    form.close->setFixedWidth(75);
    layout->addWidget(form.browser, 0, 0, 2, 1);
    layout->addWidget(form.close, 0, 1);
    // The expanding spacer takes the spare height of the second row, which keeps Close at the top
    // beside the tall browser.
    layout->addItem(new QSpacerItem(spacer.width(), spacer.height(), QSizePolicy::Minimum, QSizePolicy::Expanding),
                    1, 1);
    QObject::connect(form.close, &QPushButton::clicked, dialog, &KLDialog::Reject);
    return form;
}

QString NoteDocument(int markerPoints)
{
    return QStringLiteral(
               "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\" \"http://www.w3.org/TR/REC-html40/strict.dtd\">\n"
               "<html><head><meta name=\"qrichtext\" content=\"1\" /><style type=\"text/css\">\n"
               "p, li { white-space: pre-wrap; }\n"
               "</style></head><body style=\" font-family:'MS Shell Dlg 2'; font-size:8.25pt; font-weight:400; "
               "font-style:normal;\">\n"
               "<p style=\" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; "
               "-qt-block-indent:0; text-indent:0px;\"><span style=\" font-size:%1pt;\">[Note text]</span></p>"
               "</body></html>")
        .arg(markerPoints);
}

QString FillNote(const QString& html, const QString& paragraphs)
{
    QString filled = html;
    // The paragraphs go in first, so that their own point sizes are converted as well: a 12pt
    // paragraph ends up at 12px. HTML without the marker only has its sizes changed.
    filled.replace(QStringLiteral("[Note text]"), paragraphs);
    return VNStringHelper::HtmlReplaceFontSizeToPixels(filled);
}
