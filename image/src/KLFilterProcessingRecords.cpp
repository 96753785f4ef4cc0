/*
 * Saves and loads the parameters of the filters as records in a QDataStream. A record is a tag
 * followed by its fields without names or lengths, so each Read must take them in the order and
 * width that its Write used. Both return whether the stream is still good, and a wrong tag ends
 * Read before any field is touched. The stream operators at the end pass a record to the shared RS
 * helpers together with its own error text.
 */
#include "KLFilterProcessing.h"
#include "private/KLFilterRecordStream.h"

namespace RS = KLFilterRecordStream;

namespace
{
// These texts are part of the stored data. Changing one makes Read refuse the records saved under
// it, so a new layout needs a new tag and a way to read the old one, as the vignette has.
const char RefineSelectionTag[] = "VNRefineSelection 1.00000";
const char AddNoiseTag[] = "VNAddNoise 1.00000";
const char BoxBlurTag[] = "VNBoxBlur 1.00000";
const char DiffuseGlowTag[] = "VNDiffuseGlow 1.00000";
const char DropShadowTag[] = "VNDropShadow 1.00000";
const char InnerShadowTag[] = "VNInnerShadow 1.00000";
const char GaussianBlurTag[] = "VNGaussianBlur 1.00000";
const char HighPassTag[] = "VNHighPass 1.00000";
const char SharpenTag[] = "VNSharpen 1.00000";
const char SmoothenTag[] = "VNSmoothen 1.00000";
const char VignetteTag[] = "VNVignette 1.00001";
// Records with this tag have no color field; the rest of the layout is the same.
const char VignetteOldTag[] = "VNVignette 1.00000";
static_assert(sizeof(VignetteTag) == sizeof(VignetteOldTag), "both vignette tags are read as one run of bytes");

// The seven fields that drop shadow and inner shadow share, in stream order.
template <class Params>
void WriteShadowFields(QDataStream& stream, const Params& p, qint32 spreadOrChoke)
{
    // The fifth field comes as an argument because the two types name it differently, spread and
    // choke. As a qint32 it takes four bytes in both.
    stream << p.angle << p.color << p.opacity << p.distance << spreadOrChoke << p.size << p.blendMode;
}

// Mirrors WriteShadowFields field by field. The last argument is a reference to the caller's
// member, so that member must be a qint32 itself.
template <class Params>
void ReadShadowFields(QDataStream& stream, Params& p, qint32& spreadOrChoke)
{
    stream >> p.angle;
    RS::ReadColor(stream, p.color);
    stream >> p.opacity >> p.distance >> spreadOrChoke >> p.size >> p.blendMode;
}
} // namespace

// The tag goes first, and no field is written if it fails.
bool VNRefineSelectionProcessing::Params::Write(QDataStream& stream) const
{
    if (!RS::WriteTag(stream, RefineSelectionTag))
        return false;
    stream << feather << shiftEdge;
    return RS::IsOk(stream);
}

// When the stream ends among the fields, false comes back after some members may have changed, so
// a caller cannot count on the old values. This holds for the other Read methods too.
bool VNRefineSelectionProcessing::Params::Read(QDataStream& stream)
{
    if (!RS::ReadTag(stream, RefineSelectionTag))
        return false;
    stream >> feather >> shiftEdge;
    return RS::IsOk(stream);
}

bool KLAddNoiseProcessing::Params::Write(QDataStream& stream) const
{
    if (!RS::WriteTag(stream, AddNoiseTag))
        return false;
    stream << amount << distribution;
    // The flag goes through a helper, and Read must use the matching ReadFlag to take up the same
    // bytes.
    RS::WriteFlag(stream, keepAlpha);
    return RS::IsOk(stream);
}

bool KLAddNoiseProcessing::Params::Read(QDataStream& stream)
{
    if (!RS::ReadTag(stream, AddNoiseTag))
        return false;
    stream >> amount >> distribution;
    RS::ReadFlag(stream, keepAlpha);
    return RS::IsOk(stream);
}

// Box blur, gaussian blur, sharpen and smoothen have the same single field. Only the tag keeps one
// from being read as another.
bool KLBoxBlurProcessing::Params::Write(QDataStream& stream) const
{
    if (!RS::WriteTag(stream, BoxBlurTag))
        return false;
    stream << radius;
    return RS::IsOk(stream);
}

bool KLBoxBlurProcessing::Params::Read(QDataStream& stream)
{
    if (!RS::ReadTag(stream, BoxBlurTag))
        return false;
    stream >> radius;
    return RS::IsOk(stream);
}

bool KLDiffuseGlowProcessing::Params::Write(QDataStream& stream) const
{
    if (!RS::WriteTag(stream, DiffuseGlowTag))
        return false;
    // The cast fixes the enum's width in the stream, whatever type the compiler gives it.
    stream << opacity << radius << level << glowColor << qint32(order);
    return RS::IsOk(stream);
}

bool KLDiffuseGlowProcessing::Params::Read(QDataStream& stream)
{
    if (!RS::ReadTag(stream, DiffuseGlowTag))
        return false;
    stream >> opacity >> radius >> level;
    RS::ReadColor(stream, glowColor);
    // Takes up the qint32 that Write made of order; it must stay the last field on both sides.
    RS::ReadEnum(stream, order, Below);
    return RS::IsOk(stream);
}

// Compares the same five fields that the record holds. A field added to the record must be added
// here too, or parameters that differ in it would count as equal.
bool KLDiffuseGlowProcessing::Params::operator==(const Params& other) const
{
    return opacity == other.opacity && radius == other.radius && level == other.level && order == other.order
           && glowColor == other.glowColor;
}

bool KLDropShadowProcessing::Params::Write(QDataStream& stream) const
{
    if (!RS::WriteTag(stream, DropShadowTag))
        return false;
    // After the tag the layout is that of the inner shadow, with spread where that one has choke.
    // A change to the shared helper alters both records.
    WriteShadowFields(stream, *this, spread);
    return RS::IsOk(stream);
}

bool KLDropShadowProcessing::Params::Read(QDataStream& stream)
{
    if (!RS::ReadTag(stream, DropShadowTag))
        return false;
    ReadShadowFields(stream, *this, spread);
    return RS::IsOk(stream);
}

bool KLInnerShadowProcessing::Params::Write(QDataStream& stream) const
{
    if (!RS::WriteTag(stream, InnerShadowTag))
        return false;
    WriteShadowFields(stream, *this, choke);
    return RS::IsOk(stream);
}

bool KLInnerShadowProcessing::Params::Read(QDataStream& stream)
{
    if (!RS::ReadTag(stream, InnerShadowTag))
        return false;
    // choke is filled in place through the reference, between distance and size.
    ReadShadowFields(stream, *this, choke);
    return RS::IsOk(stream);
}

bool KLGaussianBlurProcessing::Params::Write(QDataStream& stream) const
{
    if (!RS::WriteTag(stream, GaussianBlurTag))
        return false;
    stream << radius;
    return RS::IsOk(stream);
}

bool KLGaussianBlurProcessing::Params::Read(QDataStream& stream)
{
    if (!RS::ReadTag(stream, GaussianBlurTag))
        return false;
    stream >> radius;
    return RS::IsOk(stream);
}

bool KLHighPassProcessing::Params::Write(QDataStream& stream) const
{
    if (!RS::WriteTag(stream, HighPassTag))
        return false;
    // Radius, mode and opacity carry no marks of their own: swapping two of them here but not in
    // Read would mix up the values without an error.
    stream << radius << mode << opacity;
    return RS::IsOk(stream);
}

bool KLHighPassProcessing::Params::Read(QDataStream& stream)
{
    if (!RS::ReadTag(stream, HighPassTag))
        return false;
    stream >> radius >> mode >> opacity;
    return RS::IsOk(stream);
}

bool KLSharpenProcessing::Params::Write(QDataStream& stream) const
{
    if (!RS::WriteTag(stream, SharpenTag))
        return false;
    stream << radius;
    return RS::IsOk(stream);
}

bool KLSharpenProcessing::Params::Read(QDataStream& stream)
{
    if (!RS::ReadTag(stream, SharpenTag))
        return false;
    stream >> radius;
    return RS::IsOk(stream);
}

bool KLSmoothenProcessing::Params::Write(QDataStream& stream) const
{
    if (!RS::WriteTag(stream, SmoothenTag))
        return false;
    stream << radius;
    return RS::IsOk(stream);
}

bool KLSmoothenProcessing::Params::Read(QDataStream& stream)
{
    if (!RS::ReadTag(stream, SmoothenTag))
        return false;
    stream >> radius;
    return RS::IsOk(stream);
}

// Writes the current form only, so a record loaded in the old form is saved with its color from
// then on.
bool KLVignetteProcessing::Params::Write(QDataStream& stream) const
{
    if (!RS::WriteTag(stream, VignetteTag))
        return false;
    stream << radius << amount << qint32(curve) << color;
    return RS::IsOk(stream);
}

// One run of 18 bytes, compared with the old tag first, then the current one.
bool KLVignetteProcessing::Params::Read(QDataStream& stream)
{
    // sizeof counts the closing null, so there are 19 places for the 18 bytes taken from the
    // stream.
    char bytes[sizeof(VignetteTag)];
    // The bytes are taken once and compared twice, as a second read would already start in the
    // fields.
    if (!RS::ReadTagBytes(stream, int(sizeof(VignetteTag) - 1), bytes))
        return false;
    const bool old = RS::TagIs(bytes, VignetteOldTag);
    if (!old && !RS::TagIs(bytes, VignetteTag))
        return false;
    // Radius, amount and curve stand in the same places in both forms; only what follows them
    // depends on the tag.
    stream >> radius >> amount;
    RS::ReadEnum(stream, curve, Parabolic);
    // Set rather than left alone: an object used before would otherwise keep its earlier color.
    if (old)
        color = QColor(Qt::black);
    else
        RS::ReadColor(stream, color);
    return RS::IsOk(stream);
}

// These operators return the stream, so they can be chained, but the bool of Params::Write does
// not reach the caller this way.
QDataStream& operator<<(QDataStream& s, const VNRefineSelectionProcessing::Params& p)
{
    return RS::Write(s, p, "Write refine selection data error.");
}
QDataStream& operator>>(QDataStream& s, VNRefineSelectionProcessing::Params& p)
{
    return RS::Read(s, p, "Read refine selection data error.");
}
QDataStream& operator<<(QDataStream& s, const KLAddNoiseProcessing::Params& p)
{
    return RS::Write(s, p, "Write add noise data error.");
}
// The record is filled in place, so p has to be a variable that the caller keeps.
QDataStream& operator>>(QDataStream& s, KLAddNoiseProcessing::Params& p)
{
    return RS::Read(s, p, "Read add noise data error.");
}
QDataStream& operator<<(QDataStream& s, const KLBoxBlurProcessing::Params& p)
{
    return RS::Write(s, p, "Write box blur data error.");
}
QDataStream& operator>>(QDataStream& s, KLBoxBlurProcessing::Params& p)
{
    return RS::Read(s, p, "Read box blur data error.");
}
QDataStream& operator<<(QDataStream& s, const KLDiffuseGlowProcessing::Params& p)
{
    return RS::Write(s, p, "Write diffuse glow data error.");
}
QDataStream& operator>>(QDataStream& s, KLDiffuseGlowProcessing::Params& p)
{
    return RS::Read(s, p, "Read diffuse glow data error.");
}
QDataStream& operator<<(QDataStream& s, const KLDropShadowProcessing::Params& p)
{
    return RS::Write(s, p, "Write drop shadow data error.");
}
QDataStream& operator>>(QDataStream& s, KLDropShadowProcessing::Params& p)
{
    return RS::Read(s, p, "Read drop shadow data error.");
}
QDataStream& operator<<(QDataStream& s, const KLGaussianBlurProcessing::Params& p)
{
    return RS::Write(s, p, "Write gaussian blur data error.");
}
QDataStream& operator>>(QDataStream& s, KLGaussianBlurProcessing::Params& p)
{
    return RS::Read(s, p, "Read gaussian blur data error.");
}
QDataStream& operator<<(QDataStream& s, const KLHighPassProcessing::Params& p)
{
    return RS::Write(s, p, "Write high pass data error.");
}
QDataStream& operator>>(QDataStream& s, KLHighPassProcessing::Params& p)
{
    return RS::Read(s, p, "Read high pass data error.");
}
// The error text is the only thing that sets this apart from the drop shadow operator; the type of
// p picks the record.
QDataStream& operator<<(QDataStream& s, const KLInnerShadowProcessing::Params& p)
{
    return RS::Write(s, p, "Write inner shadow data error.");
}
QDataStream& operator>>(QDataStream& s, KLInnerShadowProcessing::Params& p)
{
    return RS::Read(s, p, "Read inner shadow data error.");
}
QDataStream& operator<<(QDataStream& s, const KLSharpenProcessing::Params& p)
{
    return RS::Write(s, p, "Write sharpen data error.");
}
QDataStream& operator>>(QDataStream& s, KLSharpenProcessing::Params& p)
{
    return RS::Read(s, p, "Read sharpen data error.");
}
QDataStream& operator<<(QDataStream& s, const KLSmoothenProcessing::Params& p)
{
    return RS::Write(s, p, "Write smoothen data error.");
}
QDataStream& operator>>(QDataStream& s, KLSmoothenProcessing::Params& p)
{
    return RS::Read(s, p, "Read smoothen data error.");
}
QDataStream& operator<<(QDataStream& s, const KLVignetteProcessing::Params& p)
{
    return RS::Write(s, p, "Write vignette data error.");
}
// Callers need not know which form is stored: telling the two tags apart is left to Params::Read
// of the vignette.
QDataStream& operator>>(QDataStream& s, KLVignetteProcessing::Params& p)
{
    return RS::Read(s, p, "Read vignette data error.");
}
