/*
 * Keeps a brush's settings and draws its tip, outline and previews on demand. Setters limit their
 * value and mark in m_stale what no longer fits; the const getters rebuild a marked cache through
 * the kind's MakeImage or MakeShape and clear its bit. WriteSettings and ReadSettings store the
 * settings behind a tag, in one fixed field order that both must follow. Orientation and Orient
 * give the kinds a common way to apply the angle and the flips.
 */
#include "BrushPrivate.h"

#include "BrushRecord.h"
#include "VNIconHelper.h"
#include "VNPixelRatioRound.h"

#include <QtCore/QDataStream>
#include <QtGui/QTransform>

#include <algorithm>

namespace
{
// These bits are stored in the records, so their values must stay as they are; flipX with
// useRoundness is written as 8 + 32 = 40.
enum BrushFlag
{
    FlagAirbrush = 1,
    FlagSizeDynamics = 2,
    FlagColorDynamics = 4,
    FlagFlipX = 8,
    FlagFlipY = 16,
    FlagRoundness = 32
};
} // namespace

BrushPrivate::BrushPrivate(const QString& name)
    : name(name)
{
}

// The caches are left out, so m_stale keeps its default StaleAll. A new setting has to be added to
// this list, or copies silently get its default.
BrushPrivate::BrushPrivate(const BrushPrivate& other)
    : angle(other.angle)
    , airbrushIntensity(other.airbrushIntensity)
    , finalSize(other.finalSize)
    , hardness(other.hardness)
    , roundness(other.roundness)
    , spacing(other.spacing)
    , size(other.size)
    , sizeSteps(other.sizeSteps)
    , colorSteps(other.colorSteps)
    , name(other.name)
    , useAirbrush(other.useAirbrush)
    , useSizeDynamics(other.useSizeDynamics)
    , useColorDynamics(other.useColorDynamics)
    , flipX(other.flipX)
    , flipY(other.flipY)
    , useRoundness(other.useRoundness)
{
}

BrushPrivate::~BrushPrivate() = default;

int BrushPrivate::DrawnTipSize(int size)
{
    // Only the upper end is limited: 5000 becomes 2500, while 0 and negative sizes pass through to
    // the kind's drawing code.
    return std::min(size, LargestDrawnSize);
}

const QImage& BrushPrivate::GetImage() const
{
    if (m_stale & StaleImage)
    {
        m_image = MakeImage(DrawnTipSize(size), Qt::black);
        m_stale &= ~StaleImage;
    }
    return m_image;
}

const QPainterPath& BrushPrivate::GetShape() const
{
    if (m_stale & StaleShape)
    {
        m_shape = MakeShape(DrawnTipSize(size));
        m_stale &= ~StaleShape;
    }
    return m_shape;
}

void BrushPrivate::UpdatePreview(const QColor& color) const
{
    // The colour arrives with the call and has no setter to mark it stale, so it is compared here;
    // alternating between two colours redraws each time.
    if (!(m_stale & StalePreview) && color == m_previewColor)
        return;
    const double ratio = VNPixelRatioRound::GetPixelRatio();
    // Previews stay between 5 and 128 pixels: size 2 is drawn at 5, size 400 at 128.
    m_pixmap = QPixmap::fromImage(MakeImage(std::clamp(size, 5, 128), color), Qt::NoOpaqueDetection);
    // The ratio changes the size shown, not the pixel count: 128 pixels at ratio 2 cover 64 units.
    // It is set before the icon is made from the pixmap.
    if (ratio != 1.0)
        m_pixmap.setDevicePixelRatio(ratio);
    m_icon = VNIconHelper::DisabledIcon(m_pixmap);
    m_stale &= ~StalePreview;
    m_previewColor = color;
}

const QIcon& BrushPrivate::GetIcon(const QColor& color) const
{
    UpdatePreview(color);
    return m_icon;
}

const QPixmap& BrushPrivate::GetPixmap(const QColor& color) const
{
    UpdatePreview(color);
    return m_pixmap;
}

int BrushPrivate::GetSizeAtStep(int step) const
{
    // Without steps there is nothing to divide by, so the plain size is the answer.
    if (sizeSteps == 0)
        return size;
    const int n = std::clamp(step, 0, sizeSteps);
    // Goes in equal parts from the full size to finalSize percent of it. Size 100, finalSize 20
    // and 4 steps change by -20 a step: step 1 gives 80, step 4 and anything above it 20.
    return BrushRecord::IntegerPart(size + (size * finalSize / 100.0 - size) / sizeSteps * n);
}

QImage BrushPrivate::GetImageAtStep(int step) const
{
    const int stepSize = DrawnTipSize(GetSizeAtStep(step));
    // Drawn sizes are compared, so the cached picture also serves when both are cut to the limit,
    // as with 5000 and 4000.
    if (stepSize == DrawnTipSize(size))
        return GetImage();
    return MakeImage(stepSize, Qt::black);
}

void BrushPrivate::SetAngle(double value)
{
    if (value != angle)
    {
        angle = value;
        m_stale = StaleAll;
    }
}

void BrushPrivate::SetFlipX(bool value)
{
    if (value != flipX)
    {
        flipX = value;
        m_stale = StaleAll;
    }
}

void BrushPrivate::SetFlipY(bool value)
{
    if (value != flipY)
    {
        flipY = value;
        m_stale = StaleAll;
    }
}

void BrushPrivate::SetSize(int value)
{
    // Limiting comes before the comparison, so setting -3 on a brush of size 0 leaves the caches
    // alone.
    value = std::max(value, 0);
    if (value != size)
    {
        size = value;
        m_stale = StaleAll;
    }
}

void BrushPrivate::SetHardness(double value)
{
    value = std::clamp(value, 0.0, 100.0);
    if (value != hardness)
    {
        hardness = value;
        // The bits are added, not assigned, so that an outline already waiting to be rebuilt stays
        // marked.
        m_stale |= StaleImage | StalePreview;
    }
}

void BrushPrivate::SetRoundness(double value)
{
    if (value != roundness)
    {
        roundness = value;
        m_stale = StaleAll;
    }
}

void BrushPrivate::SetSpacing(double value)
{
    value = std::clamp(value, 1.0, 1000.0);
    if (value != spacing)
    {
        spacing = value;
        m_stale |= StaleImage | StalePreview;
    }
}

void BrushPrivate::SetSizeDynamicsSteps(int value)
{
    sizeSteps = std::max(value, 0);
}

void BrushPrivate::SetSizeDynamicsMinSize(double value)
{
    // There is no upper limit: with 150 a brush of size 100 grows to 150 at the last step.
    finalSize = std::max(value, 0.0);
}

void BrushPrivate::SetColorDynamicsSteps(int value)
{
    colorSteps = std::max(value, 0);
}

bool BrushPrivate::WriteSettings(QIODevice* device, const char* tag, const char* logPath) const
{
    if (!BrushRecord::CanWrite(device, logPath))
        return false;
    QDataStream stream(device);
    BrushRecord::Prepare(stream);
    if (!BrushRecord::WriteTag(stream, tag))
        return false;
    const qint32 flags = (useAirbrush ? FlagAirbrush : 0) | (useSizeDynamics ? FlagSizeDynamics : 0)
        | (useColorDynamics ? FlagColorDynamics : 0) | (flipX ? FlagFlipX : 0) | (flipY ? FlagFlipY : 0)
        | (useRoundness ? FlagRoundness : 0);
    // ReadSettings takes the fields in this very order; the casts fix the integers at 32 bits in
    // the record.
    stream << angle << airbrushIntensity << finalSize << hardness << roundness << spacing
           << qint32(size) << qint32(sizeSteps) << qint32(colorSteps) << name << flags;
    return stream.status() == QDataStream::Ok;
}

bool BrushPrivate::ReadSettings(QIODevice* device, const char* tag, const char* logPath)
{
    if (!BrushRecord::CanRead(device, logPath))
        return false;
    QDataStream stream(device);
    BrushRecord::Prepare(stream);
    // A wrong tag ends the read before any setting is touched.
    if (!BrushRecord::ReadTag(stream, tag))
        return false;
    qint32 readSize = 0;
    qint32 readSizeSteps = 0;
    qint32 readColorSteps = 0;
    qint32 flags = 0;
    stream >> angle >> airbrushIntensity >> finalSize >> hardness >> roundness >> spacing
           >> readSize >> readSizeSteps >> readColorSteps >> name >> flags;
    // The stored size is taken without the setter's limit; DrawnTipSize cuts it when the tip is
    // drawn.
    size = readSize;
    sizeSteps = readSizeSteps;
    colorSteps = readColorSteps;
    useAirbrush = flags & FlagAirbrush;
    useSizeDynamics = flags & FlagSizeDynamics;
    useColorDynamics = flags & FlagColorDynamics;
    flipX = flags & FlagFlipX;
    flipY = flags & FlagFlipY;
    useRoundness = flags & FlagRoundness;
    // Set before the status is known, because even a failed read may have overwritten settings.
    m_stale = StaleAll;
    return stream.status() == QDataStream::Ok;
}

QTransform BrushPrivate::Orientation(const QPointF& centre) const
{
    QTransform turn;
    turn.translate(centre.x(), centre.y());
    turn.rotate(-angle);
    turn.translate(-centre.x(), -centre.y());
    QTransform mirror;
    mirror.translate(centre.x(), centre.y());
    mirror.scale(flipX ? -1 : 1, flipY ? -1 : 1);
    mirror.translate(-centre.x(), -centre.y());
    // In Qt's order the left factor acts first, so the turn precedes the mirroring. With angle 0,
    // flipX and centre (5, 5), the point (0, 5) lands on (10, 5).
    return turn * mirror;
}

QPainterPath BrushPrivate::Orient(const QPainterPath& path) const
{
    QPainterPath result = Orientation(path.boundingRect().center()).map(path);
    // The bounds are taken again because the turn changes them: a 10 x 4 box at the origin turned
    // by 90 degrees starts at (3, -3) and is moved back to (0, 0).
    result.translate(-result.boundingRect().topLeft());
    return result;
}
