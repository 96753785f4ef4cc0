/*
 * Holds one EXIF entry as a type and a value, and describes the types through a fixed table of tag
 * numbers, names and descriptions. An element carries only its own type and value, in a private
 * object that it owns alone; the texts and tag numbers are not stored in it. The lookups by type
 * go through Find, which turns the type straight into a table index, so the order of the rows has
 * to match the values of VNEXIFElement::Type. A type outside the table is not an error: the
 * lookups answer it with 0 or an empty string.
 */
#include "VNEXIFElement.h"

#include "VNEXIFElementPrivate.h"

#include <QtCore/QObject>

namespace
{
// One row of the table. The type itself is not stored, because the position of the row stands for
// it; a row inserted in the middle therefore shifts the meaning of all the types after it.
struct TagInfo
{
    // Needs the full unsigned 16-bit range: the last row has 41729, which a signed 16-bit number,
    // ending at 32767, could not hold.
    unsigned short tag;
    // Source text, not yet translated. QT_TR_NOOP only marks the literal for the translation tools
    // and yields it unchanged, so the table can be built before a translator is installed. The
    // text is also the key of its translation: changing a word here loses the existing
    // translations until they are updated.
    const char* name;
    // Treated like the name. Where a row spreads the text over several literals, the compiler
    // joins them, and the joined text as a whole is the translation key.
    const char* description;
};

// Indexed by type: entry 0 is the unknown tag, 1 to 79 the known ones.
const TagInfo kTags[] = {
    {0, QT_TR_NOOP("Unkonwn"), QT_TR_NOOP("An unkonwn EXIF tag.")},
    {256, QT_TR_NOOP("Image width"),
     QT_TR_NOOP("The number of columns of image data, equal to the number of pixels per row. In JPEG compressed data a "
                "JPEG marker is used instead of this tag.")},
    {257, QT_TR_NOOP("Image height"),
     QT_TR_NOOP("The number of rows of image data. In JPEG compressed data a JPEG marker is used instead of this tag.")},
    {258, QT_TR_NOOP("Bits per sample"),
     QT_TR_NOOP("The number of bits in each component of a pixel. In JPEG compressed data a JPEG marker is used instead "
                "of this tag.")},
    {259, QT_TR_NOOP("Compression scheme"),
     QT_TR_NOOP("The compression scheme of the image data. A JPEG compressed thumbnail has the value 6.")},
    {262, QT_TR_NOOP("Pixel composition"),
     QT_TR_NOOP("The colour model of the pixels, such as RGB or YCbCr. In JPEG compressed data a JPEG marker is used "
                "instead of this tag.")},
    {266, QT_TR_NOOP("Fill order"), QT_TR_NOOP("The logical order of the bits within each byte of the image data.")},
    {269, QT_TR_NOOP("Document name"), QT_TR_NOOP("The name of the document from which the image was scanned.")},
    {270, QT_TR_NOOP("Image title"), QT_TR_NOOP("A text giving the title of the image or a comment on it.")},
    {271, QT_TR_NOOP("Image input equipment manufacturer"),
     QT_TR_NOOP("The manufacturer of the camera, scanner or other equipment that made the image.")},
    {272, QT_TR_NOOP("Image input equipment model"),
     QT_TR_NOOP("The model name or number of the camera, scanner or other equipment that made the image.")},
    {273, QT_TR_NOOP("Image data location"),
     QT_TR_NOOP("The byte offset of each strip of image data. JPEG compressed data does not use this tag.")},
    {274, QT_TR_NOOP("Orientation of image"),
     QT_TR_NOOP("How the image is oriented, given by which side its first row and first column lie on.")},
    {277, QT_TR_NOOP("Number of components"),
     QT_TR_NOOP("The number of components of each pixel, 3 for RGB and YCbCr images. In JPEG compressed data a JPEG "
                "marker is used instead of this tag.")},
    {278, QT_TR_NOOP("Number of rows per strip"),
     QT_TR_NOOP("The number of image rows in each strip when the image is divided into strips. JPEG compressed data "
                "does not use this tag.")},
    {279, QT_TR_NOOP("Bytes per compressed strip"),
     QT_TR_NOOP("The number of bytes in each strip. JPEG compressed data does not use this tag.")},
    {282, QT_TR_NOOP("Image resolution in width direction"),
     QT_TR_NOOP("The number of pixels per resolution unit in the direction of the image width. An unknown resolution "
                "is given as 72 dots per inch.")},
    {283, QT_TR_NOOP("Image resolution in height direction"),
     QT_TR_NOOP("The number of pixels per resolution unit in the direction of the image height, normally the same as "
                "in the width direction.")},
    {284, QT_TR_NOOP("Image data arrangement"),
     QT_TR_NOOP("Whether the components of each pixel are stored together (chunky) or in separate planes. In JPEG "
                "compressed data a JPEG marker is used instead of this tag.")},
    {296, QT_TR_NOOP("Unit of X and Y resolution"),
     QT_TR_NOOP("The unit of the resolution in both directions: 2 for inches, 3 for centimetres. An unknown "
                "resolution is given in inches.")},
    {301, QT_TR_NOOP("Transfer function"),
     QT_TR_NOOP("A transfer function of the image as a table. It is normally not needed, since the colour space tag "
                "gives the colour space.")},
    {305, QT_TR_NOOP("Software used"),
     QT_TR_NOOP("The name and version of the software or firmware of the camera or other input device that made the "
                "image.")},
    {306, QT_TR_NOOP("File change date and time"),
     QT_TR_NOOP("The date and time the file was last changed, in the form \"YYYY:MM:DD HH:MM:SS\" with a 24-hour "
                "clock.")},
    {315, QT_TR_NOOP("Person who created the image"),
     QT_TR_NOOP("The name of the photographer or other person who created the image.")},
    {318, QT_TR_NOOP("White point chromaticity"), QT_TR_NOOP("The chromaticity of the white point of the image.")},
    {319, QT_TR_NOOP("Chromaticities of primaries"),
     QT_TR_NOOP("The chromaticities of the three primary colours of the image.")},
    {342, QT_TR_NOOP("Transfer range"),
     QT_TR_NOOP("Extends the range of the transfer function with a headroom and footroom for each component.")},
    {512, QT_TR_NOOP("JPEGProc"), QT_TR_NOOP("The JPEG process used to compress the image, baseline or lossless.")},
    {513, QT_TR_NOOP("Offset to JPEG SOI"),
     QT_TR_NOOP("The byte offset of the start of the compressed thumbnail data (its JPEG SOI marker).")},
    {514, QT_TR_NOOP("Bytes of JPEG data"), QT_TR_NOOP("The number of bytes of the compressed thumbnail data.")},
    {529, QT_TR_NOOP("Color space transformation matrix coefficients"),
     QT_TR_NOOP("The coefficients of the matrix that transforms RGB image data into YCbCr.")},
    {530, QT_TR_NOOP("Subsampling ratio of Y to C"),
     QT_TR_NOOP("The sampling ratio of the chrominance components to the luminance component.")},
    {531, QT_TR_NOOP("Y and C positioning"),
     QT_TR_NOOP("The position of the chrominance components relative to the luminance component, centred or "
                "co-sited.")},
    {532, QT_TR_NOOP("Pair of black and white reference values"),
     QT_TR_NOOP("A pair of reference values, black and white, for each of the three components.")},
    {33421, QT_TR_NOOP("CFA repeat pattern dimension"),
     QT_TR_NOOP("The number of rows and columns of the repeating pattern of the colour filter array of the sensor.")},
    {33422, QT_TR_NOOP("CFA pattern"),
     QT_TR_NOOP("The geometric pattern of the colour filter array of the sensor.")},
    {33423, QT_TR_NOOP("Battery level"), QT_TR_NOOP("The battery level of the camera when the picture was taken.")},
    {33432, QT_TR_NOOP("Copyright holder"),
     QT_TR_NOOP("The copyright notice of the person or organisation that holds the rights to the image.")},
    {33434, QT_TR_NOOP("Exposure time"), QT_TR_NOOP("The exposure time, in seconds.")},
    {33437, QT_TR_NOOP("F number"), QT_TR_NOOP("The f-number of the lens when the picture was taken.")},
    {33723, QT_TR_NOOP("IPTC-NAA"), QT_TR_NOOP("IPTC-NAA metadata record of the image.")},
    {34675, QT_TR_NOOP("ICC profile"), QT_TR_NOOP("The ICC colour profile embedded in the image.")},
    {34850, QT_TR_NOOP("Exposure program"),
     QT_TR_NOOP("The class of program the camera used to set the exposure, such as manual, normal program, aperture "
                "priority or shutter priority.")},
    {34852, QT_TR_NOOP("Spectral sensitivity"),
     QT_TR_NOOP("The spectral sensitivity of each channel of the camera.")},
    {34855, QT_TR_NOOP("ISO speed ratings"),
     QT_TR_NOOP("The ISO speed and ISO latitude of the camera or input device.")},
    {34856, QT_TR_NOOP("Optoelectric coefficient"),
     QT_TR_NOOP("The opto-electronic conversion function (OECF): the relation between the optical input of the camera "
                "and the image values.")},
    {36864, QT_TR_NOOP("Exif version"), QT_TR_NOOP("The version of the EXIF standard that the data follows.")},
    {36867, QT_TR_NOOP("Date and time original image was generated"),
     QT_TR_NOOP("The date and time the original image data was generated, for a camera the time the picture was "
                "taken.")},
    {36868, QT_TR_NOOP("Date and time image was made digital data"),
     QT_TR_NOOP("The date and time the image was stored as digital data.")},
    {37121, QT_TR_NOOP("Meaning of each component"),
     QT_TR_NOOP("The channels of each component and their order in the compressed data.")},
    {37122, QT_TR_NOOP("Image compression mode"),
     QT_TR_NOOP("The compression mode of the image, given in bits per pixel.")},
    {37377, QT_TR_NOOP("Shutter speed"), QT_TR_NOOP("The shutter speed, in APEX units.")},
    {37378, QT_TR_NOOP("Aperture"), QT_TR_NOOP("The lens aperture, in APEX units.")},
    {37379, QT_TR_NOOP("Brightness"), QT_TR_NOOP("The brightness of the subject, in APEX units.")},
    {37380, QT_TR_NOOP("Exposure bias"), QT_TR_NOOP("The exposure bias, in APEX units.")},
    {37381, QT_TR_NOOP("Maximum lens aperture"), QT_TR_NOOP("The smallest f-number of the lens, in APEX units.")},
    {37382, QT_TR_NOOP("Subject distance"), QT_TR_NOOP("The distance to the subject, in metres.")},
    {37383, QT_TR_NOOP("Metering mode"), QT_TR_NOOP("The metering mode used for the exposure.")},
    {37384, QT_TR_NOOP("Light source"), QT_TR_NOOP("The kind of light source, such as daylight or tungsten.")},
    {37385, QT_TR_NOOP("Flash"), QT_TR_NOOP("Whether the flash fired when the picture was taken, and how.")},
    {37386, QT_TR_NOOP("Lens focal length"), QT_TR_NOOP("The actual focal length of the lens, in millimetres.")},
    {37500, QT_TR_NOOP("Manufacturer notes"),
     QT_TR_NOOP("Information recorded by the manufacturer of the camera, in a format of the manufacturer's own.")},
    {37510, QT_TR_NOOP("User comments"), QT_TR_NOOP("Keywords or comments on the image written by the user.")},
    {37520, QT_TR_NOOP("DateTime subseconds"),
     QT_TR_NOOP("The fractions of a second of the file change date and time.")},
    {37521, QT_TR_NOOP("DateTimeOriginal subseconds"),
     QT_TR_NOOP("The fractions of a second of the date and time the original image was generated.")},
    {37522, QT_TR_NOOP("DateTimeDigitized subseconds"),
     QT_TR_NOOP("The fractions of a second of the date and time the image was stored as digital data.")},
    {40960, QT_TR_NOOP("Supported FlashPix version"),
     QT_TR_NOOP("The version of the FlashPix format that the image supports.")},
    {40961, QT_TR_NOOP("Color space information"),
     QT_TR_NOOP("The colour space of the image data: 1 for sRGB, 0xFFFF for uncalibrated.")},
    {40962, QT_TR_NOOP("Valid image width"),
     QT_TR_NOOP("The width of the meaningful image data of a compressed file, in pixels, without padding.")},
    {40963, QT_TR_NOOP("Valid image height"),
     QT_TR_NOOP("The height of the meaningful image data of a compressed file, in pixels, without padding.")},
    {41483, QT_TR_NOOP("Flash energy"), QT_TR_NOOP("The strobe energy of the flash, in beam candle power seconds.")},
    {41484, QT_TR_NOOP("Spatial frequency response"),
     QT_TR_NOOP("A table of the spatial frequency response of the camera or input device.")},
    {41486, QT_TR_NOOP("Focal plane X resolution"),
     QT_TR_NOOP("The number of pixels in the image width direction per focal plane resolution unit.")},
    {41487, QT_TR_NOOP("Focal plane Y resolution"),
     QT_TR_NOOP("The number of pixels in the image height direction per focal plane resolution unit.")},
    {41488, QT_TR_NOOP("Focal plane resolution unit"),
     QT_TR_NOOP("The unit of the focal plane resolutions in both directions.")},
    {41492, QT_TR_NOOP("Subject location"),
     QT_TR_NOOP("The position of the main subject in the image, as column and row of its centre.")},
    {41493, QT_TR_NOOP("Exposure index"), QT_TR_NOOP("The exposure index selected on the camera.")},
    {41495, QT_TR_NOOP("Sensing method"), QT_TR_NOOP("The kind of image sensor of the camera or input device.")},
    {41728, QT_TR_NOOP("File source"), QT_TR_NOOP("The kind of device that made the image, such as a digital camera.")},
    {41729, QT_TR_NOOP("Scene type"), QT_TR_NOOP("The kind of scene, such as a directly photographed image.")},
};

// Taken from the table itself, so the range check in Find follows when rows are added or removed.
constexpr int kTypeCount = int(sizeof kTags / sizeof kTags[0]);
// Stops the build when a row is lost or added without thought for the enum. It sees only the
// number of rows: two rows that changed places still pass, and would then give each other's tag
// and texts. A new tag needs its enum value, its row at the same position and a new count here,
// all together.
static_assert(kTypeCount == 80, "the unknown tag and 79 known ones");

// Gives the row of a type, or null when there is none, so callers have to test the result before
// use. It takes the type as an index and does not search for a tag number: type 1 leads to the row
// of tag 256, while the number 256 passed as a type is out of range. The row lives in static
// storage, so the pointer stays valid and nobody frees it.
const TagInfo* Find(VNEXIFElement::Type type)
{
    // An enum variable can hold a number that is none of its named values, for example after a
    // cast from an integer, so both ends are checked before indexing. Type 79 gives the last row,
    // 80 and -1 give null.
    return type >= 0 && type < kTypeCount ? &kTags[type] : nullptr;
}
} // namespace

// Takes both arguments as they are, without checking that the type is in the table or that the
// value suits it. The braces pass the type first and the value second, an order the private class
// has to keep.
VNEXIFElement::VNEXIFElement(Type type, const QVariant& value) : d(new VNEXIFElementPrivate{type, value}) {}

// Makes a private object of its own, so a later SetValue on the copy leaves the original
// unchanged, and the other way round.
VNEXIFElement::VNEXIFElement(const VNEXIFElement& other) : d(new VNEXIFElementPrivate(*other.d)) {}

// Takes over the type as well as the value: an element of type 1 assigned from one of type 2
// reports type 2 afterwards.
VNEXIFElement& VNEXIFElement::operator=(const VNEXIFElement& other)
{
    // Copies the contents into the existing private object instead of taking the pointer. With a
    // shared pointer both destructors would delete the same object. The test only spares the work
    // of copying an element onto itself.
    if (this != &other)
        *d = *other.d;
    return *this;
}

VNEXIFElement::~VNEXIFElement()
{
    // Each constructor made its own object, so exactly one element deletes it. The delete needs
    // the complete private class, which is why the destructor is defined here, where its header is
    // included.
    delete d;
}

VNEXIFElement::Type VNEXIFElement::GetType() const
{
    // Comes back as it was given to the constructor or taken over by assignment, so it may lie
    // outside the table.
    return d->type;
}

// Returns a copy; changing it does not reach the element until it is given back through SetValue.
QVariant VNEXIFElement::GetValue() const
{
    return d->value;
}

// Replaces the value alone. The type stays, and nothing checks that the new value fits it.
void VNEXIFElement::SetValue(const QVariant& value)
{
    d->value = value;
}

QByteArray VNEXIFElement::ToRawDataValue() const
{
    // The conversion is that of QVariant, which writes numbers as text: an integer 72 gives the
    // two characters "72", not its binary bytes. A string comes out as UTF-8, a byte array
    // unchanged, and an invalid value as an empty array.
    return d->value.toByteArray();
}

// Depends on the table alone, not on the state of an element. For example, type 3 gives 258.
unsigned short VNEXIFElement::GetTag(Type type)
{
    const TagInfo* info = Find(type);
    // The result 0 has two sources: the row of the unknown type, whose tag is 0, and a type
    // outside the table. A caller that must tell them apart can use GetTypeName, which is empty
    // only in the second case unless a translation is empty.
    return info ? info->tag : 0;
}

// Translates on each call, so the result follows the translator installed at that moment; a caller
// that keeps the string has to ask again after a change of language.
QString VNEXIFElement::GetTypeName(Type type)
{
    const TagInfo* info = Find(type);
    // The lookup uses the translation context QObject, so translations of the table have to be
    // filed under that context. Without a matching translation, tr returns the source text of the
    // row.
    return info ? QObject::tr(info->name) : QString();
}

// Works like GetTypeName on the longer text: type 0 still gives a sentence, while a type outside
// the table gives a null string.
QString VNEXIFElement::GetDescription(Type type)
{
    const TagInfo* info = Find(type);
    return info ? QObject::tr(info->description) : QString();
}
