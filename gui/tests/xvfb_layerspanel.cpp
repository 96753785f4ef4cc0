// The layers panel on a real X screen (run under xvfb-run): three layers, one
// with its mask switched off and one hidden with everything locked, grabbed
// from the screen; then the Channels tab. The rows have the written heights,
// the selected row its colour, the switched-off mask its red cross, the
// locked row its lock and the visible rows their checked eye. The grabs are
// kept beside the test's temporary files.
#include "KLChannelsListView.h"
#include "KLDocumentModel.h"
#include "KLLayersListView.h"
#include "LayersTestSupport.h"
#include "LayersWidget.h"
#include "VNDocumentView.h"

#include <QtCore/QDir>
#include <QtGui/QScreen>
#include <QtTest/QtTest>
#include <QtWidgets/QTabWidget>

namespace
{
QImage LayersGrab(QWidget& widget)
{
    QCoreApplication::processEvents();
    return widget.screen()
        ->grabWindow(0, widget.mapToGlobal(QPoint(0, 0)).x(), widget.mapToGlobal(QPoint(0, 0)).y(), widget.width(),
                     widget.height())
        .toImage()
        .convertToFormat(QImage::Format_ARGB32);
}

QRgb LayersGrabBackground(const QImage& grab, const QRect& area)
{
    return grab.pixel(area.topLeft());
}

bool LayersGrabHasOther(const QImage& grab, const QRect& area, QRgb background)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (grab.pixel(x, y) != background)
                return true;
    return false;
}
} // namespace

class tst_LayersPanelGrab : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X screen (xvfb-run)");
        LayersTest::UseLookAndTheme();
    }

    void layersAndChannelsOnScreen()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document =
            fixture.CreateWithLayers(QSize(60, 60), {0xffcc2020, 0xff20cc20, 0xff2020cc});
        QVERIFY(document->CreateMask(2, DocumentFixture::Filled(QSize(60, 60), 0xff000000), true));
        document->SetMaskEnabled(2, false);
        document->SetVisible(3, false);
        document->SetLockFlags(3, 0x08);
        VNDocumentView view;
        view.SetDocument(document);

        LayersWidget panel;
        panel.setGeometry(60, 60, 358, 506);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        panel.setDocumentView(&view);
        auto* list = panel.findChild<KLLayersListView*>();
        list->selectionModel()->select(list->model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
        QTRY_VERIFY(!list->model()->index(1, 0).data(KLDocumentModel::MaskThumbnailRole).value<QImage>().isNull());

        // Medium thumbnails of a square document: rows 57 pixels high.
        const QRect rows[3] = {list->visualRect(list->model()->index(0, 0)), list->visualRect(list->model()->index(1, 0)),
                               list->visualRect(list->model()->index(2, 0))};
        for (const QRect& row : rows)
            QCOMPARE(row.height(), 57);

        const auto at = [&](const QRect& row, const QPoint& inRow) {
            return list->viewport()->mapTo(&panel, row.topLeft() + inRow);
        };
        QImage grab;
        const QColor selection = KLResource::GetData(KLResource::LayerSelectionColor).value<QColor>();
        QTRY_VERIFY(
            [&] {
                grab = LayersGrab(panel);
                return !grab.isNull() && QColor(grab.pixel(at(rows[0], QPoint(36, 3)))) == selection;
            }());
        QVERIFY(grab.save(QDir(QDir::tempPath()).filePath(QStringLiteral("layerspanel_grab.png"))));

        // Not selected rows are not filled with the selection colour.
        QVERIFY(QColor(grab.pixel(at(rows[1], QPoint(36, 3)))) != selection);
        // The switched-off mask shows its red cross over Q, (105, 8) to (146, 49).
        bool crossed = false;
        for (int d = -1; d <= 1; ++d)
        {
            const QColor cross(grab.pixel(at(rows[1], QPoint(125 + d, 28))));
            crossed = crossed || (cross.red() > 180 && cross.green() < 90 && cross.blue() < 90);
        }
        QVERIFY(crossed);
        const QColor plainMask(grab.pixel(at(rows[1], QPoint(140, 20))));
        QVERIFY2(plainMask.red() > 180 && plainMask.green() > 180, qPrintable(plainMask.name()));
        // The locked row shows its lock; the others none.
        const int lockLeft = rows[2].width() - 1 - 21 + 1;
        const QRect lockArea(at(rows[2], QPoint(lockLeft, 20)), QSize(18, 16));
        QVERIFY(LayersGrabHasOther(grab, lockArea, LayersGrabBackground(grab, lockArea)));
        const QRect noLock(at(rows[1], QPoint(lockLeft, 20)), QSize(18, 16));
        QVERIFY(!LayersGrabHasOther(grab, noLock, LayersGrabBackground(grab, noLock)));
        // The eye of a visible row differs from that of the hidden row.
        const QRect eyeVisible(at(rows[1], QPoint(8, 20)), QSize(18, 18));
        const QRect eyeHidden(at(rows[2], QPoint(8, 20)), QSize(18, 18));
        QVERIFY(grab.copy(eyeVisible) != grab.copy(eyeHidden));

        panel.findChild<QTabWidget*>(QStringLiteral("m_pTabWidget"))->setCurrentIndex(1);
        auto* channels = panel.findChild<KLChannelsListView*>();
        QTRY_VERIFY(channels->isVisible());
        QTRY_VERIFY(channels->model() && channels->model()->rowCount() >= 3);
        QImage channelsGrab;
        QTRY_VERIFY(
            [&] {
                channelsGrab = LayersGrab(panel);
                const QPoint probe = channels->viewport()->mapTo(&panel, channels->visualRect(channels->model()->index(0, 0)).center());
                return !channelsGrab.isNull() && channelsGrab.pixel(probe) != grab.pixel(probe);
            }());
        QVERIFY(channelsGrab.save(QDir(QDir::tempPath()).filePath(QStringLiteral("channelspanel_grab.png"))));
        QVERIFY(channels->visualRect(channels->model()->index(0, 0)).height() > 0);
    }
};

VARNEX_TEST_MAIN(tst_LayersPanelGrab)
#include "xvfb_layerspanel.moc"
