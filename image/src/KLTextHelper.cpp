/*
 * Holds the text settings and tells which of them invalidate the cached outlines. Changing the
 * text or font marks both the plain and the dense path stale, and the methods that need a path
 * rebuild it on demand. The other setters leave both flags alone.
 */
#include "KLTextHelper.h"

#include <initializer_list>

KLTextHelper::KLTextHelper(float maxSegmentLength)
    : m_maxSegmentLength(maxSegmentLength)
{
}

KLTextHelper::KLTextHelper(const KLTextHelper& other) = default;
KLTextHelper& KLTextHelper::operator=(const KLTextHelper& other) = default;
KLTextHelper::~KLTextHelper() = default;

void KLTextHelper::SetText(const QString& text)
{
    m_text = text;
    m_textPathStale = true;
    m_densePathStale = true;
}

void KLTextHelper::SetFont(const QFont& font)
{
    m_font = font;
    m_textPathStale = true;
    m_densePathStale = true;
}

void KLTextHelper::SetColor(const QColor& color)
{
    m_color = color;
}

void KLTextHelper::SetStyle(int style)
{
    m_style = style;
}

void KLTextHelper::SetOrientation(bool vertical)
{
    m_vertical = vertical;
}

void KLTextHelper::SetBend(double bend)
{
    // A percentage of half the text's thickness: bend 50 on horizontal text 40 high gives a wave
    // amplitude of 10. The wave is applied to a copy of the dense path, so the cache stays valid.
    m_bend = bend;
}

void KLTextHelper::SetHDistortion(double distortion)
{
    m_hDistortion = distortion;
}

void KLTextHelper::SetVDistortion(double distortion)
{
    m_vDistortion = distortion;
}

void KLTextHelper::SetTransform(const QMatrix4x4& transform)
{
    m_transform = transform;
}

QMatrix4x4 KLTextHelper::GetTransform() const
{
    return m_transform;
}

void KLTextHelper::SetRenderMode(int mode)
{
    // Mode 1 switches the four hints off and mode 2 on; other values change nothing. Single hints
    // set earlier through SetRenderHint are overwritten, so call that afterwards.
    if (mode != 1 && mode != 2)
        return;
    // 0x08 is HighQualityAntialiasing, deprecated by Qt 5.15 but still its own
    // entry of the hints the painter is given.
    const bool on = mode == 2;
    for (QPainter::RenderHint hint : {QPainter::Antialiasing, QPainter::TextAntialiasing,
                                      QPainter::SmoothPixmapTransform, QPainter::RenderHint(0x08)})
        m_renderHints[hint] = on;
}

void KLTextHelper::SetRenderHint(QPainter::RenderHint hint, bool on)
{
    m_renderHints[hint] = on;
}

QString KLTextHelper::GetText() const
{
    return m_text;
}

QFont KLTextHelper::GetFont() const
{
    return m_font;
}

QColor KLTextHelper::GetColor() const
{
    return m_color;
}
