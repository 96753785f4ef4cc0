#pragma once
// What the document view, the document area and the document sub-window take
// from a drag and a drop: local files first; an image only when the data
// carries no URLs at all.

#include <QtCore/QStringList>
#include <QtGui/QImage>

class QDragMoveEvent;
class QDropEvent;
class QMimeData;

namespace KLDropReader
{
// Accepts the proposed action for images and URLs, refuses anything else.
void AnswerDrag(QDragMoveEvent* event);

struct Content
{
    // Set when the data has URLs; the local files among them, in order.
    bool hasUrls = false;
    QStringList files;
    // Set only when the data has an image and no URLs.
    bool hasImage = false;
    QImage image;
};

Content Read(const QMimeData* data);
} // namespace KLDropReader
