// The layers panel's property controls and adjustment panel over real views
// with undo stacks: opacity and blend mode edits as delayed steps (one drag
// one step, each kind and each layer its own step), an opacity the document
// applied but has not reported yet as the shown value and the one an edit
// undoes to, a late report that must not move the controls back, the blend
// mode keys, the lock buttons without undo, the conversion of a text layer,
// the adjustment panel following the selection, parameter edits as steps,
// and the panel deleted while a widget is shown.
#include "DocumentFixture.h"
#include "KLWidget.h"
#include "KeloAppKeyHook.h"
#include "LayersPanelSupport.h"
#include "LayersTestSupport.h"
#include "PanelFixture.h"
#include "PushFailureTestSupport.h"
#include "VNAdjustmentWidget.h"

#include "../../document/tests/ParameterThreadHold.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QPointer>
#include <QtCore/QThread>
#include <QtWidgets/QCheckBox>
#include <QtTest/QtTest>

namespace
{
// A test adjustment whose sessions have settings widgets it owns.
class PropertiesWidgetAdjustment : public TestAdjustment
{
public:
    ~PropertiesWidgetAdjustment() override { qDeleteAll(widgets); }
    VNAdjustmentWidget* GetSessionWidget(const QString& session) override { return widgets.value(session); }
    VNAdjustmentWidget* CreateSessionWidget(const QString& session) override
    {
        auto* widget = new VNAdjustmentWidget;
        widget->setWindowTitle(QStringLiteral("Settings of %1").arg(session));
        widgets.insert(session, widget);
        return widget;
    }
    QMap<QString, VNAdjustmentWidget*> widgets;
};

KLWidget* PropertiesAdjustmentWindow(const QWidget& panel)
{
    for (KLWidget* widget : panel.findChildren<KLWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (widget->isWindow())
            return widget;
    return nullptr;
}

// Two raster layers: A (row 0) at 40 % "Screen", B (row 1) at 100 % "Normal".
KLDocumentInterface* PropertiesDocument(DocumentFixture& fixture)
{
    KLDocumentInterface* document = fixture.CreateWithLayers(QSize(12, 12), {0xff102030, 0xff405060});
    document->SetOpacity(1, 0.4);
    document->SetBlendingMode(1, 2);
    return document;
}
} // namespace

class tst_LayersPanelProperties : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { LayersTest::UseLookAndTheme(); }

    void sliderDragIsOneStep()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = PropertiesDocument(fixture);
        LayersPanel::Bound bound(document);
        QTRY_COMPARE(document->GetOpacity(1), 0.4);
        bound.Select({0});
        QCOMPARE(bound.Slider()->value(), 40);
        const int state = document->GetDocumentState();
        for (int value = 45; value <= 70; value += 5)
            bound.Slider()->setValue(value);
        QCOMPARE(bound.Spin()->value(), 70);
        bound.Stack()->commit();
        QCOMPARE(bound.Stack()->count(), 1);
        QCOMPARE(bound.Stack()->undoText(), QStringLiteral("Change opacity"));
        QTRY_COMPARE(document->GetOpacity(1), 0.7);
        // Every report of the document raises its state.
        QVERIFY(document->GetDocumentState() > state);
        bound.Stack()->undo();
        QTRY_COMPARE(document->GetOpacity(1), 0.4);
        QTRY_COMPARE(bound.Spin()->value(), 40);
        bound.Stack()->redo();
        QTRY_COMPARE(document->GetOpacity(1), 0.7);
    }

    // Steps: "A" or "B" selects that row, "o<n>" sets the opacity spin box,
    // "b<n>" the blend mode, "commit" and "undo" act on the stack.
    void steps_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("opacity then blend") << QStringList{"A", "o50", "b3"}
                                            << QStringList{"Change opacity", "Change blend mode"};
        QTest::newRow("opacity twice") << QStringList{"A", "o50", "o60"} << QStringList{"Change opacity"};
        QTest::newRow("new after undo") << QStringList{"A", "o50", "commit", "undo", "o60"}
                                        << QStringList{"Change opacity"};
        QTest::newRow("A then B") << QStringList{"A", "o50", "B", "o30"}
                                  << QStringList{"Change opacity", "Change opacity"};
        QTest::newRow("blend of A then B") << QStringList{"A", "b4", "B", "b5"}
                                           << QStringList{"Change blend mode", "Change blend mode"};
    }
    void steps()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, texts);
        DocumentFixture fixture;
        KLDocumentInterface* document = PropertiesDocument(fixture);
        LayersPanel::Bound bound(document);
        QTRY_COMPARE(document->GetOpacity(1), 0.4);
        for (const QString& step : steps)
        {
            if (step == "A" || step == "B")
                bound.Select({step == "A" ? 0 : 1});
            else if (step.startsWith('o'))
                bound.Spin()->setValue(step.mid(1).toInt());
            else if (step.startsWith('b'))
                bound.Blend()->setCurrentIndex(step.mid(1).toInt());
            else if (step == "commit")
                bound.Stack()->commit();
            else if (step == "undo")
                bound.Stack()->undo();
        }
        bound.Stack()->commit();
        QCOMPARE(bound.Stack()->index(), texts.size());
        QStringList seen;
        for (int i = 0; i < bound.Stack()->index(); ++i)
            seen << bound.Stack()->text(i);
        QCOMPARE(seen, texts);
        // Undone in turn, each layer gets its old values back.
        for (int i = 0; i < texts.size(); ++i)
            bound.Stack()->undo();
        QTRY_COMPARE(document->GetOpacity(1), 0.4);
        QTRY_COMPARE(document->GetOpacity(2), 1.0);
        QTRY_COMPARE(document->GetBlendingMode(1), 2u);
        QTRY_COMPARE(document->GetBlendingMode(2), 0u);
    }

    // Layer A gets an opacity from elsewhere (an undo, a change while another
    // row is selected, a change while it is locked whole) that the document
    // has applied but whose report still waits in this thread's queue. The
    // panel shows that opacity once it shows the layer, and an edit made
    // before the report arrives undoes to it.
    void editBeforeReport_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<double>("asked");
        QTest::newRow("undo") << "undo" << 0.4;
        QTest::newRow("select") << "select" << 0.7;
        QTest::newRow("unlock") << "unlock" << 0.7;
    }
    void editBeforeReport()
    {
        QFETCH(QString, before);
        QFETCH(double, asked);
        DocumentFixture fixture;
        KLDocumentInterface* document = PropertiesDocument(fixture);
        LayersPanel::Bound bound(document);
        KLDocumentModel* model = bound.view.GetModel();
        QTRY_COMPARE(model->GetOpacity(0), 0.4);
        // Running no events here keeps the document's report queued.
        const auto appliedUnreported = [document, asked] {
            const QDeadlineTimer deadline(VARNEX_TRY_TIMEOUT_MS);
            while (!qFuzzyCompare(document->GetOpacity(1), asked) && !deadline.hasExpired())
                QThread::yieldCurrentThread();
            return qFuzzyCompare(document->GetOpacity(1), asked);
        };
        const int shown = qRound(asked * bound.Spin()->maximum());
        if (before == "undo")
        {
            bound.Select({0});
            bound.Spin()->setValue(70);
            bound.Stack()->commit();
            QTRY_COMPARE(model->GetOpacity(0), 0.7);
            bound.Stack()->undo();
            QVERIFY(appliedUnreported());
        }
        else if (before == "select")
        {
            bound.Select({1});
            document->SetOpacity(1, asked);
            QVERIFY(appliedUnreported());
            bound.Select({0});
            QCOMPARE(bound.Spin()->value(), shown);
        }
        else
        {
            bound.Select({0});
            bound.Button("m_pLockAll")->click();
            document->SetOpacity(1, asked);
            QVERIFY(appliedUnreported());
            bound.Button("m_pLockAll")->click();
            QCOMPARE(bound.Spin()->value(), shown);
        }
        // The report is still on its way to the layer's row.
        QVERIFY(!qFuzzyCompare(model->GetOpacity(0), asked));
        bound.Spin()->setValue(50);
        bound.Stack()->commit();
        QCOMPARE(bound.Stack()->undoText(), QStringLiteral("Change opacity"));
        QTRY_COMPARE(document->GetOpacity(1), 0.5);
        bound.Stack()->undo();
        QCOMPARE(document->GetRequestedOpacity(1), asked);
        QTRY_COMPARE(document->GetOpacity(1), asked);
        QTRY_COMPARE(bound.Spin()->value(), shown);
        QCOMPARE(document->GetOpacity(2), 1.0);
    }

    // The report of an opacity the document applied arrives after the user
    // asked for a newer one (a slider drag ahead of the parameter thread):
    // the controls keep the newer value instead of jumping back.
    void lateReportKeepsTheEdit()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = PropertiesDocument(fixture);
        LayersPanel::Bound bound(document);
        KLDocumentModel* model = bound.view.GetModel();
        QTRY_COMPARE(model->GetOpacity(0), 0.4);
        bound.Select({0});
        bound.Spin()->setValue(70);
        // Running no events here keeps the report of 0.7 queued.
        const QDeadlineTimer deadline(VARNEX_TRY_TIMEOUT_MS);
        while (!qFuzzyCompare(document->GetOpacity(1), 0.7) && !deadline.hasExpired())
            QThread::yieldCurrentThread();
        QCOMPARE(document->GetOpacity(1), 0.7);
        {
            ParameterThreadHold hold(document);
            QVERIFY(hold.IsHeld());
            bound.Spin()->setValue(50);
            QTRY_COMPARE(model->GetOpacity(0), 0.7);
            QCOMPARE(bound.Spin()->value(), 50);
            QCOMPARE(bound.Slider()->value(), 50);
        }
        QTRY_COMPARE(model->GetOpacity(0), 0.5);
        QCOMPARE(bound.Spin()->value(), 50);
        bound.Stack()->commit();
        bound.Stack()->undo();
        QTRY_COMPARE(document->GetOpacity(1), 0.4);
        QTRY_COMPARE(bound.Spin()->value(), 40);
    }

    void blendKeys_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<int>("start");
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<int>("index");
        QTest::newRow("multiply") << "one" << 0 << QKeySequence(Qt::SHIFT + Qt::ALT + Qt::Key_M) << 1;
        QTest::newRow("burn") << "one" << 0 << QKeySequence(Qt::SHIFT + Qt::ALT + Qt::Key_B) << 11;
        QTest::newRow("next") << "one" << 3 << QKeySequence(Qt::SHIFT + Qt::Key_Plus) << 4;
        QTest::newRow("next wraps") << "one" << 12 << QKeySequence(Qt::SHIFT + Qt::Key_Plus) << 0;
        QTest::newRow("previous wraps") << "one" << 0 << QKeySequence(Qt::SHIFT + Qt::Key_Minus) << 12;
        QTest::newRow("several rows") << "two" << 0 << QKeySequence(Qt::SHIFT + Qt::ALT + Qt::Key_M) << 0;
        QTest::newRow("locked whole") << "flag 8" << 0 << QKeySequence(Qt::SHIFT + Qt::ALT + Qt::Key_M) << 0;
        QTest::newRow("document locked") << "locked" << 3 << QKeySequence(Qt::SHIFT + Qt::ALT + Qt::Key_M) << 3;
    }
    void blendKeys()
    {
        QFETCH(QString, situation);
        QFETCH(int, start);
        QFETCH(QKeySequence, key);
        QFETCH(int, index);
        DocumentFixture fixture;
        KLDocumentInterface* document = PropertiesDocument(fixture);
        document->SetBlendingMode(1, uint(start));
        if (situation == "flag 8")
            document->SetLockFlags(1, 8);
        LayersPanel::Bound bound(document);
        QTRY_COMPARE(document->GetBlendingMode(1), uint(start));
        bound.Select(situation == "two" ? QList<int>{0, 1} : QList<int>{0});
        if (situation == "locked")
            document->Lock();
        KeloAppKeyHook::instance()->TriggerShortcut(key);
        QCOMPARE(bound.Blend()->currentIndex(), index);
        if (situation == "locked")
            document->Unlock();
        QTRY_COMPARE(document->GetBlendingMode(1), situation == "one" ? uint(index) : uint(start));
        bound.Stack()->commit();
        QCOMPARE(bound.Stack()->count(), situation == "one" ? 1 : 0);
    }

    // The text layer becomes an image layer as one step; a push that throws
    // leaves the text layer and no step, and the command the stack never
    // took is deleted.
    void convertTextLayer_data()
    {
        QTest::addColumn<bool>("failing");
        QTest::newRow("pushed") << false;
        QTest::newRow("push throws") << true;
    }

    void convertTextLayer()
    {
        QFETCH(bool, failing);
        DocumentFixture fixture;
        KLDocumentInterface* document = PropertiesDocument(fixture);
        QVERIFY(document->CreateTextLayer(QStringLiteral("Text"), 1));
        LayersPanel::Bound bound(document);
        bound.Select({0});
        QCOMPARE(document->GetLayerType(1), KLDocumentInterface::TextLayer);
        QMetaObject::Connection throwing;
        if (failing)
            throwing = PushFailureTest::ThrowOnPush(bound.Stack(), true);
        bool thrown = false;
        try
        {
            QMetaObject::invokeMethod(&bound.panel, "ConvertTextLayer");
        }
        catch (const std::runtime_error&)
        {
            thrown = true;
        }
        QObject::disconnect(throwing);
        QCOMPARE(thrown, failing);
        if (failing)
        {
            QCOMPARE(document->GetLayerType(1), KLDocumentInterface::TextLayer);
            QCOMPARE(bound.Stack()->count(), 0);
            return;
        }
        QCOMPARE(document->GetLayerType(1), KLDocumentInterface::RasterLayer);
        QCOMPARE(bound.Stack()->count(), 1);
        bound.Stack()->undo();
        QCOMPARE(document->GetLayerType(1), KLDocumentInterface::TextLayer);
    }

    void locks_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<uint>("flags");
        QTest::newRow("transparent") << "m_pLockTransparent" << 1u;
        QTest::newRow("image") << "m_pLockImage" << 2u;
        QTest::newRow("position") << "m_pLockPosition" << 4u;
        QTest::newRow("all") << "m_pLockAll" << 8u;
    }
    void locks()
    {
        QFETCH(QString, button);
        QFETCH(uint, flags);
        DocumentFixture fixture;
        KLDocumentInterface* document = PropertiesDocument(fixture);
        LayersPanel::Bound bound(document);
        QTRY_COMPARE(document->GetOpacity(1), 0.4);
        bound.Select({0});
        bound.Button(button.toLatin1().constData())->click();
        QCOMPARE(document->GetLockFlags(1), flags);
        QVERIFY(!bound.Stack()->canUndo());
        const bool all = flags == 8;
        for (const char* other : {"m_pLockTransparent", "m_pLockImage", "m_pLockPosition"})
            QCOMPARE(bound.Button(other)->isEnabled(), !all);
        QCOMPARE(bound.Spin()->isEnabled(), !all);
        QCOMPARE(bound.Blend()->isEnabled(), !all);
        // Locked whole, the layer shows full opacity and "Normal".
        QCOMPARE(bound.Spin()->value(), all ? 100 : 40);
        QCOMPARE(bound.Blend()->currentIndex(), all ? 0 : 2);
        bound.Button(button.toLatin1().constData())->click();
        QCOMPARE(document->GetLockFlags(1), 0u);
        QCOMPARE(bound.Spin()->value(), 40);
        QVERIFY(bound.Button("m_pLockTransparent")->isEnabled());
    }

    void unlockingAllWithImageLocked()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = PropertiesDocument(fixture);
        document->SetLockFlags(1, 2 | 8);
        LayersPanel::Bound bound(document);
        bound.Select({0});
        QVERIFY(bound.Button("m_pLockAll")->isChecked());
        bound.Button("m_pLockAll")->click();
        QCOMPARE(document->GetLockFlags(1), 2u);
        // The document's report shows the stored flags again with one row
        // selected: image locked, the other buttons free.
        QVERIFY(bound.Button("m_pLockImage")->isChecked());
        QVERIFY(!bound.Button("m_pLockAll")->isChecked());
        QVERIFY(bound.Button("m_pLockImage")->isEnabled());
        QVERIFY(bound.Spin()->isEnabled());
        QCOMPARE(bound.Spin()->value(), 40);
    }

    void adjustmentPanelFollowsTheSelection()
    {
        PropertiesWidgetAdjustment adjustment;
        DocumentFixture fixture;
        KLDocumentInterface* document = PropertiesDocument(fixture);
        document->CreateAdjustmentLayer(QStringLiteral("First"), 1, &adjustment);
        document->CreateAdjustmentLayer(QStringLiteral("Second"), 1, &adjustment);
        LayersPanel::Bound bound(document);
        KLWidget* window = PropertiesAdjustmentWindow(bound.panel);
        QVERIFY(window);
        bound.Select({1});
        bound.panel.EditAdjustment();
        QVERIFY(window->isVisible());
        QString first;
        QVERIFY(document->GetAdjustmentUID(2, first));
        QPointer<VNAdjustmentWidget> firstWidget = adjustment.widgets.value(first);
        QVERIFY(firstWidget && firstWidget->isVisible());
        QCOMPARE(window->windowTitle(), firstWidget->windowTitle());
        // Another adjustment layer replaces the widget; the first is let go.
        bound.Select({0});
        QVERIFY(window->isVisible());
        QVERIFY(firstWidget);
        QVERIFY(!firstWidget->parent());
        QVERIFY(!firstWidget->isVisible());
        // A raster layer hides the panel; an adjustment layer brings it back.
        bound.Select({2});
        QVERIFY(!window->isVisible());
        bound.Select({1});
        QVERIFY(window->isVisible());
        // Closed by the user, it stays closed.
        window->close();
        bound.Select({2});
        bound.Select({0});
        QVERIFY(!window->isVisible());
    }

    void parameterEditsAreSteps()
    {
        PropertiesWidgetAdjustment adjustment;
        DocumentFixture fixture;
        KLDocumentInterface* document = PropertiesDocument(fixture);
        document->CreateAdjustmentLayer(QStringLiteral("Adjust"), 1, &adjustment);
        LayersPanel::Bound bound(document);
        bound.Select({0});
        bound.panel.EditAdjustment();
        QString session;
        QVERIFY(document->GetAdjustmentUID(1, session));
        VNAdjustmentWidget* widget = adjustment.widgets.value(session);
        QVERIFY(widget);
        emit widget->AboutUserParamsChanged();
        emit widget->AboutUserParamsChanged();
        bound.Spin()->setValue(50);
        emit widget->AboutUserParamsChanged();
        bound.Stack()->commit();
        QStringList texts;
        for (int i = 0; i < bound.Stack()->count(); ++i)
            texts << bound.Stack()->text(i);
        QCOMPARE(texts, QStringList({"Change adjustment", "Change opacity", "Change adjustment"}));
    }

    void failingOlderStep_data()
    {
        QTest::addColumn<QByteArray>("change");
        QTest::newRow("blend mode") << QByteArray("layerBlendingModeChanged");
        QTest::newRow("opacity") << QByteArray("opacityChanged");
        QTest::newRow("adjustment") << QByteArray("OnAdjustmentAboutParamChanged");
    }

    // Another layer's pending step fails when the next change pushes it: the
    // failure reaches the caller, the next change's step is dropped with it
    // (not leaked), and the change after that is a step again.
    void failingOlderStep()
    {
        QFETCH(QByteArray, change);
        PropertiesWidgetAdjustment adjustment;
        DocumentFixture fixture;
        KLDocumentInterface* document = PropertiesDocument(fixture);
        document->CreateAdjustmentLayer(QStringLiteral("Adjust"), 1, &adjustment);
        LayersPanel::Bound bound(document);
        bound.Select({1});
        bound.Spin()->setValue(50);
        QVERIFY(bound.Stack()->hasDelayed());
        bound.Select({0});
        const auto makeChange = [&bound, &change]() {
            if (change == "OnAdjustmentAboutParamChanged")
                return QMetaObject::invokeMethod(&bound.panel, change.constData());
            return QMetaObject::invokeMethod(&bound.panel, change.constData(), Q_ARG(int, 3));
        };
        const QMetaObject::Connection throwing = PushFailureTest::ThrowOnPush(bound.Stack(), false);
        bool thrown = false;
        try
        {
            makeChange();
        }
        catch (int)
        {
            thrown = true;
        }
        QObject::disconnect(throwing);
        QVERIFY(thrown);
        QVERIFY(!bound.Stack()->hasDelayed());
        QCOMPARE(bound.Stack()->count(), 0);

        // The failed step is gone, so the other layer's opacity is no longer
        // pending: changing it again is a step of its own.
        bound.Select({1});
        bound.Spin()->setValue(60);
        QVERIFY(bound.Stack()->hasDelayed());
        bound.Stack()->commit();
        bound.Select({0});
        QVERIFY(makeChange());
        QVERIFY(bound.Stack()->hasDelayed());
        bound.Stack()->commit();
        QCOMPARE(bound.Stack()->count(), 2);
    }

    void panelDeletedWithAWidgetShown()
    {
        PropertiesWidgetAdjustment adjustment;
        DocumentFixture fixture;
        KLDocumentInterface* document = PropertiesDocument(fixture);
        document->CreateAdjustmentLayer(QStringLiteral("Adjust"), 1, &adjustment);
        QPointer<VNAdjustmentWidget> widget;
        {
            LayersPanel::Bound bound(document);
            bound.Select({0});
            bound.panel.EditAdjustment();
            QString session;
            QVERIFY(document->GetAdjustmentUID(1, session));
            widget = adjustment.widgets.value(session);
            QVERIFY(widget && widget->isVisible());
        }
        // The widget belongs to its session and outlives the panel.
        QVERIFY(widget);
        QVERIFY(!widget->parent());
    }

    void styleRow()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = PropertiesDocument(fixture);
        QVERIFY(document->GetStyleProxy());
        LayersPanel::Bound bound(document);
        // The first opacity and blend reports raise the state as well.
        QTRY_COMPARE(document->GetOpacity(1), 0.4);
        QTRY_COMPARE(document->GetBlendingMode(1), 2u);
        auto* enable = bound.Child<QCheckBox>("m_pStyleEnable");
        QVERIFY(enable->isVisibleTo(&bound.panel));
        QCOMPARE(enable->isChecked(), document->GetStyleState());
        const bool was = document->GetStyleState();
        const int state = document->GetDocumentState();
        enable->setChecked(!was);
        // The blending thread switches the style.
        QTRY_COMPARE(document->GetStyleState(), !was);
        QVERIFY(document->GetDocumentState() > state);
        // While blocked, the check box changes nothing in the document.
        bound.panel.OnBlockStylization(true);
        QTRY_VERIFY(!document->GetStyleState());
        const int blockedState = document->GetDocumentState();
        enable->setChecked(!enable->isChecked());
        QCOMPARE(document->GetDocumentState(), blockedState);
        bound.panel.OnBlockStylization(false);
    }

    void warningIconCoalesces()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = PropertiesDocument(fixture);
        // No report of the document's own composing may come between.
        QVERIFY(PanelTest::Settled(document));
        LayersPanel::Bound bound(document);
        auto* enable = bound.Child<QCheckBox>("m_pStyleEnable");
        auto* icon = bound.Child<QWidget>("m_pBlendingState");
        {
            const QSignalBlocker blocker(enable);
            enable->setChecked(true);
        }
        for (int i = 0; i < 10; ++i)
            emit document->InBlending(i % 2 == 0);
        // The last report (false) wins once the timer ticks.
        icon->show();
        QTRY_VERIFY(!icon->isVisibleTo(&bound.panel));
        emit document->InBlending(true);
        QTRY_VERIFY(icon->isVisibleTo(&bound.panel));
    }
};

VARNEX_TEST_MAIN(tst_LayersPanelProperties)
#include "tst_layerspanelproperties.moc"
