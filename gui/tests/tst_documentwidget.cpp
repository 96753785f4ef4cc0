// The document widget: its form, zoom from the field about the centre, the
// field and title following the view, the size and resolution labels, the
// mirrored scroll bars, rulers at the view's zoom and the delayed progress.
#include "DocumentFixture.h"
#include "ViewportFixture.h"
#include "GuiTestFonts.h"
#include "KLCommonComboBox.h"
#include "ScaleSlider.h"
#include "VNDocumentView.h"
#include "VNDocumentWidget.h"

#include <QtCore/QElapsedTimer>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSpinBox>

namespace DocumentWidgetTest
{
template <class T>
T* Part(VNDocumentWidget& widget, const char* name)
{
    return widget.findChild<T*>(QLatin1String(name));
}

// A shown widget of the size with a document of the size and resolution.
struct ShownWidget
{
    ShownWidget(DocumentFixture& fixture, const QSize& documentSize, int dpi = 72)
        : ShownWidget(fixture.CreateWithLayers(documentSize, {0xFF406080u}), dpi)
    {
    }
    ShownWidget(KLDocumentInterface* shownDocument, int dpi)
        : document(shownDocument)
    {
        document->SetDPI(dpi);
        document->SetDocumentName(QStringLiteral("scan.png"));
        widget.resize(790, 679);
        widget.show();
        if (!QTest::qWaitForWindowExposed(&widget))
            qWarning("The document widget was not exposed.");
        widget.GetView()->SetDocument(document);
    }
    ~ShownWidget()
    {
        // The document belongs to the fixture here.
        widget.GetView()->SetDocument(nullptr);
    }
    VNDocumentWidget widget;
    KLDocumentInterface* document = nullptr;
};
} // namespace DocumentWidgetTest

using DocumentWidgetTest::Part;

class tst_VNDocumentWidget : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { GuiTestFonts::UseDejaVuSans(); }

    void form()
    {
        VNDocumentWidget widget;
        QCOMPARE(widget.objectName(), QStringLiteral("DocumentWidget"));
        QCOMPARE(widget.size(), QSize(790, 679));
        auto* field = Part<QSpinBox>(widget, "m_pScale");
        QVERIFY(field);
        QCOMPARE(field->minimum(), 5);
        QCOMPARE(field->maximum(), 4000);
        QCOMPARE(field->suffix(), QStringLiteral("%"));
        auto* dimension = Part<KLCommonComboBox>(widget, "m_pDimension");
        QCOMPARE(dimension->count(), 1);
        QCOMPARE(dimension->itemText(0), QStringLiteral("px"));
        QCOMPARE(Part<ScaleSlider>(widget, "m_pHorizontalRuler")->maximumHeight(), 20);
        QCOMPARE(Part<ScaleSlider>(widget, "m_pVerticalRuler")->maximumWidth(), 20);
        QCOMPARE(Part<QProgressBar>(widget, "m_pProgress")->maximumHeight(), 3);
        QCOMPARE(Part<VNDocumentView>(widget, "m_pDocumentView"), widget.GetView());
        QCOMPARE(widget.GetView()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QVERIFY(widget.GetView()->hasMouseTracking());
        QCOMPARE(Part<QScrollBar>(widget, "m_pVerScroll")->orientation(), Qt::Vertical);
        QCOMPARE(Part<QScrollBar>(widget, "m_pHorScroll")->orientation(), Qt::Horizontal);
    }

    void labels()
    {
        DocumentFixture fixture;
        DocumentWidgetTest::ShownWidget shown(fixture, QSize(3000, 2000), 300);
        QCOMPARE(Part<QLabel>(shown.widget, "m_pSize")->text(), QStringLiteral("3000 x 2000"));
        QCOMPARE(Part<QLabel>(shown.widget, "m_pDpi")->text(), QStringLiteral("300 dpi"));
        shown.document->SetDPI(150);
        QCOMPARE(Part<QLabel>(shown.widget, "m_pDpi")->text(), QStringLiteral("150 dpi"));
    }

    void fieldZoomsAboutTheCentre()
    {
        DocumentFixture fixture;
        DocumentWidgetTest::ShownWidget shown(fixture, QSize(3000, 2000));
        VNDocumentView* view = shown.widget.GetView();
        view->Scale(0.5, view->mapToScene(view->rect().center()));
        QCOMPARE(view->GetScale(), 0.5);
        // The middle of what the view shows: scene points map from the
        // viewport, inside the view's frame.
        const QPoint middle = view->viewport()->rect().center();
        const QPointF before = view->mapToScene(middle);
        QSignalSpy scaled(view, &VNDocumentView::ScaleChanged);
        auto* field = Part<QSpinBox>(shown.widget, "m_pScale");
        field->setValue(200);
        QCOMPARE(view->GetScale(), 2.0);
        QCOMPARE(scaled.count(), 1);
        QCOMPARE(field->value(), 200);
        const QPointF after = view->mapToScene(middle);
        QVERIFY(qAbs(after.x() - before.x()) <= 1.0 && qAbs(after.y() - before.y()) <= 1.0);
        QCOMPARE(shown.widget.windowTitle(), QStringLiteral("scan.png @ 200 %"));
        // The rulers count at the new zoom.
        QCOMPARE(Part<ScaleSlider>(shown.widget, "m_pHorizontalRuler")->valuePerPixel(), 0.5);
        QCOMPARE(Part<ScaleSlider>(shown.widget, "m_pVerticalRuler")->valuePerPixel(), 0.5);
    }

    void viewZoomSetsFieldAndTitle_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("percent");
        QTest::newRow("0.333 truncates to 33") << 0.333 << 33;
        QTest::newRow("0.5") << 0.5 << 50;
        QTest::newRow("1.158 rounds to 116") << 1.05 * 1.05 * 1.05 << 116;
    }

    void viewZoomSetsFieldAndTitle()
    {
        QFETCH(double, scale);
        QFETCH(int, percent);
        DocumentFixture fixture;
        DocumentWidgetTest::ShownWidget shown(fixture, QSize(3000, 2000));
        VNDocumentView* view = shown.widget.GetView();
        view->Scale(scale / view->GetScale(), QPointF(100, 100));
        QVERIFY(qAbs(view->GetScale() - scale) < 1e-12);
        QCOMPARE(Part<QSpinBox>(shown.widget, "m_pScale")->value(), percent);
        QCOMPARE(shown.widget.windowTitle(), QStringLiteral("scan.png @ %1 %").arg(percent));
        // Setting the field did not feed back into the view.
        QVERIFY(qAbs(view->GetScale() - scale) < 1e-12);
    }

    void scrollBarsMirrorTheView()
    {
        DocumentFixture fixture;
        DocumentWidgetTest::ShownWidget shown(fixture, QSize(3000, 2000));
        VNDocumentView* view = shown.widget.GetView();
        auto* horizontal = Part<QScrollBar>(shown.widget, "m_pHorScroll");
        auto* vertical = Part<QScrollBar>(shown.widget, "m_pVerScroll");
        QCOMPARE(horizontal->minimum(), view->horizontalScrollBar()->minimum());
        QCOMPARE(horizontal->maximum(), view->horizontalScrollBar()->maximum());
        QCOMPARE(vertical->pageStep(), view->verticalScrollBar()->pageStep());
        horizontal->setValue(horizontal->minimum() + 250);
        QCOMPARE(view->horizontalScrollBar()->value(), horizontal->value());
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->minimum() + 120);
        QCOMPARE(vertical->value(), view->verticalScrollBar()->value());
    }

    void titleEmptiesOnceTheDocumentDies()
    {
        DocumentFixture fixture;
        VNDocumentWidget widget;
        KLDocumentInterface* document = fixture.CreateWithLayers(QSize(300, 200), {0xFF406080u});
        document->SetDocumentName(QStringLiteral("gone.jpg"));
        widget.GetView()->SetDocument(document);
        widget.GetView()->Scale(2.0, QPointF());
        QCOMPARE(widget.windowTitle(), QStringLiteral("gone.jpg @ 200 %"));
        QVERIFY(KLDocumentFactory::Instance()->Release(document));
        Part<QSpinBox>(widget, "m_pScale")->setValue(300);
        QCOMPARE(widget.windowTitle(), QString());
    }

    void progressOnlyPastTheTimeOut()
    {
        DocumentFixture fixture;
        // Composed and idle, so that only the test announces stylings.
        KLDocumentInterface* idle =
            ViewportFixture::ComposedDocument(fixture, DocumentFixture::Filled(QSize(300, 200), 0xFF406080u));
        QVERIFY(idle);
        DocumentWidgetTest::ShownWidget shown(idle, 72);
        auto* bar = Part<QProgressBar>(shown.widget, "m_pProgress");
        // Setting the resolution may restyle the document; a document being
        // styled when it is attached leaves the bar as it is until that ends.
        QTRY_VERIFY(!idle->IsStylizing());
        // A styling of the document's own follows every composition and would
        // end the test's: its blending thread stops, and what it has already
        // announced is delivered before the test's own.
        idle->StopBlending();
        QCoreApplication::sendPostedEvents();
        QTRY_VERIFY(!bar->isEnabled());
        // A short styling: its timer is stopped, so the next styling's bar
        // waits its own full time-out.
        emit shown.document->Stylizing(true);
        emit shown.document->Stylizing(false);
        QVERIFY(!bar->isEnabled());
        QElapsedTimer clock;
        clock.start();
        emit shown.document->Stylizing(true);
        emit shown.document->StylizingProgressRangeChanged(0, 10);
        emit shown.document->StylizingProgressChanged(4);
        QTRY_VERIFY(bar->isEnabled());
        QVERIFY2(clock.elapsed() >= 2000, qPrintable(QString::number(clock.elapsed())));
        // Shown from the current value on.
        QCOMPARE(bar->minimum(), 4);
        QCOMPARE(bar->maximum(), 10);
        emit shown.document->Stylizing(false);
        QVERIFY(!bar->isEnabled());
    }
};

VARNEX_TEST_MAIN(tst_VNDocumentWidget)
#include "tst_documentwidget.moc"
