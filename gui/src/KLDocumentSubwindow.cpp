/*
 * Turns a drop on a document window into a signal, files before an image, and nothing when it
 * holds neither. The mouse buttons of the drop travel along as an int, for the receiver to tell
 * drops apart.
 */
#include "KLDocumentSubwindow.h"

#include "KLDropReader.h"

#include <QtGui/QDropEvent>

KLDocumentSubwindow::KLDocumentSubwindow(QWidget* parent)
    : KLMdiSubWindow(parent)
{
    setAcceptDrops(true);
}

void KLDocumentSubwindow::dragEnterEvent(QDragEnterEvent* event)
{
    KLDropReader::AnswerDrag(event);
}

void KLDocumentSubwindow::dragMoveEvent(QDragMoveEvent* event)
{
    KLDropReader::AnswerDrag(event);
}

void KLDocumentSubwindow::dragLeaveEvent(QDragLeaveEvent* event)
{
    event->accept();
}

void KLDocumentSubwindow::dropEvent(QDropEvent* event)
{
    const KLDropReader::Content content = KLDropReader::Read(event->mimeData());
    if (!content.files.isEmpty())
        emit DropFiles(content.files, int(event->mouseButtons()));
    else if (content.hasImage)
        emit DropImage(content.image, int(event->mouseButtons()));
}
