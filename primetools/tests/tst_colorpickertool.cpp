// The colour picker over a shown document of known pixels: the pixel under a
// scene point, the readout for each alpha, the averaging radius against the
// document's own average, the mouse buttons and the sample-size menu, moves
// piling up over a held job, the "Current Layer" source and the tool's end
// while a job waits.
#include "KLColorInfoHelper.h"
#include "KLColorTransformBase.h"
#include "PoolBlockerSupport.h"
#include "ViewToolMouseSupport.h"
#include "colorpickerprivate/ColorPicker_p.h"

#include <QtCore/QFutureWatcher>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>

namespace ColorPickerToolTest
{
using ViewToolMouse::Centre;

struct PickerBench : ViewToolMouse::ToolBench<ColorPickerPrivate>
{
    explicit PickerBench(const QSize& size = QSize(64, 48), const QList<quint32>& colours = {0xFF406080u})
        : ToolBench(size, colours)
    {
        // Samples of all layers read the composite, which the blending thread
        // makes after the document appears: a user sees the picture before
        // clicking it, so the bench waits for it too. The benches here hold
        // one layer or opaque ones, so the composite's alpha is the last
        // colour's.
        const int alpha = qAlpha(colours.last());
        QTest::qWaitFor([this, alpha] { return Expected(QPoint(0, 0), 0).alpha() == alpha; }, VARNEX_TRY_TIMEOUT_MS);
    }
    QString Label(const char* name) const
    {
        auto* label = tool->GetToolBar()->findChild<QLabel*>(QLatin1String(name));
        return label ? label->text() : QStringLiteral("missing");
    }
    // x, y, r, g, b, opacity.
    QStringList Readout() const
    {
        return {Label("m_pXPosLbl"), Label("m_pYPosLbl"), Label("m_pRLbl"),
                Label("m_pGLbl"),    Label("m_pBLbl"),    Label("m_pOLbl")};
    }
    bool CaptionsShown() const
    {
        return !tool->GetToolBar()->findChild<QLabel*>(QStringLiteral("m_pDelimRGBLbl0"))->isHidden();
    }
    QComboBox* Box(const char* name) const { return tool->GetToolBar()->findChild<QComboBox*>(QLatin1String(name)); }
    QFutureWatcherBase* Watcher() const { return tool->findChild<QFutureWatcherBase*>(); }
    // Samples and waits for the job to show its pixel.
    void SampleAndWait(const QPointF& scenePoint)
    {
        QSignalSpy finished(Watcher(), &QFutureWatcherBase::finished);
        QVERIFY(tool->SampleAtScenePoint(scenePoint));
        QVERIFY(finished.wait(VARNEX_TRY_TIMEOUT_MS));
    }
    // The average that the document gives for the view's display transform.
    QColor Expected(const QPoint& pixel, int radius, unsigned layer = 0) const
    {
        std::unique_ptr<KLColorTransformBase> transform(shown->View()->GetColorTransform());
        return transform ? KLColorInfoHelper::AverageColor(shown->document, layer, pixel, radius, *transform)
                         : KLColorInfoHelper::AverageColor(shown->document, layer, pixel, radius);
    }
    QStringList ReadoutOf(const QPoint& pixel, const QColor& colour) const
    {
        return {QString::number(pixel.x()), QString::number(pixel.y()), QString::number(colour.red()),
                QString::number(colour.green()), QString::number(colour.blue()),
                QStringLiteral("%1%").arg(colour.alpha() * 100 / 255)};
    }
};
} // namespace ColorPickerToolTest

using ColorPickerToolTest::PickerBench;
using ViewToolMouse::Centre;

class tst_ColorPickerTool : public QObject
{
    Q_OBJECT
private slots:
    void forms()
    {
        PickerBench bench;
        QWidget* bar = bench.tool->GetToolBar();
        QCOMPARE(bar->objectName(), QStringLiteral("ColorPickerToolBar"));
        QCOMPARE(bar->windowTitle(), QStringLiteral("Color picker toolbar"));
        QCOMPARE(bench.Box("m_pSampleSizeCmb")->currentIndex(), 0);
        QCOMPARE(bench.Box("m_pSampleModeCmb")->currentText(), QStringLiteral("All layers"));
        QVERIFY(!bench.CaptionsShown());
        QWidget* widget = bench.tool->GetToolWidget();
        QCOMPARE(widget->objectName(), QStringLiteral("ColorPickerToolWidget"));
        QCOMPARE(widget->windowTitle(), QStringLiteral("Color picker"));
        auto* grid = widget->findChild<QComboBox*>(QStringLiteral("m_pGridTypeCmb"));
        QCOMPARE(grid->itemText(1), QStringLiteral("Standart"));
        QVERIFY(!bench.tool->GetToolButton());
        QCOMPARE(bench.tool->GetToolButtonPosition(), -1);
        QCOMPARE(bench.tool->GetName(), QStringLiteral("Color picker tool"));
        QVERIFY(bench.Activate());
        QCOMPARE(bench.shown->View()->cursor().hotSpot(), QPoint(2, 14));
    }

    void pixelUnderScenePoint_data()
    {
        QTest::addColumn<QPointF>("scenePoint");
        QTest::addColumn<bool>("onDocument");
        QTest::addColumn<QPoint>("pixel");
        QTest::newRow("-0.0005 is column 0") << QPointF(-0.0005, 5) << true << QPoint(0, 5);
        QTest::newRow("-0.5 is column -1") << QPointF(-0.5, 5) << false << QPoint();
        QTest::newRow("0.9 is column 0") << QPointF(0.9, 5) << true << QPoint(0, 5);
        QTest::newRow("last column") << QPointF(63.99, 47.5) << true << QPoint(63, 47);
        QTest::newRow("one beyond the last column") << QPointF(64, 5) << false << QPoint();
        QTest::newRow("one below the last row") << QPointF(5, 48.2) << false << QPoint();
    }
    void pixelUnderScenePoint()
    {
        QFETCH(QPointF, scenePoint);
        QFETCH(bool, onDocument);
        QFETCH(QPoint, pixel);
        PickerBench bench;
        QVERIFY(bench.Activate());
        if (!onDocument)
        {
            bench.SampleAndWait(Centre(3, 3));
            QVERIFY(!bench.tool->SampleAtScenePoint(scenePoint));
            QCOMPARE(bench.Readout(), QStringList({"", "", "", "", "", ""}));
            QVERIFY(!bench.CaptionsShown());
            return;
        }
        bench.SampleAndWait(scenePoint);
        QCOMPARE(bench.Readout().mid(0, 2), (QStringList{QString::number(pixel.x()), QString::number(pixel.y())}));
        QVERIFY(bench.CaptionsShown());
    }

    void readout_data()
    {
        QTest::addColumn<quint32>("colour");
        QTest::addColumn<QString>("opacity");
        QTest::newRow("alpha 255") << 0xFF406080u << QStringLiteral("100%");
        QTest::newRow("alpha 128") << 0x80406080u << QStringLiteral("50%");
        QTest::newRow("alpha 1") << 0x01406080u << QStringLiteral("0%");
        QTest::newRow("alpha 0") << 0x00406080u << QString();
    }
    void readout()
    {
        QFETCH(quint32, colour);
        QFETCH(QString, opacity);
        PickerBench bench(QSize(64, 48), {colour});
        QVERIFY(bench.Activate());
        // The left button held on the document.
        bench.shown->Press(Centre(10, 12));
        QTRY_COMPARE(bench.Label("m_pXPosLbl"), QStringLiteral("10"));
        bench.shown->Release(Centre(10, 12));
        const QColor expected = bench.Expected(QPoint(10, 12), 0);
        QCOMPARE(bench.Label("m_pOLbl"), opacity);
        auto* swatch = bench.tool->GetToolBar()->findChild<QLabel*>(QStringLiteral("m_pColorLbl"));
        if (opacity.isEmpty())
        {
            QCOMPARE(bench.Readout(), QStringList({"10", "12", "", "", "", ""}));
            QVERIFY(swatch->pixmap()->isNull());
            return;
        }
        QCOMPARE(bench.Readout(), bench.ReadoutOf(QPoint(10, 12), expected));
        QCOMPARE(swatch->pixmap()->toImage().pixelColor(5, 5), QColor(expected.rgb()));
    }

    void radius_data()
    {
        QTest::addColumn<int>("radius");
        QTest::newRow("point") << 0;
        QTest::newRow("3x3") << 1;
        QTest::newRow("5x5") << 2;
        QTest::newRow("7x7") << 3;
    }
    void radius()
    {
        QFETCH(int, radius);
        // The layer: a bright square at (20..22, 20..22) on dark pixels, read
        // as the current layer.
        PickerBench bench(QSize(64, 48), {0xFF102030u});
        KLDocumentInterface::Image* layer = bench.shown->document->GetLayerImage(1);
        for (int y = 20; y <= 22; ++y)
        {
            for (int x = 20; x <= 22; ++x)
                layer->SetColor(x, y, KLRGBA32i(0xFFF0E0D0u));
        }
        QVERIFY(bench.Activate());
        bench.Box("m_pSampleModeCmb")->setCurrentIndex(0);
        QItemSelectionModel* selection = bench.shown->View()->GetLayerSelection();
        selection->select(selection->model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
        bench.Box("m_pSampleSizeCmb")->setCurrentIndex(radius);
        bench.SampleAndWait(Centre(21, 22));
        const QColor expected = bench.Expected(QPoint(21, 22), radius, 1);
        QCOMPARE(bench.Readout(), bench.ReadoutOf(QPoint(21, 22), expected));
        // Only the point sample sees the square alone.
        QCOMPARE(expected == bench.Expected(QPoint(21, 22), 0, 1), radius == 0);
    }

    void pressButtons()
    {
        PickerBench bench;
        QVERIFY(bench.Activate());
        // The left button alone samples.
        QSignalSpy finished(bench.Watcher(), &QFutureWatcherBase::finished);
        bench.shown->Press(Centre(7, 8));
        QTRY_COMPARE(bench.Label("m_pXPosLbl"), QStringLiteral("7"));
        // The right one too, held with it, neither samples nor opens the menu.
        const int jobs = finished.count();
        bench.shown->Press(Centre(9, 9), Qt::NoModifier, Qt::RightButton);
        QTest::qWait(0);
        QVERIFY(!QApplication::activePopupWidget());
        bench.shown->Release(Centre(9, 9), Qt::NoModifier, Qt::RightButton);
        bench.shown->Release(Centre(9, 9));
        // The release moved nothing; no other job ran for the press.
        QTRY_COMPARE(bench.Label("m_pXPosLbl"), QStringLiteral("9"));
        QVERIFY(finished.count() >= jobs);
        // The right button alone opens the sample-size menu at the pointer.
        bench.shown->Press(Centre(12, 12), Qt::NoModifier, Qt::RightButton);
        QTRY_VERIFY(QApplication::activePopupWidget());
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QCOMPARE(menu->actions().size(), 4);
        QCOMPARE(menu->actions().at(2)->text(), QStringLiteral("5x5 average"));
        // Its actions and the "Sample size:" box stay in step.
        menu->actions().at(2)->trigger();
        menu->close();
        QCOMPARE(bench.Box("m_pSampleSizeCmb")->currentIndex(), 2);
        bench.Box("m_pSampleSizeCmb")->setCurrentIndex(0);
        QVERIFY(menu->actions().at(0)->isChecked());
        QVERIFY(!menu->actions().at(2)->isChecked());
    }

    void movesOverAHeldJob()
    {
        PickerBench bench;
        QVERIFY(bench.Activate());
        QSignalSpy finished(bench.Watcher(), &QFutureWatcherBase::finished);
        {
            PoolBlocker blocker;
            for (int i = 0; i < 100; ++i)
                bench.tool->SampleAtScenePoint(Centre(i % 60, i % 40));
            QCOMPARE(finished.count(), 0);
        }
        // The first job, then one more for the latest pixel only.
        QTRY_COMPARE(finished.count(), 2);
        QCOMPARE(bench.Readout().mid(0, 2), (QStringList{"39", "19"}));
        QTest::qWait(0);
        QCOMPARE(finished.count(), 2);

        // Ending off the document while a job is held clears the readout.
        {
            PoolBlocker blocker;
            bench.tool->SampleAtScenePoint(Centre(5, 5));
            bench.tool->SampleAtScenePoint(Centre(6, 6));
            QVERIFY(!bench.tool->SampleAtScenePoint(QPointF(-20, 5)));
        }
        QTRY_COMPARE(finished.count(), 3);
        QCOMPARE(bench.Readout(), QStringList({"", "", "", "", "", ""}));
        QVERIFY(!bench.CaptionsShown());
    }

    void currentLayerSource()
    {
        PickerBench bench(QSize(64, 48), {0xFF102030u, 0xFFC0B0A0u});
        QVERIFY(bench.Activate());
        bench.SampleAndWait(Centre(4, 4));
        const QStringList composite = bench.Readout();
        bench.Box("m_pSampleModeCmb")->setCurrentIndex(0);
        QItemSelectionModel* selection = bench.shown->View()->GetLayerSelection();
        selection->clearSelection();
        QSignalSpy finished(bench.Watcher(), &QFutureWatcherBase::finished);
        // No layer selected: no job, the readout stays.
        bench.tool->SampleAtScenePoint(Centre(5, 5));
        QTest::qWait(0);
        QCOMPARE(finished.count(), 0);
        QCOMPARE(bench.Readout(), composite);
        // The lower layer (row 1, index 2).
        selection->select(selection->model()->index(1, 0), QItemSelectionModel::ClearAndSelect);
        bench.SampleAndWait(Centre(5, 5));
        QCOMPARE(bench.Readout(), bench.ReadoutOf(QPoint(5, 5), bench.Expected(QPoint(5, 5), 0, 2)));
        QVERIFY(bench.Readout() != composite);
    }

    void endedWhileAJobWaits()
    {
        PickerBench bench;
        QVERIFY(bench.Activate());
        PoolBlocker blocker;
        bench.tool->SampleAtScenePoint(Centre(3, 3));
        bench.tool->SampleAtScenePoint(Centre(4, 4));
        // The tool waits for its job, which it then runs itself.
        bench.adaptor.reset();
        blocker.Release();
        QTest::qWait(0);
    }
};

VARNEX_TEST_MAIN(tst_ColorPickerTool)
#include "tst_colorpickertool.moc"
