// A document widget on a real X screen (run under xvfb-run): a fitted
// 1000 x 500 document with a selected path, grabbed from the screen. The
// picture shows the document at sample points, the path in the inverse of the
// picture, the ruler has ticks, the field and the title name the zoom. The
// grab is kept beside the test's temporary files.
#include "DocumentFixture.h"
#include "GuiTestFonts.h"
#include "KLPathsListModel.h"
#include "ScaleSlider.h"
#include "VNDocumentView.h"
#include "VNDocumentWidget.h"
#include "ViewportFixture.h"

#include <QtCore/QDir>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QSpinBox>

class tst_ScreenGrab : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X screen (xvfb-run)");
        GuiTestFonts::UseDejaVuSans();
    }

    void fittedDocumentOnScreen()
    {
        DocumentFixture fixture;
        const QSize size(1000, 500);
        KLDocumentInterface* document =
            ViewportFixture::ComposedDocument(fixture, ViewportFixture::DistinctPicture(size));
        QVERIFY(document);
        document->SetDocumentName(QStringLiteral("screen.png"));
        KLPath path;
        KLPathNodes nodes;
        nodes.append(KLPathElement(QPointF(100.5, 250.5), KLPathElement::ElementType(0)));
        nodes.append(KLPathElement(QPointF(900.5, 250.5), KLPathElement::ElementType(1)));
        path.append(qMakePair(nodes, int(KLPathsListModel::Add)));
        document->GetPathListModel()->PushBackPath(path, QStringLiteral("Line"));

        VNDocumentWidget widget;
        widget.setGeometry(40, 40, 900, 600);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        VNDocumentView* view = widget.GetView();
        view->SetDocument(document);
        view->FitSizeToViewPort();
        view->GetPathSelection()->setCurrentIndex(document->GetPathListModel()->index(0, 0),
                                                  QItemSelectionModel::ClearAndSelect);
        ViewportFixture::Settle();
        const int percent = int(view->GetScale() * 100 + 0.5);
        QCOMPARE(widget.findChild<QSpinBox*>(QStringLiteral("m_pScale"))->value(), percent);
        QCOMPARE(widget.windowTitle(), QStringLiteral("screen.png @ %1 %").arg(percent));

        // The horizontal ruler's ink of the text colour along its bottom.
        auto* ruler = widget.findChild<ScaleSlider*>(QStringLiteral("m_pHorizontalRuler"));
        const QRect rulerRect(ruler->mapTo(&widget, QPoint(0, 0)), ruler->size());
        const QRgb text = widget.palette().color(QPalette::Text).rgb();
        auto rulerInk = [&](const QImage& grab) {
            int ink = 0;
            for (int x = rulerRect.left(); x <= rulerRect.right(); ++x)
                ink += grab.pixel(x, rulerRect.bottom() - 3) == text ? 1 : 0;
            return ink;
        };

        // Let the window system show the last frame, the document's picture
        // and the rulers both, before reading it back.
        QImage screen;
        QTRY_VERIFY(
            [&] {
                QCoreApplication::processEvents();
                screen = widget.screen()->grabWindow(0, widget.x(), widget.y(), widget.width(), widget.height())
                             .toImage()
                             .convertToFormat(QImage::Format_ARGB32);
                const QPoint probe = view->viewport()->mapTo(&widget, view->mapFromScene(QPointF(500, 100)));
                return !screen.isNull() && (screen.pixel(probe) & 0xFFFFFF) != 0
                    && rulerInk(screen) > rulerRect.width() / 20;
            }());
        QVERIFY(screen.save(QDir(QDir::tempPath()).filePath(QStringLiteral("documentwidget_grab.png"))));

        const double s = view->GetScale();
        const QPoint position(view->GetXViewportPosition(), view->GetYViewportPosition());
        const int scaledW = ViewportFixture::Scaled(size.width(), s);
        const int scaledH = ViewportFixture::Scaled(size.height(), s);
        for (const QPointF& point : {QPointF(10, 10), QPointF(500, 100), QPointF(900, 450), QPointF(250, 400)})
        {
            const QPoint inViewport = view->mapFromScene(point);
            const int x = ViewportFixture::SourceOf(position.x() + inViewport.x(), size.width(), scaledW);
            const int y = ViewportFixture::SourceOf(position.y() + inViewport.y(), size.height(), scaledH);
            const QPoint onScreen = view->viewport()->mapTo(&widget, inViewport);
            QCOMPARE(screen.pixel(onScreen) | 0xFF000000u, ViewportFixture::DistinctColour(x, y));
        }

        // On the path the picture is inverted.
        const QPoint onLine = view->mapFromScene(QPointF(500.5, 250.5));
        const int lx = ViewportFixture::SourceOf(position.x() + onLine.x(), size.width(), scaledW);
        const int ly = ViewportFixture::SourceOf(position.y() + onLine.y(), size.height(), scaledH);
        bool inverted = false;
        for (int dy = -1; dy <= 1; ++dy)
        {
            const QPoint at = view->viewport()->mapTo(&widget, onLine + QPoint(0, dy));
            inverted |= (screen.pixel(at) & 0xFFFFFF) == (~ViewportFixture::DistinctColour(lx, ly) & 0xFFFFFF);
        }
        QVERIFY(inverted);

        // The horizontal ruler has ink of the text colour.
        QVERIFY(rulerInk(screen) > rulerRect.width() / 20);
        view->SetDocument(nullptr);
    }
};

VARNEX_TEST_MAIN(tst_ScreenGrab)
#include "xvfb_screengrab.moc"
