#include "KLSelectionMaskHelper.h"

#include "KLMaskScan.h"

QRect KLSelectionMaskHelper::GetSelectionBoundRect(const KLImage<KLRGBA32i, 128, 128>& mask)
{
    QRect bounds;
    ScanMaskAlpha(mask, [&](int x, int y, quint8 alpha) {
        if (alpha != 0)
            bounds |= QRect(x, y, 1, 1);
        return false;
    });
    return bounds;
}
