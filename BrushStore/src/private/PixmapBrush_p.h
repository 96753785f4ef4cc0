#pragma once
// The pixmap brush's private part: the round settings with a tip made from a
// picture (black with the opacity in alpha, at most 300 by 300 pixels) and
// the picture's aspect ratio.

#include "RoundBrush_p.h"

#include "KLSharedImage.h"

class PixmapBrushPrivate : public RoundBrushPrivate
{
public:
    PixmapBrushPrivate();
    // Shares the other's tip picture under a lock of its own.
    PixmapBrushPrivate(const PixmapBrushPrivate& other);
    ~PixmapBrushPrivate() override;

    bool SupportsHardness() const override;
    bool Serialize(QIODevice* device) const override;
    bool Deserialize(QIODevice* device) override;
    QImage MakeImage(int size, const QColor& color) const override;
    QPainterPath MakeShape(int size) const override;

    // Makes the tip from the picture; an empty picture changes nothing.
    void SetImage(const QImage& picture);

    // Largest side of a tip picture.
    static constexpr int TipLimit = 300;
    // Largest side of a picture a record may declare.
    static constexpr int RecordPictureLimit = 2500;

    // The tip picture, read under its lock.
    QImage GetTip() const;
    double aspectRatio = 1.0;

private:
    // The tip's size at a brush size: width and height before turning.
    QSizeF TipSize(int size) const;

    mutable KLSharedImage<QImage> m_tip;
};
