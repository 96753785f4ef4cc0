// The gradient built from the dragged line: the Qt gradient of each type with
// the stops repeated, mirrored, nudged, made transparent at the ends and
// scaled by the opacity; the rectangular type's corners, triangles and
// midpoints; the shift by a layer that overhangs the canvas; the colours
// converted for a document outside the working profile; and the lines that
// make no request at all.
#include "GradientTestSupport.h"
#include "VNCMSManager.h"
#include "VNCMSTransform.h"
#include "ViewportFixture.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtMath>

namespace GradientBuildTest
{
using namespace GradientTest;

// Expected where the colour has to stop at a line's end. StopsText prints it as #00000000, so a
// transparent white would not pass for it.
const QColor Clear(0, 0, 0, 0);
const QColor Black(0, 0, 0);
const QColor White(255, 255, 255);

// The stops as text, for readable failures.
QString StopsText(const QGradientStops& stops)
{
    // Nine significant digits keep 0.9999999 apart from 1, which six digits would not, yet hide
    // the last-bit noise of adding and halving positions.
    QStringList parts;
    for (const QGradientStop& stop : stops)
        parts << QStringLiteral("%1:%2").arg(stop.first, 0, 'g', 9).arg(stop.second.name(QColor::HexArgb));
    return parts.join(QLatin1Char(' '));
}

// The line of the given angle and length from the start, y pointing down.
QPointF AtAngle(const QPointF& start, double degrees, double length, bool down)
{
    // Scene y grows downwards, so a rising line needs the minus sign: 45.7 degrees and 80 long
    // from (100, 100) ends near (155.9, 42.7) going up and (155.9, 157.3) going down.
    const double radians = qDegreesToRadians(degrees);
    return start + QPointF(std::cos(radians) * length, (down ? 1 : -1) * std::sin(radians) * length);
}

// Two RGB profiles for the colour manager, the first one working; the
// manager goes with the test.
struct BuildProfiles
{
    BuildProfiles()
    {
        // Any manager left from before goes first, so that the one made below is built from this
        // folder.
        VNCMSManager::ReleaseInstance();
        const QList<QByteArray> profiles{ViewportFixture::SrgbLikeProfile(), ViewportFixture::WideProfile()};
        // The files are named 0.icc and 1.icc in list order, and the test passes the same numbers
        // to GetRGBProfile. Each QFile closes at the end of its pass, so both profiles are fully
        // on disk before InitInstance gets the folder.
        for (int k = 0; k < profiles.size(); ++k)
        {
            QFile file(folder.filePath(QStringLiteral("%1.icc").arg(k)));
            if (file.open(QIODevice::WriteOnly))
                file.write(profiles.at(k));
        }
        VNCMSManager::InitInstance(folder.path());
        if (VNCMSManager* manager = VNCMSManager::GetInstance())
            manager->SetWorkingRGBIndex(0);
    }
    // The body runs before the members are destroyed, so the manager is gone before the folder and
    // its profiles are deleted.
    ~BuildProfiles() { VNCMSManager::ReleaseInstance(); }
    // The manager is shared, so a copy would release it at its own end while the first object
    // still counted on it.
    BuildProfiles(const BuildProfiles&) = delete;
    BuildProfiles& operator=(const BuildProfiles&) = delete;

    QTemporaryDir folder;
};
} // namespace GradientBuildTest

namespace GradientBuildTest
{
// The usual order in a test is to set the controls, Pick a layer, activate the tool, drag with
// StartLine and then take the job data with Request; b.made tells whether a request came out.
class tst_GradientBuild : public QObject
{
    Q_OBJECT
private slots:
    void gradientOfTheLine_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("repeat");
        QTest::addColumn<bool>("pingPong");
        QTest::addColumn<bool>("outside");
        QTest::addColumn<int>("opacity");
        QTest::addColumn<QGradientStops>("stops");
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<QGradientStops>("expected");
        // Two values read according to the type: start and end point for 0, centre and radius for
        // 1, centre and angle in degrees for 3.
        QTest::addColumn<QVariantList>("geometry");

        const QPointF from(100, 100);
        const QGradientStops bw{{0.0, Black}, {1.0, White}};
        // The first stop moves in by 0.0005 and the last one back by as much, so 0 and 1 become
        // 0.0005 and 0.9995.
        QTest::newRow("linear, ends drawn outside")
            << 0 << 1 << false << true << 100 << bw << QPointF(200, 100)
            << QGradientStops{{0.0005, Black}, {0.9995, White}} << QVariantList{from, QPointF(200, 100)};
        // The nudge leaves positions 0 and 1 free for the clear stops. Pad spread carries the
        // outermost colour on without end, so a clear stop there makes everything beyond the line
        // transparent.
        QTest::newRow("linear, transparent beyond the ends")
            << 0 << 1 << false << false << 100 << bw << QPointF(200, 100)
            << QGradientStops{{0.0, Clear}, {0.0005, Black}, {0.9995, White}, {1.0, Clear}}
            << QVariantList{from, QPointF(200, 100)};
        // Each copy takes half the line and its nudge shrinks with it: 0.0005 / 2 = 0.00025 and
        // 0.9995 / 2 = 0.49975. The second copy is mirrored, so white meets white around 0.5.
        QTest::newRow("ping pong of two copies runs back")
            << 0 << 2 << true << true << 100 << bw << QPointF(200, 100)
            << QGradientStops{{0.00025, Black}, {0.49975, White}, {0.50025, White}, {0.99975, Black}}
            << QVariantList{from, QPointF(200, 100)};
        // The second copy is the first one moved by 0.5, so black starts again at 0.50025, and the
        // narrow gap after 0.49975 shows as a hard edge.
        QTest::newRow("normal repeat of two copies starts over")
            << 0 << 2 << false << true << 100 << bw << QPointF(200, 100)
            << QGradientStops{{0.00025, Black}, {0.49975, White}, {0.50025, Black}, {0.99975, White}}
            << QVariantList{from, QPointF(200, 100)};
        // A count of 0 gives the same stops as a count of 1, and ping pong has no second copy to
        // mirror.
        QTest::newRow("repeat count 0 paints one copy")
            << 0 << 0 << true << true << 100 << bw << QPointF(200, 100)
            << QGradientStops{{0.0005, Black}, {0.9995, White}} << QVariantList{from, QPointF(200, 100)};
        // A lone stop is both first and last; it is handled as the first, so 0.3 becomes 0.3005
        // and not 0.2995.
        QTest::newRow("a single stop moves forwards")
            << 0 << 1 << false << true << 100 << QGradientStops{{0.3, QColor(10, 20, 30)}}
            << QPointF(200, 100) << QGradientStops{{0.3005, QColor(10, 20, 30)}}
            << QVariantList{from, QPointF(200, 100)};
        // 255 * 0.5 is 127.5, cut to 127 and not rounded up.
        QTest::newRow("opacity 50 halves the alpha")
            << 0 << 1 << false << true << 50 << bw << QPointF(200, 100)
            << QGradientStops{{0.0005, QColor(0, 0, 0, 127)}, {0.9995, QColor(255, 255, 255, 127)}}
            << QVariantList{from, QPointF(200, 100)};
        // The drag goes 30 across and 40 down, so the radius is the line's length: sqrt(900 +
        // 1600) = 50.
        QTest::newRow("circular around the press")
            << 1 << 1 << false << true << 100 << bw << QPointF(130, 140)
            << QGradientStops{{0.0005, Black}, {0.9995, White}} << QVariantList{from, 50.0};
        // 45.7 is cut to 45, not rounded to 46. Each position p turns into 1 - p, which puts white
        // first, and no clear stops appear although outside is false.
        QTest::newRow("angle up-right truncates, reversed, never transparent")
            << 3 << 1 << false << false << 100 << bw << AtAngle(from, 45.7, 80, false)
            << QGradientStops{{0.0005, White}, {0.9995, Black}} << QVariantList{from, 45.0};
        // The cut comes before the subtraction: 360 - 45 = 315, whereas cutting 360 - 45.7 = 314.3
        // would give 314.
        QTest::newRow("angle down-right counts from the other side")
            << 3 << 1 << false << false << 100 << bw << AtAngle(from, 45.7, 80, true)
            << QGradientStops{{0.0005, White}, {0.9995, Black}} << QVariantList{from, 315.0};
    }
    void gradientOfTheLine()
    {
        QFETCH(int, type);
        QFETCH(int, repeat);
        QFETCH(bool, pingPong);
        QFETCH(bool, outside);
        QFETCH(int, opacity);
        QFETCH(QGradientStops, stops);
        QFETCH(QPointF, to);
        QFETCH(QGradientStops, expected);
        QFETCH(QVariantList, geometry);

        GradientBench b;
        GradientPrivate::Gradient current;
        for (const QGradientStop& stop : stops)
            current.append(GradientStop(stop.first, stop.second));
        // The row's stops become the only gradient in the list, in place of what the bench starts
        // with.
        b.d->m_gradients = {current};
        b.d->m_gradientType = type;
        // Mode 1 paints on beyond the ends of the line, mode 2 leaves that part transparent.
        b.d->m_outsideMode = outside ? 1 : 2;
        b.d->m_toolBarForm->m_pGradientTBRepeatSpin->setValue(repeat);
        // Index 1 of the combo box is ping pong, index 0 the plain repeat.
        b.d->m_toolWidgetForm->m_pGradientOptTypeCombo->setCurrentIndex(pingPong ? 1 : 0);
        b.d->m_toolWidgetForm->m_pGradientOptOpacitySpin->setValue(opacity);
        b.Pick(1);
        QVERIFY(b.tool->SetActivated(true));
        b.StartLine(QPointF(100, 100), to);
        const GradientPrivate::GradientJobData data = b.Request();
        QVERIFY(b.made);
        QCOMPARE(data.layer, 1u);
        // The area is the whole canvas, however short the line is.
        QCOMPARE(data.rectangle, QRect(0, 0, 400, 300));
        QVERIFY(data.path.isEmpty());
        QVERIFY(!data.rectangular);
        QCOMPARE(data.document, b.Document());
        const QGradient* gradient = data.brush.gradient();
        QVERIFY(gradient);
        // The copies are written out as stops, so the spread stays at pad for a repeated gradient
        // too.
        QCOMPARE(gradient->spread(), QGradient::PadSpread);
        QCOMPARE(StopsText(gradient->stops()), StopsText(expected));
        // Each case compares the gradient's type before using the cast pointer; a failed QCOMPARE
        // returns, so a wrong cast is never read.
        switch (type)
        {
        case 1:
        {
            QCOMPARE(gradient->type(), QGradient::RadialGradient);
            const auto* radial = static_cast<const QRadialGradient*>(gradient);
            QCOMPARE(radial->center(), geometry.at(0).toPointF());
            QCOMPARE(radial->focalPoint(), geometry.at(0).toPointF());
            QCOMPARE(radial->radius(), geometry.at(1).toDouble());
            break;
        }
        case 3:
        {
            QCOMPARE(gradient->type(), QGradient::ConicalGradient);
            const auto* conical = static_cast<const QConicalGradient*>(gradient);
            QCOMPARE(conical->center(), geometry.at(0).toPointF());
            QCOMPARE(conical->angle(), geometry.at(1).toDouble());
            break;
        }
        default:
        {
            QCOMPARE(gradient->type(), QGradient::LinearGradient);
            const auto* linear = static_cast<const QLinearGradient*>(gradient);
            QCOMPARE(linear->start(), geometry.at(0).toPointF());
            QCOMPARE(linear->finalStop(), geometry.at(1).toPointF());
            break;
        }
        }
    }

    // The press is the centre and the drag gives the half sizes, here 60 and 40, so the rectangle
    // spans x 140 to 260 and y 110 to 190.
    void rectangularCornersTrianglesAndMidpoints()
    {
        GradientBench b;
        b.d->m_gradientType = 2;
        b.Pick(1);
        QVERIFY(b.tool->SetActivated(true));
        b.StartLine(QPointF(200, 150), QPointF(260, 190));
        const GradientPrivate::GradientJobData data = b.Request();
        QVERIFY(b.made);
        QVERIFY(data.rectangular);
        // The brush stays empty for this type; the colours travel in data.gradient instead.
        QCOMPARE(data.brush.style(), Qt::NoBrush);
        // E first, then counter-clockwise as the screen shows it.
        const QVector<QVector<int>> triangles{{260, 190, 200, 150, 260, 110},
                                              {260, 110, 200, 150, 140, 110},
                                              {140, 110, 200, 150, 140, 190},
                                              {140, 190, 200, 150, 260, 190}};
        // Each entry holds x and y of a corner, the centre and the next corner, so the four
        // triangles fill the rectangle and neighbours share an edge.
        QCOMPARE(data.triangles, triangles);
        // Midpoint k halves the outer side of triangle k, so both lists must keep the same order:
        // (260, 190) and (260, 110) of the first triangle give (260, 150).
        const QList<QPointF> midpoints{QPointF(260, 150), QPointF(200, 110), QPointF(140, 150), QPointF(200, 190)};
        QCOMPARE(data.midpoints, midpoints);
        QCOMPARE(data.gradient.start(), QPointF(200, 150));
        QCOMPARE(data.gradient.finalStop(), QPointF(260, 190));
        // The nudge is 1e-7 here instead of 0.0005, and only the start gets a clear stop; nothing
        // follows white at the far end.
        QCOMPARE(StopsText(data.gradient.stops()),
                 StopsText({{0.0, Clear}, {1e-7, Black}, {1 - 1e-7, White}}));
    }

    void layerOverhangShiftsThePoints()
    {
        GradientBench b;
        // The layer begins 20 left of and 10 above the canvas. Points in the request count from
        // the layer's corner, so the offset is subtracted: 100 + 20 = 120 and 100 + 10 = 110.
        b.Document()->SetLayerOffset(1, QPoint(-20, -10));
        b.Pick(1);
        QVERIFY(b.tool->SetActivated(true));
        b.StartLine(QPointF(100, 100), QPointF(200, 150));
        const GradientPrivate::GradientJobData data = b.Request();
        QVERIFY(b.made);
        QCOMPARE(data.origin, QPoint(-20, -10));
        const auto* linear = static_cast<const QLinearGradient*>(data.brush.gradient());
        QCOMPARE(linear->start(), QPointF(120, 110));
        QCOMPARE(linear->finalStop(), QPointF(220, 160));
        // Only the request is shifted; the tool's own end point stays in canvas coordinates.
        QCOMPARE(b.d->m_endPoint, QPointF(200, 150));
    }

    void colorsFollowTheDocumentsProfile_data()
    {
        QTest::addColumn<int>("profile");
        QTest::newRow("document in the working profile") << 0;
        QTest::newRow("document in another profile") << 1;
    }
    // The stops' colours go from the working RGB profile into the document's
    // own; in the working profile they stay as they are.
    void colorsFollowTheDocumentsProfile()
    {
        QFETCH(int, profile);
        // Declared before the bench and therefore destroyed after it, so the manager outlives the
        // tool and document that use its profiles.
        BuildProfiles profiles;
        VNCMSManager* manager = VNCMSManager::GetInstance();
        QVERIFY(manager);
        // A profile that could not be written or loaded shows up here, before index 1 is used.
        QCOMPARE(manager->GetRGBProfileCount(), 2);
        GradientBench b;
        b.Document()->SetICCProfile(manager->GetRGBProfile(profile));
        // The profile is read when the view is attached.
        b.tool->SetDocumentView(nullptr);
        b.tool->SetDocumentView(&b.handle);
        const QColor red(200, 60, 40);
        const QColor blue(30, 90, 220);
        b.d->m_gradients = {{GradientStop(0.0, red), GradientStop(1.0, blue)}};
        b.Pick(1);
        QVERIFY(b.tool->SetActivated(true));
        b.StartLine(QPointF(100, 100), QPointF(200, 100));
        const GradientPrivate::GradientJobData data = b.Request();
        QVERIFY(b.made);
        QColor expectedRed = red;
        QColor expectedBlue = blue;
        if (profile != 0)
        {
            const VNCMSTransform convert(manager->GetRGBProfile(0), manager->GetRGBProfile(profile));
            QVERIFY(!convert.IsEmpty());
            convert(expectedRed);
            convert(expectedBlue);
            // Were the colours unchanged by the transform, the row would pass even if the tool
            // converted nothing.
            QVERIFY(expectedRed != red && expectedBlue != blue);
        }
        QCOMPARE(StopsText(data.brush.gradient()->stops()),
                 StopsText({{0.0005, expectedRed}, {0.9995, expectedBlue}}));
    }

    void draggedEndStaysOnTheCanvas()
    {
        GradientBench b;
        b.Pick(1);
        QVERIFY(b.tool->SetActivated(true));
        // Each coordinate is limited by itself, x from -50 to 0 and y from 900 to 300, so the
        // line's direction may change.
        b.StartLine(QPointF(100, 100), QPointF(-50, 900));
        b.Request();
        QCOMPARE(b.d->m_endPoint, QPointF(0, 300));
    }

    void linesThatPaintNothing_data()
    {
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<bool>("picked");
        QTest::addColumn<bool>("current");
        QTest::newRow("click without a drag") << QPointF(100, 100) << true << true;
        // The length is sqrt(1.5 * 1.5 + 0.5 * 0.5), about 1.58, so it is the distance that counts
        // and not one coordinate.
        QTest::newRow("line shorter than 2") << QPointF(101.5, 100.5) << true << true;
        // This line and the next are 100 long, so only the missing layer or gradient can hold the
        // request back.
        QTest::newRow("no layer picked") << QPointF(200, 100) << false << true;
        QTest::newRow("no current gradient") << QPointF(200, 100) << true << false;
    }
    void linesThatPaintNothing()
    {
        QFETCH(QPointF, to);
        QFETCH(bool, picked);
        QFETCH(bool, current);
        GradientBench b;
        if (picked)
            b.Pick(1);
        else
            b.View()->GetLayerSelection()->clear();
        if (!current)
            b.d->m_currentIndex = -1;
        QVERIFY(b.tool->SetActivated(true));
        // The press is sent by itself, so the line item can be checked before the move. It appears
        // even without a current gradient; that case is turned down only at the request.
        b.SceneEvent(QEvent::GraphicsSceneMousePress, QPointF(100, 100), Qt::LeftButton);
        if (picked)
            QVERIFY(b.d->m_lineItem);
        b.SceneEvent(QEvent::GraphicsSceneMouseMove, to, Qt::LeftButton);
        b.Request();
        QVERIFY(!b.made);
        // The release has to clean up although nothing was painted: no line left, the tool idle,
        // no undo command and the document unlocked.
        b.EndLine(to);
        QVERIFY(!b.d->m_lineItem);
        QVERIFY(b.d->m_idle);
        QCOMPARE(b.Stack()->count(), 0);
        QVERIFY(!b.Document()->GetLockState());
    }

    void refusedLayersGetNoLine_data()
    {
        // The value goes to SetLockFlags as it is; 0 means the lock flags are left alone.
        QTest::addColumn<uint>("lockFlags");
        QTest::addColumn<bool>("text");
        QTest::newRow("image pixels locked") << 0x2u << false;
        QTest::newRow("everything locked") << 0x8u << false;
        QTest::newRow("text layer") << 0x0u << true;
    }
    void refusedLayersGetNoLine()
    {
        QFETCH(uint, lockFlags);
        QFETCH(bool, text);
        GradientBench b;
        if (text)
            QVERIFY(b.Document()->CreateTextLayer(QStringLiteral("Text"), 1));
        if (lockFlags != 0)
            QVERIFY(b.Document()->SetLockFlags(1, lockFlags));
        b.Pick(1);
        QVERIFY(b.tool->SetActivated(true));
        b.StartLine(QPointF(100, 100), QPointF(200, 100));
        // Unlike in linesThatPaintNothing with a picked layer, the refusal comes at the press, so
        // there is no line to drag.
        QVERIFY(!b.d->m_lineItem);
        b.EndLine(QPointF(200, 100));
        // A paint job could finish later than the release, and an undo count read too early would
        // be 0 in any case.
        QVERIFY(b.WaitIdle());
        QCOMPARE(b.Stack()->count(), 0);
    }
};
} // namespace GradientBuildTest

using GradientBuildTest::tst_GradientBuild;

// The class has Q_OBJECT inside a .cpp file, so its moc output must be included here, after the
// class definition.
VARNEX_TEST_MAIN(tst_GradientBuild)
#include "tst_gradientbuild.moc"
