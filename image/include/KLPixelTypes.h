#pragma once
// The seven pixel types of the system and the scalar helpers that go with them.
//
// Every type is a plain value of fixed size, stored packed inside the 64 KB
// tiles of KLImage. The 4- and 8-byte types are unions: a pixel can be read
// channel by channel through the named members or as one integer. All
// multi-byte fields are little-endian; the byte offsets below are part of the
// stored formats (tile swap files, documents) and must not change.
//
//   type        size  members (byte offset)                          one integer
//   KLRGBA32i     4   b(0) g(1) r(2) a(3), quint8 each                argb  (0xAARRGGBB)
//   KLCMYKA       8   y(0) m(1) c(2) k(3) a(4), quint8; 5..7 unused   value
//   KLHSLA        8   h(0..1) quint16; s(2) l(3) a(4) quint8; 5..7    value
//                     unused. h is hue in hundredths of a degree
//                     (0..36000, 36000 reads as 0), NoHue for greys
//   KLRGBA64i     8   b(0) g(2) r(4) a(6), quint16; 8-bit v is v << 8  value
//   KLRGBA64f     8   b(0) g(2) r(4) a(6), half-float bits as quint16; value
//                     full scale of an 8-bit channel is 256.87842
//   KLRGBA128f   16   b g r a, float each                             -
//   KLRGBA128i   16   b g r a, quint32 each                           -
//
// KLRGBA32i is non-premultiplied and has the memory layout of
// QImage::Format_ARGB32. KLCMYKA mirrors it: each ink sits at the offset of
// the colour it absorbs (yellow where blue is, magenta where green is, cyan
// where red is). The 16-byte types are values only; no tiled image uses them.
//
// This header stays light (Qt core types only) because every file that
// touches pixels includes it.

#include "image_export.h"

#include <QtCore/qglobal.h>

#include <cstddef>

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "pixel layouts assume a little-endian machine");

union KLRGBA32i
{
    struct
    {
        quint8 b;
        quint8 g;
        quint8 r;
        quint8 a;
    };
    quint32 argb;

    // Transparent black.
    constexpr KLRGBA32i() : argb(0) {}
    // Stores 0xAARRGGBB unchanged.
    constexpr KLRGBA32i(unsigned int value) : argb(value) {}

    constexpr bool operator!() const { return argb == 0; }
    constexpr bool operator==(const KLRGBA32i& other) const { return argb == other.argb; }
    constexpr bool operator!=(const KLRGBA32i& other) const { return argb != other.argb; }
    constexpr bool operator==(int value) const { return argb == quint32(value); }
    constexpr bool operator!=(int value) const { return argb != quint32(value); }
    // Hexadecimal constants from 0x80000000 up are unsigned; without these the
    // comparison with such a literal would be ambiguous.
    constexpr bool operator==(unsigned int value) const { return argb == value; }
    constexpr bool operator!=(unsigned int value) const { return argb != value; }
    constexpr operator unsigned int() const { return argb; }

    // px &= 0x00FFFFFF clears the alpha; px |= 0xFF000000 makes the pixel opaque.
    KLRGBA32i& operator&=(quint32 mask)
    {
        argb &= mask;
        return *this;
    }
    KLRGBA32i& operator|=(quint32 bits)
    {
        argb |= bits;
        return *this;
    }
};

union KLCMYKA
{
    struct
    {
        quint8 y; // yellow
        quint8 m; // magenta
        quint8 c; // cyan
        quint8 k; // black
        quint8 a; // alpha
        quint8 unused[3];
    };
    quint64 value = 0;
};

union KLHSLA
{
    // Hue of a pixel without hue (a grey).
    static constexpr quint16 NoHue = 0xFFFF;

    struct
    {
        quint16 h; // hue in hundredths of a degree
        quint8 s;  // saturation
        quint8 l;  // lightness
        quint8 a;  // alpha
        quint8 unused[3];
    };
    quint64 value = 0;
};

union KLRGBA64i
{
    struct
    {
        quint16 b;
        quint16 g;
        quint16 r;
        quint16 a;
    };
    quint64 value = 0;
};

// Channels hold the bits of IEEE 754 binary16 numbers; HalfFromByte and the
// other conversions below make and read them.
union KLRGBA64f
{
    struct
    {
        quint16 b;
        quint16 g;
        quint16 r;
        quint16 a;
    };
    quint64 value = 0;
};

struct KLRGBA128f
{
    float b = 0.0f;
    float g = 0.0f;
    float r = 0.0f;
    float a = 0.0f;
};

struct KLRGBA128i
{
    quint32 b = 0;
    quint32 g = 0;
    quint32 r = 0;
    quint32 a = 0;
};

static_assert(sizeof(KLRGBA32i) == 4, "KLRGBA32i is 4 bytes");
static_assert(sizeof(KLCMYKA) == 8, "KLCMYKA is 8 bytes");
static_assert(sizeof(KLHSLA) == 8, "KLHSLA is 8 bytes");
static_assert(sizeof(KLRGBA64i) == 8, "KLRGBA64i is 8 bytes");
static_assert(sizeof(KLRGBA64f) == 8, "KLRGBA64f is 8 bytes");
static_assert(sizeof(KLRGBA128f) == 16, "KLRGBA128f is 16 bytes");
static_assert(sizeof(KLRGBA128i) == 16, "KLRGBA128i is 16 bytes");

static_assert(offsetof(KLRGBA32i, b) == 0 && offsetof(KLRGBA32i, g) == 1 && offsetof(KLRGBA32i, r) == 2
                  && offsetof(KLRGBA32i, a) == 3,
              "KLRGBA32i is blue, green, red, alpha");
static_assert(offsetof(KLCMYKA, y) == 0 && offsetof(KLCMYKA, m) == 1 && offsetof(KLCMYKA, c) == 2
                  && offsetof(KLCMYKA, k) == 3 && offsetof(KLCMYKA, a) == 4,
              "KLCMYKA is yellow, magenta, cyan, black, alpha");
static_assert(offsetof(KLHSLA, h) == 0 && offsetof(KLHSLA, s) == 2 && offsetof(KLHSLA, l) == 3
                  && offsetof(KLHSLA, a) == 4,
              "KLHSLA is hue (16 bits), saturation, lightness, alpha");
static_assert(offsetof(KLRGBA64i, b) == 0 && offsetof(KLRGBA64i, g) == 2 && offsetof(KLRGBA64i, r) == 4
                  && offsetof(KLRGBA64i, a) == 6,
              "KLRGBA64i is blue, green, red, alpha");
static_assert(offsetof(KLRGBA64f, b) == 0 && offsetof(KLRGBA64f, g) == 2 && offsetof(KLRGBA64f, r) == 4
                  && offsetof(KLRGBA64f, a) == 6,
              "KLRGBA64f is blue, green, red, alpha");
static_assert(KLRGBA32i(0xFF102030u).argb == 0xFF102030u, "KLRGBA32i keeps its value");

// low when value < low, else high when value > high, else value (a NaN value
// comes back unchanged).
IMAGE_EXPORT float Clamp(float value, float low, float high);
// Linear light 0..1 to an 8-bit sRGB code value.
IMAGE_EXPORT unsigned char MakeGamma(float linear);
// An sRGB-encoded value 0..1 to linear intensity, without clamping.
IMAGE_EXPORT float VoltageToIntensitySrgb(float encoded);

// Channel conversions to and from the half-float bits of a KLRGBA64f channel.
// Full scale of the other side (255, 65535, 2^32, the largest float) maps to
// the half 256.87842; the way back is not lossless (130 of the 256 byte values
// come back one lower).
IMAGE_EXPORT quint16 HalfFromByte(quint8 channel);
IMAGE_EXPORT quint16 HalfFromWord(quint16 channel);
IMAGE_EXPORT quint16 HalfFromUInt(quint32 channel);
IMAGE_EXPORT quint16 HalfFromFloat(float channel);
IMAGE_EXPORT quint8 ByteFromHalf(quint16 half);
IMAGE_EXPORT quint16 WordFromHalf(quint16 half);
IMAGE_EXPORT quint32 UIntFromHalf(quint16 half);
IMAGE_EXPORT float FloatFromHalf(quint16 half);
