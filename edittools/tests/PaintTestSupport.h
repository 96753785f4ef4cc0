/*
 * Stands in for a real brush preset so that painting tests can decide each value the painting code
 * reads from a brush. The members are public, and the interface getters hand them straight back,
 * so a test may go through a setter or assign a field directly. Nothing is derived on reading:
 * only SetSquare brings tip, shape and size into line with each other. The helpers then compare
 * the painted tiled images and report a mismatch as readable text.
 */
#pragma once
// A brush whose dab is a picture the test gives (square tips by default),
// with size and colour dynamics that the test switches on, and helpers that
// read pixels of tiled images.

#include "IBrush.h"
#include "IBrushColorDynamics.h"
#include "IBrushShapeDynamics.h"
#include "KLImage"

#include <QtCore/QCoreApplication>
#include <QtCore/QMap>
#include <QtGui/QIcon>
#include <QtGui/QImage>
#include <QtGui/QPainterPath>
#include <QtGui/QPixmap>

class PaintTestBrush : public IBrush, public IBrushShapeDynamics, public IBrushColorDynamics
{
public:
    // An opaque white square tip of the side.
    explicit PaintTestBrush(int side = 5) { SetSquare(side, 0xFFFFFFFFu); }

    // Replaces tip, size and outline together, but leaves stepImages alone, so pictures given for
    // steps survive a change of tip.
    void SetSquare(int side, QRgb colour)
    {
        // The fill value is stored as the raw ARGB pixel, not premultiplied: 0x80FF0000 gives a
        // half-transparent red tip. A side of 0 or less leaves a null image.
        image = side > 0 ? QImage(side, side, QImage::Format_ARGB32) : QImage();
        if (!image.isNull())
            image.fill(colour);
        // The size stays at least 1 even without a picture: side 0 gives size 1 and a null image.
        size = qMax(side, 1);
        // addRect appends to a path, so without this reset the outlines of earlier squares would
        // remain.
        shape = QPainterPath();
        shape.addRect(0, 0, side, side);
    }

    bool GetFlipX() const override { return false; }
    bool GetFlipY() const override { return false; }
    double GetAngle() const override { return 0; }
    double GetHardness() const override { return hardness; }
    // The colour argument is ignored. The reference is to a member, so it is valid only as long as
    // the brush lives.
    const QIcon& GetIcon(const QColor&) const override { return icon; }
    const QPixmap& GetPixmap(const QColor&) const override { return pixmap; }
    const QString& GetName() const override { return name; }
    const QImage& GetImage() const override { return image; }
    QSize GetBoundingSize() const override { return image.size(); }
    double GetRoundness() const override { return 100; }
    const QPainterPath& GetShape() const override { return shape; }
    int GetSize() const override { return size; }
    double GetSpacing() const override { return spacing; }
    const QString& GetTypeID() const override { return typeID; }
    bool SupportsHardness() const override { return true; }
    bool SupportsResize() const override { return true; }
    void SetAngle(double) override {}
    void SetFlipX(bool) override {}
    void SetFlipY(bool) override {}
    // Changes the number alone: after SetSize(20) a default brush still has a 5 by 5 image and
    // bounding size.
    void SetSize(int value) override { size = value; }
    void SetHardness(double value) override { hardness = value; }
    void SetName(const QString& value) override { name = value; }
    void SetRoundness(double) override {}
    void SetSpacing(double value) override { spacing = value; }
    bool GetUseAirbrush() const override { return useAirbrush; }
    void SetUseAirbrush(bool value) override { useAirbrush = value; }
    void SetAirbrushIntensity(double value) override { intensity = value; }
    double GetAirbrushIntensity() const override { return intensity; }
    bool Serialize(QIODevice*) const override { return false; }
    bool Deserialize(QIODevice*) override { return false; }
    bool GetUseRoundness() const override { return false; }
    void SetUseRoundness(bool) override {}

    bool GetUseSizeDynamics() const override { return useSizeDynamics; }
    void SetUseSizeDynamics(bool value) override { useSizeDynamics = value; }
    int GetSizeDynamicsSteps() const override { return 0; }
    double GetSizeDynamicsMinSize() const override { return 0; }
    int GetSizeAtStep(int) const override { return size; }
    // A step without an entry falls back to the main tip, so a test lists only the steps that
    // should differ.
    QImage GetImageAtStep(int step) const override { return stepImages.value(step, image); }
    void SetSizeDynamicsSteps(int) override {}
    void SetSizeDynamicsMinSize(double) override {}

    bool GetUseColorDynamics() const override { return useColorDynamics; }
    void SetUseColorDynamics(bool value) override { useColorDynamics = value; }
    int GetColorDynamicsSteps() const override { return colorSteps; }
    void SetColorDynamicsSteps(int value) override { colorSteps = value; }

    QImage image;
    QPainterPath shape;
    QIcon icon;
    QPixmap pixmap;
    QString name = QStringLiteral("test");
    QString typeID = QStringLiteral("{test}");
    double hardness = 100;
    int size = 5;
    double spacing = 100;
    bool useAirbrush = false;
    double intensity = 1.0;
    bool useSizeDynamics = false;
    bool useColorDynamics = false;
    int colorSteps = 0;
    QMap<int, QImage> stepImages;
};

namespace PaintTest
{
using Image = KLImage<KLRGBA32i, 128, 128>;

// The brush presets plug-in built beside the tests.
inline QString BrushStoreFile()
{
    // Resolved from the test program's folder, so the current directory does not matter.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/plugins/brush/BrushStore.so");
}

inline quint32 Pixel(const Image& image, int x, int y)
{
    return quint32(image.GetColor(x, y));
}

// The first pixel where the two differ inside rect, or "same".
inline QString FirstDifference(const Image& a, const Image& b, const QRect& rect)
{
    // QRect's right and bottom are inclusive, so a rect at 0,0 of size 4 by 4 covers 0 to 3. The
    // scan goes row by row, and an empty rect compares nothing and yields "same".
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (a.GetColor(x, y) != b.GetColor(x, y))
                return QStringLiteral("%1,%2: %3 against %4")
                    .arg(x)
                    .arg(y)
                    .arg(quint32(a.GetColor(x, y)), 8, 16, QLatin1Char('0'))
                    .arg(quint32(b.GetColor(x, y)), 8, 16, QLatin1Char('0'));
    return QStringLiteral("same");
}
} // namespace PaintTest
