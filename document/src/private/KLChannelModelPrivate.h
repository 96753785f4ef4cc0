#pragma once

#include "KLChannelModel.h"

#include <QtCore/QSize>
#include <QtGui/QImage>

#include <iterator>
#include <mutex>

class KLDocumentInterface;

// The state of a channel model beside its items, and the rules that need no
// items: the main rows of each model type, the filter of a set of visible
// colour channels, the thumbnail size and the grey pictures of single channels.
class KLChannelModelPrivate
{
public:
    // One main row: its name (translated in the model's context), the shortcut
    // text shown beside it and the key sequence made from keys.
    struct MainRow
    {
        const char* text;
        const char* shortcutText;
        const char* keys;
    };

    KLChannelModelPrivate(KLDocumentInterface* document, KLChannelModel::ModelType modelType);

    // The rows of the model type, composite first; none for another type.
    static const MainRow* MainRows(KLChannelModel::ModelType type, int& count);

    // The filter for the check states of the composite and of the first three
    // colour rows (red, green, blue; in CMYK cyan, magenta, yellow).
    static KLRGBChannelFilter::RGBFilter FilterFor(bool composite, bool first, bool second, bool third);

    // The thumbnail size of a canvas: 128 on the longer side, the other side
    // in proportion (truncated).
    static QSize ThumbnailSize(const QSize& canvas);

    // A copy of source in which blue, green and red all take the value of one
    // component (filter RedAsGrey, GreenAsGrey or BlueAsGrey); alpha is kept.
    // A source that is not 32-bit is converted to Format_ARGB32 first.
    static QImage GreyPicture(const QImage& source, KLRGBChannelFilter::RGBFilter filter);

    // Guards filter only; the render work reads it from pool threads.
    mutable std::mutex mutex;
    KLRGBChannelFilter filter;
    const KLChannelModel::ModelType type;
    KLDocumentInterface* const document;
    QSize thumbnailSize{128, 128};
};
