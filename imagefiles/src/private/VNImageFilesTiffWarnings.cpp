#include "VNImageFilesTiffWarnings.h"

#include <QtCore/QRegularExpression>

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

// libtiff's notes on a tag whose value the pixels are decoded with as the
// file meant it: a value cut to its count, strip sizes worked out from the
// picture's size (the decode itself fails when a row cannot be delivered),
// a tag of a codec that the picture does not use, a missing sample count
// given the one that the photometric interpretation has.
const char* const TiffTagKeptWords[] = {"tag trimmed", "calculating from imagelength", "not supported by codec",
                                        "correct SamplesPerPixel value"};
// Where libtiff cancels a tag read before another that disagrees with it,
// the cancelled tag is the one the warning is about.
const QRegularExpression TiffCancelledTag(QStringLiteral("but (\\w+)(?: tag)? was read with a different value"));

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

// libtiff's own words: ImageMagick gives the module in quotes (`module')
// and where it raised the warning after them.
QString TiffMessage(const QString& text)
{
    const int module = text.indexOf(QLatin1Char('`'));
    return module < 0 ? text : text.left(module);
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
// private and metadata tags never do. A name that only starts like a
// family is no tag of it ("JPEG", "YCbCr").
bool TiffDecodes(const QString& name, const Picture& picture, Qt::CaseSensitivity sensitivity = Qt::CaseInsensitive)
{
    for (const TiffDecodeTag& tag : TiffDecodeTags)
        if (name.compare(QLatin1String(tag.name), sensitivity) == 0)
            return TiffApplies(tag.scope, picture);
    for (const TiffDecodeTag& family : TiffDecodeTagFamilies)
        if (name.size() > int(qstrlen(family.name)) && name.startsWith(QLatin1String(family.name), sensitivity))
            return TiffApplies(family.scope, picture);
    return false;
}

// Whether the warning is about a tag that the picture's pixels depend on,
// whatever its wording: the tag it names in double quotes ("Incorrect count
// for "ColorMap"; tag ignored"), the tag it cancels, or else any such tag's
// name standing in it as a word ("Invalid data type for tag StripOffsets",
// "... ExtraSamples doesn't match SamplesPerPixel"); never one of the notes
// on a tag kept as the file meant it.
bool TiffAboutDecodeTag(const QString& message, const Picture& picture)
{
    if (TiffContainsAny(message, TiffTagKeptWords))
        return false;
    const QString quoted = TiffQuotedName(message);
    if (!quoted.isEmpty())
        return TiffDecodes(quoted, picture);
    const QRegularExpressionMatch cancelled = TiffCancelledTag.match(message);
    if (cancelled.hasMatch())
        return TiffDecodes(cancelled.captured(1), picture);
    // libtiff spells the names of tags as they are, capitals and all.
    static const QRegularExpression word(QStringLiteral("\\w+"));
    for (QRegularExpressionMatchIterator words = word.globalMatch(message); words.hasNext();)
        if (TiffDecodes(words.next().captured(), picture, Qt::CaseSensitive))
            return true;
    return false;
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
    if (TiffAboutDecodeTag(TiffMessage(text), picture))
        return true;
    return TiffContainsAny(text, TiffDataWords);
}

bool IsLibTiffDamage(const QString& module, const QString& message, const Picture& picture)
{
    // In the words ImageMagick's coder gives them.
    return IsDamage(QStringLiteral("%1. `%2' @ warning%3").arg(message, module, TiffWarningOrigin), picture);
}
} // namespace VNImageFilesTiffWarnings
