#pragma once
// Selection modifiers: a pixel operation of the layers panel applied, column
// by column, to one row of a modified image and the matching row of a
// selection image; and the runner that walks the rows the two images share,
// reading each row into buffers, mapping the modifier over its columns on the
// global thread pool and writing the row back.
//
// The runner and KLSelectionRowCount clip the two rectangles the same way
// (KLSelectionClip), so a caller that steps the runner KLSelectionRowCount
// times covers every shared row exactly once.

#include "KLFilterProcessingLines.h"
#include "KLImage"
#include "KLPixelTypes.h"

#include <QtCore/QRect>

#include <algorithm>
#include <vector>

namespace KLBlend
{

// op(modified[i], selection[i]).
template <class Pixel, class Op, class SelectionPixel>
class KLSelectionModifier
{
public:
    static constexpr bool TakesPosition = false;

    explicit KLSelectionModifier(const Op& op = Op())
        : m_op(op)
    {
    }

    void SetRows(std::vector<Pixel>* modified, const std::vector<SelectionPixel>* selection)
    {
        m_modified = modified;
        m_selection = selection;
    }

    void operator()(int i) const { m_op((*m_modified)[size_t(i)], (*m_selection)[size_t(i)]); }

private:
    std::vector<Pixel>* m_modified = nullptr;
    const std::vector<SelectionPixel>* m_selection = nullptr;
    Op m_op;
};

// op(modified[i], selection[i], column, row), column and row being the
// pixel's place in the modified image.
template <class Pixel, class Op, class SelectionPixel>
class KLSelectionPixelModifier
{
public:
    static constexpr bool TakesPosition = true;

    explicit KLSelectionPixelModifier(const Op& op = Op())
        : m_op(op)
    {
    }

    void SetRows(std::vector<Pixel>* modified, const std::vector<SelectionPixel>* selection)
    {
        m_modified = modified;
        m_selection = selection;
    }
    // The first column of the span and the row being modified.
    void SetPosition(int column, int row)
    {
        m_column = column;
        m_row = row;
    }

    void operator()(int i) const
    {
        m_op((*m_modified)[size_t(i)], (*m_selection)[size_t(i)], m_column + i, m_row);
    }

private:
    std::vector<Pixel>* m_modified = nullptr;
    const std::vector<SelectionPixel>* m_selection = nullptr;
    Op m_op;
    int m_column = 0;
    int m_row = 0;
};

// Where a run starts in each image and how large it is; a width or height of
// 0 leaves no rows.
struct KLSelectionSpan
{
    QPoint modified;
    QPoint selection;
    int width = 0;
    int height = 0;
};

// The part of the two rectangles that lies in both images, the rectangles
// aligned at their top-left corners. A null rectangle (width and height 0)
// stands for its whole image; both are first cut to their common size.
inline KLSelectionSpan KLSelectionClip(const QRect& modifiedBounds, const QRect& selectionBounds, QRect modifiedRect,
                                       QRect selectionRect)
{
    KLSelectionSpan span;
    if (selectionRect.isNull())
        selectionRect = selectionBounds;
    if (modifiedRect.isNull())
        modifiedRect = modifiedBounds;
    // Widths and heights fit in an int for rectangles of int coordinates
    // only when computed wider.
    const qint64 width = std::min(qint64(modifiedRect.right()) - modifiedRect.left(),
                                  qint64(selectionRect.right()) - selectionRect.left()) + 1;
    const qint64 height = std::min(qint64(modifiedRect.bottom()) - modifiedRect.top(),
                                   qint64(selectionRect.bottom()) - selectionRect.top()) + 1;
    if (width <= 0 || height <= 0)
        return span;
    const auto sized = [width, height](const QRect& rect) {
        return QRect(rect.left(), rect.top(), int(std::min<qint64>(width, rect.width())),
                     int(std::min<qint64>(height, rect.height())));
    };
    selectionRect = sized(selectionRect);
    modifiedRect = sized(modifiedRect);

    QRect cutSelection = selectionRect.intersected(selectionBounds);
    if (cutSelection.isEmpty())
        return span;
    const QPoint moved = cutSelection.topLeft() - selectionRect.topLeft();
    const QRect placed(modifiedRect.topLeft() + moved, cutSelection.size());
    const QRect cutModified = placed.intersected(modifiedBounds);
    if (cutModified.isEmpty())
        return span;
    cutSelection.adjust(cutModified.left() - placed.left(), cutModified.top() - placed.top(),
                        cutModified.right() - placed.right(), cutModified.bottom() - placed.bottom());

    span.modified = cutModified.topLeft();
    span.selection = cutSelection.topLeft();
    span.width = cutModified.width();
    span.height = cutModified.height();
    return span;
}

// The rows a KLSelectionRowRunner of that modifier type built from the same
// arguments takes.
template <class Modifier, class Image>
int KLSelectionRowCount(const Image& modified, const Image& selection, const QRect& modifiedRect,
                        const QRect& selectionRect)
{
    return KLSelectionClip(modified.GetRect(), selection.GetRect(), modifiedRect, selectionRect).height;
}

// Runs the modifier over the rows that the modified rectangle of the modified
// image and the selection rectangle of the selection image share, one row a
// Step(). The modifier is the caller's; the runner points it at its own row
// buffers. The images must outlive the runner.
template <class Modifier>
class KLSelectionRowRunner
{
public:
    using Image = KLImage<KLRGBA32i, 128, 128>;

    KLSelectionRowRunner(Modifier* modifier, Image& modified, const Image& selection, const QRect& modifiedRect,
                         const QRect& selectionRect)
        : m_modifier(modifier)
        , m_modified(modified)
        , m_selection(selection)
    {
        const KLSelectionSpan span = KLSelectionClip(modified.GetRect(), selection.GetRect(), modifiedRect, selectionRect);
        m_rowCount = span.height;
        if (m_rowCount == 0)
            return;
        m_modifiedRow.resize(size_t(span.width));
        m_selectionRow.resize(size_t(span.width));
        m_columns = KLLineIndex(span.width);
        m_rowBytes = unsigned(span.width) * unsigned(sizeof(KLRGBA32i));
        m_modifiedTop = span.modified.y();
        m_modifiedLeft = span.modified.x();
        m_selectionTop = span.selection.y();
        m_selectionLeft = span.selection.x();
        m_modifier->SetRows(&m_modifiedRow, &m_selectionRow);
    }
    KLSelectionRowRunner(const KLSelectionRowRunner&) = delete;
    KLSelectionRowRunner& operator=(const KLSelectionRowRunner&) = delete;

    int GetRowCount() const { return m_rowCount; }

    // Modifies the next row; nothing once every row is done.
    void Step()
    {
        if (m_rowsDone >= m_rowCount)
            return;
        const unsigned modifiedY = unsigned(m_modifiedTop + m_rowsDone);
        m_modified.GetRow(modifiedY, unsigned(m_modifiedLeft), m_modifiedRow.data(), m_rowBytes);
        m_selection.GetRow(unsigned(m_selectionTop + m_rowsDone), unsigned(m_selectionLeft), m_selectionRow.data(),
                           m_rowBytes);
        if constexpr (Modifier::TakesPosition)
            m_modifier->SetPosition(m_modifiedLeft, int(modifiedY));
        const Modifier& modifier = *m_modifier;
        m_columns.Map([&modifier](int i) { modifier(i); });
        m_modified.SetRow(modifiedY, unsigned(m_modifiedLeft), m_modifiedRow.data(), m_rowBytes);
        ++m_rowsDone;
    }

private:
    Modifier* m_modifier;
    Image& m_modified;
    const Image& m_selection;
    std::vector<KLRGBA32i> m_modifiedRow;
    std::vector<KLRGBA32i> m_selectionRow;
    // The columns 0 .. width - 1 that the parallel map runs over.
    KLLineIndex m_columns;
    unsigned m_rowBytes = 0;
    int m_modifiedTop = 0;
    int m_modifiedLeft = 0;
    int m_selectionTop = 0;
    int m_selectionLeft = 0;
    int m_rowCount = 0;
    int m_rowsDone = 0;
};

} // namespace KLBlend
