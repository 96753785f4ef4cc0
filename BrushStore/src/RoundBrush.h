#pragma once
// The basic brush: an elliptical tip fading from the centre to an edge alpha
// set by the hardness. Made, copied and destroyed by the brush factory only.

#include "BrushBase.h"

class RoundBrushPrivate;

class RoundBrush : public BrushBase
{
    Q_OBJECT
public:
    RoundBrush();
    // Copies the settings; the caches are rebuilt.
    RoundBrush(const RoundBrush& other);
    ~RoundBrush() override;

    static const QString& KindId();
    const QString& GetTypeID() const override;

private:
    const RoundBrushPrivate& Private() const;
};
