// The rulers of a document widget: counting from the document's top-left
// corner at the view's zoom after zooming and scrolling, and the marker
// following the pointer over the view.
#include "DocumentFixture.h"
#include "GuiTestFonts.h"
#include "RulerFixture.h"
#include "VNDocumentView.h"
#include "VNDocumentWidget.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSpinBox>

namespace RulersTest
{
// Gives null if the widget has no ruler of that object name. The tests use the result unchecked,
// so renaming a ruler would crash them.
ScaleSlider* Ruler(VNDocumentWidget& widget, Qt::Orientation orientation)
{
    return widget.findChild<ScaleSlider*>(
        QLatin1String(orientation == Qt::Horizontal ? "m_pHorizontalRuler" : "m_pVerticalRuler"));
}
} // namespace RulersTest

class tst_Rulers : public QObject
{
    Q_OBJECT
private slots:
    // The rulers are compared as whole images, numbers included. A fixed font and the C locale
    // keep the drawn text from depending on the machine.
    void initTestCase()
    {
        GuiTestFonts::UseDejaVuSans();
        QLocale::setDefault(QLocale::c());
    }

    // "valuePerPixel" is 100 divided by the percentage, so 50 % gives 2 document pixels per screen
    // pixel. "spacing" is in screen pixels: 5 times 2 and 20 times 0.5 both make 10 document
    // pixels.
    void rulersFollowZoomAndScroll_data()
    {
        QTest::addColumn<int>("percent");
        QTest::addColumn<int>("scrollBy");
        QTest::addColumn<double>("spacing");
        QTest::addColumn<double>("valuePerPixel");

        QTest::newRow("100 %") << 100 << 0 << 10.0 << 1.0;
        QTest::newRow("50 %, scrolled") << 50 << 120 << 5.0 << 2.0;
        QTest::newRow("200 %, scrolled") << 200 << 333 << 20.0 << 0.5;
        // At this zoom the spacing covers a single document pixel, 8 times 0.125, instead of 10.
        QTest::newRow("800 %") << 800 << 40 << 8.0 << 0.125;
    }

    void rulersFollowZoomAndScroll()
    {
        QFETCH(int, percent);
        QFETCH(int, scrollBy);
        QFETCH(double, spacing);
        QFETCH(double, valuePerPixel);

        // Declared before the widget, so it is destroyed after it and the document outlasts the
        // view showing it.
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayers(QSize(3000, 2000), {0xFF406080u});
        VNDocumentWidget widget;
        widget.resize(790, 679);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        widget.GetView()->SetDocument(document);
        ScaleSlider* horizontal = RulersTest::Ruler(widget, Qt::Horizontal);
        ScaleSlider* vertical = RulersTest::Ruler(widget, Qt::Vertical);
        // The images expected in this test have no marker, unlike those in
        // markerFollowsThePointer, which does not make this call.
        horizontal->showRuler(false);
        vertical->showRuler(false);
        // A spin box sends no change signal when it is given the value it already has. Going
        // through 101 makes sure that setting 100 really is a change.
        widget.findChild<QSpinBox*>(QStringLiteral("m_pScale"))->setValue(percent == 100 ? 101 : percent);
        widget.findChild<QSpinBox*>(QStringLiteral("m_pScale"))->setValue(percent);
        auto* bar = widget.findChild<QScrollBar*>(QStringLiteral("m_pHorScroll"));
        // The bar limits the value to its range, so the real shift may be smaller than scrollBy.
        // The expected offset is therefore read from the view below and not computed.
        bar->setValue(bar->value() + scrollBy);
        QCOMPARE(horizontal->valuePerPixel(), valuePerPixel);

        // Must be read after zooming and scrolling. It is where the document's corner lies in the
        // view, negative once scrolled out, and where the ruler's zero has to be.
        const QPoint origin = widget.GetView()->mapFromScene(QPointF(0, 0));
        // Tries again for a while, since the rulers may be repainted only once the event loop
        // runs.
        QTRY_COMPARE(RulerFixture::Grabbed(*horizontal),
                     RulerFixture::ExpectedRuler(
                         *horizontal, RulerFixture::RulerData(*horizontal, spacing, origin.x(), valuePerPixel)));
        QTRY_COMPARE(RulerFixture::Grabbed(*vertical),
                     RulerFixture::ExpectedRuler(*vertical, RulerFixture::RulerData(*vertical, spacing, origin.y(),
                                                                                    valuePerPixel, Qt::Vertical)));
        widget.GetView()->SetDocument(nullptr);
    }

    void markerFollowsThePointer()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayers(QSize(3000, 2000), {0xFF406080u});
        VNDocumentWidget widget;
        widget.resize(790, 679);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        widget.GetView()->SetDocument(document);
        QWidget* viewport = widget.GetView()->viewport();
        const QPoint at(123, 45);
        // Sent straight to the viewport, so the test does not depend on where the real pointer is.
        QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(viewport->mapToGlobal(at)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);

        const QPoint origin = widget.GetView()->mapFromScene(QPointF(0, 0));
        for (Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical})
        {
            ScaleSlider* ruler = RulersTest::Ruler(widget, orientation);
            const double offset = orientation == Qt::Horizontal ? origin.x() : origin.y();
            const double position = orientation == Qt::Horizontal ? at.x() : at.y();
            // No zoom is set here, so these numbers rely on the view starting at 100 %. The marker
            // is then drawn over the ticks at 123 on the horizontal ruler and 45 on the vertical
            // one, in viewport coordinates.
            const QImage ticks =
                RulerFixture::ExpectedRuler(*ruler, RulerFixture::RulerData(*ruler, 10, offset, 1, orientation));
            QTRY_COMPARE(RulerFixture::Grabbed(*ruler), RulerFixture::WithMarker(*ruler, ticks, position, orientation));
        }
        widget.GetView()->SetDocument(nullptr);
    }
};

VARNEX_TEST_MAIN(tst_Rulers)
#include "tst_rulers.moc"
