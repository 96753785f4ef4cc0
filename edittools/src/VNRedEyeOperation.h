#pragma once
// The pixel work of the red-eye correction, run behind a progress dialog
// without a cancel button: inside a rectangle of a copy of the layer, every
// pixel whose red is strong against its green and blue gets a red made of
// them. With a selection the corrected copy is laid onto the layer through
// the selection's strength. One progress step per tile corrected and per
// row blended.

#include "KLImage"
#include "KLOperationProgress.h"

#include <QtCore/QPoint>
#include <QtCore/QRect>

class VNRedEyeOperation : public KLOperationProgress
{
    Q_OBJECT
public:
    using Image = KLImage<KLRGBA32i, 128, 128>;

    // rect is in layer coordinates; selectionOffset places the selection
    // mask (empty: no selection) relative to the layer.
    VNRedEyeOperation(double intensity, const Image& layerImage, const Image& selectionMask, const QRect& rect,
                      const QPoint& selectionOffset, QWidget* parent);
    ~VNRedEyeOperation() override;

    void Process() override;

    // The layer image as corrected so far.
    const Image& GetImage() const { return layerImage; }

    // One pixel: when R / (B / 2 + G) exceeds the intensity, R becomes
    // G + B / 2 (integer halving), saturated at 255.
    static void CorrectPixel(KLRGBA32i& pixel, double intensity);
    // Corrects image over rect (clipped to it) tile by tile in place, tile
    // rows top to bottom; step is called after each tile with its number.
    template <class Step>
    static void CorrectTiles(Image& image, const QRect& rect, double intensity, Step step);
    // The number of 128 x 128 tiles that rect (clipped to the image) touches.
    static int CountTiles(const Image& image, const QRect& rect);

private:
    Q_DISABLE_COPY(VNRedEyeOperation)
    static QRect TileSpan(const Image& image, const QRect& rect);

    double intensity;
    Image layerImage;
    Image selectionMask;
    QRect rect;
    QPoint selectionOffset;
};

template <class Step>
void VNRedEyeOperation::CorrectTiles(Image& image, const QRect& rect, double intensity, Step step)
{
    const QRect area = rect & image.GetRect();
    const QRect span = TileSpan(image, rect);
    int done = 0;
    for (int ty = span.top(); ty <= span.bottom(); ++ty)
    {
        for (int tx = span.left(); tx <= span.right(); ++tx)
        {
            Image::Tile* slot = image.GetTile(quint32(tx), quint32(ty));
            const QRect inside = area & QRect(tx * 128, ty * 128, 128, 128);
            if (slot && !inside.isEmpty())
            {
                // Detaching copies a shared tile before it is written.
                KLTileWriteLock lock(slot->data());
                auto* pixels = reinterpret_cast<KLRGBA32i*>(lock.Data());
                for (int y = inside.top(); y <= inside.bottom(); ++y)
                {
                    KLRGBA32i* line = pixels + (y - ty * 128) * 128;
                    for (int x = inside.left(); x <= inside.right(); ++x)
                        CorrectPixel(line[x - tx * 128], intensity);
                }
            }
            step(++done);
        }
    }
}
