/*
 * Turns a model type into its fixed rows, check states into a colour filter, and a picture into
 * the grey image of one channel. Apart from the constructor the methods are static and touch
 * neither the mutex nor the stored filter, so code that keeps a filter in the object takes the
 * mutex itself.
 */
#include "KLChannelModelPrivate.h"
#include "KLThumbnailFit.h"

namespace
{
// QT_TRANSLATE_NOOP only marks the names for extraction: the table holds the untranslated text,
// which has to be looked up in the same context, KLChannelModel.
const KLChannelModelPrivate::MainRow ChannelRowsRGB[] = {
    {QT_TRANSLATE_NOOP("KLChannelModel", "RGB"), "Cmd + 2", "Ctrl+2"},
    {QT_TRANSLATE_NOOP("KLChannelModel", "Red"), "Cmd + 3", "Ctrl+3"},
    {QT_TRANSLATE_NOOP("KLChannelModel", "Green"), "Cmd + 4", "Ctrl+4"},
    {QT_TRANSLATE_NOOP("KLChannelModel", "Blue"), "Cmd + 5", "Ctrl+5"},
};

const KLChannelModelPrivate::MainRow ChannelRowsCMYK[] = {
    {QT_TRANSLATE_NOOP("KLChannelModel", "CMYK"), "Ctrl + 2", "Ctrl+2"},
    {QT_TRANSLATE_NOOP("KLChannelModel", "Cyan"), "Ctrl + 3", "Ctrl+3"},
    {QT_TRANSLATE_NOOP("KLChannelModel", "Magenta"), "Ctrl + 4", "Ctrl+4"},
    {QT_TRANSLATE_NOOP("KLChannelModel", "Yellow"), "Ctrl + 5", "Ctrl+5"},
    {QT_TRANSLATE_NOOP("KLChannelModel", "Black"), "Ctrl + 6", "Ctrl+6"},
};

constexpr int ChannelThumbnailSide = 128;
} // namespace

KLChannelModelPrivate::KLChannelModelPrivate(KLDocumentInterface* document, KLChannelModel::ModelType modelType)
    : type(modelType), document(document)
{
}

const KLChannelModelPrivate::MainRow* KLChannelModelPrivate::MainRows(KLChannelModel::ModelType type, int& count)
{
    switch (type)
    {
    case KLChannelModel::RGB:
        count = int(std::size(ChannelRowsRGB));
        return ChannelRowsRGB;
    case KLChannelModel::CMYK:
        count = int(std::size(ChannelRowsCMYK));
        return ChannelRowsCMYK;
    }
    // A type without a table gives null and a count of 0, so a loop bounded by count never reads
    // through the pointer.
    count = 0;
    return nullptr;
}

KLRGBChannelFilter::RGBFilter KLChannelModelPrivate::FilterFor(bool composite, bool first, bool second, bool third)
{
    if (composite)
        return KLRGBChannelFilter::ShowAll;
    // Indexed by first, second and third visible as bits 2, 1 and 0: two
    // visible channels hide the third, one visible channel shows as grey, and
    // none or all show everything.
    static const KLRGBChannelFilter::RGBFilter byVisible[8] = {
        KLRGBChannelFilter::ShowAll,     KLRGBChannelFilter::BlueAsGrey, KLRGBChannelFilter::GreenAsGrey,
        KLRGBChannelFilter::HideRed,     KLRGBChannelFilter::RedAsGrey,  KLRGBChannelFilter::HideGreen,
        KLRGBChannelFilter::HideBlue,    KLRGBChannelFilter::ShowAll,
    };
    // With first and third visible the index is 4 | 0 | 1 = 5, HideGreen; with only second visible
    // it is 2, GreenAsGrey.
    return byVisible[(first ? 4 : 0) | (second ? 2 : 0) | (third ? 1 : 0)];
}

QSize KLChannelModelPrivate::ThumbnailSize(const QSize& canvas)
{
    return FitThumbnailSize(canvas, ChannelThumbnailSide);
}

QImage KLChannelModelPrivate::GreyPicture(const QImage& source, KLRGBChannelFilter::RGBFilter filter)
{
    // The filter works in place, so both branches make a separate image and the source keeps its
    // pixels.
    QImage grey = source.depth() == 32 ? source.copy() : source.convertToFormat(QImage::Format_ARGB32);
    const KLRGBChannelFilter channel(filter);
    channel(grey);
    return grey;
}
