#pragma once
// The form shared by the read-only rich-text dialogs (licence, legal notices,
// information): a text browser that follows no link itself and a Close
// button, and the note document whose "[Note text]" marker takes the
// dialog's paragraphs.

#include <QtCore/QSize>
#include <QtCore/QString>

class KLDialog;
class QCheckBox;
class QPushButton;
class QTextBrowser;

struct KLNoteDialogForm
{
    QTextBrowser* browser = nullptr;
    QPushButton* close = nullptr;
};

// The browser in row 0, column 0 over two rows, Close (75 wide) in row 0,
// column 1 above a vertical space; the whole form fixed at its size. Close
// rejects the dialog.
KLNoteDialogForm BuildNoteDialogForm(KLDialog* dialog, const QSize& fixedSize, const QSize& spacer,
                                     int browserMinimumWidth);

// The rich-text document (body 'MS Shell Dlg 2' 8.25 points) with the marker
// in a span of the given point size.
QString NoteDocument(int markerPoints);
// Puts the paragraphs in place of the marker and turns every point size into
// the same number of pixels.
QString FillNote(const QString& html, const QString& paragraphs);
