/*
 * Joins the general brush interface with the size and colour dynamics in one QObject, so that a
 * brush can be cast to any of the three. A kind derives from it, passes its own BrushPrivate
 * subclass to the protected constructor and adds its id. Pictures and the outline are returned by
 * reference from caches, which are rebuilt on the first read after a change.
 */
#pragma once
// The public side that the three brush kinds share: a QObject with the brush
// interfaces, each operation forwarded to the kind's private part.

#include "BrushInterfaces.h"

#include <memory>

class BrushPrivate;

class BrushBase : public QObject, public IBrush, public IBrushShapeDynamics, public IBrushColorDynamics
{
    Q_OBJECT
    Q_INTERFACES(IBrush IBrushShapeDynamics IBrushColorDynamics)
public:
    // Defined in the source file, because deleting d needs the complete BrushPrivate, which is
    // only declared here.
    ~BrushBase() override;

    bool GetFlipX() const override;
    bool GetFlipY() const override;
    double GetAngle() const override;
    double GetHardness() const override;
    const QIcon& GetIcon(const QColor& color) const override;
    const QPixmap& GetPixmap(const QColor& color) const override;
    const QString& GetName() const override;
    // The reference stays tied to this brush: it dies with it, and its content changes when a
    // setter is followed by another read.
    const QImage& GetImage() const override;
    QSize GetBoundingSize() const override;
    double GetRoundness() const override;
    const QPainterPath& GetShape() const override;
    int GetSize() const override;
    double GetSpacing() const override;
    bool SupportsHardness() const override;
    bool SupportsResize() const override;
    void SetAngle(double angle) override;
    void SetFlipX(bool flip) override;
    void SetFlipY(bool flip) override;
    void SetSize(int size) override;
    void SetHardness(double hardness) override;
    void SetName(const QString& name) override;
    void SetRoundness(double roundness) override;
    void SetSpacing(double spacing) override;
    bool GetUseAirbrush() const override;
    void SetUseAirbrush(bool use) override;
    void SetAirbrushIntensity(double intensity) override;
    double GetAirbrushIntensity() const override;
    bool Serialize(QIODevice* device) const override;
    bool Deserialize(QIODevice* device) override;
    bool GetUseRoundness() const override;
    void SetUseRoundness(bool use) override;

    bool GetUseSizeDynamics() const override;
    void SetUseSizeDynamics(bool use) override;
    int GetSizeDynamicsSteps() const override;
    double GetSizeDynamicsMinSize() const override;
    int GetSizeAtStep(int step) const override;
    // Returned by value, since a step's picture is mostly drawn for the call and not kept in a
    // cache.
    QImage GetImageAtStep(int step) const override;
    void SetSizeDynamicsSteps(int steps) override;
    void SetSizeDynamicsMinSize(double percent) override;

    bool GetUseColorDynamics() const override;
    void SetUseColorDynamics(bool use) override;
    int GetColorDynamicsSteps() const override;
    void SetColorDynamicsSteps(int steps) override;

protected:
    // Takes the private part.
    explicit BrushBase(BrushPrivate* d);

    // Must not be null, as the forwarding methods use it unchecked. Its type is the base class, so
    // a kind casts it back to reach its own members.
    std::unique_ptr<BrushPrivate> d;
};
