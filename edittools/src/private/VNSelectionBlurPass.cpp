/*
 * Blurs one line per call with a sliding window: each step drops the pixel that leaves the window
 * and adds the one that enters, so the cost per pixel does not grow with the radius. Lines are
 * read from m_source and written to the target. Only Reset fills m_source, so it must run before
 * the first BlurNext, and again whenever the target's new pixels are to be the input.
 */
#include "VNSelectionBlurPass.h"

#include <algorithm>

VNSelectionBlurPass::VNSelectionBlurPass(Mask* target, int radius, bool rows, const QRect& area)
    : m_target(target)
    , m_radius(KLBlurWindow::BoundedRadius(radius))
    , m_rows(rows)
    , m_accumulator(radius)
{
    const QRect whole = target->GetRect();
    // An area wholly outside the mask leaves an empty rectangle, and BlurNext then does nothing.
    m_area = area.isNull() || !area.isValid() ? whole : area.intersected(whole);
    m_lineLength = rows ? target->GetWidth() : target->GetHeight();
    m_first = rows ? m_area.left() : m_area.top();
    m_last = rows ? m_area.right() : m_area.bottom();
    // One pixel more is read in front than the radius needs, as the first step subtracts it. For
    // pixels 10 to 20 and radius 3 in a line of 100, 6 to 23 are read.
    m_readStart = std::max(0, m_first - m_radius - 1);
    m_readEnd = std::min(m_last + m_radius, m_lineLength - 1);
    m_input.resize(size_t(std::max(0, m_readEnd - m_readStart + 1)));
    m_output.resize(size_t(std::max(0, m_last - m_first + 1)));
    m_cursor = rows ? m_area.top() : m_area.left();
}

void VNSelectionBlurPass::Reset()
{
    m_source = *m_target;
    m_cursor = m_rows ? m_area.top() : m_area.left();
}

void VNSelectionBlurPass::BlurNext()
{
    const int lastLine = m_rows ? m_area.bottom() : m_area.right();
    if (m_cursor > lastLine || m_input.empty() || m_output.empty())
        return;
    const unsigned line = unsigned(m_cursor);
    const unsigned inputBytes = unsigned(m_input.size() * sizeof(KLRGBA32i));
    if (m_rows)
        m_source.GetRow(line, unsigned(m_readStart), m_input.data(), inputBytes);
    else
        m_source.GetColumn(line, unsigned(m_readStart), m_input.data(), inputBytes);

    // Positions outside the read part of the line (before the image or at or
    // past its length) are transparent and never read.
    const auto add = [this](int position) {
        if (position >= m_readStart && position <= m_readEnd)
            m_accumulator.Add(m_input[size_t(position - m_readStart)]);
    };
    const auto subtract = [this](int position) {
        if (position >= m_readStart && position <= m_readEnd)
            m_accumulator.Subtract(m_input[size_t(position - m_readStart)]);
    };
    m_accumulator.Reset();
    // Fills the window of the pixel before the first, so that the loop below needs no special
    // start. With radius 2 and first pixel 10 it holds 7 to 11; the first step drops 7 and adds
    // 12, leaving 8 to 12, centred on 10.
    for (int position = m_first - m_radius - 1; position <= m_first + m_radius - 1; ++position)
        add(position);
    KLRGBA32i* out = m_output.data();
    for (int p = m_first; p <= m_last; ++p, ++out)
    {
        subtract(p - m_radius - 1);
        add(p + m_radius);
        m_accumulator.Finalize(*out);
    }

    const unsigned outputBytes = unsigned(m_output.size() * sizeof(KLRGBA32i));
    if (m_rows)
        m_target->SetRow(line, unsigned(m_first), m_output.data(), outputBytes);
    else
        m_target->SetColumn(line, unsigned(m_first), m_output.data(), outputBytes);
    ++m_cursor;
}
