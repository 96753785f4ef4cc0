#pragma once
// The parameters of one piece of text and the geometry made from them: the
// outline of the text, a densified copy of it that bends smoothly under the
// non-linear deformations, the flag wave and the two perspective distortions,
// and paths mapped through the text's transform.
//
// All geometry is in pixels of the text's own frame: the outline's bounding
// box starts at (0, 0). The outline and its dense copy are built lazily, once
// per change of text or font; deformation and mapping always work on fresh
// copies, so changing any other parameter never rebuilds them.

#include "image_export.h"

#include <QtCore/QMap>
#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QMatrix4x4>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

class QTransform;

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
};
