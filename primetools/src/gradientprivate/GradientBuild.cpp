// The gradient built from the line dragged on the document: the Qt gradient
// of the current type with the stops of the current gradient, repeated,
// mirrored, with transparent ends unless "Draw outside" is on, and the job
// request that paints it; the four type slots.

#include "GradientTool_p.h"

#include "ControlNode.h"
#include "GeometryItem.h"
#include "GradientAngleOrder.h"
#include "GradientToolForms.h"
#include "IDocumentView.h"
#include "KLCommonComboBox.h"
#include "KLDocumentInterface.h"

#include <QtCore/QLineF>
#include <QtCore/QtMath>
#include <QtWidgets/QAction>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QSpinBox>

#include <algorithm>
#include <cmath>

namespace
{
// Shifts for the first and last stop, applied in ExpandStops. They keep stops at 0 and 1 off the
// exact ends, where setColorAt would replace the transparent colours already set there.
constexpr double GradientEndNudge = 0.0005;
constexpr double GradientRectangularNudge = 1e-7;
const QColor GradientClear(0, 0, 0, 0);

void GradientSortByAngle(QVector<QPointF>& points, const QPointF& centre, const QPointF& reference)
{
    // Points in the same whole degree compare as equal; the stable sort keeps them in the order
    // the caller listed them.
    std::stable_sort(points.begin(), points.end(), [&](const QPointF& a, const QPointF& b) {
        return CompareByAngle(centre, reference, a, b);
    });
}
} // namespace

// Squeezes each copy of the gradient into its own share of the range. With stops at 0 and 1, two
// copies and a nudge of 0.0005, the first copy lands on 0.00025 and 0.49975 and the second on
// 0.50025 and 0.99975; a mirrored second copy has stop 1 on 0.50025 and stop 0 on 0.99975.
void GradientPrivate::ExpandStops(QGradient& gradient, double nudge, bool reversed)
{
    const Gradient* current = CurrentGradient();
    if (!current)
        return;
    const int repeat = m_toolBarForm ? m_toolBarForm->m_pGradientTBRepeatSpin->value() : 1;
    // The count is a divisor below, so it must not drop under 1.
    const int copies = repeat >= 1 ? repeat : 1;
    const bool pingPong = m_toolWidgetForm && m_toolWidgetForm->m_pGradientOptTypeCombo->currentIndex() == 1;
    const int n = current->size();
    for (int i = 0; i < copies; ++i)
    {
        const bool mirrored = pingPong && (i % 2) == 1;
        for (int j = 0; j < n; ++j)
        {
            const GradientStop& stop = current->at(j);
            // The end stops move inwards so that the copies do not share a
            // position; a single stop counts as the first.
            const double e = j == 0 ? nudge : (j == n - 1 ? -nudge : 0.0);
            double position = mirrored ? (1.0 - stop.position - e + i) / copies : (stop.position + e + i) / copies;
            // Qt runs a conical gradient counter-clockwise; flipped positions lay the stops out
            // clockwise from the dragged line.
            if (reversed)
                position = 1.0 - position;
            QColor color = stop.EffectiveColor();
            if (!m_colorTransform.IsEmpty())
                m_colorTransform(color);
            gradient.setColorAt(position, color);
        }
    }
}

void GradientPrivate::BuildGradientJob()
{
    GradientJobData data;
    if (MakeJobData(data))
        StartJob(data);
}

// On false, data is left as it was; both the common path and the rectangular one fill it only
// after their last check.
bool GradientPrivate::MakeJobData(GradientJobData& data)
{
    KLDocumentInterface* document = m_view ? m_view->GetDocument() : nullptr;
    if (!document || !m_canvasScene || !m_lineItem || !CurrentGradient())
        return false;
    const QList<ControlNode*> nodes = m_lineItem->controlNodes();
    if (nodes.size() < 2)
        return false;
    const QPointF p = m_lineItem->mapToScene(nodes.at(0)->pos());
    const QPointF q = m_lineItem->mapToScene(nodes.at(1)->pos());
    // The node that follows the mouse: the other one stays on the press.
    m_endPoint = p == m_pressPoint ? q : p;
    const QRect canvas(QPoint(0, 0), document->GetSize());
    const int index = GetLayerIndex();
    if (index < 1)
        return false;
    // Points are measured from the top left of layer and canvas together. A layer rectangle
    // starting at (-20, 10) gives the origin (-20, 0), and a press at (30, 30) becomes (50, 30).
    const QPoint origin = (document->GetLayerOffset(uint(index)) | canvas).topLeft();
    const QPointF start = m_pressPoint - origin;
    const QPointF end = m_endPoint - origin;
    // A click without a real drag ends here. The conical case divides by this length, so it must
    // not be zero.
    if (!m_view->GetView() || QLineF(start, end).length() < 2.0)
        return false;

    std::unique_ptr<QGradient> gradient;
    switch (m_gradientType)
    {
    case 1:
        gradient.reset(new QRadialGradient(start, QLineF(start, end).length()));
        break;
    case 2:
    {
        // The press is the rectangle's centre, so the opposite corner mirrors the end through it:
        // start (50, 50) and end (80, 70) give (20, 30).
        const QPointF corner = 2 * start - end;
        return BuildRectangularJob(QLinearGradient(corner, end), corner, end, document, canvas, data);
    }
    case 3:
    {
        const double dx = end.x() - start.x();
        // acos covers only 0 to 180 degrees, and y grows downwards: a drag straight up gives 90,
        // one straight down also gives 90 and is turned into 270 below. The bound keeps rounding
        // from pushing the ratio outside what acos accepts.
        int angle = int(qRadiansToDegrees(std::acos(qBound(-1.0, dx / QLineF(start, end).length(), 1.0))));
        if (end.y() > start.y())
            angle = 360 - angle;
        gradient.reset(new QConicalGradient(start, angle));
        break;
    }
    default:
        gradient.reset(new QLinearGradient(start, end));
        break;
    }
    // Pad spread continues the end colours outwards, so transparent ends leave the area beyond the
    // line unpainted. A conical gradient covers the full turn and has no such area.
    if (m_outsideMode != 1 && m_gradientType != 3)
    {
        gradient->setColorAt(0.0, GradientClear);
        gradient->setColorAt(1.0, GradientClear);
    }
    ExpandStops(*gradient, GradientEndNudge, m_gradientType == 3);
    ApplyOpacity(*gradient);
    gradient->setSpread(QGradient::PadSpread);

    data = GradientJobData();
    data.layer = uint(index);
    data.rectangle = canvas;
    data.brush = QBrush(*gradient);
    data.rectangular = false;
    data.origin = origin;
    data.document = document;
    return true;
}

bool GradientPrivate::BuildRectangularJob(QLinearGradient gradient, const QPointF& cornerA, const QPointF& cornerE,
                                          KLDocumentInterface* document, const QRect& canvas, GradientJobData& data)
{
    const int index = GetLayerIndex();
    if (!document || index == -1)
        return false;
    if (m_outsideMode != 1)
    {
        gradient.setColorAt(0.0, GradientClear);
        gradient.setColorAt(1.0, GradientClear);
    }
    ExpandStops(gradient, GradientRectangularNudge, false);
    ApplyOpacity(gradient);
    gradient.setSpread(QGradient::PadSpread);

    const QPointF centre = (cornerA + cornerE) / 2;
    QVector<QPointF> corners{cornerA, cornerE, QPointF(cornerE.x(), cornerA.y()), QPointF(cornerA.x(), cornerE.y())};
    // Sorting makes list neighbours share an edge, so each pair forms a triangle with the centre.
    // Unsorted, cornerA and cornerE would come first and their triangle would collapse onto the
    // diagonal.
    GradientSortByAngle(corners, centre, cornerE);
    QVector<QVector<int>> triangles;
    for (int k = 0; k < 4; ++k)
    {
        const QPointF& from = corners.at(k);
        const QPointF& to = corners.at((k + 1) % 4);
        triangles.append({int(from.x()), int(from.y()), int(centre.x()), int(centre.y()), int(to.x()), int(to.y())});
    }
    QVector<QPointF> midpoints{QPointF(centre.x(), cornerA.y()), QPointF(cornerA.x(), centre.y()),
                               QPointF(centre.x(), cornerE.y()), QPointF(cornerE.x(), centre.y())};
    GradientSortByAngle(midpoints, centre, cornerE);

    // The stops now run from the centre to cornerE instead of from corner to corner, and position
    // 0 is transparent whatever the outside mode.
    gradient.setColorAt(0.0, GradientClear);
    gradient.setStart(centre);
    if (!m_view || !m_view->GetView())
        return false;
    data = GradientJobData();
    data.layer = uint(index);
    data.rectangle = canvas;
    data.rectangular = true;
    data.triangles = triangles;
    data.gradient = gradient;
    data.midpoints = midpoints.toList();
    data.origin = (document->GetLayerOffset(uint(index)) | canvas).topLeft();
    data.document = document;
    return true;
}

// Type slots ------------------------------------------------------------------------

void GradientPrivate::SwitchType(int type, bool on)
{
    if (!on)
        return;
    // Must be set before the rebuild, because MakeJobData picks the kind of gradient from it.
    m_gradientType = type;
    // A menu action rebuilds the line being dragged; the other controls
    // only choose the type.
    if (qobject_cast<QAction*>(sender()) && m_canvasScene)
        BuildGradientJob();
    SyncTypeControls();
}

void GradientPrivate::linearGradientActivated(bool on)
{
    SwitchType(0, on);
}

void GradientPrivate::circleGradientActivated(bool on)
{
    SwitchType(1, on);
}

void GradientPrivate::rectGradientActivated(bool on)
{
    SwitchType(2, on);
}

void GradientPrivate::angleGradientActivated(bool on)
{
    SwitchType(3, on);
}
