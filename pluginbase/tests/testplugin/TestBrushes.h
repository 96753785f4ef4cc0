/*
 * The factory creates and clones brushes, records each one in a set of live brushes and deletes it
 * on release or in its own destructor. Callers hold plain IBrush pointers and ask the factory to
 * convert them to the pixmap, shape or colour facet. The brushes store a name, a size, an image
 * and a colour step count; most other setters do nothing and their getters return constants. The
 * brush tool is independent of the factory.
 */
#pragma once
// The brush side of the test plug-in: two brush kinds (one with a pixmap
// facet), their factory and a brush tool that remembers the last path it
// stroked in the dynamic property "strokedLength".

#include "IBrush.h"
#include "IBrushColorDynamics.h"
#include "IBrushFactory.h"
#include "IBrushShapeDynamics.h"
#include "IPixmapBrush.h"
#include "TestPluginIds.h"
#include "VNBrushPlugin.h"
#include "VNPlugin.h"

#include <QtCore/QIODevice>
#include <QtCore/QSet>
#include <QtCore/QSize>
#include <QtCore/QVariant>
#include <QtGui/QColor>
#include <QtGui/QIcon>
#include <QtGui/QImage>
#include <QtGui/QPainterPath>
#include <QtGui/QPixmap>

// Unites the brush interface and both dynamics facets in one object, so a facet pointer is valid
// just as long as the brush itself. It holds a QPixmap, so a QGuiApplication must exist before a
// brush is made.
class TestBrush : public IBrush, public IBrushShapeDynamics, public IBrushColorDynamics
{
public:
    explicit TestBrush(const QString& typeID) : typeID(typeID) {}
    ~TestBrush() override = default;

    // Virtual, so that cloning through a TestBrush pointer keeps the real kind. The copy is a new
    // object that the caller must take charge of; CloneBrush passes it to Keep.
    virtual TestBrush* Clone() const { return new TestBrush(*this); }

    bool GetFlipX() const override { return false; }
    bool GetFlipY() const override { return false; }
    double GetAngle() const override { return 0; }
    double GetHardness() const override { return 100; }
    const QIcon& GetIcon(const QColor&) const override { return icon; }
    const QPixmap& GetPixmap(const QColor&) const override { return pixmap; }
    const QString& GetName() const override { return name; }
    const QImage& GetImage() const override { return image; }
    QSize GetBoundingSize() const override { return QSize(size, size); }
    double GetRoundness() const override { return 100; }
    const QPainterPath& GetShape() const override { return shape; }
    int GetSize() const override { return size; }
    double GetSpacing() const override { return 25; }
    const QString& GetTypeID() const override { return typeID; }
    bool SupportsHardness() const override { return true; }
    bool SupportsResize() const override { return true; }
    void SetAngle(double) override {}
    void SetFlipX(bool) override {}
    void SetFlipY(bool) override {}
    void SetSize(int value) override { size = value; }
    void SetHardness(double) override {}
    void SetName(const QString& value) override { name = value; }
    void SetRoundness(double) override {}
    void SetSpacing(double) override {}
    bool GetUseAirbrush() const override { return false; }
    void SetUseAirbrush(bool) override {}
    void SetAirbrushIntensity(double) override {}
    double GetAirbrushIntensity() const override { return 0; }
    // Only the name is stored, as UTF-8 without a length. An empty name writes 0 bytes and still
    // counts as success, while a device error gives -1 and so false.
    bool Serialize(QIODevice* device) const override { return device->write(name.toUtf8()) >= 0; }
    bool Deserialize(QIODevice* device) override
    {
        // Takes everything up to the end of the device as the name, so nothing else may follow it
        // there. Size and colour steps keep their values.
        name = QString::fromUtf8(device->readAll());
        return true;
    }
    bool GetUseRoundness() const override { return false; }
    void SetUseRoundness(bool) override {}

    bool GetUseSizeDynamics() const override { return false; }
    void SetUseSizeDynamics(bool) override {}
    int GetSizeDynamicsSteps() const override { return 0; }
    double GetSizeDynamicsMinSize() const override { return 100; }
    // There is no size dynamics, so every step has the full size and the unchanged image.
    int GetSizeAtStep(int) const override { return size; }
    QImage GetImageAtStep(int) const override { return image; }
    void SetSizeDynamicsSteps(int) override {}
    void SetSizeDynamicsMinSize(double) override {}

    bool GetUseColorDynamics() const override { return false; }
    void SetUseColorDynamics(bool) override {}
    int GetColorDynamicsSteps() const override { return colorSteps; }
    // Negative counts become 0: -3 is stored as 0, 5 stays 5.
    void SetColorDynamicsSteps(int steps) override { colorSteps = qMax(0, steps); }

protected:
    // Protected rather than private because TestPixmapBrush::SetImage assigns it.
    QImage image;

private:
    QString typeID;
    QString name;
    QIcon icon;
    QPixmap pixmap;
    QPainterPath shape;
    int size = 10;
    int colorSteps = 0;
};

class TestPixmapBrush : public TestBrush, public IPixmapBrush
{
public:
    TestPixmapBrush() : TestBrush(QStringLiteral(TEST_PIXMAP_BRUSH)) {}

    // Without this override a clone would be a plain TestBrush, and ToPixmapBrush would return
    // null for it.
    TestBrush* Clone() const override { return new TestPixmapBrush(*this); }
    void SetImage(const QImage& picture) override
    {
        image = picture;
        // The longer side becomes the size, so a 30 by 12 picture gives 30 and a bounding size of
        // 30 by 30. A null image gives 0.
        SetSize(qMax(picture.width(), picture.height()));
    }
};

class TestBrushFactory : public VNPlugin, public IBrushFactory
{
    Q_OBJECT
public:
    ~TestBrushFactory() override
    {
        // Brushes that callers never released are deleted here, so no brush pointer may be used
        // after the factory is gone. Deleting through TestBrush, whose destructor is virtual, also
        // destroys a TestPixmapBrush completely.
        for (IBrush* brush : live)
            delete static_cast<TestBrush*>(brush);
    }

    QString GetName() override { return QStringLiteral("Test brushes"); }
    int GetVersion() override { return 1; }
    QString GetUID() override { return QStringLiteral(TEST_BRUSHFACTORY_UID); }

    QSet<QString> GetBrushTypes() override
    {
        return {QStringLiteral(TEST_ROUND_BRUSH), QStringLiteral(TEST_PIXMAP_BRUSH)};
    }
    IBrush* CreateBrush(const QString& typeID) override
    {
        if (typeID == QLatin1String(TEST_ROUND_BRUSH))
            return Keep(new TestBrush(typeID));
        if (typeID == QLatin1String(TEST_PIXMAP_BRUSH))
            return Keep(new TestPixmapBrush);
        // An unknown type id is answered with null, and nothing is recorded.
        return nullptr;
    }
    IBrush* CloneBrush(const IBrush* brush) override
    {
        // The cast gives null for a null brush and for one that is not a TestBrush, and the clone
        // is then null too.
        const auto* known = dynamic_cast<const TestBrush*>(brush);
        return known ? Keep(known->Clone()) : nullptr;
    }
    bool ReleaseBrush(IBrush* brush) override
    {
        // The set decides whether the brush belongs to this factory. Null, a foreign brush or a
        // second release finds no entry and returns false before the pointer is touched.
        if (!live.remove(brush))
            return false;
        delete static_cast<TestBrush*>(brush);
        return true;
    }
    // The facets are not related to IBrush by inheritance here, so a dynamic cast has to look
    // across the whole object. A round brush gives null for the pixmap facet; no conversion
    // creates an object or passes on ownership.
    IPixmapBrush* ToPixmapBrush(IBrush* brush) override { return dynamic_cast<IPixmapBrush*>(brush); }
    IBrushShapeDynamics* ToShapeDynamics(IBrush* brush) override { return dynamic_cast<IBrushShapeDynamics*>(brush); }
    IBrushColorDynamics* ToColorDynamics(IBrush* brush) override { return dynamic_cast<IBrushColorDynamics*>(brush); }

private:
    // Every brush handed out must pass through here, because ReleaseBrush refuses one that is not
    // in the set.
    IBrush* Keep(TestBrush* brush)
    {
        live.insert(brush);
        return brush;
    }

    QSet<IBrush*> live;
};

class TestBrushTool : public VNBrushPlugin
{
    Q_OBJECT
public:
    QString GetName() override { return QStringLiteral("Test brush tool"); }
    int GetVersion() override { return 1; }
    QString GetUID() override { return QStringLiteral(TEST_BRUSHTOOL_UID); }

    QPixmap GetIcon() override
    {
        QPixmap icon(16, 16);
        // A new QPixmap has undefined contents until it is filled.
        icon.fill(Qt::red);
        return icon;
    }
    // The dynamic property lets a caller read the result through QObject without knowing this
    // class. A straight line from (0,0) to (3,4) stores 5, and each stroke replaces the value
    // before.
    void StrokePath(const QPainterPath& path) override { setProperty("strokedLength", path.length()); }
};
