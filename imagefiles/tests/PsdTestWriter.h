#pragma once
// Layered PSD files for the reader tests: our own small writer of 8-bit RGB
// files with layers (channel data packed or deflated with prediction) and a
// packed merged picture, as PSD or PSB; and ImageMagick's layered PSD of an
// image list.

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPoint>
#include <QtGui/QImage>

namespace PsdTest
{
enum class Packing
{
    // PackBits runs (compression 1).
    Rle,
    // Deflated bytes, each the difference to the one before in its row
    // (compression 3).
    ZipPredicted
};

struct Layer
{
    QPoint offset;
    // ARGB32; the alpha becomes the layer's transparency channel.
    QImage pixels;
};

struct File
{
    QByteArray bytes;
    // Where the channel data of the layers begins: before it stand the
    // header, the section lengths and the layer records.
    int channelData = 0;
};

// An RGB file of merged's size whose merged picture is merged (opaque) and
// whose layers are given; version 2 (PSB) widens the lengths as that
// version does.
File Layered(const QImage& merged, const QList<Layer>& layers, Packing packing, bool psb);
// ImageMagick's PSD of the list: the merged picture first, then the layers.
QByteArray MagickLayered(const QImage& merged, const QList<QImage>& layers);
} // namespace PsdTest
