// The red-eye correction in a real document area: the pixel rule, the
// aspect rule of the dragged rectangle, drags with their one undo step or
// none, the progress steps of the correction across tile edges, the
// selection's strength, the ends of a drag whose view goes or whose layer
// becomes locked, and a push that throws.

#include "EditToolsTestSupport.h"
#include "KLDocumentLockers.h"
#include "KeloUndoStack.h"
#include "PaintTestSupport.h"
#include "PushFailureTestSupport.h"
#include "RectangleItem.h"
#include "ToolBaseTestSupport.h"
#include "VNApplication.h"
#include "VNRedEyeCorrection.h"
#include "VNRedEyeOperation.h"
#include "VNRedEyeToolbar.h"
#include "VNToolGroupManager.h"

#include <QtCore/QSettings>
#include <QtTest/QtTest>

namespace
{
using RedEyeImage = KLDocumentInterface::Image;

// The layer under correction (model row 0) and its red cast: B 0, G 50, R 60.
constexpr uint RedEyeLayer = 1;
constexpr quint32 RedEyeCast = 0xFF3C3200u;
constexpr quint32 RedEyeCorrected = 0xFF323200u;

// The tool active on document A (64 x 48) with the red layer selected.
struct RedEyeFixture
{
    RedEyeFixture()
    {
        tool.Initialize();
        area.Report(area.a);
        activated = VNToolGroupManager::Activate(tool.GetAction());
        QItemSelectionModel* selection = area.View(0)->GetLayerSelection();
        selection->select(selection->model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
        {
            KLDocumentLayerLockerForWrite locker(Document(), RedEyeLayer);
            Document()->GetLayerImage(RedEyeLayer)->Fill(KLRGBA32i(RedEyeCast));
        }
    }

    KLDocumentInterface* Document() const { return area.documents.at(0); }
    KeloUndoStack* History() const { return area.View(0)->GetHistory(); }
    RedEyeImage Read() const
    {
        KLDocumentLayerLockerForRead locker(Document(), RedEyeLayer);
        return Document()->GetLayerImage(RedEyeLayer)->Clone();
    }
    // The rectangle items on view A's scene.
    int Rectangles() const
    {
        int count = 0;
        for (QGraphicsItem* item : area.View(0)->scene()->items())
            count += dynamic_cast<RectangleItem*>(item) ? 1 : 0;
        return count;
    }
    // Where the layer differs from the cast: the corrected area, or
    // "none"; a pixel of another value is named.
    QString Changed() const
    {
        const RedEyeImage image = Read();
        QRect changed;
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x)
            {
                const quint32 pixel = PaintTest::Pixel(image, x, y);
                if (pixel == RedEyeCast)
                    continue;
                if (pixel != RedEyeCorrected)
                    return QStringLiteral("%1,%2 is %3").arg(x).arg(y).arg(pixel, 8, 16);
                changed |= QRect(x, y, 1, 1);
            }
        return changed.isNull() ? QStringLiteral("none")
                                : QStringLiteral("%1,%2 %3x%4")
                                      .arg(changed.x())
                                      .arg(changed.y())
                                      .arg(changed.width())
                                      .arg(changed.height());
    }

    EditToolsTest::Managers managers;
    ToolBaseTest::AreaFixture area;
    VNRedEyeCorrection tool;
    bool activated = false;
};

// Shift held or released as the application sees it.
void RedEyeShift(QWidget* window, bool down)
{
    if (down)
        QTest::keyPress(window->windowHandle(), Qt::Key_Shift, Qt::ShiftModifier);
    else
        QTest::keyRelease(window->windowHandle(), Qt::Key_Shift, Qt::NoModifier);
}
} // namespace

class tst_toolredeye : public QObject
{
    Q_OBJECT

private slots:
    void pixels_data()
    {
        QTest::addColumn<quint32>("pixel");
        QTest::addColumn<double>("intensity");
        QTest::addColumn<quint32>("expected");
        QTest::newRow("red over green") << 0xFF3C3200u << 1.0 << 0xFF323200u;
        QTest::newRow("ratio below one") << 0xFF8C6464u << 1.0 << 0xFF8C6464u;
        QTest::newRow("black") << 0xFF000000u << 1.0 << 0xFF000000u;
        QTest::newRow("red alone") << 0x80090000u << 1.0 << 0x80000000u;
        QTest::newRow("faint red at 0.01") << 0xFF1E6464u << 0.01 << 0xFF966464u;
        QTest::newRow("sum above 255 saturates") << 0xFF10F0F0u << 0.01 << 0xFFFFF0F0u;
        QTest::newRow("strong red at 10") << 0xFFC82000u << 10.0 << 0xFFC82000u;
        QTest::newRow("pure red at 10") << 0xFFC80101u << 10.0 << 0xFF010101u;
    }

    // Only a red strong against green and half the blue is replaced; blue,
    // green and alpha stay.
    void pixels()
    {
        QFETCH(quint32, pixel);
        QFETCH(double, intensity);
        QFETCH(quint32, expected);
        KLRGBA32i p(pixel);
        VNRedEyeOperation::CorrectPixel(p, intensity);
        QCOMPARE(QString::number(quint32(p), 16), QString::number(expected, 16));
    }

    void constrainToAspect_data()
    {
        QTest::addColumn<QPointF>("corner");
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<QPointF>("expected");
        // Anchor (0, 0), ratio 2.
        QTest::newRow("first move mainly in x") << QPointF(0, 0) << QPointF(40, 10) << QPointF(20, 10);
        QTest::newRow("first move mainly in y") << QPointF(0, 0) << QPointF(10, 40) << QPointF(10, 5);
        QTest::newRow("left and up") << QPointF(0, 0) << QPointF(-40, -10) << QPointF(-20, -10);
        QTest::newRow("narrower") << QPointF(40, 20) << QPointF(30, 21) << QPointF(30, 15);
        QTest::newRow("narrower above the anchor") << QPointF(40, -20) << QPointF(30, -21) << QPointF(30, -15);
        QTest::newRow("lower, mainly in y") << QPointF(40, 20) << QPointF(41, 5) << QPointF(10, 5);
    }

    // Height drives unless the corner moved mainly in x past the rectangle.
    void constrainToAspect()
    {
        QFETCH(QPointF, corner);
        QFETCH(QPointF, point);
        QFETCH(QPointF, expected);
        QCOMPARE(VNRedEyeCorrection::ConstrainToAspect(QPointF(0, 0), corner, point, 2.0), expected);
    }

    void drag_data()
    {
        QTest::addColumn<QPointF>("press");
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<bool>("escape");
        QTest::addColumn<QString>("changed");
        QTest::newRow("inside") << QPointF(10.4, 5.6) << QPointF(30.2, 20.7) << false << false << "10,6 20x15";
        QTest::newRow("beyond the document, clamped") << QPointF(-10, -10) << QPointF(100, 90) << false << false
                                                      << "0,0 64x48";
        QTest::newRow("Shift keeps 64:48") << QPointF(0, 0) << QPointF(40, 10) << true << false << "0,0 13x10";
        QTest::newRow("Escape") << QPointF(10, 10) << QPointF(30, 30) << false << true << "none";
        QTest::newRow("no movement") << QPointF(10, 10) << QPointF(10, 10) << false << false << "none";
    }

    // A drag locks the document and shows its rectangle; its release
    // corrects what it covers as one undo step that undoes and redoes
    // exactly; Escape ends it without a trace.
    void drag()
    {
        QFETCH(QPointF, press);
        QFETCH(QPointF, to);
        QFETCH(bool, shift);
        QFETCH(bool, escape);
        QFETCH(QString, changed);
        RedEyeFixture f;
        QVERIFY(f.activated);
        const RedEyeImage before = f.Read();
        f.tool.MousePress(press, Qt::LeftButton, Qt::LeftButton);
        QVERIFY(f.tool.IsDragging());
        QVERIFY(f.Document()->GetLockState());
        QVERIFY(!f.tool.CanActivate());
        QCOMPARE(f.Rectangles(), 1);
        if (shift)
            RedEyeShift(f.area.area.get(), true);
        f.tool.MouseMove(to, press, Qt::LeftButton);
        if (shift)
            RedEyeShift(f.area.area.get(), false);
        if (escape)
            f.tool.OnKeyPressed(Qt::Key_Escape);
        f.tool.MouseRelease(to, Qt::LeftButton, Qt::NoButton);
        QVERIFY(!f.tool.IsDragging());
        QVERIFY(!f.Document()->GetLockState());
        QCOMPARE(f.Rectangles(), 0);
        QCOMPARE(f.Changed(), changed);
        const bool corrects = changed != QLatin1String("none");
        QCOMPARE(f.History()->count(), corrects ? 1 : 0);
        if (!corrects)
            return;
        QCOMPARE(f.History()->text(0), QStringLiteral("Red eyes reduction"));
        const RedEyeImage after = f.Read();
        f.History()->undo();
        QCOMPARE(PaintTest::FirstDifference(f.Read(), before, before.GetRect()), QStringLiteral("same"));
        f.History()->redo();
        QCOMPARE(PaintTest::FirstDifference(f.Read(), after, after.GetRect()), QStringLiteral("same"));
    }

    void progress_data()
    {
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<QRect>("selection"); // null: none
        QTest::addColumn<int>("steps");
        QTest::newRow("one tile") << QRect(10, 10, 20, 20) << QRect() << 1;
        QTest::newRow("across both edges") << QRect(120, 120, 20, 20) << QRect() << 4;
        QTest::newRow("clipped to the image") << QRect(250, -20, 100, 60) << QRect() << 2;
        QTest::newRow("outside") << QRect(400, 10, 5, 5) << QRect() << 0;
        QTest::newRow("selection: tiles then rows") << QRect(100, 0, 60, 200) << QRect(120, 130, 20, 30) << 2 + 30;
        QTest::newRow("selection beyond the image") << QRect(0, 0, 300, 200) << QRect(250, 190, 100, 40) << 2 + 10;
        QTest::newRow("selection missed") << QRect(0, 0, 20, 20) << QRect(100, 100, 10, 10) << 0;
    }

    // One step per tile the rectangle touches, then, with a selection, one
    // per row blended; the range ends at the last step.
    void progress()
    {
        QFETCH(QRect, rect);
        QFETCH(QRect, selection);
        QFETCH(int, steps);
        DocumentFixture tiles;
        RedEyeImage image(300, 200);
        image.Fill(KLRGBA32i(RedEyeCast));
        RedEyeImage mask;
        if (!selection.isNull())
        {
            mask = RedEyeImage(uint(selection.width()), uint(selection.height()));
            mask.Fill(KLRGBA32i(0xFF000000u));
        }
        VNRedEyeOperation operation(1.0, image, mask, rect, selection.topLeft(), nullptr);
        QSignalSpy range(&operation, &VNRedEyeOperation::ChangeRange);
        QSignalSpy values(&operation, &VNRedEyeOperation::ChangedValue);
        operation.Process();
        QCOMPARE(values.count(), steps);
        for (int k = 0; k < values.count(); ++k)
            QCOMPARE(values.at(k).at(0).toInt(), k + 1);
        if (steps > 0)
        {
            QCOMPARE(range.count(), 1);
            QCOMPARE(range.first().at(1).toInt(), steps);
        }
        const QRect treated = (selection.isNull() ? rect : rect & selection) & image.GetRect();
        int wrong = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x)
                wrong += PaintTest::Pixel(operation.GetImage(), x, y)
                         != (treated.contains(x, y) ? RedEyeCorrected : RedEyeCast);
        QCOMPARE(wrong, 0);
        QCOMPARE(PaintTest::Pixel(image, 130, 135), RedEyeCast);
    }

    // A half-strength selection moves a corrected pixel halfway; the
    // unselected part and the undo geometry stay.
    void selectionStrength()
    {
        RedEyeFixture f;
        QVERIFY(f.activated);
        RedEyeImage mask(20, 10);
        mask.Fill(KLRGBA32i(0x80000000u));
        f.Document()->SetSelectionMask(mask, QPoint(5, 5));
        f.Document()->EndEditSelection();
        QVERIFY(f.Document()->HasSelection());
        f.tool.MousePress(QPointF(0, 0), Qt::LeftButton, Qt::LeftButton);
        f.tool.MouseMove(QPointF(64, 48), QPointF(0, 0), Qt::LeftButton);
        f.tool.MouseRelease(QPointF(64, 48), Qt::LeftButton, Qt::NoButton);
        QCOMPARE(f.History()->count(), 1);
        const RedEyeImage after = f.Read();
        // (60 x 255 - 10 x 128) / 255, truncated.
        QCOMPARE(QString::number(PaintTest::Pixel(after, 5, 5), 16), QStringLiteral("ff363200"));
        QCOMPARE(QString::number(PaintTest::Pixel(after, 24, 14), 16), QStringLiteral("ff363200"));
        QCOMPARE(PaintTest::Pixel(after, 4, 5), RedEyeCast);
        QCOMPARE(PaintTest::Pixel(after, 25, 14), RedEyeCast);
        QCOMPARE(PaintTest::Pixel(after, 5, 15), RedEyeCast);
        f.History()->undo();
        QCOMPARE(f.Changed(), QStringLiteral("none"));
    }

    // A push that throws is logged and leaves no step; the drag ends as
    // usual and the command the stack never took is deleted.
    void failingPush()
    {
        RedEyeFixture f;
        QVERIFY(f.activated);
        const QMetaObject::Connection throwing = PushFailureTest::ThrowOnPush(f.History(), true);
        f.tool.MousePress(QPointF(10, 10), Qt::LeftButton, Qt::LeftButton);
        f.tool.MouseMove(QPointF(30, 20), QPointF(10, 10), Qt::LeftButton);
        f.tool.MouseRelease(QPointF(30, 20), Qt::LeftButton, Qt::NoButton);
        QObject::disconnect(throwing);
        QVERIFY(!f.tool.IsDragging());
        QVERIFY(!f.Document()->GetLockState());
        QCOMPARE(f.Rectangles(), 0);
        QCOMPARE(f.History()->count(), 0);
    }

    void refused_data()
    {
        QTest::addColumn<QString>("when");
        QTest::newRow("view detached") << "detach";
        QTest::newRow("layer locked before the release") << "lock";
        QTest::newRow("layer locked before the press") << "locked";
    }

    // A drag whose view goes ends as Escape does; one whose layer can no
    // longer be corrected changes nothing; either way the document that was
    // locked is unlocked and nothing enters the history.
    void refused()
    {
        QFETCH(QString, when);
        RedEyeFixture f;
        QVERIFY(f.activated);
        if (when == QLatin1String("locked"))
            f.Document()->SetLockFlags(RedEyeLayer, 2);
        QCOMPARE(f.tool.CanCorrect(), when != QLatin1String("locked"));
        f.tool.MousePress(QPointF(5, 5), Qt::LeftButton, Qt::LeftButton);
        f.tool.MouseMove(QPointF(30, 30), QPointF(5, 5), Qt::LeftButton);
        if (when == QLatin1String("detach"))
        {
            f.area.Report(f.area.b);
            QVERIFY(!f.tool.IsDragging());
            QCOMPARE(f.Rectangles(), 0);
            QVERIFY(f.tool.CanActivate());
        }
        else if (when == QLatin1String("lock"))
            f.Document()->SetLockFlags(RedEyeLayer, 2);
        f.tool.MouseRelease(QPointF(30, 30), Qt::LeftButton, Qt::NoButton);
        QVERIFY(!f.tool.IsDragging());
        QVERIFY(!f.Document()->GetLockState());
        QVERIFY(!f.area.documents.at(1)->GetLockState());
        QCOMPARE(f.Changed(), QStringLiteral("none"));
        QCOMPARE(f.History()->count(), 0);
        QCOMPARE(f.area.View(1)->GetHistory()->count(), 0);
    }

    // The intensity and activity are stored under "RedEye" and read back.
    void settings()
    {
        EditToolsTest::Managers managers;
        QSettings(VNApplication::GetUserDataFolder() + QStringLiteral("/user.ini"), QSettings::IniFormat)
            .remove(QStringLiteral("RedEye"));
        {
            VNRedEyeCorrection tool;
            tool.Initialize();
            tool.LoadSettings();
            QCOMPARE(tool.GetToolbar()->GetIntensity(), 1.0);
            tool.GetToolbar()->SetIntensity(2.5);
            tool.SaveSettings();
        }
        QCOMPARE(VNApplication::GetUserValue(QStringLiteral("RedEye/Intensity"), 0.0).toDouble(), 2.5);
        QCOMPARE(VNApplication::GetUserValue(QStringLiteral("RedEye/Active"), -1).toInt(), 0);
        VNRedEyeCorrection tool;
        tool.Initialize();
        tool.LoadSettings();
        QCOMPARE(tool.GetToolbar()->GetIntensity(), 2.5);
        QCOMPARE(tool.GetToolBoxIndex(), -1);
        QCOMPARE(tool.GetCaption(), QStringLiteral("Healing: Red eyes reduction"));
        QCOMPARE(tool.GetUID(), QStringLiteral("{00000000-0000-0000-0000-000000000010}"));
    }
};

VARNEX_TEST_MAIN(tst_toolredeye)
#include "tst_toolredeye.moc"
