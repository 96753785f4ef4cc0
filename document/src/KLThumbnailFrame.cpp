/*
 * Works out the size of a thumbnail and the factor that maps document units to it, and supplies a
 * transparent picture of that size to draw on. The document itself is not drawn here.
 */
#include "KLThumbnailFrame.h"

#include <algorithm>

namespace
{
QImage ThumbnailPicture(const QSize& size)
{
    QImage picture(size, QImage::Format_ARGB32);
    picture.fill(0);
    return picture;
}
} // namespace

bool KLThumbnailFrame(const QSize& document, const QSize& requested, bool keepAspect, QImage& picture, double& scale)
{
    const double width = document.width();
    const double height = document.height();
    if (!keepAspect)
    {
        picture = ThumbnailPicture(requested);
        // The smaller ratio lets the whole document fit. With one side zero, its ratio is infinite
        // for a positive request, so the other side decides.
        scale = (width != 0.0 || height != 0.0) ? std::min(requested.height() / height, requested.width() / width)
                                                : 0.0;
        return true;
    }
    // picture and scale keep their old values on this path.
    if (width == 0.0 || height == 0.0)
        return false;
    const double ratio = width / height;
    double tw = 0.0;
    double th = 0.0;
    if (ratio >= 1.0)
    {
        tw = requested.width();
        th = requested.width() / ratio;
        // A 400x200 document in 100x40 first gives 100x50; 40 is below 50, so it becomes 80x40
        // with scale 0.2.
        if (requested.height() < int(th))
        {
            tw = requested.height() * ratio;
            th = requested.height();
        }
    }
    else
    {
        tw = requested.height() * ratio;
        th = requested.height();
        if (requested.width() < int(tw))
        {
            tw = requested.width();
            th = requested.width() / ratio;
        }
    }
    picture = ThumbnailPicture(QSize(int(tw), int(th)));
    scale = tw / width;
    return true;
}
