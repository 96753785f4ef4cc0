// The EXIF helpers of the readers: ImageMagick's attribute keys of the EXIF
// types, the EXIF list of a decoded image and the file times that complete it.
#include "VNImageFilesReadProcessor.h"

#include "KLLog.h"
#include "VNImageFilesMagick.h"

#include <QtCore/QDateTime>
#include <QtCore/QFileInfo>

namespace
{
// Types 1 to 79 in order.
const char* const ExifTagNames[] = {
    "ImageWidth", "ImageLength", "BitsPerSample", "Compression", "PhotometricInterpretation", "FillOrder",
    "DocumentName", "ImageDescription", "Make", "Model", "StripOffsets", "Orientation", "SamplesPerPixel",
    "RowsPerStrip", "StripByteCounts", "XResolution", "YResolution", "PlanarConfiguration", "ResolutionUnit",
    "TransferFunction", "Software", "DateTime", "Artist", "WhitePoint", "PrimaryChromaticities", "TransferRange",
    "JPEGProc", "JPEGInterchangeFormat", "JPEGInterchangeFormatLength", "YCbCrCoefficients", "YCbCrSubSampling",
    "YCbCrPositioning", "ReferenceBlackWhite", "CFARepeatPatternDim", "CFAPattern", "BatteryLevel", "Copyright",
    "ExposureTime", "FNumber", "IPTC/NAA", "InterColorProfile", "ExposureProgram", "SpectralSensitivity",
    "ISOSpeedRatings", "OECF", "EXIFVersion", "DateTimeOriginal", "DateTimeDigitized", "ComponentsConfiguration",
    "CompressedBitsPerPixel", "ShutterSpeedValue", "ApertureValue", "BrightnessValue", "ExposureBiasValue",
    "MaxApertureValue", "SubjectDistance", "MeteringMode", "LightSource", "Flash", "FocalLength", "MakerNote",
    "UserComment", "SubSecTime", "SubSecTimeOriginal", "SubSecTimeDigitized", "FlashPixVersion", "ColorSpace",
    "EXIFImageWidth", "EXIFImageLength", "FlashEnergy", "SpatialFrequencyResponse", "FocalPlaneXResolution",
    "FocalPlaneYResolution", "FocalPlaneResolutionUnit", "SubjectLocation", "ExposureIndex", "SensingMethod",
    "FileSource", "SceneType"};
// A name added or dropped would shift each later type onto the wrong attribute; the count check
// catches that, though not two names swapped.
static_assert(sizeof(ExifTagNames) / sizeof(ExifTagNames[0]) == 79, "79 EXIF types");

constexpr int ExifDateTime = 22;
constexpr int ExifDateTimeOriginal = 47;
// One past the table: ExifAttributeKey gives no key for 80, so ExtractExif cannot produce this
// type; AddFileTimesToExif adds it.
constexpr int ExifFileSuffix = 80;

// EXIF writes dates with colons, as in 2024:03:05 14:07:09. An invalid time, such as that of a
// file that does not exist, gives an empty string.
QString ExifDate(const QDateTime& time)
{
    return time.toString(QStringLiteral("yyyy:MM:dd HH:mm:ss"));
}
} // namespace

// Type t reads entry t - 1: type 22 takes index 21 and gives "EXIF:DateTime". Type 0 gives the
// bare prefix, and a type outside 0 to 79 an empty key.
std::string ExifAttributeKey(int type)
{
    if (type == 0)
        return "EXIF:";
    if (type < 1 || type > 79)
        return std::string();
    return std::string("EXIF:") + ExifTagNames[type - 1];
}

// Asks the image for the 79 attributes in turn and keeps those with a value, so the list comes out
// in ascending type order.
QList<VNEXIFElement> ExtractExif(const Magick::Image& image)
{
    QList<VNEXIFElement> exif;
    const bool ok = VNImageFilesMagick::RunStep(
        [&] {
            for (int type = 1; type <= 79; ++type)
            {
                const std::string value = image.attribute(ExifAttributeKey(type));
                if (!value.empty())
                    exif.append(VNEXIFElement(type, QString::fromUtf8(value.data(), int(value.size()))));
            }
        },
        true);
    // A step that failed midway may have left some elements in the list; they are dropped, so the
    // caller gets the full result or an empty list.
    return ok ? exif : QList<VNEXIFElement>();
}

// Dates already in the list win over the file's own. The suffix is appended unconditionally, so a
// second call on the same list would repeat it.
void AddFileTimesToExif(QList<VNEXIFElement>& exif, const QString& fileName)
{
    bool taken = false;
    bool changed = false;
    for (const VNEXIFElement& element : exif)
    {
        taken = taken || element.GetType() == ExifDateTimeOriginal;
        changed = changed || element.GetType() == ExifDateTime;
    }
    const QFileInfo info(fileName);
    if (!taken)
    {
        // The creation time where the file system keeps one, else the time
        // of the last status change.
        const QDateTime created = info.birthTime().isValid() ? info.birthTime() : info.metadataChangeTime();
        exif.append(VNEXIFElement(ExifDateTimeOriginal, ExifDate(created)));
    }
    if (!changed)
        exif.append(VNEXIFElement(ExifDateTime, ExifDate(info.lastModified())));
    // Just the part after the last dot: "gz" for "a.tar.gz", and empty for a name without a dot.
    exif.append(VNEXIFElement(ExifFileSuffix, info.suffix()));
}
