/*
 * Answers drags by the kind of data they carry and unpacks that data into a Content value, which
 * stays empty for null data.
 */
#include "KLDropReader.h"

#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QDragMoveEvent>

void KLDropReader::AnswerDrag(QDragMoveEvent* event)
{
    const QMimeData* data = event->mimeData();
    if (data && (data->hasImage() || data->hasUrls()))
        event->acceptProposedAction();
    else
        event->ignore();
}

KLDropReader::Content KLDropReader::Read(const QMimeData* data)
{
    Content content;
    if (!data)
        return content;
    // URLs win even when none of them is local: a web link that comes with an image gives hasUrls,
    // no files and no image.
    if (data->hasUrls())
    {
        content.hasUrls = true;
        for (const QUrl& url : data->urls())
            if (url.isLocalFile())
                content.files.append(url.toLocalFile());
        return content;
    }
    if (data->hasImage())
    {
        content.hasImage = true;
        content.image = qvariant_cast<QImage>(data->imageData());
    }
    return content;
}
