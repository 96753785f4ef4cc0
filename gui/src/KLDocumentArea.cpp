/*
 * Accepts drags over the document area and turns a drop into at most one signal. Files take
 * precedence: an image is reported only when the drop holds no files, and a drop with neither
 * emits nothing.
 */
#include "KLDocumentArea.h"

#include "KLDropReader.h"

#include <QtGui/QDropEvent>

KLDocumentArea::KLDocumentArea(QWidget* parent)
    : KLMdiAreaWidget(parent)
{
    setAcceptDrops(true);
}

void KLDocumentArea::dragEnterEvent(QDragEnterEvent* event)
{
    KLDropReader::AnswerDrag(event);
}

void KLDocumentArea::dragMoveEvent(QDragMoveEvent* event)
{
    KLDropReader::AnswerDrag(event);
}

void KLDocumentArea::dragLeaveEvent(QDragLeaveEvent* event)
{
    event->accept();
}

void KLDocumentArea::dropEvent(QDropEvent* event)
{
    const KLDropReader::Content content = KLDropReader::Read(event->mimeData());
    if (!content.files.isEmpty())
        emit DropFiles(content.files);
    else if (content.hasImage)
        emit DropImage(content.image);
}
