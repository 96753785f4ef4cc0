#pragma once
// A round brush whose tip is drawn larger than its size below full hardness,
// with a gentler four-stop fall-off. Made by the brush factory only.

#include "BrushBase.h"

class SoftRoundBrushPrivate;

class SoftRoundBrush : public BrushBase
{
    Q_OBJECT
public:
    SoftRoundBrush();
    // Copies the settings; the caches are rebuilt.
    SoftRoundBrush(const SoftRoundBrush& other);
    ~SoftRoundBrush() override;

    static const QString& KindId();
    const QString& GetTypeID() const override;

private:
    const SoftRoundBrushPrivate& Private() const;
};
