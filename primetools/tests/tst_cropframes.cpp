// Frames applied as crops: quarter turns place pixels by nearest neighbour
// and other angles resample bicubically; a fractional frame gives the
// truncated canvas; "Hide" keeps the pixels outside the canvas in the layers
// and "Delete" cuts them.
#include "CropToolTestSupport.h"

#include <QtGui/QVector2D>

#include <cmath>

namespace CropFramesTest
{
using namespace CropToolTest;

// The transform the apply step builds from the corners.
QTransform CropTransform(const CropFrameMath::Nodes& nodes, QSizeF& size)
{
    // Nodes 0, 2, 4 and 6 are the corners. Measuring along two sides, not the bounding box, keeps
    // a turned frame at its own size. The lengths are floats, hence the looser tolerance where
    // fractionalFrameTruncates maps the far corner.
    const float w = QVector2D(nodes[2] - nodes[0]).length();
    const float h = QVector2D(nodes[6] - nodes[0]).length();
    size = QSizeF(w, h);
    QTransform t;
    // Takes document points to canvas points: the first corner goes to (0, 0) and the opposite one
    // to (w, h). The corners have to come in the same order as the target polygon, or the mapping
    // would turn or mirror the picture.
    QTransform::quadToQuad(CropFrameMath::Corners(nodes), QPolygonF({QPointF(0, 0), QPointF(w, 0), QPointF(w, h), QPointF(0, h)}), t);
    return t;
}

// How many pixels of the cropped layer are the source pixel under their
// centre, taken through the transform.
int NearestPixels(const LayerState& layer, const QTransform& t, const QSize& size)
{
    const QTransform back = t.inverted();
    int same = 0;
    for (int y = 0; y < size.height(); ++y)
    {
        for (int x = 0; x < size.width(); ++x)
        {
            // Centres are mapped because a pixel's corner can land exactly on the boundary between
            // source pixels, where rounding noise would pick either side. With an unturned frame
            // at (40, 40), canvas pixel (0, 0) maps to (40.5, 40.5) and floors to source pixel
            // (40, 40).
            const QPointF source = back.map(QPointF(x + 0.5, y + 0.5));
            const quint32 expected = Pattern(int(std::floor(source.x())), int(std::floor(source.y())));
            same += PixelAt(layer, QPoint(x, y)) == expected ? 1 : 0;
        }
    }
    return same;
}
} // namespace CropFramesTest

namespace CropFramesTest
{
class tst_CropFrames : public QObject
{
    Q_OBJECT
private slots:
    void turnedFrames_data()
    {
        QTest::addColumn<double>("angle");
        QTest::addColumn<bool>("nearest");
        QTest::newRow("0") << 0.0 << true;
        QTest::newRow("90") << 90.0 << true;
        QTest::newRow("-90") << -90.0 << true;
        QTest::newRow("180") << 180.0 << true;
        QTest::newRow("0.5") << 0.5 << false;
    }
    void turnedFrames()
    {
        QFETCH(double, angle);
        QFETCH(bool, nearest);
        Bench b(QSize(160, 160));
        b.DrawFrame(QPointF(40, 40), QPointF(120, 120));
        b.Bar<QDoubleSpinBox>("m_pAngle")->setValue(angle);
        // Read before the commit, since the expected transform has to come from the frame as it
        // stood when applied.
        const CropFrameMath::Nodes nodes = b.Nodes();
        QSizeF frame;
        const QTransform t = CropFramesTest::CropTransform(nodes, frame);
        b.Bar<QToolButton>("m_pCommitBtn")->click();
        QVERIFY(b.NothingHeld());
        QCOMPARE(b.document->GetSize(), QSize(80, 80));
        QCOMPARE(b.Stack()->count(), 1);
        const int same = CropFramesTest::NearestPixels(ReadLayer(b.document, 1), t, QSize(80, 80));
        // After a quarter turn all 6400 pixels must match; at half a degree the limit is 6320, so
        // at least 81 must differ.
        if (nearest)
            QCOMPARE(same, 80 * 80);
        else // nearest-neighbour placing would give every pixel
            QVERIFY2(same < 80 * 80 - 80, qPrintable(QString::number(same)));
    }

    void fractionalFrameTruncates()
    {
        Bench b(QSize(160, 120));
        b.DrawFrame(QPointF(10, 10), QPointF(110, 60));
        b.Drag(QPointF(110, 60), QPointF(110.7, 60.2));
        QVERIFY(Near(b.Nodes().at(4), QPointF(110.7, 60.2)));
        QSizeF frame;
        const QTransform t = CropFramesTest::CropTransform(b.Nodes(), frame);
        QVERIFY(Near(t.map(QPointF(110.7, 60.2)), QPointF(100.7, 50.2), 1e-4));
        QVERIFY(Near(t.map(QPointF(10, 10)), QPointF(0, 0), 1e-9));
        QTest::keyClick(b.Viewport(), Qt::Key_Return);
        // The frame is 100.7 by 50.2 here; rounding instead of truncating would make the canvas
        // 101 wide.
        QCOMPARE(b.document->GetSize(), QSize(100, 50));
        QCOMPARE(PixelAt(ReadLayer(b.document, 1), QPoint(0, 0)), Pattern(10, 10));
    }

    void hideOrDelete_data()
    {
        QTest::addColumn<bool>("hide");
        QTest::newRow("Delete") << false;
        QTest::newRow("Hide") << true;
    }
    void hideOrDelete()
    {
        QFETCH(bool, hide);
        Bench b(QSize(200, 160));
        // The Delete row leaves the buttons alone and so relies on the mode a new Bench starts in.
        if (hide)
            b.Bar<QRadioButton>("m_pHideChb")->setChecked(true);
        b.DrawFrame(QPointF(20, 20), QPointF(120, 100));
        QTest::keyClick(b.Viewport(), Qt::Key_Return);
        QCOMPARE(b.document->GetSize(), QSize(100, 80));
        const LayerState layer = ReadLayer(b.document, 1);
        // Hiding keeps all 200 by 160 pixels and shifts the layer by the frame's origin, so the
        // old (0, 0) sits at (-20, -20); deleting leaves just the canvas area.
        QCOMPARE(layer.rect, hide ? QRect(-20, -20, 200, 160) : QRect(0, 0, 100, 80));
        QCOMPARE(PixelAt(layer, QPoint(0, 0)), Pattern(20, 20));
        QCOMPARE(PixelAt(layer, QPoint(-20, -20)), hide ? Pattern(0, 0) : 0u);
        b.Stack()->undo();
        QCOMPARE(ReadLayer(b.document, 1).rect, QRect(0, 0, 200, 160));
    }
};
} // namespace CropFramesTest

using CropFramesTest::tst_CropFrames;

VARNEX_TEST_MAIN(tst_CropFrames)
#include "tst_cropframes.moc"
