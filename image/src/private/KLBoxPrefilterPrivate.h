#pragma once
// The box passes that blur a copy of the source before it is shrunk: each line
// (a row for a horizontal pass, a column for a vertical one) is read whole and
// every pixel becomes the truncated mean of the window of 2r + 1 pixels around
// it, the line's end pixels repeated where the window leaves it.

#include "KLImage"

namespace KLBoxPrefilterPrivate
{
void HorizontalPass(KLImage<KLRGBA32i, 128, 128>& image, int radius);
void VerticalPass(KLImage<KLRGBA32i, 128, 128>& image, int radius);
} // namespace KLBoxPrefilterPrivate
