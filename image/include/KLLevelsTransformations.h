#pragma once
// Levels and the transformations built on levels tables: photo filter, tint
// and colour enhancer. Value classes: the constructor builds the tables (one
// lookup per channel, or two for levels), the const call operator changes
// red, green and blue of one pixel in place and leaves alpha unchanged. One object serves many threads at once.

#include "KLToneTable.h"
#include "image_export.h"

class IMAGE_EXPORT KLLevelsTransformation
{
public:
    // All four tables identity.
    KLLevelsTransformation();
    // For each channel (0 master, 1 red, 2 green, 3 blue): the input range
    // (low, high), the output range (low, high) and the gamma. Limits are taken
    // within 0..255; equal input limits make a step at that value (the value
    // itself gives the output low).
    KLLevelsTransformation(const int input[4][2], const int output[4][2], const double gamma[4]);

    // R becomes master[red[R]], and so on for green and blue.
    void operator()(KLRGBA32i& pixel) const { m_tables.Map(pixel); }

private:
    static KLToneTable BuildTable(int inputLow, int inputHigh, int outputLow, int outputHigh, double gamma);

    KLChannelTables m_tables;
};

class IMAGE_EXPORT KLPhotoFilterTransformation
{
public:
    // density in percent, taken within 0..100.
    KLPhotoFilterTransformation(const KLRGBA32i& colour, int density);

    // c becomes ((255 - d) * c + d * c * colour / 255) / 255 with d the density
    // in 0..255.
    void operator()(KLRGBA32i& pixel) const { m_tables.Map(pixel); }

private:
    KLRGBTables m_tables;
};

class IMAGE_EXPORT KLTintRGB32
{
public:
    // Each channel runs from the dark colour's value to the light colour's value
    // by amount percent (taken within 0..100); amount 0 is the identity.
    KLTintRGB32(const KLRGBA32i& dark, const KLRGBA32i& light, int amount);

    void operator()(KLRGBA32i& pixel) const { m_levels(pixel); }

private:
    KLLevelsTransformation m_levels;
};

class IMAGE_EXPORT KLColorEnhancerTransformation
{
public:
    // Identity levels, amount 0.
    KLColorEnhancerTransformation();

    void SetLevels(const KLLevelsTransformation& levels);
    // amount in percent, taken within 0..100.
    void SetAmountData(int amount);

    // c becomes ((100 - a) * c + a * levels(c)) / 100.
    void operator()(KLRGBA32i& pixel) const { m_tables.Map(pixel); }

private:
    // The mix of each level with its levels value, made again by each setter.
    void BuildTables();

    KLLevelsTransformation m_levels;
    int m_amount = 0;
    KLRGBTables m_tables = KLRGBTables::Of([](KLRGBA32i&) {});
};
