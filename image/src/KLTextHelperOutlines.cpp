// Outlines of the text and of selections, with their rectangles.
#include "KLTextHelper.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QTransform>

#include <limits>

QPainterPath KLTextHelper::CreatePathByTextWithRect(QRectF& rect, QRectF& mappedRect, const QPointF&)
{
    if (m_textPathStale)
        CreateTextPath();
    rect = m_textPath.boundingRect();
    mappedRect = TextTransform().mapRect(rect);
    return m_textPath;
}

void KLTextHelper::CreatePathByTextWithDeformationWithRect(QPainterPath& path, QRectF& rect, QRectF& mappedRect,
                                                           QPointF& offset)
{
    if (m_style == 0) {
        path = CreatePathByTextWithRect(rect, mappedRect, offset);
        return;
    }
    path = CreateDeformedTextPath(offset);
    rect = path.boundingRect();
    mappedRect = TextTransform().mapRect(rect);
}

// Selections are laid out by advance widths, so a selection starts and ends
// where the cursor stands, and covers the full height of the outline.
QPainterPath KLTextHelper::CreateSelectionPath(const QPointF&, int start, int count) const
{
    QPainterPath path;
    if (count == 0 || count == -1)
        return path;
    const QRect r = m_textRect.toRect();
    const QFontMetrics metrics(m_font);
    const int x = metrics.horizontalAdvance(m_text.left(start));
    const int w = metrics.horizontalAdvance(m_text.mid(start, count));
    path.addRect(QRectF(x, r.top(), w, r.height()));
    return path;
}

QPainterPath KLTextHelper::CreateSelectionAndDeformationPath(QPointF& offset, int start, int count)
{
    if (m_textPathStale)
        CreateTextPath();
    if (count == 0 || count == -1)
        return QPainterPath();
    if (m_style == 0)
        return CreateSelectionPath(offset, start, count);
    if (m_densePathStale)
        CreateHeavyTextPath();

    const QRect r = m_textRect.toRect();
    QPainterPath text = m_densePath;
    QPainterPath selection = PreparePath(CreateSelectionPath(offset, start, count));
    const QRectF waved = ApplyTextDeformation(text);

    // The selection waves with the text's numbers, so it follows the glyphs
    // under it rather than a wave of its own length.
    WaveInFrame(selection, r);
    const float lessBend = 0.9f;
    Distortion(selection, 3, float(waved.width() / 2), float(waved.height() / 2),
               float(lessBend * m_hDistortion / 100.0), float(lessBend * m_vDistortion / 100.0), waved.center());

    const QRectF deformed(text.boundingRect().toRect());
    const QPointF centre((r.left() + r.right()) / 2, (r.top() + r.bottom()) / 2);
    offset -= QPointF(centre - deformed.center()).toPoint();
    return selection;
}

QPainterPath KLTextHelper::CreateSelectionPath(const QPoint& origin, const QSize& size, unsigned count)
{
    QPainterPath path;
    path.moveTo(origin);
    // 0 and the largest count (-1 as the caller's int) mean no selection.
    if (count == 0 || count == std::numeric_limits<unsigned>::max())
        return path;
    const int sx = qRound(size.width() / double(count));
    const int sy = qRound(size.height() / double(count));
    const int n = int(count);
    for (int k = 1; k <= n; ++k)
        path.lineTo(origin.x() + k * sx, origin.y());
    for (int k = 1; k <= n; ++k)
        path.lineTo(origin.x() + n * sx, origin.y() + k * sy);
    for (int i = 1; i <= n; ++i)
        path.lineTo(origin.x() + (n - i) * sx, origin.y() + n * sy);
    for (int i = 1; i <= n; ++i)
        path.lineTo(origin.x(), origin.y() + (n - i) * sy);
    return path;
}
