#pragma once
// The round brush's private part: an elliptical tip whose opacity falls off
// from the centre to an edge alpha given by the hardness.

#include "BrushPrivate.h"

class RoundBrushPrivate : public BrushPrivate
{
public:
    RoundBrushPrivate();
    RoundBrushPrivate(const RoundBrushPrivate& other) = default;
    ~RoundBrushPrivate() override;

    bool SupportsHardness() const override;
    bool Serialize(QIODevice* device) const override;
    bool Deserialize(QIODevice* device) override;
    QImage MakeImage(int size, const QColor& color) const override;
    QPainterPath MakeShape(int size) const override;

protected:
    // A pixmap brush's part starts from the round settings under its own name.
    explicit RoundBrushPrivate(const QString& name);
};

namespace RoundBrushTip
{
// The ellipse of width size and height roundness percent of it (at least 1),
// turned and mirrored by the brush.
QPainterPath MakeEllipse(const BrushPrivate& brush, int size);
// An image that holds the outline for a drawn size, filled with the brush.
QImage PaintOutline(const QPainterPath& outline, int drawnSize, const QBrush& fill);
} // namespace RoundBrushTip
