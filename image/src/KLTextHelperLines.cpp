// The cheap lines that stand for the text when placing the cursor: one point
// per character boundary along the top (hit-testing) and along the bottom of
// the glyphs (underline), and the cursor bar.
#include "KLTextHelper.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QVector2D>

#include <algorithm>

namespace {

QPainterPath Polyline(const QVector<int>& xs, int y)
{
    QPainterPath path;
    path.moveTo(xs.first(), y);
    for (int i = 1; i < xs.size(); ++i)
        path.lineTo(xs.at(i), y);
    return path;
}

// The tight box of the glyphs' ink, moved to start at (0, 0).
QRect TightBox(const QFontMetrics& metrics, const QString& text)
{
    const QRect box = metrics.tightBoundingRect(text);
    return box.translated(-box.topLeft());
}

} // namespace

// Each boundary is measured as the width of its own prefix, so it matches how
// the prefix alone would be laid out (kerning and shaping included). That
// costs a shaping of every prefix, which grows with the square of the text's
// length; the boundaries of the prefixes a keystroke left alone are taken
// from the last measuring of the same font instead.
QVector<int> KLTextHelper::CharBoundaries() const
{
    const QFontMetrics metrics(m_font);
    int kept = 0;
    if (m_measuredFont == m_font)
    {
        const int common = std::min(m_text.size(), m_measuredText.size());
        while (kept < common && m_text.at(kept) == m_measuredText.at(kept))
            ++kept;
    }
    QVector<int> xs(m_text.size() + 1);
    xs[0] = 0;
    for (int i = 1; i <= kept; ++i)
        xs[i] = m_measuredBoundaries.at(i);
    for (int i = kept + 1; i <= m_text.size(); ++i)
        xs[i] = metrics.horizontalAdvance(m_text.left(i));
    m_measuredText = m_text;
    m_measuredFont = m_font;
    m_measuredBoundaries = xs;
    return xs;
}

QPainterPath KLTextHelper::GetUpperLine(const QPoint& point) const
{
    return Polyline(CharBoundaries(), 0).translated(point);
}

QPainterPath KLTextHelper::GetUpperLine(const QPoint& point, const QRect& frame) const
{
    QPainterPath line = GetUpperLine(QPoint());
    if (m_style == 1) {
        const QRectF bounds = line.boundingRect();
        WaveInFrame(line, frame);
        const QRect united = frame.united(bounds.toRect());
        const QSizeF text = DivisibleTextSize();
        const double across = bounds.width() != 0 ? united.width() : 1.0;
        const double down = bounds.height() != 0 ? united.height() : 1.0;
        Distortion(line, 3, float(text.width() / 2), float(text.height() / 2),
                   float(frame.width() / across * m_hDistortion / 100.0),
                   float(frame.height() / down * m_vDistortion / 100.0),
                   QPointF((united.left() + united.right()) / 2, (united.top() + united.bottom()) / 2));
    }
    line.translate(point);
    return line;
}

QPainterPath KLTextHelper::GetUnderLine(const QPoint&, unsigned, unsigned) const
{
    return Polyline(CharBoundaries(), TightBox(QFontMetrics(m_font), m_text).bottom());
}

QPainterPath KLTextHelper::GetUnderLine(const QPoint& point, unsigned first, unsigned second,
                                        const QRect& frame) const
{
    QPainterPath line = GetUnderLine(point, first, second);
    if (m_style == 1) {
        const QRectF bounds = line.boundingRect();
        WaveInFrame(line, frame);
        DistortAsText(line, bounds, 1.0);
    }
    return line;
}

QPainterPath KLTextHelper::GetCharPath(const QPoint& point)
{
    if (m_textPathStale)
        CreateTextPath();
    return GetUpperLine(point, m_textRect.toRect());
}

int KLTextHelper::FindSelectedChar(const QPoint& origin, const QPoint& target)
{
    const QPainterPath line = GetCharPath(origin);
    int nearest = -1;
    float nearestDistance = 0.0f;
    for (int i = 0; i < line.elementCount(); ++i) {
        const float distance = QVector2D(QPointF(target) - QPointF(line.elementAt(i))).length();
        if (nearest < 0 || distance < nearestDistance) {
            nearest = i;
            nearestDistance = distance;
        }
    }
    return nearest;
}

QPainterPath KLTextHelper::GetVerticalAndUnderLine(const QPoint&, unsigned position, unsigned) const
{
    const QFontMetrics metrics(m_font);
    const int x = position == 0 ? 0 : metrics.horizontalAdvance(m_text.left(int(position)));
    QRect box = TightBox(metrics, m_text);
    // Without ink (an empty text, or only spaces) the bar takes the height of
    // typical letters so the cursor stays visible.
    if (m_text.isEmpty() || box.right() < box.left() || box.bottom() < box.top())
        box = TightBox(metrics, QStringLiteral("qf"));
    QPainterPath path;
    path.moveTo(x, box.bottom());
    path.lineTo(x, box.top());
    path.addPath(GetUnderLine(QPoint(), 0, 0));
    path = PreparePath(path);
    if (m_style == 1) {
        const QRectF bounds = path.boundingRect();
        FlagFunction(QPointF(), path);
        DistortAsText(path, bounds, 0.01);
    }
    return path;
}
