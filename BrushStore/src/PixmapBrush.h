#pragma once
// A brush whose tip is a picture turned into an opacity mask, drawn at the
// brush's size and tinted in the painting colour. Made by the brush factory
// only.

#include "BrushBase.h"

class PixmapBrushPrivate;

class PixmapBrush : public BrushBase, public IPixmapBrush
{
    Q_OBJECT
    Q_INTERFACES(IPixmapBrush)
public:
    PixmapBrush();
    // Copies the settings and shares the tip picture.
    PixmapBrush(const PixmapBrush& other);
    ~PixmapBrush() override;

    static const QString& KindId();
    const QString& GetTypeID() const override;
    void SetImage(const QImage& image) override;

    // The tip picture and its aspect ratio.
    QImage GetTip() const;
    double GetAspectRatio() const;

private:
    PixmapBrushPrivate& Private() const;
};
