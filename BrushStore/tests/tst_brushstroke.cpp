// A stroke through a document's brush painter with a soft round brush of the
// built plug-in, loaded by the application: the painter's own copy of the
// brush paints every dab on the pool, sized by the size dynamics.
#include "BrushStoreFixture.h"
#include "VNApplication.h"
#include "VNBrushPainter.h"
#include "VNBrushTraceProcessor.h"

#include <QtCore/QMutex>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

namespace
{
// Records the width of every dab's tip; reached from the pool threads.
class StrokeDabs : public VNBrushTraceProcessor
{
public:
    explicit StrokeDabs(QMutex* lock, QList<int>* widths)
        : m_lock(lock)
        , m_widths(widths)
    {
    }

protected:
    QRect PaintDab(void* brush, const QPointF& position, unsigned index) override
    {
        auto* dynamics = dynamic_cast<IBrushShapeDynamics*>(static_cast<IBrush*>(brush));
        const QImage tip = dynamics->GetImageAtStep(int(index));
        QMutexLocker locker(m_lock);
        m_widths->append(tip.width());
        return QRect(position.toPoint(), tip.size());
    }
    void ProcessInvalidatedRect(const QRect&) override {}
    void Clear() override {}

private:
    QMutex* m_lock;
    QList<int>* m_widths;
};
} // namespace

class tst_brushstroke : public QObject
{
    Q_OBJECT

private slots:
    void softRoundStroke()
    {
        VNApplication::LoadPlugin(QStringLiteral(BRUSHSTORE_PLUGIN_FILE));
        IBrushFactory* factory = VNApplication::GetBrushFactory();
        QVERIFY(factory);
        IBrush* brush = factory->CreateBrush(BrushStoreTest::SoftRoundKind);
        brush->SetSize(40);
        brush->SetHardness(0);
        brush->SetSpacing(25);
        IBrushShapeDynamics* dynamics = BrushStoreTest::Shape(brush);
        dynamics->SetUseSizeDynamics(true);
        dynamics->SetSizeDynamicsSteps(4);
        dynamics->SetSizeDynamicsMinSize(50);

        QMutex lock;
        QList<int> widths;
        {
            VNBrushPainter painter;
            painter.SetTraceProcessor(new StrokeDabs(&lock, &widths));
            painter.SetBrush(brush);
            QSignalSpy finished(&painter, &VNBrushPainter::PaintFinished);
            painter.Begin();
            painter.MoveTo(QPointF(10, 10));
            painter.LineTo(QPointF(210, 10));
            painter.End();
            QVERIFY(finished.count() == 1 || finished.wait(10000));
        }
        QVERIFY(factory->ReleaseBrush(brush));
        VNApplication::UnloadPlugins();

        QMutexLocker locker(&lock);
        QVERIFY2(widths.size() >= 5, qPrintable(QString::number(widths.size())));
        // Drawn at 1.43 times the size at hardness 0: 57 at full size, 28 from
        // the last step on (size 20).
        QCOMPARE(widths.first(), 57);
        QCOMPARE(widths.last(), 28);
    }
};

VARNEX_TEST_MAIN(tst_brushstroke)
#include "tst_brushstroke.moc"
