// The clone stamp's preview in a real document area with the brush presets
// plug-in: the pixels against the source cut by the brush for an odd brush,
// the item following hover and Alt, and a preview job held up by a write
// lock on the source layer while the source is redefined, closed or
// deleted, or the tool goes.

#include "EditToolsTestSupport.h"
#include "KLBrushSettings.h"
#include "KLDocumentLockers.h"
#include "KeloAppKeyHook.h"
#include "PaintTestSupport.h"
#include "ToolBaseTestSupport.h"
#include "VNApplication.h"
#include "VNStampTool.h"
#include "VNStampToolbar.h"
#include "VNToolGroupManager.h"
#include "private/VNStampPattern.h"

#include <QtCore/QSemaphore>
#include <QtGui/QBitmap>
#include <QtGui/QPainter>
#include <QtTest/QtTest>
#include <QtWidgets/QGraphicsPixmapItem>

#include <memory>
#include <thread>

namespace
{
using StampImage = KLDocumentInterface::Image;

// Every pixel of the source layer tells where it lies.
quint32 StampPatternAt(int x, int y)
{
    return 0xFF000000u | quint32(x * 3) << 16 | quint32(y * 5) << 8 | 0x40u;
}

// The stamp active on document A with layer 1 (the patterned one) selected,
// the all-layers setting off and the round brush of 9 pixels current.
struct StampFixture
{
    StampFixture()
    {
        VNApplication::LoadPlugin(PaintTest::BrushStoreFile());
        tool.reset(new VNStampTool);
        tool->Initialize();
        area.Report(area.a);
        activated = VNToolGroupManager::Activate(tool->GetAction());
        QItemSelectionModel* selection = area.View(0)->GetLayerSelection();
        selection->select(selection->model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
        qobject_cast<VNStampToolbar*>(tool->GetToolbar())->SetAllLayers(false);
        KLBrushSettings* settings = tool->GetToolbar()->GetBrushes();
        for (int k = 0; k < 4 && !brush; ++k)
        {
            tool->SelectBrushByIndex(k);
            IBrush* current = settings->GetCurrentBrush();
            if (current && current->GetTypeID() == QLatin1String("{00000000-0000-0000-0000-000000000001}"))
            {
                current->SetSize(9);
                current->SetHardness(50);
                brush = current;
            }
        }
        KLDocumentLayerLockerForWrite locker(Document(), 1);
        StampImage* image = Document()->GetLayerImage(1);
        for (int y = 0; y < image->GetHeight(); ++y)
            for (int x = 0; x < image->GetWidth(); ++x)
                image->SetColor(x, y, KLRGBA32i(StampPatternAt(x, y)));
    }
    ~StampFixture()
    {
        tool.reset();
        VNApplication::UnloadPlugins();
    }
    StampFixture(const StampFixture&) = delete;
    StampFixture& operator=(const StampFixture&) = delete;

    KLDocumentInterface* Document() const { return area.documents.at(0); }
    QImage Shown() const
    {
        QGraphicsPixmapItem* item = tool->GetPreviewItem();
        return item ? item->pixmap().toImage().convertToFormat(QImage::Format_ARGB32) : QImage();
    }
    // Hover at the point and wait for its preview.
    bool HoverAt(const QPointF& at)
    {
        tool->HoverEnter(at);
        return QTest::qWaitFor([&] { return !tool->IsPatternJobRunning() && !Shown().isNull(); }, VARNEX_TRY_TIMEOUT_MS);
    }

    EditToolsTest::Managers managers;
    ToolBaseTest::AreaFixture area;
    std::unique_ptr<VNStampTool> tool;
    IBrush* brush = nullptr;
    bool activated = false;
};

// Alt as the application's key hook sees it.
void StampAlt(bool down)
{
    KeloAppKeyHook::instance();
    QKeyEvent event(down ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_Alt,
                    down ? Qt::AltModifier : Qt::NoModifier);
    QCoreApplication::sendEvent(qApp, &event);
}

// A write lock on a layer held by a thread of its own until Leave.
class StampLayerHold
{
public:
    StampLayerHold(KLDocumentInterface* document, uint layer)
        : m_thread([this, document, layer] {
            KLDocumentLayerLockerForWrite locker(document, layer);
            m_locked.release();
            m_leave.acquire();
        })
    {
        m_locked.acquire();
    }
    ~StampLayerHold() { Leave(); }
    StampLayerHold(const StampLayerHold&) = delete;
    StampLayerHold& operator=(const StampLayerHold&) = delete;

    void Leave()
    {
        if (!m_thread.joinable())
            return;
        m_leave.release();
        m_thread.join();
    }

private:
    QSemaphore m_locked;
    QSemaphore m_leave;
    std::thread m_thread;
};

bool StampTransparent(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
    return true;
}
} // namespace

class tst_toolstamppreview : public QObject
{
    Q_OBJECT

private slots:
    void pixels_data()
    {
        QTest::addColumn<QPointF>("reference"); // null: none stored
        QTest::addColumn<QPointF>("cursor");
        QTest::addColumn<QPoint>("centre");
        QTest::newRow("no reference: the source point") << QPointF() << QPointF(30, 20) << QPoint(10, 12);
        QTest::newRow("aligned reference: displaced") << QPointF(20, 20) << QPointF(30, 25) << QPoint(20, 17);
    }

    // The brush's rectangle of the source around the displaced centre,
    // kept where the brush is, placed so that the even part of the odd
    // brush is centred on the cursor.
    void pixels()
    {
        QFETCH(QPointF, reference);
        QFETCH(QPointF, cursor);
        QFETCH(QPoint, centre);
        StampFixture f;
        QVERIFY(f.activated);
        QVERIFY(f.brush);
        qobject_cast<VNStampToolbar*>(f.tool->GetToolbar())->SetAligned(true);
        f.tool->SetSource(f.Document(), QPointF(10, 12), 1);
        if (!reference.isNull())
            f.tool->RememberReference(f.Document(), reference);
        QVERIFY(f.HoverAt(cursor));
        const QImage tip = f.brush->GetImage().convertToFormat(QImage::Format_ARGB32);
        QVERIFY(tip.width() % 2 == 1);
        const int w = tip.width();
        const int h = tip.height();
        const QImage shown = f.Shown();
        QCOMPARE(shown.size(), tip.size());
        QCOMPARE(f.tool->GetPreviewItem()->pos(), cursor - QPointF((w & ~1) / 2, (h & ~1) / 2));
        // By hand: the source copied, then kept where the brush is.
        QImage expected(w, h, QImage::Format_ARGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                expected.setPixel(x, y, StampPatternAt(centre.x() - (w & ~1) / 2 + x, centre.y() - (h & ~1) / 2 + y));
        {
            QPainter painter(&expected);
            painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            painter.drawImage(0, 0, tip);
        }
        expected = expected.convertToFormat(QImage::Format_ARGB32);
        int covered = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const QRgb a = shown.pixel(x, y);
                const QRgb b = expected.pixel(x, y);
                QVERIFY2(qAbs(qAlpha(a) - qAlpha(b)) <= 1, qPrintable(QStringLiteral("alpha at %1,%2").arg(x).arg(y)));
                if (qAlpha(b) < 128)
                    continue;
                ++covered;
                QVERIFY2(qAbs(qRed(a) - qRed(b)) <= 2 && qAbs(qGreen(a) - qGreen(b)) <= 2,
                         qPrintable(QStringLiteral("colour at %1,%2").arg(x).arg(y)));
            }
        QVERIFY(covered > 0);
    }

    // The item comes with the hover and goes with its end; Alt hides it and
    // shows the pick cursor, its release shows it again; a stroke removes
    // it while it paints.
    void hoverAndAlt()
    {
        StampFixture f;
        QVERIFY(f.activated);
        f.tool->SetSource(f.Document(), QPointF(10, 12), 1);
        QVERIFY(f.HoverAt(QPointF(30, 20)));
        QVERIFY(f.tool->GetPreviewItem()->isVisible());
        QCOMPARE(f.tool->GetPreviewItem()->scene(), f.area.View(0)->scene());
        f.tool->OnKeyPressed(Qt::Key_Alt);
        QVERIFY(!f.tool->GetPreviewItem()->isVisible());
        // The pick picture, not the brush's outline.
        const QCursor pick = f.tool->MakeCursor(f.brush->GetShape(), 1.0, QSize(1600, 1200));
        QVERIFY(pick.bitmap(Qt::ReturnByValue).isNull());
        f.tool->MouseMove(QPointF(31, 21), QPointF(30, 20), Qt::NoButton);
        QTRY_VERIFY(!f.tool->IsPatternJobRunning());
        QVERIFY(!f.tool->GetPreviewItem()->isVisible());
        f.tool->OnKeyReleased(Qt::Key_Alt);
        QVERIFY(f.tool->GetPreviewItem()->isVisible());
        QCOMPARE(f.tool->GetPreviewItem()->pos(), QPointF(31 - 4, 21 - 4));
        f.tool->HoverLeave(QPointF(31, 21));
        QVERIFY(!f.tool->GetPreviewItem());
    }

    // The preview's mend: a layer that is gone when the job reads gives a
    // clear preview of the brush's size; an adjustment layer an empty one.
    void goneLayer()
    {
        StampFixture f;
        QVERIFY(f.brush);
        const QImage tip = f.brush->GetImage();
        const VNStampPatternResult gone = VNStampPattern::Build(tip, f.Document(), 9, QPointF(10, 12),
                                                                QPointF(30, 20), QPointF(30, 20), false, 1.0);
        QVERIFY(gone.pixmap);
        QCOMPARE(gone.pixmap->size(), tip.size());
        QVERIFY(StampTransparent(gone.pixmap->toImage()));
        const VNStampPatternResult none = VNStampPattern::Build(tip, nullptr, 1, QPointF(), QPointF(), QPointF(),
                                                                false, 1.0);
        QVERIFY(!none.pixmap);
    }

    void heldJob_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::newRow("Alt-click") << "alt";
        QTest::newRow("source closed") << "close";
        QTest::newRow("tool destroyed") << "destroy";
        QTest::newRow("source layer deleted") << "delete";
    }

    // A job waiting for the source layer's lock: an Alt-click waits for
    // its end and then takes effect with its point as the next preview;
    // closing the source or destroying the tool waits for it; a source
    // layer deleted meanwhile leaves a clear preview.
    void heldJob()
    {
        QFETCH(QString, meanwhile);
        StampFixture f;
        QVERIFY(f.activated);
        f.tool->SetSource(f.Document(), QPointF(10, 12), 3);
        StampLayerHold hold(f.Document(), 3);
        f.tool->HoverEnter(QPointF(30, 20));
        QVERIFY(f.tool->IsPatternJobRunning());
        if (meanwhile == QLatin1String("alt"))
        {
            StampAlt(true);
            f.tool->MousePress(QPointF(40, 30), Qt::LeftButton, Qt::LeftButton);
            StampAlt(false);
            QCOMPARE(f.tool->GetSourcePoint(), QPointF(10, 12));
            hold.Leave();
            QTRY_COMPARE(f.tool->GetSourcePoint(), QPointF(40, 30));
            QCOMPARE(f.tool->GetSourceLayer(), 1);
            QTRY_VERIFY(!f.tool->IsPatternJobRunning());
            QCOMPARE(f.tool->GetPreviewItem()->pos(), QPointF(40 - 4, 30 - 4));
        }
        else if (meanwhile == QLatin1String("close"))
        {
            hold.Leave();
            emit f.Document()->AboutToClose(f.Document());
            QVERIFY(!f.tool->GetSourceDocument());
        }
        else if (meanwhile == QLatin1String("destroy"))
        {
            hold.Leave();
            f.tool.reset();
        }
        else
        {
            hold.Leave();
            QVERIFY(f.Document()->DeleteLayer(3));
            QCOMPARE(f.tool->GetSourceLayer(), -1);
            QTRY_VERIFY(!f.tool->IsPatternJobRunning());
            f.tool->MouseMove(QPointF(32, 22), QPointF(30, 20), Qt::NoButton);
            QTRY_VERIFY(!f.tool->IsPatternJobRunning());
            QVERIFY(StampTransparent(f.Shown()));
        }
    }
};

VARNEX_TEST_MAIN(tst_toolstamppreview)
#include "tst_toolstamppreview.moc"
