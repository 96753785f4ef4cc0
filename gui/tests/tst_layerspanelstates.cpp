// The layers panel's controls in each situation: no view, no row, two rows,
// one raster layer, an adjustment layer beside one raster layer, a layer
// locked whole, a masked layer, a selected mask with one or two paths, and a
// locked document; locking and unlocking gives the controls back as they were.
#include "DocumentFixture.h"
#include "KLPathsListModel.h"
#include "LayersPanelSupport.h"
#include "LayersTestSupport.h"

#include <QtTest/QtTest>

namespace
{
// Every control the states set, in one line: enabled bits of the blend
// combo, spin box, slider, the four locks (all, image, position,
// transparent), delete, create mask, load mask, new layer, stroke and fill,
// then the spin box value and the blend index.
QString StatesLine(const LayersPanel::Bound& bound)
{
    QString line;
    // The order fixes what each digit means: in "1111010110100" the zeros in fifth and seventh
    // place are the image and transparent locks. isEnabled() is also false when a parent widget is
    // disabled, so a digit tells whether the control can really be used.
    for (const char* name : {"m_pBlendCombo", "m_pOpacitySpin", "m_pOpacitySlider", "m_pLockAll", "m_pLockImage",
                             "m_pLockPosition", "m_pLockTransparent", "m_pDeleteLayer", "m_pCreateMask",
                             "m_pLoadMaskAsSelection", "m_pNewLayer", "m_pStrokeWithBrush", "m_pFillWithForeground"})
        line += bound.Child<QWidget>(name)->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    // The 13 digits come first and without gaps, so lockingRestoresTheControls() can cut them off
    // with left(13).
    return line + QStringLiteral(" %1 %2").arg(bound.Spin()->value()).arg(bound.Blend()->currentIndex());
}

KLPath StatesPath()
{
    KLPathNodes nodes;
    nodes.append(KLPathElement(QPointF(1.5, 1.5), KLPathElement::ElementType(0)));
    nodes.append(KLPathElement(QPointF(9.5, 6.5), KLPathElement::ElementType(1)));
    KLPath path;
    path.append(qMakePair(nodes, int(KLPathsListModel::Add)));
    return path;
}
} // namespace

class tst_LayersPanelStates : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { LayersTest::UseLookAndTheme(); }

    void situations_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("line");
        // Unbinding keeps delete, create mask and load mask as the view's
        // empty selection left them.
        QTest::newRow("no view") << "no view" << "0000000000000 100 0";
        QTest::newRow("no row") << "none" << "0000000000100 100 0";
        QTest::newRow("two rows") << "two" << "0000000000100 100 0";
        // 60 and 3 are the opacity 0.6 and blending mode 3 that situations() gives layer 1, so
        // they prove which layer the panel shows.
        QTest::newRow("one raster of two") << "raster" << "1111111110100 60 3";
        QTest::newRow("adjustment beside one raster") << "adjustment" << "1111010110100 100 0";
        // The eighth digit is 0: delete is off although the document still has two layers, as the
        // other one is an adjustment. In the row above it is on, since the raster layer would
        // remain.
        QTest::newRow("the only raster beside an adjustment") << "only raster" << "1111111010100 60 3";
        // The values read 100 and 0 although layer 1 still has opacity 0.6, which situations()
        // checks before it selects the row.
        QTest::newRow("locked whole") << "flag 8" << "0001000000100 100 0";
        QTest::newRow("masked") << "masked" << "1111111101100 60 3";
        // One selected path turns on stroke and fill, the last two digits; with two paths, in the
        // next row, both are off again.
        QTest::newRow("mask selected, one path") << "mask, one path" << "1111111101111 60 3";
        QTest::newRow("mask selected, two paths") << "mask, two paths" << "1111111101100 60 3";
        QTest::newRow("document locked") << "locked" << "0000000000000 60 3";
    }
    void situations()
    {
        QFETCH(QString, situation);
        QFETCH(QString, line);
        // Declared before the fixture and so destroyed after it, because the document is handed
        // its address below.
        TestAdjustment adjustment;
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayers(QSize(12, 12), {0xff102030, 0xff405060});
        document->SetOpacity(1, 0.6);
        document->SetBlendingMode(1, 3);
        if (situation == "adjustment" || situation == "only raster")
        {
            // Layer numbers follow the position, starting at 1. With layer 2 gone and the
            // adjustment put in at 1, the raster layer moves from 1 to 2 and takes its 0.6 and 3
            // along.
            document->DeleteLayer(2);
            document->CreateAdjustmentLayer(QStringLiteral("Adjustment"), 1, &adjustment);
        }
        if (situation == "flag 8")
            document->SetLockFlags(1, 8);
        // Matches "masked" too. The later test for "mask," with the comma does not, so "masked"
        // ends up with its layer selected and not its mask.
        if (situation.startsWith("mask"))
            document->CreateMask(1, DocumentFixture::Filled(QSize(12, 12), 0xff000000), true);
        KLPathsListModel paths;
        QItemSelectionModel pathSelection(&paths);
        paths.InsertPath(0, StatesPath(), QStringLiteral("Path 1"));
        paths.InsertPath(1, StatesPath(), QStringLiteral("Path 2"));
        LayersPanel::Bound bound(document);
        bound.panel.setPathsModel(&paths, &pathSelection);
        const uint raster = situation == "adjustment" || situation == "only raster" ? 2 : 1;
        QTRY_COMPARE(document->GetOpacity(raster), 0.6);
        if (situation == "no view")
        {
            bound.panel.setDocumentView(nullptr);
        }
        else if (situation == "none")
        {
            bound.Select({});
        }
        else if (situation == "two")
        {
            bound.Select({0, 1});
        }
        else if (situation == "only raster")
        {
            bound.Select({1});
        }
        else if (situation.startsWith("mask,"))
        {
            pathSelection.select(paths.index(0, 0), QItemSelectionModel::Select);
            if (situation.endsWith("two paths"))
                pathSelection.select(paths.index(1, 0), QItemSelectionModel::Select);
            bound.Select({0});
            // Select() has just selected the layer itself, so the selection is moved from the
            // layer to its mask.
            bound.view.GetModel()->SetLayerSelected(0, false);
            bound.view.GetModel()->SetMaskSelected(0, true);
        }
        else
        {
            bound.Select({0});
        }
        // Locked only after the row is selected: the panel already shows 60 and 3 and has to keep
        // them while every control goes off.
        if (situation == "locked")
            document->Lock();
        QTRY_COMPARE(StatesLine(bound), line);
        if (situation == "locked")
            document->Unlock();
    }

    void lockingRestoresTheControls()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayers(QSize(12, 12), {0xff102030, 0xff405060});
        // Flag 2 on layer 2 is what checks the image lock button once row 1 is selected.
        document->SetLockFlags(2, 2);
        LayersPanel::Bound bound(document);
        bound.Select({1});
        QTRY_VERIFY(bound.Button("m_pLockImage")->isChecked());
        const QString before = StatesLine(bound);
        // Created after the selection has settled, so it counts only the signals of the lock and
        // the unlock.
        QSignalSpy all(&bound.panel, &LayersWidget::DisableAllLayerAction);
        document->Lock();
        // Compared without waiting: the panel must have switched by the time Lock() returns.
        // Opacity and blend index are left out here.
        QCOMPARE(StatesLine(bound).left(13), QStringLiteral("0000000000000"));
        document->Unlock();
        QCOMPARE(StatesLine(bound), before);
        QCOMPARE(all.count(), 2);
        QCOMPARE(all.at(0).at(0).toBool(), true);
        QCOMPARE(all.at(1).at(0).toBool(), false);
        // StatesLine() knows only whether a button is enabled, so its checked state is asked for
        // separately.
        QVERIFY(bound.Button("m_pLockImage")->isChecked());
    }

    void maskSignalsOnlyAnnounce()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayers(QSize(12, 12), {0xff102030, 0xff405060});
        LayersPanel::Bound bound(document);
        bound.Select({0});
        QSignalSpy createMask(&bound.panel, &LayersWidget::DisableCreateMaskAction);
        const bool before = bound.Button("m_pCreateMask")->isEnabled();
        // Emitted by hand, without a mask being made or deleted: the panel must pass both on as
        // DisableCreateMaskAction, true and then false, and leave its own button alone.
        emit document->LayerMaskCreated(2, true);
        emit document->LayerMaskDeleted(2);
        QCOMPARE(createMask.count(), 2);
        QCOMPARE(createMask.at(0).at(0).toBool(), true);
        QCOMPARE(createMask.at(1).at(0).toBool(), false);
        QCOMPARE(bound.Button("m_pCreateMask")->isEnabled(), before);
    }
};

VARNEX_TEST_MAIN(tst_LayersPanelStates)
#include "tst_layerspanelstates.moc"
