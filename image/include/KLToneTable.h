#pragma once
// The shared shape of the tone transformations: 256-entry lookup tables
// indexed by a channel value, the four-table form (master after channel) of
// levels and curves, and the integer helpers that the per-pixel rules share.
// Tables are built once from an adjustment's parameters; the per-pixel work is
// one or two byte lookups per channel.

#include "KLPixelTypes.h"

#include <climits>
#include <vector>

namespace KLTone
{
// Limits an integer to a channel value 0..255.
constexpr int ClampByte(int value)
{
    return value > 255 ? 255 : (value < 0 ? 0 : value);
}

// Truncates toward zero. Parameters reach the transformations from documents
// and batch files, so a real number may be NaN (gives 0) or lie outside the int
// range (gives the nearest int) instead of being undefined.
template <class Real>
int TruncateSaturated(Real value)
{
    if (value != value)
        return 0;
    if (value >= Real(2147483648.0))
        return INT_MAX;
    if (value <= Real(-2147483648.0))
        return INT_MIN;
    return int(value);
}

// ClampByte(truncate(value)), defined for every real number (NaN gives 0).
template <class Real>
int ClampTruncated(Real value)
{
    if (!(value > Real(0)))
        return 0;
    if (value >= Real(255))
        return 255;
    return int(value);
}

// Moves `from` toward `to` by weight / Scale, in integers truncating toward
// zero: (to * weight + (Scale - weight) * from) / Scale.
template <int Scale>
constexpr int Mix(int from, int to, int weight)
{
    return (to * weight + (Scale - weight) * from) / Scale;
}

// Mixes red, green and blue of the pixel toward those of the target; alpha is
// not changed.
template <int Scale>
inline void MixPixel(KLRGBA32i& pixel, const KLRGBA32i& target, int weight)
{
    pixel.r = quint8(Mix<Scale>(pixel.r, target.r, weight));
    pixel.g = quint8(Mix<Scale>(pixel.g, target.g, weight));
    pixel.b = quint8(Mix<Scale>(pixel.b, target.b, weight));
}

// (max + min) / 2 of red, green and blue, truncated: the grey of the HSL
// lightness.
inline int GreyOf(const KLRGBA32i& pixel)
{
    const int maximum = pixel.r > pixel.g ? (pixel.r > pixel.b ? pixel.r : pixel.b) : (pixel.g > pixel.b ? pixel.g : pixel.b);
    const int minimum = pixel.r < pixel.g ? (pixel.r < pixel.b ? pixel.r : pixel.b) : (pixel.g < pixel.b ? pixel.g : pixel.b);
    return (maximum + minimum) / 2;
}
} // namespace KLTone

// A vector of 256 unsigned bytes indexed by a channel value.
class KLToneTable
{
public:
    // All entries 0.
    KLToneTable() : m_entries(256, 0) {}

    static KLToneTable Identity()
    {
        KLToneTable table;
        table.Fill([](int i) { return i; });
        return table;
    }

    // Sets entry i to entryOf(i) for i = 0..255; entryOf gives values 0..255.
    template <class EntryOf>
    void Fill(EntryOf entryOf)
    {
        for (int i = 0; i < 256; ++i)
            m_entries[size_t(i)] = quint8(entryOf(i));
    }

    void Set(int value, quint8 entry) { m_entries[size_t(value)] = entry; }

    quint8 operator[](int value) const { return m_entries[size_t(value)]; }

    // Red, green and blue through this table; alpha unchanged.
    void Map(KLRGBA32i& pixel) const
    {
        const quint8* table = m_entries.data();
        pixel.r = table[pixel.r];
        pixel.g = table[pixel.g];
        pixel.b = table[pixel.b];
    }

private:
    std::vector<quint8> m_entries;
};

// Red, green and blue each through a table of its own, alpha unchanged: the
// whole-row form of a rule whose every output channel depends only on the
// same input channel.
struct KLRGBTables
{
    KLToneTable red;
    KLToneTable green;
    KLToneTable blue;

    // The tables of such a rule, rule(KLRGBA32i&): each entry is what the rule
    // makes of the grey pixel of that level, so a lookup gives exactly the
    // rule's own result for every pixel.
    template <class Rule>
    static KLRGBTables Of(const Rule& rule)
    {
        KLRGBTables tables;
        for (int level = 0; level < 256; ++level)
        {
            KLRGBA32i grey(0xFF000000u | quint32(level) * 0x010101u);
            rule(grey);
            tables.red.Set(level, grey.r);
            tables.green.Set(level, grey.g);
            tables.blue.Set(level, grey.b);
        }
        return tables;
    }

    void Map(KLRGBA32i& pixel) const
    {
        pixel.r = red[pixel.r];
        pixel.g = green[pixel.g];
        pixel.b = blue[pixel.b];
    }
};

// Master, red, green and blue tables: each colour channel goes through its own
// table and then through the master table.
struct KLChannelTables
{
    KLToneTable master = KLToneTable::Identity();
    KLToneTable red = KLToneTable::Identity();
    KLToneTable green = KLToneTable::Identity();
    KLToneTable blue = KLToneTable::Identity();

    void Map(KLRGBA32i& pixel) const
    {
        pixel.r = master[red[pixel.r]];
        pixel.g = master[green[pixel.g]];
        pixel.b = master[blue[pixel.b]];
    }
};
