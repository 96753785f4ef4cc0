// The blend kernels of every walk and the table that picks one by mode and
// preserve-alpha flag. Each kernel is a rectangle (or pixel) adapter around
// the row loop of one rule; which rule serves which mode in which walk is
// stated once, in the Make*Table functions below.

#include "KLBlendKernels.h"

#include "KLBlendModes.h"
#include "KLBlendRowKernels.h"
#include "KLPixelTypes.h"

#include <QtGui/QImage>

#include <array>
#include <tuple>

using namespace KLBlendRules;

namespace
{

constexpr int TileWidth = 128;

inline const KLRGBA32i* TilePixels(const void* tile, int x, int y)
{
    return static_cast<const KLRGBA32i*>(tile) + y * TileWidth + x;
}

inline KLRGBA32i* TilePixels(void* tile, int x, int y)
{
    return static_cast<KLRGBA32i*>(tile) + y * TileWidth + x;
}

// Row y of a QImage source starts at y * width pixels.
inline const KLRGBA32i* ImagePixels(const QImage& image, int x, int y)
{
    return reinterpret_cast<const KLRGBA32i*>(image.constBits()) + qptrdiff(y) * image.width() + x;
}

template <class Rule>
void TileKernel(const void* sourceTile, void* destinationTile, int sourceX, int sourceY, int destinationX,
                int destinationY, int width, int height, const unsigned* opacity)
{
    const unsigned op = *opacity;
    for (int row = 0; row < height; ++row)
        BlendRow<Rule>(TilePixels(sourceTile, sourceX, sourceY + row),
                       TilePixels(destinationTile, destinationX, destinationY + row), width, op);
}

template <class Rule>
void ImageKernel(const QImage& source, void* destinationTile, int sourceX, int sourceY, int destinationX,
                 int destinationY, int width, int height, const unsigned* opacity)
{
    const unsigned op = *opacity;
    for (int row = 0; row < height; ++row)
        BlendRow<Rule>(ImagePixels(source, sourceX, sourceY + row),
                       TilePixels(destinationTile, destinationX, destinationY + row), width, op);
}

template <class Rule>
void MaskedPixelKernel(const void* sourceTile, void* destinationTile, const void* maskTile, int sourceX,
                       int sourceY, int destinationX, int destinationY, int maskX, int maskY, int, int,
                       const unsigned* opacity)
{
    BlendMaskedRow<Rule>(TilePixels(sourceTile, sourceX, sourceY),
                         TilePixels(destinationTile, destinationX, destinationY), TilePixels(maskTile, maskX, maskY),
                         1, *opacity);
}

// Source Over from a QImage through a mask: masked pixels take
// a = (((sA * op) >> 8) * m) / 255 under either flag, pixels beyond the mask
// part blend unmasked or stay, by the outside-visible flag.
template <bool KeepAlpha>
void MaskedImageSourceOverKernel(const QImage& source, void* destinationTile, int sourceX, int sourceY,
                                 int destinationX, int destinationY, int width, int height, const unsigned* opacity,
                                 const void* maskTile, int maskX, int maskY, int maskWidth, int maskHeight,
                                 bool outsideVisible)
{
    using Plain = SeparableRule<SourceOverBlend, Unmasked, KeepAlpha>;
    using Masked = SeparableRule<SourceOverBlend, MaskedScaled, KeepAlpha>;
    if (!maskTile || maskWidth <= 0 || maskHeight <= 0) {
        if (outsideVisible)
            ImageKernel<Plain>(source, destinationTile, sourceX, sourceY, destinationX, destinationY, width, height,
                               opacity);
        return;
    }
    const unsigned op = *opacity;
    const int maskedWidth = qMin(width, maskWidth);
    for (int row = 0; row < height; ++row) {
        const KLRGBA32i* src = ImagePixels(source, sourceX, sourceY + row);
        KLRGBA32i* dst = TilePixels(destinationTile, destinationX, destinationY + row);
        if (row < maskHeight) {
            BlendMaskedRow<Masked>(src, dst, TilePixels(maskTile, maskX, maskY + row), maskedWidth, op);
            if (outsideVisible)
                BlendRow<Plain>(src + maskedWidth, dst + maskedWidth, width - maskedWidth, op);
        } else if (outsideVisible) {
            BlendRow<Plain>(src, dst, width, op);
        }
    }
}

void UnchangedMaskedImageKernel(const QImage&, void*, int, int, int, int, int, int, const unsigned*, const void*,
                                int, int, int, int, bool)
{
}

// ---------------------------------------------------------------------------
// The tables. A slot without kernels (row null) takes its walk's fallback.

struct UnmaskedKernels
{
    KLBlendRowFunction row = nullptr;
    TileBlendFunction tile = nullptr;
    ImageTileBlendFunction image = nullptr;
};

struct MaskedKernels
{
    KLBlendMaskedRowFunction row = nullptr;
    MaskedPixelBlendFunction pixel = nullptr;
};

template <class Kernels>
struct Variants
{
    Kernels write;
    Kernels keep;
};

constexpr unsigned ModeCount = 96;

template <class Kernels>
using Table = std::array<Variants<Kernels>, ModeCount>;

// The kernels generated from one rule, for the unmasked or the masked walks.
template <class Kernels>
struct KernelsOf;

template <>
struct KernelsOf<UnmaskedKernels>
{
    template <class Rule>
    static constexpr UnmaskedKernels For() { return {&BlendRow<Rule>, &TileKernel<Rule>, &ImageKernel<Rule>}; }
};

template <>
struct KernelsOf<MaskedKernels>
{
    template <class Rule>
    static constexpr MaskedKernels For() { return {&BlendMaskedRow<Rule>, &MaskedPixelKernel<Rule>}; }
};

template <class Rule>
constexpr UnmaskedKernels Plain()
{
    return KernelsOf<UnmaskedKernels>::For<Rule>();
}

template <class Rule>
constexpr MaskedKernels Masked()
{
    return KernelsOf<MaskedKernels>::For<Rule>();
}

template <class Kernels, class AlphaOf, class Blend>
constexpr Variants<Kernels> SeparableVariants()
{
    return {KernelsOf<Kernels>::template For<SeparableRule<Blend, AlphaOf, false>>(),
            KernelsOf<Kernels>::template For<SeparableRule<Blend, AlphaOf, true>>()};
}

// Modes 12 to 23, alike in every walk but the masked QImage one.
template <class AlphaOf, class Kernels>
constexpr void SetSeparableModes(Table<Kernels>& table)
{
    using Blends = std::tuple<PlusBlend, MultiplyBlend, ScreenBlend, OverlayBlend, DarkenBlend, LightenBlend,
                              ColorDodgeBlend, ColorBurnBlend, HardLightBlend, SoftLightBlend, DifferenceBlend,
                              ExclusionBlend>;
    std::apply(
        [&](auto... blend) {
            ((table[decltype(blend)::Mode] = SeparableVariants<Kernels, AlphaOf, decltype(blend)>()), ...);
        },
        Blends{});
}

constexpr Table<UnmaskedKernels> MakeTileTable()
{
    Table<UnmaskedKernels> t{};
    const UnmaskedKernels unchanged = Plain<Unchanged>();
    t[KLBlendMode::SourceOver] = SeparableVariants<UnmaskedKernels, Unmasked, SourceOverBlend>();
    t[KLBlendMode::Clear] = {Plain<AlphaOnlyRule<ClearAlpha>>(), unchanged};
    t[KLBlendMode::Source] = {Plain<SourceRule<Unmasked, false>>(), Plain<SourceRule<Unmasked, true>>()};
    t[KLBlendMode::DestinationIn] = {Plain<AlphaOnlyRule<DestinationInAlpha>>(), unchanged};
    t[KLBlendMode::DestinationOut] = {Plain<AlphaOnlyRule<DestinationOutAlpha<Unmasked>>>(), unchanged};
    SetSeparableModes<Unmasked>(t);
    t[KLBlendMode::SourceOrDestination] = {Plain<BitwiseRule<OrBits, false>>(), Plain<BitwiseRule<OrBits, true>>()};
    t[KLBlendMode::SourceAndDestination] = {Plain<BitwiseRule<AndBits, false>>(),
                                            Plain<BitwiseRule<AndBits, true>>()};
    t[KLBlendMode::NotSourceAndDestination] = {Plain<BitwiseRule<AndNotBits, false>>(),
                                               Plain<BitwiseRule<AndNotBits, true>>()};
    t[KLBlendMode::LuminanceToAlpha] = {Plain<AlphaOnlyRule<LuminanceToAlpha<Unmasked>>>(), unchanged};
    t[KLBlendMode::AlphaToGrey] = {Plain<AlphaToGreyRule<false>>(), Plain<AlphaToGreyRule<true>>()};
    t[KLBlendMode::LuminanceToGrey] = {Plain<LuminanceToGreyRule<false>>(), Plain<LuminanceToGreyRule<true>>()};
    t[KLBlendMode::Luminosity] = {Plain<LuminosityRule<Unmasked, false>>(),
                                  Plain<LuminosityRule<Unmasked, true>>()};
    t[KLBlendMode::OpaqueSource] = {Plain<OpaqueSourceRule<false>>(), Plain<OpaqueSourceRule<true>>()};
    t[KLBlendMode::AlphaKeep].write = Plain<AlphaOnlyRule<AlphaKeepAlpha>>();
    t[KLBlendMode::AlphaAdd].write = Plain<AlphaOnlyRule<AlphaAddAlpha>>();
    t[KLBlendMode::AlphaMinimum].write = Plain<AlphaOnlyRule<AlphaMinimumAlpha>>();
    t[KLBlendMode::AlphaSubtract].write = Plain<AlphaOnlyRule<AlphaSubtractAlpha>>();
    return t;
}

// Source Over writing the alpha needs no kernel of its own here: copying a
// pixel whose a is 255 is what its rule gives anyway. Luminosity from a
// QImage copies like Source.
constexpr Table<UnmaskedKernels> MakeImageTable()
{
    Table<UnmaskedKernels> t{};
    const UnmaskedKernels unchanged = Plain<Unchanged>();
    const Variants<UnmaskedKernels> source = {Plain<SourceRule<Unmasked, false>>(),
                                              Plain<SourceRule<Unmasked, true>>()};
    t[KLBlendMode::SourceOver] = SeparableVariants<UnmaskedKernels, Unmasked, SourceOverBlend>();
    t[KLBlendMode::Source] = source;
    t[KLBlendMode::DestinationIn] = {Plain<AlphaOnlyRule<DestinationInAlpha>>(), unchanged};
    t[KLBlendMode::DestinationOut] = {Plain<AlphaOnlyRule<DestinationOutAlpha<Unmasked>>>(), unchanged};
    SetSeparableModes<Unmasked>(t);
    t[KLBlendMode::Luminosity] = source;
    return t;
}

// Through a tiled mask a is in general (m * sA * op) / 65280; Source Over
// writing the alpha, Luminance To Alpha and Luminosity scale the unmasked a by
// m / 255 instead. Alpha To Grey takes its grey without the mask and writes
// the mask value as the alpha.
constexpr Table<MaskedKernels> MakeMaskedTileTable()
{
    Table<MaskedKernels> t{};
    const MaskedKernels unchanged = Masked<Unchanged>();
    t[KLBlendMode::SourceOver] = {Masked<SeparableRule<SourceOverBlend, MaskedScaled, false>>(),
                                  Masked<SeparableRule<SourceOverBlend, MaskedProduct, true>>()};
    t[KLBlendMode::Source] = {Masked<SourceRule<MaskedProduct, false>>(), Masked<SourceRule<MaskedProduct, true>>()};
    t[KLBlendMode::DestinationOut] = {Masked<AlphaOnlyRule<DestinationOutAlpha<MaskedProduct>>>(), unchanged};
    SetSeparableModes<MaskedProduct>(t);
    t[KLBlendMode::LuminanceToAlpha] = {Masked<AlphaOnlyRule<LuminanceToAlpha<MaskedScaled>>>(), unchanged};
    t[KLBlendMode::AlphaToGrey] = {Masked<AlphaToGreyRule<false>>(), Masked<AlphaToGreyRule<true>>()};
    t[KLBlendMode::Luminosity] = {Masked<OpaqueLuminosityRule>(), unchanged};
    return t;
}

constexpr Table<UnmaskedKernels> TileTable = MakeTileTable();
constexpr Table<UnmaskedKernels> ImageTable = MakeImageTable();
constexpr Table<MaskedKernels> MaskedTileTable = MakeMaskedTileTable();

// The kernels of a mode, or the alpha-writing Source Over ones of the walk
// when the mode has none for this flag.
template <class Kernels>
const Kernels& Pick(const Table<Kernels>& table, unsigned mode, bool preserveAlpha)
{
    if (mode < ModeCount) {
        const Kernels& kernels = preserveAlpha ? table[mode].keep : table[mode].write;
        if (kernels.row)
            return kernels;
    }
    return table[KLBlendMode::SourceOver].write;
}

} // namespace

TileBlendFunction GetTileBlendFunction(unsigned mode, bool preserveAlpha)
{
    return Pick(TileTable, mode, preserveAlpha).tile;
}

ImageTileBlendFunction GetImageTileBlendFunction(unsigned mode, bool preserveAlpha)
{
    return Pick(ImageTable, mode, preserveAlpha).image;
}

MaskedPixelBlendFunction GetMaskedPixelBlendFunction(unsigned mode, bool preserveAlpha)
{
    return Pick(MaskedTileTable, mode, preserveAlpha).pixel;
}

// With a QImage source and a mask only Source Over exists; every other number
// gets a kernel that does nothing.
MaskedImageTileBlendFunction GetMaskedImageTileBlendFunction(unsigned mode, bool preserveAlpha)
{
    if (mode != KLBlendMode::SourceOver)
        return &UnchangedMaskedImageKernel;
    return preserveAlpha ? &MaskedImageSourceOverKernel<true> : &MaskedImageSourceOverKernel<false>;
}

KLBlendRowFunction GetBlendRowFunction(KLBlendSource source, unsigned mode, bool preserveAlpha)
{
    return Pick(source == KLBlendSource::Tile ? TileTable : ImageTable, mode, preserveAlpha).row;
}

KLBlendMaskedRowFunction GetMaskedBlendRowFunction(KLBlendSource source, unsigned mode, bool preserveAlpha)
{
    if (source == KLBlendSource::Tile)
        return Pick(MaskedTileTable, mode, preserveAlpha).row;
    if (mode != KLBlendMode::SourceOver)
        return &BlendMaskedRow<Unchanged>;
    return preserveAlpha ? &BlendMaskedRow<SeparableRule<SourceOverBlend, MaskedScaled, true>>
                         : &BlendMaskedRow<SeparableRule<SourceOverBlend, MaskedScaled, false>>;
}
