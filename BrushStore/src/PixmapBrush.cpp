/*
 * Ties the picture brush to its private part, which holds the tip and the settings, and supplies
 * the kind id the factory knows it by.
 */
#include "PixmapBrush.h"

#include "PixmapBrush_p.h"

PixmapBrush::PixmapBrush()
    : BrushBase(new PixmapBrushPrivate)
{
}

PixmapBrush::PixmapBrush(const PixmapBrush& other)
    : BrushBase(new PixmapBrushPrivate(other.Private()))
{
}

PixmapBrush::~PixmapBrush() = default;

const QString& PixmapBrush::KindId()
{
    static const QString id = QStringLiteral("{00000000-0000-0000-0000-000000000002}");
    return id;
}

const QString& PixmapBrush::GetTypeID() const
{
    return KindId();
}

void PixmapBrush::SetImage(const QImage& image)
{
    Private().SetImage(image);
}

QImage PixmapBrush::GetTip() const
{
    return Private().GetTip();
}

double PixmapBrush::GetAspectRatio() const
{
    return Private().aspectRatio;
}

PixmapBrushPrivate& PixmapBrush::Private() const
{
    // The cast holds because both constructors hand BrushBase a PixmapBrushPrivate.
    return static_cast<PixmapBrushPrivate&>(*d);
}
