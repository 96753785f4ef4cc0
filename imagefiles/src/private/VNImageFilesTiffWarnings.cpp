#include "VNImageFilesTiffWarnings.h"

namespace
{
using VNImageFilesTiffWarnings::Picture;

// Where ImageMagick's TIFF coder raises libtiff's warnings; the text names
// the libtiff module in quotes before it.
const QLatin1String TiffWarningOrigin("/tiff.c/TIFFWarnings/");
// libjpeg's own warnings on the data of a JPEG strip or tile, which libtiff
// passes on under a module name of its own for each of its two JPEG codecs.
const char* const TiffJpegModules[] = {"`JPEGLib'", "`LibJpeg'"};
// libjpeg's notes that change no pixel: a JFIF header of a revision that
// the decoder does not know, decoded as any other.
const char* const TiffJpegNotes[] = {"unknown JFIF revision"};

// libtiff's words for a tag that it read but could not use: most of its
// warnings end in "tag ignored"; a value of fixed count read with another
// count is left out with "incorrect count for field" alone...
const char* const TiffTagLostWords[] = {"tag ignored", "incorrect count for field"};
// ... unless the count was too large and the value was cut to its count.
const QLatin1String TiffTagKept("tag trimmed");

// Which pictures a tag's value changes the pixels of.
enum class TiffScope
{
    Every,
    // YCbCr pictures: the subsampling, positioning and coefficients, and
    // the range of the samples.
    YCbCr,
    // JPEG-compressed pictures: the tables and old-style JPEG's fields.
    Jpeg,
    // Palette pictures, and grey ones: libtiff reads a palette picture whose
    // colour map it lost as grey.
    Indexed
};

struct TiffDecodeTag
{
    const char* name;
    TiffScope scope;
};

// The tags without which the pixels decode otherwise than stored, by
// libtiff's names (which it gives in double quotes). TransferFunction is not
// one: neither libtiff nor ImageMagick applies it to the pixels...
const TiffDecodeTag TiffDecodeTags[] = {
    {"ImageWidth", TiffScope::Every},          {"ImageLength", TiffScope::Every},
    {"BitsPerSample", TiffScope::Every},       {"Compression", TiffScope::Every},
    {"PhotometricInterpretation", TiffScope::Every}, {"FillOrder", TiffScope::Every},
    {"SamplesPerPixel", TiffScope::Every},     {"RowsPerStrip", TiffScope::Every},
    {"PlanarConfiguration", TiffScope::Every}, {"Predictor", TiffScope::Every},
    {"ExtraSamples", TiffScope::Every},        {"SampleFormat", TiffScope::Every},
    {"SMinSampleValue", TiffScope::Every},     {"SMaxSampleValue", TiffScope::Every},
    {"InkSet", TiffScope::Every},              {"NumberOfInks", TiffScope::Every},
    {"Group3Options", TiffScope::Every},       {"Group4Options", TiffScope::Every},
    {"ColorMap", TiffScope::Indexed},          {"ReferenceBlackWhite", TiffScope::YCbCr}};
// ... and the families of them by how their names start: where the strips
// and tiles lie and how large they are, the YCbCr conversion, the JPEG
// tables and the fields of old-style JPEG.
const TiffDecodeTag TiffDecodeTagFamilies[] = {{"Strip", TiffScope::Every},
                                               {"Tile", TiffScope::Every},
                                               {"YCbCr", TiffScope::YCbCr},
                                               {"JPEG", TiffScope::Jpeg}};
// The photometric interpretations of TiffScope::Indexed.
const char* const TiffIndexedPhotometrics[] = {"palette", "min-is-black", "min-is-white"};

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
bool TiffContainsAny(const QString& text, const char* const (&words)[N],
                     Qt::CaseSensitivity sensitivity = Qt::CaseInsensitive)
{
    for (const char* word : words)
        if (text.contains(QLatin1String(word), sensitivity))
            return true;
    return false;
}

bool TiffApplies(TiffScope scope, const Picture& picture)
{
    switch (scope)
    {
    case TiffScope::YCbCr:
        return picture.photometric.compare(QLatin1String("YCbCr"), Qt::CaseInsensitive) == 0;
    case TiffScope::Jpeg:
        return picture.jpeg;
    case TiffScope::Indexed:
        for (const char* photometric : TiffIndexedPhotometrics)
            if (picture.photometric.compare(QLatin1String(photometric), Qt::CaseInsensitive) == 0)
                return true;
        return false;
    case TiffScope::Every:
        break;
    }
    return true;
}

// Whether the tag of that name changes the pixels of the picture; unknown,
// private and metadata tags never do.
bool TiffDecodes(const QString& name, const Picture& picture)
{
    for (const TiffDecodeTag& tag : TiffDecodeTags)
        if (name.compare(QLatin1String(tag.name), Qt::CaseInsensitive) == 0)
            return TiffApplies(tag.scope, picture);
    for (const TiffDecodeTag& family : TiffDecodeTagFamilies)
        if (name.startsWith(QLatin1String(family.name), Qt::CaseInsensitive))
            return TiffApplies(family.scope, picture);
    return false;
}

// Whether libtiff left the value of the tag that the warning names out.
bool TiffTagLost(const QString& text)
{
    return TiffContainsAny(text, TiffTagLostWords) && !text.contains(TiffTagKept, Qt::CaseInsensitive);
}
} // namespace

namespace VNImageFilesTiffWarnings
{
bool IsDamage(const QString& text, const Picture& picture)
{
    if (!text.contains(TiffWarningOrigin))
        return false;
    if (TiffContainsAny(text, TiffJpegModules, Qt::CaseSensitive))
        return !TiffContainsAny(text, TiffJpegNotes);
    const QString name = TiffQuotedName(text);
    if (!name.isEmpty() && TiffTagLost(text) && TiffDecodes(name, picture))
        return true;
    return TiffContainsAny(text, TiffDataWords);
}
} // namespace VNImageFilesTiffWarnings
