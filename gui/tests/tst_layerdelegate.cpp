// The layer row delegate: row heights and thumbnail widths by size and
// proportions, the zones a point hits, what a row paints (selection, checker,
// the cross of a disabled mask, link and lock icons, target marks, the width
// clamp), the channel filter on layer thumbnails only, and renames with and
// without an undo stack.
#include "KLDocumentModel.h"
#include "KLLayerDelegate.h"
#include "KLRGBChannelFilter.h"
#include "KeloUndoStack.h"
#include "LayersTestSupport.h"
#include "PushFailureTestSupport.h"

#include <QtGui/QPainter>
#include <QtGui/QStandardItemModel>
#include <QtTest/QtTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>

namespace
{
// One flat colour survives scaling to thumbnail size unchanged, so the tests can compare single
// pixels exactly instead of allowing for interpolation.
QImage LayerDelegateSolid(const QSize& size, QRgb colour)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// One row of item data as the layers model gives it.
QStandardItem* LayerDelegateItem(bool withMask, bool maskEnabled = true, bool linked = true, uint locks = 0)
{
    // The new item has no owner until the caller hands it to a model with appendRow. Its text is
    // what the foreign-model rename test later expects to find untouched.
    auto* item = new QStandardItem(QStringLiteral("Layer name"));
    item->setData(LayerDelegateSolid(QSize(64, 64), qRgba(200, 40, 40, 255)), KLDocumentModel::LayerThumbnailRole);
    if (withMask)
        item->setData(LayerDelegateSolid(QSize(64, 64), qRgba(30, 200, 30, 255)), KLDocumentModel::MaskThumbnailRole);
    else
        item->setData(QImage(), KLDocumentModel::MaskThumbnailRole);
    // The remaining roles describe a visible row with neither target selected, so a test that
    // wants a mark or a cross has to change one role and can attribute the difference to it.
    item->setData(true, KLDocumentModel::VisibleRole);
    item->setData(locks, KLDocumentModel::LockFlagsRole);
    item->setData(linked, KLDocumentModel::MaskLinkedRole);
    item->setData(maskEnabled, KLDocumentModel::MaskEnabledRole);
    item->setData(false, KLDocumentModel::MaskSelectedRole);
    item->setData(false, KLDocumentModel::LayerSelectedRole);
    return item;
}

// The columns of a row at height y that answer the zone, as [first, last].
QPair<int, int> LayerDelegateSpan(const KLLayerDelegate& delegate, const QModelIndex& index, const QRect& rect, int y,
                                  int zone)
{
    // Stays -1 when no column answers, which the caller reads as an absent zone.
    int first = -1;
    int last = -1;
    // The x values are relative to the row. Only the outermost hits are kept, so last - first + 1
    // is the zone's width as long as the zone has no gap.
    for (int x = 0; x < rect.width(); ++x)
        if (delegate.MouseClick(index, QPoint(x, y), rect) == zone)
        {
            if (first < 0)
                first = x;
            last = x;
        }
    return qMakePair(first, last);
}

// A row painted into a transparent picture of the rectangle's size.
QImage LayerDelegatePaint(const KLLayerDelegate& delegate, const QModelIndex& index, const QSize& size,
                          bool selected = false)
{
    QImage image(size, QImage::Format_ARGB32);
    // Starting from full transparency lets the tests read alpha 0 as "the delegate drew nothing
    // here".
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = QRect(QPoint(0, 0), size);
    option.font = QApplication::font();
    // The option does not derive its metrics from the font, so both have to be set for text to be
    // laid out with the font it is drawn in.
    option.fontMetrics = QFontMetrics(option.font);
    option.state = QStyle::State_Enabled | (selected ? QStyle::State_Selected : QStyle::State_None);
    delegate.paint(&painter, option, index);
    // Drawing has to be finished before the image is handed back.
    painter.end();
    return image;
}

QColor LayerDelegateTheme(KLResource::ConstRole role)
{
    // A resource that does not hold a colour gives an invalid QColor here, not an error.
    return KLResource::GetData(role).value<QColor>();
}

// A document whose one layer is named "Raster", shown through a model, and a
// delegate that renames it, with a stack it may record on.
struct RenameBench
{
    // Layers are numbered from 1 and model rows from 0, so layer 1, renamed here, is the row
    // model.index(0, 0). Without a stack the delegate has to change the name directly, while the
    // bench's own stack still exists and can be checked to be empty.
    explicit RenameBench(bool withStack)
    {
        document = fixture.CreateWithLayers(QSize(20, 10), {0xff102030});
        document->SetLayerName(1, QStringLiteral("Raster"));
        model.SetDocument(document);
        if (withStack)
            delegate.SetHistoryStack(&stack);
    }

    // Members are destroyed in reverse order: the delegate goes before the stack and the model it
    // works with, and the fixture that made the document goes last.
    DocumentFixture fixture;
    KLDocumentInterface* document = nullptr;
    KLDocumentModel model;
    KeloUndoStack stack{nullptr};
    KLLayerDelegate delegate{1.0, KLLayerDelegate::SmallThumbnails, nullptr, nullptr};
};
} // namespace

// Most pixel positions below come from one layout: a row of 41 pixels height at (0, 0) with small
// thumbnails. The zones test pins that layout through MouseClick, and the painting tests look at
// the same coordinates, so a layout change has to be carried through both.
class tst_LayerDelegate : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the other tests, because sizes, colours and icons all come from the look
    // and theme set here.
    void initTestCase() { LayersTest::UseLookAndTheme(); }

    // Pins theme values that geometry depends on. Qt Test runs slots in declaration order, so a
    // changed theme is reported here before the coordinate checks below start to fail.
    void themeOfTheTests()
    {
        QCOMPARE(KLResource::GetData(KLResource::LayerSelectionExternalBorderWidth).toInt(), 2);
        QCOMPARE(KLResource::GetData(KLResource::LayerSelectionMiddleBorderWidth).toInt(), 1);
        QCOMPARE(KLResource::GetData(KLResource::InternalLayerMargins).toRect().left(), 5);
    }

    void geometry_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("thumbnailWidth");
        // For square thumbnails the height is the thumbnail size plus 9: 32 + 9 = 41, 48 + 9 = 57,
        // 64 + 9 = 73.
        QTest::newRow("small square") << 1 << 1.0 << 41 << 32;
        QTest::newRow("medium square") << 2 << 1.0 << 57 << 48;
        QTest::newRow("large square") << 3 << 1.0 << 73 << 64;
        QTest::newRow("none square") << 0 << 1.0 << 33 << 15;
        QTest::newRow("none tall") << 0 << 0.5 << 30 << 15;
        // A thumbnail 32 wide at ratio 2 is 16 high, and 16 + 9 would give 25, yet 33 is expected:
        // the row height does not simply follow a flat thumbnail.
        QTest::newRow("small wide") << 1 << 2.0 << 33 << 32;
        // Tall pictures keep the height and lose width: 64 * 0.5 = 32.
        QTest::newRow("large tall") << 3 << 0.5 << 73 << 32;
        QTest::newRow("medium, ratio 0: no thumbnail width") << 2 << 0.0 << 57 << 0;
        QTest::newRow("unknown type as medium") << 9 << 1.0 << 57 << 48;
        QTest::newRow("negative type as medium") << -1 << 1.0 << 57 << 48;
    }
    void geometry()
    {
        QFETCH(int, type);
        QFETCH(double, ratio);
        QFETCH(int, height);
        QFETCH(int, thumbnailWidth);
        KLLayerDelegate delegate(ratio, KLLayerDelegate::Type(type), nullptr, nullptr);
        QCOMPARE(delegate.GetRatio(), ratio);
        // Values outside 0 to 3 fall back to 2, the medium size, on either side: both 9 and -1 end
        // there.
        QCOMPARE(int(delegate.GetType()), type >= 0 && type <= 3 ? type : 2);
        // An invalid index is enough, since the hint depends on type, ratio and width but on no
        // item. The width is 404 until SetWidth replaces it.
        const QSize hint = delegate.sizeHint(QStyleOptionViewItem(), QModelIndex());
        QCOMPARE(hint, QSize(404, height));
        delegate.SetWidth(250);
        QCOMPARE(delegate.sizeHint(QStyleOptionViewItem(), QModelIndex()), QSize(250, height));

        // In a very tall row the thumbnail is as wide as the limit allows.
        QStandardItemModel model;
        model.appendRow(LayerDelegateItem(false));
        // The row is 400 high so that its height does not shrink the thumbnail. In a 41-pixel row
        // the same small thumbnail gets 26 pixels instead of 32, as the zones table shows.
        const QRect tall(0, 0, 400, 400);
        const QPair<int, int> span = LayerDelegateSpan(delegate, model.index(0, 0), tall, 10, 2);
        // With ratio 0 the thumbnail has no width, so no column may answer zone 2 and there is no
        // span left to measure.
        if (thumbnailWidth == 0)
        {
            QCOMPARE(span.first, -1);
            return;
        }
        QCOMPARE(span.first, 42);
        // Both ends belong to the span, hence the + 1: a 32-pixel thumbnail starting at 42 ends at
        // 73.
        QCOMPARE(span.second - span.first + 1, thumbnailWidth);
    }

    // Points come in pairs on either side of an edge, so a zone that is off by one pixel fails.
    // The zone numbers are 0 for none, 1 for visibility, 2 for the layer thumbnail, 3 for the
    // link, 4 for the mask thumbnail and 5 for the name.
    void zones_data()
    {
        QTest::addColumn<bool>("withMask");
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<int>("zone");
        QTest::newRow("outside corner") << true << QPoint(0, 0) << 0;
        QTest::newRow("visibility first") << true << QPoint(1, 1) << 1;
        QTest::newRow("visibility last") << true << QPoint(32, 39) << 1;
        QTest::newRow("gap before T") << true << QPoint(41, 20) << 0;
        QTest::newRow("T top left") << true << QPoint(42, 8) << 2;
        // Columns 42 to 67 and rows 8 to 33 make a square of 26 pixels, the space a 41-pixel row
        // leaves.
        QTest::newRow("T bottom right") << true << QPoint(67, 33) << 2;
        QTest::newRow("above T") << true << QPoint(50, 7) << 0;
        QTest::newRow("below T") << true << QPoint(50, 34) << 0;
        QTest::newRow("gap T to K") << true << QPoint(70, 20) << 0;
        QTest::newRow("K top left") << true << QPoint(74, 12) << 3;
        // Columns 74 to 82 and rows 12 to 27 give 9 by 16 pixels, the rectangle paintsRow compares
        // for the link icon.
        QTest::newRow("K bottom right") << true << QPoint(82, 27) << 3;
        QTest::newRow("above K") << true << QPoint(78, 11) << 0;
        QTest::newRow("gap K to Q") << true << QPoint(85, 20) << 0;
        QTest::newRow("Q top left") << true << QPoint(89, 8) << 4;
        QTest::newRow("Q bottom right") << true << QPoint(114, 33) << 4;
        QTest::newRow("gap Q to X") << true << QPoint(118, 20) << 0;
        // The name starts 8 pixels after the right edge of the last thumbnail: 114 + 8 = 122 with
        // a mask, and 67 + 8 = 75 without one.
        QTest::newRow("X starts") << true << QPoint(122, 20) << 5;
        QTest::newRow("X top") << true << QPoint(150, 2) << 5;
        QTest::newRow("X above top") << true << QPoint(150, 1) << 0;
        QTest::newRow("X bottom") << true << QPoint(150, 39) << 5;
        QTest::newRow("X ends") << true << QPoint(273, 20) << 5;
        QTest::newRow("lock column") << true << QPoint(274, 20) << 0;
        QTest::newRow("no mask K place") << false << QPoint(74, 20) << 0;
        QTest::newRow("no mask X starts") << false << QPoint(75, 20) << 5;
        QTest::newRow("no mask before X") << false << QPoint(74, 20) << 0;
        // Without a mask the name zone takes over the place where the mask thumbnail would be.
        QTest::newRow("no mask Q place") << false << QPoint(100, 20) << 5;
    }
    void zones()
    {
        QFETCH(bool, withMask);
        QFETCH(QPoint, point);
        QFETCH(int, zone);
        KLLayerDelegate delegate(1.0, KLLayerDelegate::SmallThumbnails, nullptr, nullptr);
        QStandardItemModel model;
        model.appendRow(LayerDelegateItem(withMask));
        QCOMPARE(delegate.HasMask(model.index(0, 0)), withMask);
        QCOMPARE(delegate.MouseClick(model.index(0, 0), point, QRect(0, 0, 300, 41)), zone);
    }

    void zonesOfInvalidIndexAndWideRows()
    {
        KLLayerDelegate delegate(1.0, KLLayerDelegate::SmallThumbnails, nullptr, nullptr);
        // Without an item only the name zone remains, after the empty
        // thumbnail (right edge -1): from x = 7 on.
        QCOMPARE(delegate.MouseClick(QModelIndex(), QPoint(6, 20), QRect(0, 0, 300, 41)), 0);
        // The same distance of 8 applied to a right edge of -1 gives 7.
        QCOMPARE(delegate.MouseClick(QModelIndex(), QPoint(7, 20), QRect(0, 0, 300, 41)), 5);
        QCOMPARE(delegate.MouseClick(QModelIndex(), QPoint(50, 20), QRect(0, 0, 300, 41)), 5);
        // Hit zones use the whole row even when it is wider than the delegate's width.
        QStandardItemModel model;
        model.appendRow(LayerDelegateItem(false));
        // The name zone ends 27 pixels before the row's right edge: 300 - 27 = 273 in the table
        // above and 373 here. So 350 still hits the name although the delegate's width is 200, and
        // 375 does not.
        delegate.SetWidth(200);
        QCOMPARE(delegate.MouseClick(model.index(0, 0), QPoint(350, 20), QRect(0, 0, 400, 41)), 5);
        QCOMPARE(delegate.MouseClick(model.index(0, 0), QPoint(375, 20), QRect(0, 0, 400, 41)), 0);
    }

    void paintsRow()
    {
        KLLayerDelegate delegate(1.0, KLLayerDelegate::SmallThumbnails, nullptr, nullptr);
        delegate.SetWidth(300);
        QStandardItemModel model;
        // The three rows differ in exactly what is compared below: a disabled, linked mask with
        // lock flag 8; an enabled, unlinked mask with flag 2; and no mask with no locks.
        model.appendRow(LayerDelegateItem(true, false, true, 0x08));
        model.appendRow(LayerDelegateItem(true, true, false, 0x02));
        model.appendRow(LayerDelegateItem(false));
        const QSize size(300, 41);

        // Painted as selected, unlike the other two, so the fill colour can be told from an
        // untouched background.
        const QImage first = LayerDelegatePaint(delegate, model.index(0, 0), size, true);
        const QImage second = LayerDelegatePaint(delegate, model.index(1, 0), size);
        const QImage third = LayerDelegatePaint(delegate, model.index(2, 0), size);
        const QColor selection = LayerDelegateTheme(KLResource::LayerSelectionColor);

        // Selection fill inside the outline; none for an unselected row.
        QCOMPARE(first.pixelColor(36, 3), selection);
        QCOMPARE(second.pixelColor(36, 3).alpha(), 0);
        // The outline of R in the border colour.
        QCOMPARE(second.pixelColor(150, 1), LayerDelegateTheme(KLResource::LayerBordersColor));
        // The layer thumbnail: opaque red here, its 1-pixel frame black just outside.
        QCOMPARE(first.pixel(50, 20), qRgba(200, 40, 40, 255));
        // The thumbnail covers columns 42 to 67, so 41 and 68 are the frame's columns on either
        // side.
        QCOMPARE(second.pixel(41, 20), qRgb(0, 0, 0));
        QCOMPARE(second.pixel(68, 20), qRgb(0, 0, 0));
        // The mask thumbnail with the red cross only while the mask is off.
        const QColor crossed = first.pixelColor(101, 20);
        // The point is the middle of the mask thumbnail (columns 89 to 114, rows 8 to 33), where
        // both strokes of a cross pass. Bounds instead of an exact colour leave room for blending
        // with the green below.
        QVERIFY2(crossed.red() > 200 && crossed.green() < 80, qPrintable(crossed.name()));
        QCOMPARE(second.pixel(101, 20), qRgba(30, 200, 30, 255));
        QCOMPARE(second.pixel(95, 12), qRgba(30, 200, 30, 255));
        // The link icon only while linked; nothing at K without a mask.
        QVERIFY(first.copy(74, 12, 9, 16) != second.copy(74, 12, 9, 16));
        QCOMPARE(second.pixelColor(78, 20).alpha(), 0);
        QCOMPARE(third.pixelColor(78, 20).alpha(), 0);
        // Lock icons: full for flag 8, partial for the others, none for 0.
        const QRect lockIcon(276, 12, 16, 16);
        const QImage full = QPixmap(QStringLiteral("theme:fulllock.png")).scaled(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
        // A file that is not found gives a null pixmap, which stays null through scaling and
        // conversion, so a missing theme icon is reported as such.
        QVERIFY(!full.isNull());
        QVERIFY(second.copy(lockIcon) != third.copy(lockIcon));
        QVERIFY(second.copy(lockIcon) != first.copy(lockIcon).convertToFormat(QImage::Format_ARGB32));
        // The row is unselected and has no fill, so a single pixel with alpha inside the icon's
        // place would mean a lock was drawn.
        bool lockDrawn = false;
        for (int y = lockIcon.top(); y <= lockIcon.bottom(); ++y)
            for (int x = lockIcon.left(); x <= lockIcon.right(); ++x)
                lockDrawn = lockDrawn || qAlpha(third.pixel(x, y)) != 0;
        QVERIFY(!lockDrawn);
        // The visibility check is drawn in its column.
        bool checkDrawn = false;
        for (int y = 10; y < 30; ++y)
            for (int x = 8; x < 26; ++x)
                checkDrawn = checkDrawn || qAlpha(third.pixel(x, y)) != 0;
        // One painted pixel is enough, because the look of the check depends on the style.
        QVERIFY(checkDrawn);
    }

    void checkerShowsThroughTransparency()
    {
        KLLayerDelegate delegate(1.0, KLLayerDelegate::SmallThumbnails, nullptr, nullptr);
        QStandardItemModel model;
        QStandardItem* item = LayerDelegateItem(false);
        // A fully transparent thumbnail leaves the checker as the only thing visible in its place.
        item->setData(LayerDelegateSolid(QSize(64, 64), qRgba(0, 0, 0, 0)), KLDocumentModel::LayerThumbnailRole);
        model.appendRow(item);
        const QImage row = LayerDelegatePaint(delegate, model.index(0, 0), QSize(300, 41));
        // T starts at (42, 8): grey 4-pixel squares repeating every 8 pixels.
        QCOMPARE(row.pixelColor(42, 8), QColor(Qt::gray));
        // Last pixel of the first square, which covers columns 42 to 45 and rows 8 to 11.
        QCOMPARE(row.pixelColor(45, 11), QColor(Qt::gray));
        QCOMPARE(row.pixelColor(46, 8), QColor(Qt::white));
        // One square to the right and one down is grey again, which tells a checker from stripes.
        QCOMPARE(row.pixelColor(46, 12), QColor(Qt::gray));
        QCOMPARE(row.pixelColor(50, 8), QColor(Qt::gray));
    }

    void targetMarks_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<QPoint>("corner");
        // The thumbnail starts at (42, 8), its frame at (41, 7), and the mark 2 pixels further out
        // at (39, 5). For the mask the same steps lead from (89, 8) to (86, 5).
        QTest::newRow("layer") << int(KLDocumentModel::LayerSelectedRole) << QPoint(39, 5);
        QTest::newRow("mask") << int(KLDocumentModel::MaskSelectedRole) << QPoint(86, 5);
    }
    void targetMarks()
    {
        QFETCH(int, role);
        QFETCH(QPoint, corner);
        KLLayerDelegate delegate(1.0, KLLayerDelegate::SmallThumbnails, nullptr, nullptr);
        QStandardItemModel model;
        model.appendRow(LayerDelegateItem(true));
        const QImage plain = LayerDelegatePaint(delegate, model.index(0, 0), QSize(300, 41));
        // The same row is painted before and after this one role changes, so the mark cannot come
        // from anything else.
        model.item(0)->setData(true, role);
        const QImage marked = LayerDelegatePaint(delegate, model.index(0, 0), QSize(300, 41));
        // The corner marks lie 2 pixels outside the frame, in the external colour.
        QCOMPARE(qAlpha(plain.pixel(corner)), 0);
        QVERIFY(qAlpha(marked.pixel(corner)) > 0);
        const QColor external = LayerDelegateTheme(KLResource::LayerSelectionExternalBorderColor);
        // The mask drops the alpha byte: coverage was checked above, and here the hue alone
        // matters.
        QCOMPARE(QColor(marked.pixel(corner)).rgb() & 0xffffff, external.rgb() & 0xffffff);
        // The middle of the long edges carries no mark.
        QCOMPARE(qAlpha(marked.pixel(corner + QPoint(13, 0))), 0);
    }

    void widthClampForPainting()
    {
        KLLayerDelegate delegate(1.0, KLLayerDelegate::SmallThumbnails, nullptr, nullptr);
        // The rectangle painted below is 400 wide, twice this width. Painting stops at the
        // delegate's width, while hit zones follow the whole row, as
        // zonesOfInvalidIndexAndWideRows checks.
        delegate.SetWidth(200);
        QStandardItemModel model;
        model.appendRow(LayerDelegateItem(false));
        const QImage row = LayerDelegatePaint(delegate, model.index(0, 0), QSize(400, 41), true);
        const QColor selection = LayerDelegateTheme(KLResource::LayerSelectionColor);
        QCOMPARE(row.pixelColor(150, 20), selection);
        QCOMPARE(row.pixelColor(199, 20), selection);
        // The outline closes at x = 1 + 200, nothing beyond.
        QCOMPARE(row.pixelColor(201, 20), LayerDelegateTheme(KLResource::LayerBordersColor));
        QCOMPARE(row.pixelColor(250, 20).alpha(), 0);
        QCOMPARE(row.pixelColor(390, 20).alpha(), 0);
    }

    void channelFilterReachesLayerThumbnailsOnly()
    {
        // The delegate gets a pointer to the filter, so the filter is declared first and destroyed
        // last.
        KLRGBChannelFilter filter(KLRGBChannelFilter::HideRed);
        KLLayerDelegate delegate(1.0, KLLayerDelegate::SmallThumbnails, &filter, nullptr);
        QStandardItemModel model;
        QStandardItem* item = LayerDelegateItem(true);
        // The mask gets the layer's colour, so the filter alone can make the two thumbnails
        // differ: red 200 becomes 0 in the layer and stays 200 in the mask.
        item->setData(LayerDelegateSolid(QSize(64, 64), qRgba(200, 40, 40, 255)), KLDocumentModel::MaskThumbnailRole);
        model.appendRow(item);
        const QImage row = LayerDelegatePaint(delegate, model.index(0, 0), QSize(300, 41));
        QCOMPARE(row.pixel(50, 20), qRgba(0, 40, 40, 255));
        QCOMPARE(row.pixel(101, 20), qRgba(200, 40, 40, 255));
    }

    void rename_data()
    {
        QTest::addColumn<bool>("withStack");
        QTest::addColumn<QString>("name");
        QTest::newRow("stack, new name") << true << "Renamed";
        // Setting the name a layer already has is still expected to record one step.
        QTest::newRow("stack, same name") << true << "Raster";
        // An empty name is stored as it is; the delegate does not replace or refuse it.
        QTest::newRow("stack, empty name") << true << "";
        QTest::newRow("no stack") << false << "Renamed";
        QTest::newRow("no stack, empty name") << false << "";
    }
    void rename()
    {
        QFETCH(bool, withStack);
        QFETCH(QString, name);
        RenameBench bench(withStack);
        KLDocumentInterface* document = bench.document;
        KLDocumentModel& model = bench.model;
        KeloUndoStack& stack = bench.stack;
        KLLayerDelegate& delegate = bench.delegate;

        QWidget parent;
        // Both the pointer and the parent widget could delete the editor. The pointer is declared
        // later and so goes first, and a deleted child leaves its parent's list, so it is deleted
        // once.
        std::unique_ptr<QWidget> editor(delegate.createEditor(&parent, QStyleOptionViewItem(), model.index(0, 0)));
        auto* line = qobject_cast<QLineEdit*>(editor.get());
        QVERIFY(line);
        delegate.setEditorData(line, model.index(0, 0));
        QCOMPARE(line->text(), QStringLiteral("Raster"));
        line->setText(name);
        delegate.setModelData(line, &model, model.index(0, 0));
        QCOMPARE(document->GetLayerName(1), name);
        QCOMPARE(stack.count(), withStack ? 1 : 0);
        // Without a stack the rename was applied directly and there is no step to undo.
        if (!withStack)
            return;
        QCOMPARE(stack.text(0), QStringLiteral("Set layer name"));
        stack.undo();
        QCOMPARE(document->GetLayerName(1), QStringLiteral("Raster"));
        stack.redo();
        QCOMPARE(document->GetLayerName(1), name);
    }

    void renameIgnoresForeignModelsAndEditors()
    {
        KeloUndoStack stack(nullptr);
        KLLayerDelegate delegate(1.0, KLLayerDelegate::SmallThumbnails, nullptr, nullptr);
        delegate.SetHistoryStack(&stack);
        QStandardItemModel foreign;
        foreign.appendRow(LayerDelegateItem(false));
        QLineEdit line;
        line.setText(QStringLiteral("Other"));
        // A QStandardItemModel is not the document model, so the call has to leave the item's text
        // alone although the editor and index are valid.
        delegate.setModelData(&line, &foreign, foreign.index(0, 0));
        QCOMPARE(foreign.item(0)->text(), QStringLiteral("Layer name"));
        KLDocumentModel empty;
        // The right kind of model, but with no document and an invalid index.
        delegate.setModelData(&line, &empty, QModelIndex());
        QWidget notAnEditor;
        // A plain QWidget is no line edit: neither writing to the model nor filling the editor may
        // treat it as one.
        delegate.setModelData(&notAnEditor, &foreign, foreign.index(0, 0));
        delegate.setEditorData(&notAnEditor, foreign.index(0, 0));
        QCOMPARE(stack.count(), 0);
    }

    // A push that throws keeps the old name and no step; the command the
    // stack never took is deleted (the leak checker sees it).
    void renameRefusedByTheStack()
    {
        RenameBench bench(true);
        QLineEdit line;
        line.setText(QStringLiteral("Renamed"));
        const QMetaObject::Connection throwing = PushFailureTest::ThrowOnPush(&bench.stack, true);
        // The exception has to pass through setModelData to the caller instead of being swallowed.
        QVERIFY_EXCEPTION_THROWN(bench.delegate.setModelData(&line, &bench.model, bench.model.index(0, 0)),
                                 std::runtime_error);
        // Removed right after the call, so that nothing done with the stack from here on throws.
        QObject::disconnect(throwing);
        QCOMPARE(bench.document->GetLayerName(1), QStringLiteral("Raster"));
        QCOMPARE(bench.stack.count(), 0);
    }

    void stackDeletedBeforeDelegate()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayers(QSize(20, 10), {0xff102030});
        KLDocumentModel model;
        model.SetDocument(document);
        KLLayerDelegate delegate(1.0, KLLayerDelegate::SmallThumbnails, nullptr, nullptr);
        {
            // The inner scope destroys the stack while the delegate still has it set. The rename
            // that follows must notice this and take the direct path, or it would use a dangling
            // pointer.
            KeloUndoStack stack(nullptr);
            delegate.SetHistoryStack(&stack);
        }
        QLineEdit line;
        line.setText(QStringLiteral("Direct"));
        delegate.setModelData(&line, &model, model.index(0, 0));
        QCOMPARE(document->GetLayerName(1), QStringLiteral("Direct"));
    }

    void editorOverNameZone()
    {
        KLLayerDelegate delegate(1.0, KLLayerDelegate::SmallThumbnails, nullptr, nullptr);
        delegate.SetWidth(300);
        QStandardItemModel model;
        model.appendRow(LayerDelegateItem(true));
        QLineEdit editor;
        // The name zone is 273 - 122 + 1 = 152 pixels wide. A widget is not made narrower than its
        // minimum, so this limit has to be cleared for the editor to fit the zone.
        editor.setMinimumWidth(500);
        QStyleOptionViewItem option;
        // The top of 82 is that of a third row of 41 pixels, which shows that the position comes
        // from the option's rectangle and not from the index.
        option.rect = QRect(0, 82, 300, 41);
        delegate.updateEditorGeometry(&editor, option, model.index(0, 0));
        QCOMPARE(editor.minimumWidth(), 0);
        QCOMPARE(editor.geometry(), QRect(QPoint(122, 82 + 4), QPoint(273, 82 + 37)));
    }

    void layerInfoFlag()
    {
        KLLayerDelegate delegate(1.0, KLLayerDelegate::SmallThumbnails, nullptr, nullptr);
        QVERIFY(!delegate.IsLayerInfoVisible());
        delegate.ShowLayerInfo(true);
        QVERIFY(delegate.IsLayerInfoVisible());
        delegate.ShowLayerInfo(false);
        QVERIFY(!delegate.IsLayerInfoVisible());
    }

    void borderPath()
    {
        const QPainterPath path = KLLayerDelegate::GetBorderPath(QRect(10, 20, 8, 4));
        // Four corners with three points each: the end of one arm, the corner itself and the end
        // of the other arm, with nothing drawn between corners.
        QCOMPARE(path.elementCount(), 12);
        QCOMPARE(QPointF(path.elementAt(0)), QPointF(10, 21));
        QCOMPARE(QPointF(path.elementAt(1)), QPointF(10, 20));
        // The arms take a quarter of each side: 8 / 4 = 2 pixels across, so 10 + 2 = 12 here, and
        // 4 / 4 = 1 pixel down, so 20 + 1 = 21 for the first point.
        QCOMPARE(QPointF(path.elementAt(2)), QPointF(12, 20));
        // The right edge is x + width, 10 + 8 = 18, and not QRect::right(), which would be 17.
        QCOMPARE(QPointF(path.elementAt(4)), QPointF(18, 20));
        QCOMPARE(QPointF(path.elementAt(7)), QPointF(18, 24));
        QCOMPARE(QPointF(path.elementAt(11)), QPointF(10, 23));
    }
};

// The .moc include that follows is needed because a class with Q_OBJECT is declared in this source
// file and not in a header.
VARNEX_TEST_MAIN(tst_LayerDelegate)
#include "tst_layerdelegate.moc"
