#include "KLRGBChannelFilter.h"

#include "KLTileWalk.h"

#include <QtGui/QImage>

namespace
{
// One word operation over a run: a loop the compiler can vectorise, with the
// choice of the operation made once per run rather than once per pixel.
template <class Word>
void ChannelFilterWords(quint32* words, size_t count, Word word)
{
    for (size_t i = 0; i < count; ++i)
        words[i] = word(words[i]);
}

// The component at shift copied into blue, green and red; alpha kept.
template <int shift>
quint32 ChannelFilterGrey(quint32 word)
{
    return (word & 0xFF000000u) | ((word >> shift) & 0xFFu) * 0x010101u;
}

void ChannelFilterRun(KLRGBChannelFilter::RGBFilter filter, quint32* words, size_t count)
{
    switch (filter)
    {
    case KLRGBChannelFilter::HideBlue:
        ChannelFilterWords(words, count, [](quint32 w) { return w & 0xFFFFFF00u; });
        break;
    case KLRGBChannelFilter::HideGreen:
        ChannelFilterWords(words, count, [](quint32 w) { return w & 0xFFFF00FFu; });
        break;
    case KLRGBChannelFilter::HideRed:
        ChannelFilterWords(words, count, [](quint32 w) { return w & 0xFF00FFFFu; });
        break;
    case KLRGBChannelFilter::RedAsGrey:
        ChannelFilterWords(words, count, ChannelFilterGrey<16>);
        break;
    case KLRGBChannelFilter::GreenAsGrey:
        ChannelFilterWords(words, count, ChannelFilterGrey<8>);
        break;
    case KLRGBChannelFilter::BlueAsGrey:
        ChannelFilterWords(words, count, ChannelFilterGrey<0>);
        break;
    default:
        // Everything shown, or a value without a meaning: nothing to change.
        break;
    }
}

// Whether the filter changes pixels at all; the image forms return before
// touching (and so detaching) anything when it does not.
bool ChannelFilterChanges(KLRGBChannelFilter::RGBFilter filter)
{
    return filter >= KLRGBChannelFilter::HideBlue && filter <= KLRGBChannelFilter::BlueAsGrey;
}
} // namespace

KLRGBChannelFilter::KLRGBChannelFilter() : m_filter(ShowAll) {}

KLRGBChannelFilter::KLRGBChannelFilter(RGBFilter filter) : m_filter(filter) {}

KLRGBChannelFilter::KLRGBChannelFilter(const KLRGBChannelFilter& other) : KLColorTransformBase(), m_filter(other.m_filter)
{
}

KLRGBChannelFilter& KLRGBChannelFilter::operator=(const KLRGBChannelFilter& other)
{
    m_filter = other.m_filter;
    return *this;
}

KLRGBChannelFilter::~KLRGBChannelFilter() = default;

KLRGBChannelFilter::RGBFilter KLRGBChannelFilter::GetChannelFilter() const
{
    return m_filter;
}

void KLRGBChannelFilter::SetChannelFilter(RGBFilter filter)
{
    m_filter = filter;
}

void KLRGBChannelFilter::ApplyToRow(KLRGBA32i* row, int pixelCount) const
{
    if (row && pixelCount > 0)
        ChannelFilterRun(m_filter, &row->argb, size_t(pixelCount));
}

void KLRGBChannelFilter::operator()(void* pixels, unsigned length) const
{
    if (pixels)
        ChannelFilterRun(m_filter, static_cast<quint32*>(pixels), length / sizeof(quint32));
}

void KLRGBChannelFilter::Invert(void*, unsigned) const {}

void KLRGBChannelFilter::operator()(KLImage<KLRGBA32i, 128, 128>& image) const
{
    if (!ChannelFilterChanges(m_filter))
        return;
    ForEachTileForWriting(image, [this](KLRGBA32i* tile, int, int) {
        ChannelFilterRun(m_filter, &tile->argb, KLTileData::Bytes / sizeof(quint32));
    });
}

void KLRGBChannelFilter::operator()(QImage& image) const
{
    if (!ChannelFilterChanges(m_filter) || image.isNull() || image.depth() != 32)
        return;
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y)
        ChannelFilterRun(m_filter, reinterpret_cast<quint32*>(image.scanLine(y)), size_t(width));
}

void KLRGBChannelFilter::operator()(KLRGBA32i& pixel) const
{
    ChannelFilterRun(m_filter, &pixel.argb, 1);
}
