/*
 * Stands in for real brushes, so that a test can set what a control reads and check what it
 * writes. Getters return public fields that the test fills directly; the logging setters store the
 * value and add a line to calls, which the test compares with the calls it expects. RecordingBrush
 * adds the size and colour dynamics interfaces over the same log, so a control that asks for them
 * by dynamic_cast finds them there and not on the plain brush.
 */
#pragma once
// Brushes for the brush control tests: a plain brush and one with size and
// colour dynamics, both recording every setter call, and the application set
// up with the test plug-in's brush factory under the factory id.

#include "IBrush.h"
#include "IBrushColorDynamics.h"
#include "IBrushShapeDynamics.h"
#include "VNApplication.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>
#include <QtGui/QColor>
#include <QtGui/QIcon>
#include <QtGui/QImage>
#include <QtGui/QPainterPath>
#include <QtGui/QPixmap>

// A brush without dynamics; setters store the value and log "Name(value)".
class PlainRecordingBrush : public IBrush
{
public:
    explicit PlainRecordingBrush(const QString& name = QStringLiteral("Brush"))
        : name(name)
    {
    }
    ~PlainRecordingBrush() override = default;

    bool GetFlipX() const override { return flipX; }
    bool GetFlipY() const override { return flipY; }
    double GetAngle() const override { return angle; }
    double GetHardness() const override { return hardness; }
    // The colour is ignored here and in GetPixmap: both return what SetTip or the test stored
    // last.
    const QIcon& GetIcon(const QColor&) const override { return icon; }
    const QPixmap& GetPixmap(const QColor&) const override { return pixmap; }
    const QString& GetName() const override { return name; }
    const QImage& GetImage() const override { return image; }
    // Square and taken from size alone; roundness, angle and the tip image do not change it.
    QSize GetBoundingSize() const override { return QSize(size, size); }
    double GetRoundness() const override { return roundness; }
    const QPainterPath& GetShape() const override { return shape; }
    int GetSize() const override { return size; }
    double GetSpacing() const override { return spacing; }
    const QString& GetTypeID() const override { return typeID; }
    bool SupportsHardness() const override { return supportsHardness; }
    bool SupportsResize() const override { return supportsResize; }
    // The assignment is itself the argument, so the value logged is the one stored. Setting an
    // equal value again still adds a line, which shows up needless calls.
    void SetAngle(double value) override { Log("SetAngle", angle = value); }
    void SetFlipX(bool value) override { Log("SetFlipX", flipX = value); }
    void SetFlipY(bool value) override { Log("SetFlipY", flipY = value); }
    void SetSize(int value) override { Log("SetSize", size = value); }
    void SetHardness(double value) override { Log("SetHardness", hardness = value); }
    // Stores the name without a Log line, so a rename leaves calls unchanged.
    void SetName(const QString& value) override { name = value; }
    void SetRoundness(double value) override { Log("SetRoundness", roundness = value); }
    void SetSpacing(double value) override { Log("SetSpacing", spacing = value); }
    bool GetUseAirbrush() const override { return useAirbrush; }
    void SetUseAirbrush(bool value) override { Log("SetUseAirbrush", useAirbrush = value); }
    void SetAirbrushIntensity(double value) override { Log("SetAirbrushIntensity", intensity = value); }
    double GetAirbrushIntensity() const override { return intensity; }
    bool Serialize(QIODevice*) const override { return false; }
    bool Deserialize(QIODevice*) override { return false; }
    bool GetUseRoundness() const override { return useRoundness; }
    void SetUseRoundness(bool value) override { Log("SetUseRoundness", useRoundness = value); }

    // The icon (and tip) drawn as a filled disc of the colour.
    void SetTip(const QColor& colour, int side)
    {
        // The colour fills the whole square, corners included. With side 0 the image and the
        // pixmap are null and the icon is empty, which gives a brush without a tip.
        image = QImage(side, side, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        if (side > 0)
            image.fill(colour);
        pixmap = QPixmap::fromImage(image);
        icon = side > 0 ? QIcon(pixmap) : QIcon();
    }

    template <class T>
    void Log(const char* setter, T value)
    {
        // Numbers take the default format of arg: a bool prints as 1 or 0, and a double with up to
        // six significant digits. SetFlipX(true) gives "SetFlipX(1)", SetAngle(12.5) gives
        // "SetAngle(12.5)" and SetSpacing(25.0) gives "SetSpacing(25)".
        calls << QStringLiteral("%1(%2)").arg(QLatin1String(setter)).arg(value);
    }

    // In call order and never cleared here; a test clears it to look at one action alone.
    QStringList calls;
    QString name;
    QString typeID = QStringLiteral("{fake}");
    QIcon icon;
    // A QPixmap needs the GUI application object, so a brush cannot be built before it, not even
    // as a static object.
    QPixmap pixmap;
    QImage image;
    QPainterPath shape;
    bool flipX = false;
    bool flipY = false;
    double angle = 0;
    double hardness = 100;
    double roundness = 100;
    int size = 10;
    double spacing = 25;
    bool supportsHardness = true;
    bool supportsResize = true;
    bool useAirbrush = false;
    double intensity = 1.0;
    bool useRoundness = false;
};

// A brush with both dynamics facets.
class RecordingBrush : public PlainRecordingBrush, public IBrushShapeDynamics, public IBrushColorDynamics
{
public:
    using PlainRecordingBrush::PlainRecordingBrush;

    bool GetUseSizeDynamics() const override { return useSizeDynamics; }
    void SetUseSizeDynamics(bool value) override { Log("SetUseSizeDynamics", useSizeDynamics = value); }
    int GetSizeDynamicsSteps() const override { return sizeSteps; }
    double GetSizeDynamicsMinSize() const override { return minSize; }
    // The step is ignored: each step reports the full size, whatever minSize and sizeSteps say.
    int GetSizeAtStep(int) const override { return size; }
    // A step without an entry falls back to the tip image: with only step 2 in stepImages, step 1
    // returns image.
    QImage GetImageAtStep(int step) const override { return stepImages.value(step, image); }
    void SetSizeDynamicsSteps(int value) override { Log("SetSizeDynamicsSteps", sizeSteps = value); }
    void SetSizeDynamicsMinSize(double value) override { Log("SetSizeDynamicsMinSize", minSize = value); }

    bool GetUseColorDynamics() const override { return useColorDynamics; }
    void SetUseColorDynamics(bool value) override { Log("SetUseColorDynamics", useColorDynamics = value); }
    int GetColorDynamicsSteps() const override { return colorSteps; }
    void SetColorDynamicsSteps(int value) override { Log("SetColorDynamicsSteps", colorSteps = value); }

    bool useSizeDynamics = false;
    int sizeSteps = 0;
    double minSize = 0;
    bool useColorDynamics = false;
    int colorSteps = 0;
    // Keyed by step and filled by the test; SetSizeDynamicsSteps neither adds nor removes entries.
    QMap<int, QImage> stepImages;
};

// Lets a QVariant carry these pointers. The macro must stand outside any namespace, and the const
// pointer is a type of its own that needs its own line.
Q_DECLARE_METATYPE(IBrush*)
Q_DECLARE_METATYPE(const IBrush*)

namespace BrushTestSupport
{
// Before the application object is built: the test runs under the real
// application object, which loads plug-ins.
inline void UseApplication()
{
    // The lambda only runs when the application object is built, so calling this later has no
    // effect on an existing one. argc goes on by reference because QApplication keeps that
    // reference.
    VarnexTest::SetApplicationFactory([](int& argc, char** argv) -> QApplication* { return new VNApplication(argc, argv); });
}

// The test plug-in's file, with its brush factory under the factory id.
inline QString TestPluginFile()
{
    // Call it once the application object exists; without one applicationDirPath is empty and the
    // result would be "/plugins/testplugin.so".
    return QCoreApplication::applicationDirPath() + QStringLiteral("/plugins/testplugin.so");
}

// The kinds of the test plug-in's brushes.
inline QString RoundBrushKind()
{
    return QStringLiteral("{7e0f0000-0000-0000-0000-000000000010}");
}
inline QString PixmapBrushKind()
{
    // Differs from the round kind in the last digit only, 11 against 10.
    return QStringLiteral("{7e0f0000-0000-0000-0000-000000000011}");
}
} // namespace BrushTestSupport
