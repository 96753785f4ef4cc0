#pragma once
// Support for the adjustments tests: the tile store and the adjustment
// registry for one test, pixels read and written by hand, the stored forms
// built by hand, and triggers that record when they fire (shared with the
// filter tests in ImageOperationTestSupport.h).

#include "KLBrightnessContrastWidget.h"
#include "ImageOperationTestSupport.h"
#include "KLImage"
#include "KLTileManager.h"
#include "KLToneTransformations.h"
#include "VNAdjustmentManager.h"
#include "VNTrigger.h"

#include <QtCore/QDataStream>
#include <QtCore/QMutex>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

namespace AdjustmentsTest
{
using Image = KLImage<KLRGBA32i, 128, 128>;

using ImageOperationTest::Fixture;
using ImageOperationTest::Filled;
using ImageOperationTest::PixelAt;
using ImageOperationTest::Pixels;

// Every pixel gets its own colour from its position.
inline Image Pattern(int width, int height)
{
    Image image{unsigned(width), unsigned(height)};
    QVector<quint32> row(width);
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
            row[x] = 0xFF000000u | quint32(x * 7 % 256) << 16 | quint32(y * 5 % 256) << 8 | quint32((x + y) % 256);
        image.SetRow(quint32(y), 0, reinterpret_cast<const KLRGBA32i*>(row.constData()), size_t(width) * 4);
    }
    return image;
}

inline quint32 ByHand(quint32 word, int brightness, int contrast)
{
    KLRGBA32i pixel(word);
    KLBrightnessContrastTransformation(brightness, contrast)(pixel);
    return pixel.argb;
}

inline QByteArray Record(int brightness, int contrast)
{
    QByteArray bytes("VNBrightnessContrast 1.00000");
    QDataStream stream(&bytes, QIODevice::Append);
    stream.setVersion(QDataStream::Qt_5_5);
    stream << qint32(brightness) << qint32(contrast);
    return bytes;
}

using ImageOperationTest::Block;
using ImageOperationTest::Journal;
using ImageOperationTest::RecordingTrigger;
} // namespace AdjustmentsTest
