// Straightening by the ruler: the rotation that brings the measured line onto
// the nearest axis, the crop that keeps the document's aspect ratio inside
// the turned picture, and the one undoable crop command that does both.
#include "Ruler_p.h"

#include "ChangeCommandHelper.h"
#include "IDocumentView.h"
#include "KLLog.h"
#include "KLMdiArea.h"
#include "KLMessageBox.h"

#include <QtCore/QLineF>
#include <QtGui/QPolygonF>
#include <QtWidgets/QMainWindow>

#include <cmath>
#include <limits>

namespace
{
const char* const kStraightenLogSource = "src\\colorpickerprivate\\Ruler_p";
// The tolerance by which Straighten tells a whole number of quarter turns from other angles.
const double kStraightenEpsilon = 2.220446049250313e-16;

// a x + b y + c = 0 through p and q.
struct StraightenEdge
{
    double a;
    double b;
    double c;
};

// The coefficients are not scaled to a unit normal; they are only used in quotients, where a
// common factor cancels.
StraightenEdge StraightenLine(const QPointF& p, const QPointF& q)
{
    const double a = p.y() - q.y();
    const double b = q.x() - p.x();
    return {a, b, -p.x() * a - p.y() * b};
}

// A zero denominator means that the crop's diagonal runs parallel to the edge and never meets it.
// The huge result then loses the comparison in ComputeStraightenCrop, so the other edge sets the
// size.
double StraightenQuotient(double numerator, double denominator)
{
    return denominator == 0 ? std::numeric_limits<double>::max() : numerator / denominator;
}
} // namespace

QRect ComputeStraightenCrop(double r, int w, int h, QTransform& transform)
{
    transform.reset();
    const QRect empty(0, 0, 0, 0);
    if (!std::isfinite(r) || r < 0 || r > 360 || w < 1 || h < 1)
        return empty;
    // A full turn is no turn at all, without the rounding of sin(2 pi).
    if (r == 360)
        r = 0;
    QTransform turn;
    turn.rotate(r);
    const double hw = w / 2.0;
    const double hh = h / 2.0;
    const QPointF c1 = turn.map(QPointF(hw, hh));
    const QPointF c2 = turn.map(QPointF(-hw, hh));
    const QPointF c3 = turn.map(QPointF(-hw, -hh));
    const QPointF c4 = turn.map(QPointF(hw, -hh));
    StraightenEdge e1;
    StraightenEdge e2;
    // Each quarter turn moves other edges of the picture to the right and to the bottom, so the
    // pair that can limit the lower corners of the crop is chosen anew for each range.
    if (r < 90)
    {
        e1 = StraightenLine(c1, c4);
        e2 = StraightenLine(c1, c2);
    }
    else if (r < 180)
    {
        e1 = StraightenLine(c4, c3);
        e2 = StraightenLine(c1, c4);
    }
    else if (r < 270)
    {
        e1 = StraightenLine(c2, c3);
        e2 = StraightenLine(c3, c4);
    }
    else
    {
        e1 = StraightenLine(c1, c2);
        e2 = StraightenLine(c2, c3);
    }
    const double k = double(w) / h;
    // The crop's corner (k y, y) is put on e1 and its corner (-k y, y) on e2, each solved for y;
    // symmetry about the centre covers the other two. For 400 x 200 turned by 90, k is 2, y1 is
    // 40000 / 800 = 50 and y2 is 40000 / 200 = 200, so the smaller gives a crop of 200 x 100.
    const double y1 = StraightenQuotient(-e1.c, k * e1.a + e1.b);
    const double y2 = StraightenQuotient(-e2.c, e2.b - k * e2.a);
    const double halfHeight = y2 <= y1 ? y2 : y1;
    // Written as a negation so that NaN is turned away as well.
    if (!(halfHeight > 0))
        return empty;
    const double width = 2 * std::trunc(halfHeight * k + 0.5);
    const double height = std::trunc(2 * halfHeight);
    // Checked while still double, because converting a value beyond int is undefined.
    if (width > std::numeric_limits<int>::max() || height > std::numeric_limits<int>::max())
        return empty;
    const int cropW = int(width);
    const int cropH = int(height);
    // Calls on a QTransform apply to a point in reverse order: centre to origin, turn by -r, back
    // again. This finds the crop's corners in the unturned document, listed in the same order as
    // their targets in "to".
    QTransform back;
    back.translate(hw, hh);
    back.rotate(-r);
    back.translate(-hw, -hh);
    QPolygonF from;
    from << back.map(QPointF(hw + cropW / 2.0, hh + cropH / 2.0)) << back.map(QPointF(hw - cropW / 2.0, hh + cropH / 2.0))
         << back.map(QPointF(hw - cropW / 2.0, hh - cropH / 2.0)) << back.map(QPointF(hw + cropW / 2.0, hh - cropH / 2.0));
    QPolygonF to;
    to << QPointF(cropW, cropH) << QPointF(0, cropH) << QPointF(0, 0) << QPointF(cropW, 0);
    if (!QTransform::quadToQuad(from, to, transform))
    {
        transform.reset();
        return empty;
    }
    return QRect(0, 0, cropW, cropH);
}

// A line at 30 gives 30, one at 60 gives 330 (30 the other way, up to the vertical), one at 120
// gives 30 and one at 170 gives 350. A line at exactly 90 or 180 gives 360, which the crop treats
// as no turn.
double StraightenRotation(double a)
{
    const double c = a > 180 ? a - 360 : a;
    const double e = std::abs(c);
    if (e <= 45)
        return a;
    if (e <= 90)
        return c > 0 ? 360 - (90 - c) : c + 90;
    if (e < 135)
        return c > 0 ? c - 90 : 360 - (-c - 90);
    return c + 180;
}

void RulerPrivate::StraightenBtnPressed()
{
    try
    {
        Straighten();
    }
    catch (const std::exception& e)
    {
        KL_LOG_EXCEPTION(kStraightenLogSource, e);
        ClearBtnPressed();
        KLMessageBox::Warning(KLMdiArea::MainWindow(), tr("Operation error"),
                              tr("Cannot straighten the image. Unexpected error occurred."), KLMessageBox::Close,
                              KLMessageBox::Close);
    }
    catch (...)
    {
        KL_LOG_UNKNOWN_EXCEPTION(kStraightenLogSource);
        ClearBtnPressed();
        KLMessageBox::Warning(KLMdiArea::MainWindow(), tr("Operation error"),
                              tr("Cannot straighten the image. Unexpected error occurred.\nApplication will stop!"),
                              KLMessageBox::Close, KLMessageBox::Close);
        // Unlike a std::exception, an unknown one is passed on once the measurement is cleared and
        // the user told.
        throw;
    }
}

void RulerPrivate::Straighten()
{
    IDocumentView* handle = GetDocumentView();
    KLDocumentInterface* document = handle ? handle->GetDocument() : nullptr;
    const RulerPoints* record = document ? ExistingRecord() : nullptr;
    if (record)
    {
        double a;
        if (record->hasVertex)
            a = QLineF(record->vertex, record->point1).angleTo(QLineF(record->vertex, record->point2));
        else
            a = QLineF(record->point1, record->point2).angle();
        const double r = StraightenRotation(a);
        const QSize size = GetDocumentSize();
        QTransform transform;
        const QRect crop = ComputeStraightenCrop(r, size.width(), size.height(), transform);
        const double e = std::abs(r);
        // The quarter turns contained in r: for r = 330, q is 270 and the rest of 60 makes smooth
        // true; for r = 0 or 360 nothing is left and smooth is false.
        const double q = 90 * std::trunc(e / 90 + kStraightenEpsilon);
        const bool smooth = !(std::abs(e - q) < kStraightenEpsilon);
        ChangeCommandHelper::MakeCropCommand(document, tr("Straighten"), transform, crop.size(), true, smooth,
                                             handle->GetHistory());
    }
    // Reached without a record too; after a crop the measured points would refer to the old
    // canvas.
    ClearBtnPressed();
}
