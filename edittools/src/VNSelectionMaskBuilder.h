#pragma once
// Turns a selection outline into a selection mask in small counted steps, so
// that a worker can report progress after each and stop between two: first
// the path is filled into the mask one 128 x 128 tile per step (a row of tiles
// is rasterised once, at its first tile), then, with a
// feather radius, the alpha is softened by three cycles of a horizontal and a
// vertical box blur, one row or one column per step. Three box blurs in a row
// approximate a Gaussian blur of the edge.

#include "KLImage"

#include <QtGui/QImage>
#include <QtGui/QPainterPath>

#include <memory>

class VNSelectionBlurPass;

class VNSelectionMaskBuilder
{
public:
    using Mask = KLImage<KLRGBA32i, 128, 128>;

    // The mask is made and zero-filled by the caller and stays its own; the
    // path is in the mask's pixel coordinates; a radius of 0 means no blur.
    VNSelectionMaskBuilder(Mask* mask, const QPainterPath& path, int radius);
    ~VNSelectionMaskBuilder();
    VNSelectionMaskBuilder(const VNSelectionMaskBuilder&) = delete;
    VNSelectionMaskBuilder& operator=(const VNSelectionMaskBuilder&) = delete;

    // Tiles across x tiles down, plus 3 x (rows + columns) with a radius.
    int GetStepCount() const;
    // The next step; as many calls as the step count complete the mask.
    void Step();

private:
    void FillTile();
    void BlurLine();

    Mask* m_mask;
    QPainterPath m_path;
    // The path filled into the whole tile row once, at its first tile; each
    // step of the row copies its tile out of it.
    QImage m_strip;
    int m_radius;
    unsigned m_fillX = 0;
    unsigned m_fillY = 0;
    int m_phase = 0;
    int m_stepInCycle = 0;
    int m_rows;
    int m_columns;
    std::unique_ptr<VNSelectionBlurPass> m_horizontal;
    std::unique_ptr<VNSelectionBlurPass> m_vertical;
};
