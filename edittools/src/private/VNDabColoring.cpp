/*
 * Works out the colours of a brush dab and applies them to its picture. Fill paints a brush
 * through the dab's existing alpha, with Anchor supplying the shift that lines a texture up with
 * the canvas; the other functions compute a single colour or recolour a whole texture. They share
 * no state, and each result depends on the arguments alone, except for the random colour.
 */
#include "VNDabColoring.h"

#include "KLStraightImage.h"

#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>

#include <algorithm>
#include <random>

namespace VNDabColoring
{
void Fill(QImage& dab, const QBrush& fill)
{
    if (dab.isNull())
        return;
    QPainter painter(&dab);
    painter.setPen(Qt::NoPen);
    // SourceIn multiplies the fill by the dab's alpha: clear pixels stay clear, and the alpha is
    // kept exactly only when the fill is opaque.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(dab.rect(), fill);
}

QTransform Anchor(const QPoint& topLeft)
{
    // For a dab at (30, 40) the canvas origin lies at (-30, -40) in the dab, so neighbouring dabs
    // continue one pattern.
    return QTransform::fromTranslate(-topLeft.x(), -topLeft.y());
}

QColor GradientColor(const QBrush& gradientBrush, int step, int steps)
{
    // Qt's empty gradient runs from black to white.
    const QGradientStops stops =
        gradientBrush.gradient() ? gradientBrush.gradient()->stops() : QLinearGradient().stops();
    if (stops.isEmpty())
        return QColor(Qt::black);
    const auto opaque = [](QColor c) {
        c.setAlpha(255);
        return c;
    };
    // Tested before the division below, so zero steps give the last colour instead of dividing by
    // zero.
    if (step >= steps)
        return opaque(stops.last().second);
    if (step <= 0)
        return opaque(stops.first().second);
    const double t = double(step) / steps;
    // Below the first stop the colour is the first stop's.
    QGradientStop lower(0.0, stops.first().second);
    QGradientStop upper(1.0, stops.last().second);
    // Leaves the last stop below t in lower and the first at or above it in upper. With black at 0
    // and white at 1, step 1 of 4 gives t = 0.25 and a grey of 0.25; past the last stop its colour
    // holds.
    for (const QGradientStop& stop : stops)
    {
        if (stop.first < t)
        {
            lower = stop;
            continue;
        }
        upper = stop;
        break;
    }
    const double span = upper.first - lower.first;
    const double f = span > 0 ? (t - lower.first) / span : 0.0;
    const auto mix = [f](double a, double b) { return std::clamp(a + (b - a) * f, 0.0, 1.0); };
    return QColor::fromRgbF(mix(lower.second.redF(), upper.second.redF()),
                            mix(lower.second.greenF(), upper.second.greenF()),
                            mix(lower.second.blueF(), upper.second.blueF()));
}

QColor RandomColor()
{
    std::random_device device;
    std::mt19937 engine(device());
    std::uniform_int_distribution<int> draw(0, 1000);
    // Separate statements fix the order of the draws, which function arguments would leave open.
    const double r = draw(engine) / 1000.0;
    const double g = draw(engine) / 1000.0;
    const double b = draw(engine) / 1000.0;
    return QColor::fromRgbF(r, g, b);
}

QImage Tint(const QImage& image, const QColor& color)
{
    QImage tinted = KLStraightImage(image);
    // A grey colour has hue -1, which fromHsl accepts, so the hue is not clamped; its saturation
    // of 0 turns the texture grey.
    const int hue = color.hslHue();
    const int saturation = std::clamp(color.hslSaturation(), 0, 255);
    for (int y = 0; y < tinted.height(); ++y)
        for (int x = 0; x < tinted.width(); ++x)
        {
            const QRgb p = tinted.pixel(x, y);
            // QColor(p) drops the alpha, hence qAlpha(p) in the next step.
            const int lightness = std::clamp(QColor(p).lightness(), 0, 255);
            QColor c = QColor::fromHsl(hue, saturation, lightness, qAlpha(p));
            tinted.setPixel(x, y, c.rgba());
        }
    return tinted;
}
} // namespace VNDabColoring
