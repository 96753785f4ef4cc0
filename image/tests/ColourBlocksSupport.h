#pragma once
// A picture of blocks of one colour each, many far outside sRGB, under a
// wide-gamut profile, and the colours a colour-managed viewer shows for a
// file's samples: for tests that write such a picture through the code under
// test and check that the written file shows the same colours.

#include "ProfileFileSupport.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace ColourBlocksTest
{
constexpr int Block = 16;
constexpr int Across = 4;
constexpr int Side = Block * Across;

// A wide-gamut profile of Adobe RGB (1998)'s primaries, white and curve.
inline QByteArray AdobeRGB()
{
    const cmsCIExyY white = {0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 563.0 / 256.0);
    cmsToneCurve* curves[3] = {gamma, gamma, gamma};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(gamma);
    return ProfileFileTest::DescribedProfileBytes(profile, "Test Adobe RGB");
}

inline QByteArray SRGB()
{
    return ProfileFileTest::DescribedProfileBytes(cmsCreate_sRGBProfile(), "Test sRGB");
}

// The description a profile's bytes carry; empty for none.
inline QString Description(const QByteArray& icc)
{
    if (icc.isEmpty())
        return QString();
    cmsHPROFILE profile = cmsOpenProfileFromMem(icc.constData(), cmsUInt32Number(icc.size()));
    if (!profile)
        return QStringLiteral("(unreadable)");
    char text[256] = {};
    cmsGetProfileInfoASCII(profile, cmsInfoDescription, "en", "US", text, sizeof(text));
    cmsCloseProfile(profile);
    return QString::fromLatin1(text);
}

// Samples of Side x Side pixels, channels to a pixel, in blocks of one
// colour each; grey ones lie between black and white, colour ones reach far
// out of sRGB.
inline std::vector<unsigned char> Samples(int channels)
{
    std::vector<unsigned char> samples(size_t(Side * Side * channels));
    for (int y = 0; y < Side; ++y)
    {
        for (int x = 0; x < Side; ++x)
        {
            const int block = (y / Block) * Across + x / Block;
            unsigned char* pixel = &samples[size_t((y * Side + x) * channels)];
            for (int c = 0; c < channels; ++c)
                pixel[c] = channels == 1 ? (block * 17) % 256 : (block * (53 + 71 * c) + 40 * c) % 256;
        }
    }
    return samples;
}

// Sixteen-bit samples of the format taken from the profile (sRGB without
// one) into sRGB as a viewer shows them, clipped to sRGB's range: doubles 0
// to 255, three a pixel. The transform's table is as fine as ImageMagick asks
// for its own.
inline std::vector<double> SeenInSRGB(const std::vector<cmsUInt16Number>& samples, cmsUInt32Number format,
                                      const QByteArray& icc)
{
    const size_t count = samples.size() / T_CHANNELS(format);
    const QByteArray source = icc.isEmpty() ? SRGB() : icc;
    cmsHPROFILE from = cmsOpenProfileFromMem(source.constData(), cmsUInt32Number(source.size()));
    cmsHPROFILE to = cmsCreate_sRGBProfile();
    cmsHTRANSFORM transform = cmsCreateTransform(from, format, to, TYPE_RGB_16, INTENT_PERCEPTUAL, cmsFLAGS_HIGHRESPRECALC);
    std::vector<cmsUInt16Number> rgb(count * 3);
    if (transform)
    {
        cmsDoTransform(transform, samples.data(), rgb.data(), cmsUInt32Number(count));
        cmsDeleteTransform(transform);
    }
    cmsCloseProfile(from);
    cmsCloseProfile(to);
    std::vector<double> seen(rgb.begin(), rgb.end());
    for (double& value : seen)
        value *= 255.0 / 65535.0;
    return seen;
}

// The largest difference between two pictures seen in sRGB at the middle of
// each block, where no edge of the block reaches a lossy file's samples.
inline double LargestDifference(const std::vector<double>& a, const std::vector<double>& b)
{
    if (a.size() != b.size() || a.size() != size_t(Side * Side * 3))
        return 1000.0;
    double largest = 0.0;
    for (int by = 0; by < Across; ++by)
        for (int bx = 0; bx < Across; ++bx)
            for (int dy = 6; dy < 10; ++dy)
                for (int dx = 6; dx < 10; ++dx)
                {
                    const size_t at = size_t(((by * Block + dy) * Side + bx * Block + dx) * 3);
                    for (size_t c = 0; c < 3; ++c)
                        largest = std::max(largest, std::abs(a[at + c] - b[at + c]));
                }
    return largest;
}
} // namespace ColourBlocksTest
