#include "VNImageFilesTiffWarnings.h"

namespace
{
// Where ImageMagick's TIFF coder raises libtiff's warnings; the text names
// the libtiff module in quotes before it.
const QLatin1String TiffWarningOrigin("/tiff.c/TIFFWarnings/");
// libjpeg's own warnings on the data of a JPEG strip or tile.
const QLatin1String TiffJpegModule("`JPEGLib'");
// libtiff's words for a tag that it read but could not use.
const QLatin1String TiffTagLeftOut("tag ignored");

// The tags without which the pixels decode otherwise than stored, by
// libtiff's names (which it gives in double quotes)...
const char* const TiffDecodeTags[] = {
    "ImageWidth",      "ImageLength",   "BitsPerSample",   "Compression",         "PhotometricInterpretation",
    "FillOrder",       "SamplesPerPixel", "RowsPerStrip",  "PlanarConfiguration", "Predictor",
    "ColorMap",        "ExtraSamples",  "SampleFormat",    "SMinSampleValue",     "SMaxSampleValue",
    "InkSet",          "NumberOfInks",  "Group3Options",   "Group4Options",       "ReferenceBlackWhite"};
// ... and the families of them by how their names start: the JPEG tables
// and the fields of old-style JPEG, and the YCbCr conversion.
const char* const TiffDecodeTagFamilies[] = {"JPEG", "YCbCr"};
// Where the strips and tiles lie and how large they are: any warning about
// these (left out, bogus, missing and guessed) means the data read is not
// the data stored.
const char* const TiffLayoutTagFamilies[] = {"Strip", "Tile"};

// The codecs' words for data that they could not decode as stored: libjpeg's
// corrupt data, the fax codecs' early ends and wrong line lengths, the run
// length codecs' discarded bytes and short rows, a JPEG strip of the wrong
// shape, data that could not be read.
const char* const TiffDataWords[] = {"corrupt",     "premature",        "line length mismatch", "discarding",
                                     "data at scanline", "improper jpeg", "read error"};

// The first name in double quotes; empty when there is none.
QString TiffQuotedName(const QString& text)
{
    const int open = text.indexOf(QLatin1Char('"'));
    const int close = open < 0 ? -1 : text.indexOf(QLatin1Char('"'), open + 1);
    return close < 0 ? QString() : text.mid(open + 1, close - open - 1);
}

template <size_t N>
bool TiffStartsWithAny(const QString& name, const char* const (&starts)[N])
{
    for (const char* start : starts)
        if (name.startsWith(QLatin1String(start), Qt::CaseInsensitive))
            return true;
    return false;
}

bool TiffIsDecodeTag(const QString& name)
{
    for (const char* tag : TiffDecodeTags)
        if (name.compare(QLatin1String(tag), Qt::CaseInsensitive) == 0)
            return true;
    return TiffStartsWithAny(name, TiffDecodeTagFamilies);
}
} // namespace

namespace VNImageFilesTiffWarnings
{
bool IsDamage(const QString& text)
{
    if (!text.contains(TiffWarningOrigin))
        return false;
    if (text.contains(TiffJpegModule))
        return true;
    const QString name = TiffQuotedName(text);
    if (!name.isEmpty() && (TiffStartsWithAny(name, TiffLayoutTagFamilies) ||
                            (TiffIsDecodeTag(name) && text.contains(TiffTagLeftOut))))
        return true;
    for (const char* word : TiffDataWords)
        if (text.contains(QLatin1String(word), Qt::CaseInsensitive))
            return true;
    return false;
}
} // namespace VNImageFilesTiffWarnings
