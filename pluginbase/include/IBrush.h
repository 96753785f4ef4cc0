#pragma once
// A brush tip with its parameters. Brushes are made, copied and released by
// the brush factory (IBrushFactory); further facets of a brush
// (IBrushShapeDynamics, IBrushColorDynamics, IPixmapBrush) are reached through
// the factory or a cross-cast. Every setter that changes the tip makes the
// brush rebuild its cached image, shape and previews on the next request.

#include "pluginbase_export.h"

#include <QtCore/qglobal.h>

QT_BEGIN_NAMESPACE
class QColor;
class QIcon;
class QImage;
class QIODevice;
class QPainterPath;
class QPixmap;
class QSize;
class QString;
QT_END_NAMESPACE

class PLUGINBASE_EXPORT IBrush
{
public:
    virtual bool GetFlipX() const = 0;
    virtual bool GetFlipY() const = 0;
    // Tip rotation in degrees.
    virtual double GetAngle() const = 0;
    // Hardness in percent.
    virtual double GetHardness() const = 0;
    // Preview of the tip in the colour.
    virtual const QIcon& GetIcon(const QColor& color) const = 0;
    virtual const QPixmap& GetPixmap(const QColor& color) const = 0;
    virtual const QString& GetName() const = 0;
    // The tip at the current size.
    virtual const QImage& GetImage() const = 0;
    virtual QSize GetBoundingSize() const = 0;
    virtual double GetRoundness() const = 0;
    // Outline of the tip, used for the cursor.
    virtual const QPainterPath& GetShape() const = 0;
    // Tip diameter in pixels.
    virtual int GetSize() const = 0;
    // Dab spacing in percent of the size.
    virtual double GetSpacing() const = 0;
    // Id of the brush kind.
    virtual const QString& GetTypeID() const = 0;
    virtual bool SupportsHardness() const = 0;
    virtual bool SupportsResize() const = 0;
    virtual void SetAngle(double angle) = 0;
    virtual void SetFlipX(bool flip) = 0;
    virtual void SetFlipY(bool flip) = 0;
    virtual void SetSize(int size) = 0;
    // Kept within the brush's range.
    virtual void SetHardness(double hardness) = 0;
    virtual void SetName(const QString& name) = 0;
    virtual void SetRoundness(double roundness) = 0;
    // Kept within the brush's range.
    virtual void SetSpacing(double spacing) = 0;
    virtual bool GetUseAirbrush() const = 0;
    virtual void SetUseAirbrush(bool use) = 0;
    // A fraction 0 to 1.
    virtual void SetAirbrushIntensity(double intensity) = 0;
    virtual double GetAirbrushIntensity() const = 0;
    // Writes the brush's parameter record.
    virtual bool Serialize(QIODevice* device) const = 0;
    // Reads it back, checking its tag.
    virtual bool Deserialize(QIODevice* device) = 0;
    virtual bool GetUseRoundness() const = 0;
    virtual void SetUseRoundness(bool use) = 0;

protected:
    IBrush() = default;
    IBrush(const IBrush&) = default;
    IBrush& operator=(const IBrush&) = default;
    virtual ~IBrush();
};
