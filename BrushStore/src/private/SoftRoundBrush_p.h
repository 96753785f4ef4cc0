#pragma once
// The soft round brush's private part: the round brush's outline, with a tip
// drawn larger than the size below full hardness and a four-stop fall-off.

#include "BrushPrivate.h"

class SoftRoundBrushPrivate : public BrushPrivate
{
public:
    SoftRoundBrushPrivate();
    SoftRoundBrushPrivate(const SoftRoundBrushPrivate& other) = default;
    ~SoftRoundBrushPrivate() override;

    bool SupportsHardness() const override;
    bool Serialize(QIODevice* device) const override;
    bool Deserialize(QIODevice* device) override;
    QImage MakeImage(int size, const QColor& color) const override;
    QPainterPath MakeShape(int size) const override;

    // The size the tip is drawn at for a brush size: up to 1.43 times the
    // size at hardness 0.
    int DrawnSize(int size) const;
};
