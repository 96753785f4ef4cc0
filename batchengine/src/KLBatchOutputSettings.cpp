/*
 * Keeps the output choices of a batch in the private object d and announces changes to them by
 * signal. A setter typically compares, stores and then emits, so a repeated or refused value is
 * silent and a slot that reads back sees the new state. Related values share a signal:
 * restriction, size, unit, side and resolution use RestrictionChanged, and the three naming parts
 * use NamingChanged. RestoreDefault works through the same setters, so listeners need no special
 * case for it.
 */
#include "KLBatchOutputSettings.h"

#include "KLBatchOutputSettingsPrivate.h"

#include <cmath>

// SetCropSettings uses this to decide whether anything changed, so a new field of Crop must be
// compared here or a change to it alone is dropped.
bool KLBatchOutputSettings::Crop::operator==(const Crop& other) const
{
    return enabled == other.enabled && alignment == other.alignment && width == other.width && height == other.height;
}

bool KLBatchOutputSettings::Crop::operator!=(const Crop& other) const
{
    return !(*this == other);
}

KLBatchOutputSettings::Transformation::Transformation() = default;
KLBatchOutputSettings::Transformation::Transformation(const Transformation& other) = default;
KLBatchOutputSettings::Transformation& KLBatchOutputSettings::Transformation::operator=(const Transformation& other) = default;

// SetTransformationSettings returns early on equality, so a field left out here is neither stored
// nor announced when it alone changes.
bool KLBatchOutputSettings::Transformation::operator==(const Transformation& other) const
{
    // The background picture is deliberately left out.
    return angle == other.angle && margins == other.margins && blending == other.blending && opacity == other.opacity
        && shadowEnabled == other.shadowEnabled && shadowColor == other.shadowColor && shadowMode == other.shadowMode
        && shadowOpacity == other.shadowOpacity && shadowAngle == other.shadowAngle
        && shadowDistance == other.shadowDistance && shadowSize == other.shadowSize
        && backgroundType == other.backgroundType && backgroundOpacity == other.backgroundOpacity
        && backgroundPattern == other.backgroundPattern && backgroundPatternOffset == other.backgroundPatternOffset
        && backgroundImage == other.backgroundImage && backgroundColor == other.backgroundColor
        && backgroundCustomOutput == other.backgroundCustomOutput
        && backgroundCustomWidth == other.backgroundCustomWidth
        && backgroundCustomHeight == other.backgroundCustomHeight && state == other.state;
}

bool KLBatchOutputSettings::Transformation::operator!=(const Transformation& other) const
{
    return !(*this == other);
}

KLBatchOutputSettings::KLBatchOutputSettings(QObject* parent)
    : QObject(parent)
    , d(new KLBatchOutputSettingsPrivate)
{
    // RestoreDefault spells out the same naming defaults again, so the two places must be changed
    // together.
    d->naming[Prefix] = {NoText, QString(), 0, 1};
    d->naming[Middle] = {CustomText, tr("Image"), 0, 1};
    d->naming[Suffix] = {RunningNumber, QString(), 1, 3};
}

KLBatchOutputSettings::~KLBatchOutputSettings()
{
    delete d;
}

void KLBatchOutputSettings::GetFormat(QString& format, QByteArray& settings) const
{
    format = d->format;
    settings = d->formatSettings;
}

void KLBatchOutputSettings::SetFormat(const QString& format, const QByteArray& settings)
{
    // Both values are compared, so new settings for the same format still count as a change. The
    // single signal comes after both are stored, and a slot never sees a new format with the old
    // settings.
    if (format == d->format && settings == d->formatSettings)
        return;
    d->format = format;
    d->formatSettings = settings;
    emit FormatChanged();
}

KLBatchOutputSettings::Restriction KLBatchOutputSettings::GetRestriction() const
{
    return d->restriction;
}

void KLBatchOutputSettings::SetRestriction(Restriction restriction)
{
    if (restriction == d->restriction)
        return;
    d->restriction = restriction;
    emit RestrictionChanged();
}

double KLBatchOutputSettings::GetSize() const
{
    return d->size;
}

// Zero, negative and unchanged sizes are ignored, and the previous size stays in force.
void KLBatchOutputSettings::SetSize(double size)
{
    // Written so that NaN is refused as well.
    if (!(size > 0.0) || size == d->size)
        return;
    d->size = size;
    emit RestrictionChanged();
}

KLBatchOutputSettings::Unit KLBatchOutputSettings::GetUnit() const
{
    return d->unit;
}

void KLBatchOutputSettings::SetUnit(Unit unit)
{
    if (unit == d->unit)
        return;
    // Only the unit changes. The size is not converted, so 800 stays 800 in the new unit.
    d->unit = unit;
    emit RestrictionChanged();
}

KLBatchOutputSettings::Side KLBatchOutputSettings::GetSide() const
{
    return d->side;
}

void KLBatchOutputSettings::SetSide(Side side)
{
    if (side == d->side)
        return;
    d->side = side;
    emit RestrictionChanged();
}

int KLBatchOutputSettings::GetResolution() const
{
    return d->resolution;
}

void KLBatchOutputSettings::SetResolution(int resolution)
{
    // Values outside 1 to 999 are ignored, not clamped: 1000 leaves the old resolution in place.
    if (resolution < 1 || resolution > 999 || resolution == d->resolution)
        return;
    d->resolution = resolution;
    emit RestrictionChanged();
}

QString KLBatchOutputSettings::GetPath() const
{
    return d->path;
}

void KLBatchOutputSettings::SetPath(const QString& path)
{
    if (path == d->path)
        return;
    d->path = path;
    // The bookmark is made from the new path before the signal, so slots find the two in step.
    d->pathBookmark = VNFileBookmark(path);
    emit PathChanged();
}

KLBatchOutputSettings::FolderStructure KLBatchOutputSettings::GetFolderStructure() const
{
    return d->folderStructure;
}

void KLBatchOutputSettings::SetFolderStructure(FolderStructure structure)
{
    if (structure == d->folderStructure)
        return;
    d->folderStructure = structure;
    emit FolderStructureChanged();
}

KLBatchOutputSettings::NamingTemplate KLBatchOutputSettings::GetNamingTemplate(NamingPart part) const
{
    // The part is used directly as an array index, so it must be Prefix, Middle or Suffix. This
    // holds for all the naming accessors.
    return d->naming[part].namingTemplate;
}

void KLBatchOutputSettings::SetNamingTemplate(NamingPart part, NamingTemplate namingTemplate)
{
    if (namingTemplate == d->naming[part].namingTemplate)
        return;
    d->naming[part].namingTemplate = namingTemplate;
    emit NamingChanged();
}

QString KLBatchOutputSettings::GetCustomTemplate(NamingPart part) const
{
    return d->naming[part].customText;
}

void KLBatchOutputSettings::SetCustomTemplate(NamingPart part, const QString& text)
{
    if (text == d->naming[part].customText)
        return;
    d->naming[part].customText = text;
    // The text is stored in any case but announced only while it is in use. Text set under another
    // template is covered later by the signal from SetNamingTemplate, when the part switches to
    // CustomText.
    if (d->naming[part].namingTemplate == CustomText)
        emit NamingChanged();
}

int KLBatchOutputSettings::GetStartNumber(NamingPart part) const
{
    return d->naming[part].startNumber;
}

void KLBatchOutputSettings::SetStartNumber(NamingPart part, int number)
{
    // Zero is a valid start; negative numbers are ignored.
    if (number < 0 || number == d->naming[part].startNumber)
        return;
    d->naming[part].startNumber = number;
    // Start number and digit count matter only to a running number, so under other templates they
    // change silently.
    if (d->naming[part].namingTemplate == RunningNumber)
        emit NamingChanged();
}

int KLBatchOutputSettings::GetDigitsCount(NamingPart part) const
{
    return d->naming[part].digitsCount;
}

void KLBatchOutputSettings::SetDigitsCount(NamingPart part, int count)
{
    if (count < 1 || count == d->naming[part].digitsCount)
        return;
    d->naming[part].digitsCount = count;
    if (d->naming[part].namingTemplate == RunningNumber)
        emit NamingChanged();
}

QString KLBatchOutputSettings::GetPrefixSeparator() const
{
    return d->prefixSeparator;
}

void KLBatchOutputSettings::SetPrefixSeparator(const QString& separator)
{
    if (separator == d->prefixSeparator)
        return;
    d->prefixSeparator = separator;
    // The separators have signals of their own. A listener that follows the whole file name needs
    // both of these besides NamingChanged.
    emit PrefixSeparatorChanged();
}

QString KLBatchOutputSettings::GetSuffixSeparator() const
{
    return d->suffixSeparator;
}

void KLBatchOutputSettings::SetSuffixSeparator(const QString& separator)
{
    if (separator == d->suffixSeparator)
        return;
    d->suffixSeparator = separator;
    emit SuffixSeparatorChanged();
}

KLBatchOutputSettings::Transformation KLBatchOutputSettings::GetTransformationSettings() const
{
    // The caller gets a copy; edits to it take effect only through SetTransformationSettings.
    return d->transformation;
}

void KLBatchOutputSettings::SetTransformationSettings(const Transformation& transformation)
{
    if (transformation == d->transformation)
        return;
    d->transformation = transformation;
    emit TransformationChanged();
}

KLBatchOutputSettings::Crop KLBatchOutputSettings::GetCropSettings() const
{
    return d->crop;
}

void KLBatchOutputSettings::SetCropSettings(const Crop& crop)
{
    if (crop == d->crop)
        return;
    d->crop = crop;
    emit CropChanged();
}

QByteArray KLBatchOutputSettings::GetICCProfile() const
{
    return d->iccProfile;
}

void KLBatchOutputSettings::SetICCProfile(const QByteArray& profile)
{
    // Unlike the other setters this one does not compare, so setting the same profile again still
    // emits.
    d->iccProfile = profile;
    emit AdvancedSettingsChanged();
}

void KLBatchOutputSettings::RestoreDefault()
{
    // Each setter that finds a difference emits at once, so listeners can see old and new values
    // mixed until the end. Separators, transformation, crop and ICC profile keep their values.
    SetFormat(GetOriginalFormat(), QByteArray());
    SetRestriction(RestrictionOriginal);
    SetSize(800.0);
    SetUnit(UnitPixels);
    SetSide(SideLonger);
    SetResolution(300);
    SetFolderStructure(KeepInputFolders);
    // With the template set to NoText first, the three prefix calls that follow emit nothing. For
    // the suffix the order has the opposite effect: RunningNumber is already active, so changed
    // digits and start number are each announced.
    SetNamingTemplate(Prefix, NoText);
    SetDigitsCount(Prefix, 1);
    SetStartNumber(Prefix, 0);
    SetCustomTemplate(Prefix, QString());
    SetNamingTemplate(Middle, CustomText);
    SetCustomTemplate(Middle, tr("Image"));
    SetDigitsCount(Middle, 1);
    SetStartNumber(Middle, 0);
    SetNamingTemplate(Suffix, RunningNumber);
    SetCustomTemplate(Suffix, QString());
    SetDigitsCount(Suffix, 3);
    SetStartNumber(Suffix, 1);
    SetPath(QString());
}

QString KLBatchOutputSettings::GetOriginalFormat()
{
    // This untranslated key is what gets stored and compared as the format. GetOriginalFormatName
    // gives the text for display, which varies with the language.
    return QStringLiteral("Original");
}

QString KLBatchOutputSettings::GetOriginalFormatName()
{
    return tr("Original");
}
