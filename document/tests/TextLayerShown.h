#pragma once
// What a text layer shows, its place, pixels and transformation, for tests
// that change text layers: the text drawn again from its parameters (as
// opening its file and a restyle draw it), a turned text to start from, the
// middle of its coverage, its size, and how two states differ.

#include "CompositeProbe.h"

#include "KLDocumentInterface.h"
#include "KLDocumentLockers.h"
#include "KLImageHelper.h"

#include <QtCore/QByteArray>
#include <QtCore/QLineF>
#include <QtCore/QPointF>
#include <QtCore/QRect>
#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtGui/QBrush>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QMatrix4x4>
#include <QtGui/QTransform>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace TextLayerShown
{
struct Shown
{
    QRect place;
    KLDocumentInterface::Image pixels;
    QMatrix4x4 transformation;
};

inline Shown Of(KLDocumentInterface* document, uint index)
{
    KLDocumentLayerLockerForRead locker(document, index);
    const KLDocumentInterface::Image* image = static_cast<const KLDocumentInterface*>(document)->GetLayerImage(index);
    return {document->GetLayerOffset(index), image ? image->Clone() : KLDocumentInterface::Image(),
            document->GetTextLayerTransformation(index)};
}

inline bool Same(const Shown& a, const Shown& b)
{
    return a.place == b.place && a.transformation == b.transformation && CompositeProbe::Same(a.pixels, b.pixels);
}

inline void DrawAgain(KLDocumentInterface* document, uint index)
{
    KLImageHelper helper;
    helper.InitHelper(document, index);
    helper.SetRenderMode(document->GetTextLayerRenderMode(index));
    QTransform used;
    helper.drawImage(document, index, QTransform(), used, false, false);
}

// Gives the text layer at index "Varnex Qy" in blue DejaVu Sans of 28 points,
// drawn in render mode 2 through transformation.
inline void SetText(KLDocumentInterface* document, uint index, const QTransform& transformation)
{
    document->SetLayerFont(index, QFont(QStringLiteral("DejaVu Sans"), 28));
    document->SetLayerBrush(index, QBrush(QColor(30, 90, 200), Qt::SolidPattern));
    document->SetLayerText(index, QStringLiteral("Varnex Qy"));
    document->SetTextLayerRenderMode(index, 2);
    document->SetTextLayerTransformation(index, QMatrix4x4(transformation));
    DrawAgain(document, index);
}

// The middle of the text's coverage in document coordinates: the centres of
// its pixels weighted by their alpha.
inline QPointF Middle(const Shown& shown)
{
    double sum = 0.0;
    QPointF weighted;
    for (int y = 0; y < shown.pixels.GetHeight(); ++y)
    {
        for (int x = 0; x < shown.pixels.GetWidth(); ++x)
        {
            const double alpha = double(shown.pixels.GetColor(x, y).argb >> 24);
            sum += alpha;
            weighted += alpha * QPointF(x + 0.5, y + 0.5);
        }
    }
    return sum > 0.0 ? weighted / sum + QPointF(shown.place.topLeft()) : QPointF();
}

// Whether the middle of what is shown lies where change puts the middle of
// what was shown before, told as a failure message when it does not. Drawn
// at a fraction of a pixel, a text loses the part of its edge pixels that
// falls before its picture's first pixel, which moves its middle by less
// than half a pixel.
inline QByteArray Misplaced(const Shown& before, const QTransform& change, const Shown& shown)
{
    const QPointF middle = Middle(shown);
    const QPointF expected = change.map(Middle(before));
    if (QLineF(middle, expected).length() < 0.5)
        return QByteArray();
    return QStringLiteral("the text's middle at (%1, %2), the change puts it at (%3, %4)")
        .arg(middle.x())
        .arg(middle.y())
        .arg(expected.x())
        .arg(expected.y())
        .toUtf8();
}

// Whether what is shown is as large as change makes what was shown before,
// within the pixel its edges may gain or lose on each side; told as a
// failure message when it is not.
inline QByteArray Missized(const Shown& before, const QTransform& change, const Shown& shown)
{
    const QSizeF expected = change.mapRect(QRectF(before.place)).size();
    if (std::abs(shown.place.width() - expected.width()) <= 2.0 &&
        std::abs(shown.place.height() - expected.height()) <= 2.0)
        return QByteArray();
    return QStringLiteral("the text is %1 x %2, the change makes it %3 x %4")
        .arg(shown.place.width())
        .arg(shown.place.height())
        .arg(expected.width())
        .arg(expected.height())
        .toUtf8();
}

// a and b, named by what, with the count of their pixels that differ and
// the largest difference of their alpha.
inline QByteArray Difference(const char* what, const Shown& a, const Shown& b)
{
    int differing = 0;
    int largest = 0;
    if (a.pixels.GetSize() == b.pixels.GetSize())
    {
        for (int y = 0; y < a.pixels.GetHeight(); ++y)
        {
            for (int x = 0; x < a.pixels.GetWidth(); ++x)
            {
                const quint32 p = a.pixels.GetColor(x, y).argb;
                const quint32 q = b.pixels.GetColor(x, y).argb;
                if (p == q)
                    continue;
                ++differing;
                largest = std::max(largest, std::abs(int(p >> 24) - int(q >> 24)));
            }
        }
    }
    return QStringLiteral("%1: (%2, %3) %4 x %5 against (%6, %7) %8 x %9, %10 pixels differ by up to %11%12")
        .arg(QLatin1String(what))
        .arg(a.place.x())
        .arg(a.place.y())
        .arg(a.place.width())
        .arg(a.place.height())
        .arg(b.place.x())
        .arg(b.place.y())
        .arg(b.place.width())
        .arg(b.place.height())
        .arg(differing)
        .arg(largest)
        .arg(a.transformation == b.transformation ? QString() : QStringLiteral(", transformations differ"))
        .toUtf8();
}
} // namespace TextLayerShown
