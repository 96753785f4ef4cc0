// The placement of a rotated image inside the margins of its canvas.
#include "KLBatchOutputSettings.h"

#include <QtCore/QPointF>

#include <cmath>
#include <limits>

namespace
{
// The image's size before rotation whose rotated form, centred, touches the box
// of the area's aspect ratio along its diagonals.
QSizeF PlacementAtFreeAngle(double ratio, double areaWidth, double areaHeight, int angle)
{
    // The largest box of the given ratio inside the area. An area of 100 x 100 with ratio 2 gives
    // 100 x 50.
    double boxWidth;
    double boxHeight;
    if (areaHeight >= areaWidth / ratio)
    {
        boxWidth = areaWidth;
        boxHeight = areaWidth / ratio;
    }
    else
    {
        boxWidth = areaHeight * ratio;
        boxHeight = areaHeight;
    }
    const double x2 = boxWidth / 2.0;
    const double y2 = boxHeight / 2.0;
    QTransform rotation;
    rotation.rotate(angle);
    // Two half diagonals are enough, because the other two corners lie opposite them and the box
    // is symmetric about its centre.
    const QPointF directions[2] = {rotation.map(QPointF(x2, y2)), rotation.map(QPointF(x2, -y2))};
    double nearest = std::numeric_limits<double>::max();
    for (const QPointF& direction : directions)
    {
        const double dx = direction.x();
        const double dy = direction.y();
        // Cuts the line through the centre with the top and bottom sides. A line parallel to them
        // has no cut, and a cut beyond the end of a side does not count.
        for (const double y : {y2, -y2})
        {
            if (dy == 0.0)
                continue;
            const double x = dx * y / dy;
            if (x >= -x2 && x <= x2)
                nearest = std::min(nearest, std::hypot(x, y));
        }
        // The same for the left and right sides; the nearest cut of both diagonals limits the
        // size.
        for (const double x : {x2, -x2})
        {
            if (dx == 0.0)
                continue;
            const double y = dy * x / dx;
            if (y >= -y2 && y <= y2)
                nearest = std::min(nearest, std::hypot(x, y));
        }
    }
    // The nearest cut is half the image's diagonal, and the diagonal is height * sqrt(ratio² + 1).
    // For a 100 x 100 area, ratio 1 and 45 degrees, nearest is 50 and the height about 70.7.
    const double height = 2.0 * nearest / std::sqrt(ratio * ratio + 1.0);
    return QSizeF(height * ratio, height);
}

// A rounded size component, or -1 when it does not fit an int.
int PlacementRound(double value)
{
    const double rounded = value + 0.5;
    // The negated test also rejects NaN. The upper bound must be checked before the cast, since
    // converting a double that does not fit an int is undefined.
    if (!(rounded >= 0.0) || rounded >= double(std::numeric_limits<int>::max()))
        return -1;
    return int(rounded);
}
} // namespace

QTransform KLBatchOutputSettings::CalculateOutputTransformation(const QSize& size, int angle, const QMargins& margins,
                                                                QSize* placed)
{
    const int width = size.width();
    const int height = size.height();
    // An empty size is handed back unchanged with the identity, which also keeps the ratio below
    // from dividing by zero.
    if (width < 1 || height < 1)
    {
        if (placed)
            *placed = size;
        return QTransform();
    }
    // Summed in 64 bits so that two large margins cannot overflow an int.
    const qint64 horizontalMargins = qint64(margins.left()) + margins.right();
    const qint64 verticalMargins = qint64(margins.top()) + margins.bottom();
    // The margins leave no area. The size (-1, -1) tells the caller so, as the identity alone
    // would not.
    if (horizontalMargins >= width || verticalMargins >= height)
    {
        if (placed)
            *placed = QSize(-1, -1);
        return QTransform();
    }

    const double w = width;
    const double h = height;
    const double ratio = w / h;
    const double cx = w / 2.0;
    const double cy = h / 2.0;
    QTransform base;
    // QTransform applies the last call first: centre to the origin, rotate, then back.
    base.translate(cx, cy);
    base.rotate(angle);
    base.translate(-cx, -cy);

    // Widened before taking the absolute value, because the lowest int has no positive
    // counterpart.
    const qint64 turn = std::llabs(qint64(angle));
    const double areaWidth = w - double(horizontalMargins);
    const double areaHeight = h - double(verticalMargins);
    double fitWidth;
    double fitHeight;
    if (turn % 180 == 0)
    {
        // Fits the longer side first and falls back to the other. A 400 x 200 image with an area
        // of 400 x 100 starts at 400 x 200, is too high, and ends at 200 x 100.
        if (ratio >= 1.0)
        {
            fitWidth = areaWidth;
            fitHeight = areaWidth / ratio;
            if (fitHeight > areaHeight)
            {
                fitHeight = areaHeight;
                fitWidth = areaHeight * ratio;
            }
        }
        else
        {
            fitHeight = areaHeight;
            fitWidth = areaHeight * ratio;
            if (fitWidth > areaWidth)
            {
                fitWidth = areaWidth;
                fitHeight = areaWidth / ratio;
            }
        }
    }
    else if (turn % 90 == 0)
    {
        // A quarter turn swaps the sides; the result is not fitted a second time.
        if (ratio >= 1.0)
        {
            // The image's width now runs along the area's height: 400 x 200 without margins
            // becomes 200 x 100 before the turn.
            fitWidth = areaHeight;
            fitHeight = areaHeight / ratio;
        }
        else
        {
            fitHeight = areaWidth;
            fitWidth = areaWidth * ratio;
        }
    }
    else
    {
        const QSizeF fit = PlacementAtFreeAngle(ratio, areaWidth, areaHeight, angle);
        fitWidth = fit.width();
        fitHeight = fit.height();
    }

    const QSize result(PlacementRound(fitWidth), PlacementRound(fitHeight));
    if (result.width() < 0 || result.height() < 0)
    {
        if (placed)
            *placed = QSize(-1, -1);
        return QTransform();
    }
    if (placed)
        *placed = result;
    if (result == size)
        return base;

    // Taken from the unrounded fit, so rounding the reported size does not distort the drawing.
    // One factor serves both axes because the fit keeps the ratio.
    const double scale = fitWidth / w;
    // The centre of the area between the margins. Width 400 with a left margin of 100 and no right
    // margin gives 150 + 100 = 250.
    const double mx = (w - double(horizontalMargins)) / 2.0 + margins.left();
    const double my = (h - double(verticalMargins)) / 2.0 + margins.top();
    QTransform transform;
    // Read from the bottom up: the image's centre goes to the origin, is rotated and scaled there,
    // and then moves to the area's centre.
    transform.translate(cx, cy);
    transform.translate(mx - cx, my - cy);
    transform.scale(scale, scale);
    transform.rotate(angle);
    transform.translate(-cx, -cy);
    return transform;
}
