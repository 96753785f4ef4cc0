#pragma once
// The parameters of one run of text and the geometry made from them: the
// outline of the text, a densified copy of it that bends smoothly under the
// non-linear deformations, the flag wave and the two perspective distortions,
// and paths mapped through the text's transform.
//
// All geometry is in pixels of the text's own frame: the outline's bounding
// box starts at (0, 0). The outline and its dense copy are built lazily, once
// per change of text or font; deformation and mapping always work on fresh
// copies, so changing any other parameter never rebuilds them.
//
// From that geometry come the results for the document: the text painted into
// a tiled image in its colour (plain, deformed, or mapped through the
// transform), the outline with its rectangles, the outline of a selection, the
// cursor bar with the underline, and the line of character boundaries that
// hit-testing uses. An offset reports (and where it is also taken in, shifts)
// where a result lies relative to the text's own frame.

#include "image_export.h"

#include "KLPixelTypes.h"

#include <QtCore/QMap>
#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtCore/QVector>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QMatrix4x4>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

class QTransform;
template <class P, int TW, int TH>
class KLImage;

class IMAGE_EXPORT KLTextHelper
{
public:
    explicit KLTextHelper(float maxSegmentLength = 2.0f);
    KLTextHelper(const KLTextHelper& other);
    KLTextHelper& operator=(const KLTextHelper& other);
    ~KLTextHelper();

    // Text and font shape the outline, so both invalidate it.
    void SetText(const QString& text);
    void SetFont(const QFont& font);

    // These take effect on the next request without rebuilding anything.
    void SetColor(const QColor& color);
    void SetStyle(int style);
    void SetOrientation(bool vertical);
    void SetBend(double bend);
    void SetHDistortion(double distortion);
    void SetVDistortion(double distortion);
    void SetTransform(const QMatrix4x4& transform);
    QMatrix4x4 GetTransform() const;

    // Mode 1 turns the four quality hints off, mode 2 turns them on; any other
    // mode leaves the hints alone.
    void SetRenderMode(int mode);
    void SetRenderHint(QPainter::RenderHint hint, bool on);

    QString GetText() const;
    QFont GetFont() const;
    QColor GetColor() const;

    using Image = KLImage<KLRGBA32i, 128, 128>;

    // Text images. Each is as large as the painted outline's rounded bounds,
    // transparent where the text is not. Bounds with more pixels than the
    // largest canvas (KLCanvasLimits::MaxArea), or beyond int, give an empty
    // image instead, and the offset is then left as it was.
    // The text mapped through the transform; offset receives the placement
    // that TransformPath reports for the outline, in whole pixels.
    Image CreateImageByText(QPointF& offset);
    // The deformed text mapped through the transform (style 0: the plain
    // text); offset is shifted by how far the deformation moved the outline.
    Image CreateImageByTextWithDeformation(QPointF& offset);
    // The same image as CreateImageByTextWithDeformation: the text image
    // never marks the selection.
    Image CreateImageByTextWithSelectionAndDeformation(QPointF& offset, int start, int count);
    // path mapped through the transform, the image sized by rect mapped;
    // offset receives how far rect's top-left moved, in whole pixels.
    Image TransformAndCreateImage(const QPainterPath& path, const QRectF& rect, QPointF& offset) const;

    // Outlines, unmapped; rect receives their bounds and mappedRect those
    // bounds mapped through the transform.
    QPainterPath CreatePathByTextWithRect(QRectF& rect, QRectF& mappedRect, const QPointF& offset);
    void CreatePathByTextWithDeformationWithRect(QPainterPath& path, QRectF& rect, QRectF& mappedRect,
                                                 QPointF& offset);
    // The outline of count characters from start, deformed like the text
    // (the distortions a little less); empty for a count of 0 or -1. offset
    // is shifted by how far the deformation moved the text's centre.
    QPainterPath CreateSelectionAndDeformationPath(QPointF& offset, int start, int count);

    // Cursor positions. The character path has one point per character
    // boundary along the top of the text, element i after i characters.
    QPainterPath GetCharPath(const QPoint& point);
    // The cursor position whose boundary point is nearest to target, the text
    // placed at origin; -1 when there is no boundary at all.
    int FindSelectedChar(const QPoint& origin, const QPoint& target);
    // The cursor bar before position characters and the underline of the
    // text; an empty text gets a bar of the height of "qf". Uses the outline's
    // rectangle as it was last built.
    QPainterPath GetVerticalAndUnderLine(const QPoint& point, unsigned position, unsigned) const;

private:
    // The document core maps layer paths through the rectangle-reporting
    // TransformPathWithRect.
    friend class KLImageHelper;
    friend class KLTextHelperTestAccess;

    // Outline and dense outline.
    void CreateTextPath();
    QPainterPath PreparePath(const QPainterPath& path) const;
    void PreparePath();
    void CreateHeavyTextPath();

    // Deformations, in place. The point of FlagFunction is the caller's anchor
    // and plays no part in the wave. The short forms take their numbers from
    // the path's own bounds.
    void FlagFunction(const QPointF& point, QPainterPath& path) const;
    void FlagFunction(const QPointF& point, QPainterPath& path, const QPointF& centre,
                      float halfLength, double amplitudeBase) const;
    static void Distortion(QPainterPath& path, int flags, float hFactor, float vFactor);
    static void Distortion(QPainterPath& path, int flags, float halfWidth, float halfHeight,
                           float hFactor, float vFactor, const QPointF& centre);

    // Wave and distortion with the text's parameters; returns the path's
    // bounds between the two steps, which the distortion was centred on.
    QRectF ApplyTextDeformation(QPainterPath& path) const;
    // The dense outline deformed with the text's parameters; shifts offset by
    // how far the deformation moved the outline's top-left.
    QPainterPath CreateDeformedTextPath(QPointF& offset);

    // Mapping through a transform (curves come out flattened) and through the
    // text transform.
    QTransform TextTransform() const;
    static void TransformPath(const QPainterPath& path, const QTransform& transform,
                              QPainterPath& out);
    QPainterPath TransformPath(const QPainterPath& path, const QRectF& rect) const;
    QPainterPath TransformPath(const QPainterPath& path, const QRectF& rect,
                               QPointF& offset) const;
    static void TransformPathWithRect(const QPainterPath& path, const QTransform& transform,
                                      QPainterPath& out);
    QPainterPath TransformPathWithRect(const QPainterPath& path, const QRectF& rect) const;
    QPainterPath TransformPathWithRect(const QPainterPath& path, const QRectF& rect,
                                       QRectF& mappedRect, QPointF& offset) const;

    // Painting into a new image as large as the path's rounded bounds (or
    // rect rounded), the path translated by minus their top-left; an empty
    // image for bounds that the text images refuse.
    Image CreateImage(const QPainterPath& path) const;
    Image CreateImage(const QPainterPath& path, const QRectF& rect) const;
    // A block of the selected characters in the text colour (style 0 only).
    Image CreateImageByTextWithSelection(QPointF& offset, int start, int count);
    // image mapped through the transform by nearest sampling, into a new image
    // sized by its mapped rectangle.
    Image TransformImage(const Image& image) const;

    // The selection rectangle over the whole height of the outline.
    QPainterPath CreateSelectionPath(const QPointF& offset, int start, int count) const;
    // The outline of a count x count block of size at origin, a vertex every
    // step.
    static QPainterPath CreateSelectionPath(const QPoint& origin, const QSize& size, unsigned count);

    // Character boundaries: X(0) = 0, X(i) the width of the first i characters.
    QVector<int> CharBoundaries() const;
    // The boundaries along the top of the text, translated by point; with a
    // frame, deformed (style 1 only) around it first.
    QPainterPath GetUpperLine(const QPoint& point) const;
    QPainterPath GetUpperLine(const QPoint& point, const QRect& frame) const;
    // The boundaries along the bottom of the glyphs' tight box; with a frame,
    // deformed (style 1 only) around it.
    QPainterPath GetUnderLine(const QPoint& point, unsigned, unsigned) const;
    QPainterPath GetUnderLine(const QPoint& point, unsigned, unsigned, const QRect& frame) const;

    // The flag wave with the numbers of frame instead of the path's own bounds.
    void WaveInFrame(QPainterPath& path, const QRect& frame) const;
    // The distortion of the cursor and underline: centred on the outline's
    // rectangle, its factors scaled by how the outline's extent compares with
    // the path's bounds (a zero extent counts as zeroExtent).
    void DistortAsText(QPainterPath& path, const QRectF& bounds, double zeroExtent) const;
    // The outline's size with a zero extent taken as 0.01, for dividing by.
    QSizeF DivisibleTextSize() const;

    QString m_text;
    QFont m_font;
    QColor m_color;
    QPainterPath m_textPath;
    QRectF m_textRect;
    QPainterPath m_densePath;
    QRectF m_denseRect;
    bool m_textPathStale = true;
    bool m_densePathStale = true;
    float m_maxSegmentLength;
    qint32 m_style = 0;
    bool m_vertical = false;
    double m_bend = 0.0;
    double m_hDistortion = 0.0;
    double m_vDistortion = 0.0;
    QMatrix4x4 m_transform;
    QMap<QPainter::RenderHint, bool> m_renderHints;
    // The boundaries measured last, with the text and font they were measured
    // for: a boundary is the width of its prefix alone, so after an edit every
    // boundary before the first changed character still holds.
    mutable QString m_measuredText;
    mutable QFont m_measuredFont;
    mutable QVector<int> m_measuredBoundaries;
};
