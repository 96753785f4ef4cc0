// The batch input list's rows and thumbnails: the row geometry, a row painted
// before and after its thumbnail arrives, a photo's shape in the row's
// picture box, one job per node, no second job for
// a queued row, files without a reader not tried again, eviction by cost, and
// which end of a long name or info text is cut.

#include "KLBatchInputDelegate.h"
#include "KLBatchInputModel.h"
#include "KLBatchThumbnailManager.h"

#include "BatchViewTestSupport.h"
#include "GuiTestFonts.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QPainter>
#include <QtTest/QtTest>
#include <QtWidgets/QProxyStyle>

namespace
{
// One top-level row of the model; its node is the row's thumbnail key.
QModelIndex ThumbRow(KLBatchInputModel& model, const QString& path, int type = 1, bool exists = true,
                     const QString& name = QString(), const QString& info = QString())
{
    auto* node = new KLBatchInputModel::Node;
    node->data.roles.insert(Qt::DisplayRole, name.isEmpty() ? QFileInfo(path).fileName() : name);
    node->data.roles.insert(KLBatchInputModel::InfoRole, info);
    node->data.roles.insert(KLBatchInputModel::TypeRole, type);
    node->data.roles.insert(KLBatchInputModel::PathRole, path);
    node->data.roles.insert(KLBatchInputModel::ExistsRole, exists);
    node->data.roles.insert(KLBatchInputModel::FileCountRole, type == 0 ? 0 : 1);
    return model.InsertBranch(node, QModelIndex());
}

QStyleOptionViewItem ThumbOption(const QRect& rect, const QSize& decoration)
{
    QStyleOptionViewItem option;
    option.rect = rect;
    option.decorationSize = decoration;
    option.font = QFont(QStringLiteral("DejaVu Sans"), 9);
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    option.palette = QApplication::palette();
    option.state = QStyle::State_Enabled;
    return option;
}

// The keys of the ThumbnailReady signals among keys, in arrival order;
// rows of earlier tests may still report.
QList<void*> ThumbReadyKeys(const QSignalSpy& spy, const QSet<void*>& keys)
{
    QList<void*> found;
    for (const QList<QVariant>& signal : spy)
    {
        if (keys.contains(signal.at(0).value<void*>()))
            found << signal.at(0).value<void*>();
    }
    return found;
}

QImage ThumbPaint(const KLBatchInputDelegate& delegate, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    QImage canvas(option.rect.size(), QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    delegate.paint(&painter, option, index);
    return canvas;
}

// Records the texts the delegate draws.
class ThumbTextStyle : public QProxyStyle
{
public:
    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette, bool enabled,
                      const QString& text, QPalette::ColorRole role) const override
    {
        texts << text;
        QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, text, role);
    }
    mutable QStringList texts;
};
} // namespace

class tst_BatchThumbnails : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        GuiTestFonts::UseDejaVuSans();
        QDir::setSearchPaths(QStringLiteral("theme"), {QStringLiteral(":/Light")});
        QVERIFY(QFile::exists(QStringLiteral("theme:imagefolder.png")));
    }

    // Rows of an earlier test may still be read: a row asked for now is read
    // after them, and counting starts once it is there.
    void init()
    {
        QVERIFY(m_folder.isValid());
        m_registry = std::make_unique<BatchViewTest::PngRegistry>();
        KLBatchThumbnailManager* manager = KLBatchThumbnailManager::Instance();
        QSignalSpy ready(manager, &KLBatchThumbnailManager::ThumbnailReady);
        QImage out;
        void* sentinel = &m_sentinels[m_sentinelCount++ % 64];
        const QString path = m_folder.filePath(QStringLiteral("sentinel%1.gen").arg(m_sentinelCount));
        manager->GetThumbnail(out, path, sentinel);
        QTRY_VERIFY(ThumbReadyKeys(ready, {sentinel}).size() == 1);
        m_registry->state.ResetCounts();
    }

    void cleanup() { m_registry.reset(); }

    void sizeHint_data()
    {
        QTest::addColumn<QSize>("decoration");
        QTest::addColumn<int>("width");
        QTest::newRow("16 x 16") << QSize(16, 16) << 50;
        QTest::newRow("48 x 48") << QSize(48, 48) << 114;
        QTest::newRow("tall picture cell") << QSize(20, 80) << 58;
    }

    void sizeHint()
    {
        QFETCH(QSize, decoration);
        QFETCH(int, width);
        KLBatchInputDelegate delegate(nullptr);
        const QStyleOptionViewItem option = ThumbOption(QRect(0, 0, 300, 60), decoration);
        QFont bold = option.font;
        bold.setWeight(QFont::Bold);
        const int text = QFontMetrics(option.font).height() + 3 + QFontMetrics(bold).height();
        QCOMPARE(delegate.sizeHint(option, QModelIndex()), QSize(width, 6 + qMax(decoration.height(), text)));
        QVERIFY(!delegate.createEditor(nullptr, option, QModelIndex()));
    }

    // The first paint asks for the thumbnail and shows none; ThumbnailReady
    // carries the row's node and the next paint shows the 48 x 32 picture at
    // the left, centred in the 48 x 48 cell.
    void rowPaintedBeforeAndAfterItsThumbnail()
    {
        KLBatchInputModel model(nullptr);
        const QString path = BatchViewTest::WritePng(m_folder.path(), QStringLiteral("red.png"), QSize(96, 64),
                                                     qRgb(255, 0, 0));
        const QModelIndex row = ThumbRow(model, path);
        KLBatchInputDelegate delegate(nullptr);
        const QStyleOptionViewItem option = ThumbOption(QRect(0, 0, 200, 60), QSize(48, 48));
        QSignalSpy ready(KLBatchThumbnailManager::Instance(), &KLBatchThumbnailManager::ThumbnailReady);

        QCOMPARE(ThumbPaint(delegate, option, row).pixel(27, 29), qRgb(255, 255, 255));
        QTRY_COMPARE(ThumbReadyKeys(ready, {row.internalPointer()}), QList<void*>{row.internalPointer()});
        const QImage painted = ThumbPaint(delegate, option, row);
        QCOMPARE(painted.pixel(27, 29), qRgb(255, 0, 0));
        // (3 + (48 - 48) / 2, (59 - 32) / 2): the picture's corners.
        QCOMPARE(painted.pixel(3, 13), qRgb(255, 0, 0));
        QCOMPARE(painted.pixel(50, 44), qRgb(255, 0, 0));
        QCOMPARE(painted.pixel(51, 29), qRgb(255, 255, 255));
        QCOMPARE(painted.pixel(27, 12), qRgb(255, 255, 255));
        QImage thumbnail;
        QVERIFY(KLBatchThumbnailManager::Instance()->GetThumbnail(thumbnail, path, row.internalPointer()));
        QCOMPARE(thumbnail.size(), QSize(48, 32));
        QCOMPARE(m_registry->state.Reads(), 1);
    }

    // In the picture box the delegate gives the list, a wide or tall photo
    // keeps its shape and fills the box's width or the row's text height.
    void pictureKeepsItsShapeAtTheRowHeight_data()
    {
        QTest::addColumn<QSize>("photo");
        QTest::newRow("16:9") << QSize(160, 90);
        QTest::newRow("3:2") << QSize(150, 100);
        QTest::newRow("portrait") << QSize(90, 160);
    }

    void pictureKeepsItsShapeAtTheRowHeight()
    {
        QFETCH(QSize, photo);
        KLBatchInputModel model(nullptr);
        const QString path = BatchViewTest::WritePng(
            m_folder.path(), QStringLiteral("photo%1x%2.png").arg(photo.width()).arg(photo.height()), photo, qRgb(255, 0, 0));
        const QModelIndex row = ThumbRow(model, path);
        KLBatchInputDelegate delegate(nullptr);
        QStyleOptionViewItem option = ThumbOption(QRect(0, 0, 300, 0), QSize());
        const QFontMetrics metrics(option.font);
        option.decorationSize = delegate.PictureSize(option.font);
        option.rect.setHeight(delegate.sizeHint(option, row).height());
        // As high as the name and info lines, half as wide again.
        QVERIFY(option.decorationSize.height() >= 2 * metrics.height());
        QCOMPARE(option.decorationSize.width(), option.decorationSize.height() * 3 / 2);
        QSignalSpy ready(KLBatchThumbnailManager::Instance(), &KLBatchThumbnailManager::ThumbnailReady);
        ThumbPaint(delegate, option, row);
        QTRY_COMPARE(ThumbReadyKeys(ready, {row.internalPointer()}), QList<void*>{row.internalPointer()});
        const QImage painted = ThumbPaint(delegate, option, row);
        QRect red;
        for (int y = 0; y < painted.height(); ++y)
            for (int x = 0; x < painted.width(); ++x)
                if (painted.pixel(x, y) == qRgb(255, 0, 0))
                    red |= QRect(x, y, 1, 1);
        const QSize box = option.decorationSize;
        QVERIFY2(red.width() == box.width() || red.height() == box.height(),
                 qPrintable(QStringLiteral("%1x%2 in %3x%4").arg(red.width()).arg(red.height()).arg(box.width()).arg(box.height())));
        QVERIFY(red.width() <= box.width() && red.height() <= box.height());
        const double shape = double(red.width()) / red.height();
        const double expected = double(photo.width()) / photo.height();
        QVERIFY2(qAbs(shape - expected) < expected * 0.1, qPrintable(QStringLiteral("%1 for %2").arg(shape).arg(expected)));
    }

    // A folder row shows the folder picture and asks for no thumbnail; a
    // missing input gets the warning icon at the right.
    void folderAndMissingRows()
    {
        KLBatchInputModel model(nullptr);
        const QModelIndex folder = ThumbRow(model, m_folder.path(), 0);
        const QModelIndex missing = ThumbRow(model, m_folder.filePath(QStringLiteral("gone.xyz")), 1, false);
        KLBatchInputDelegate delegate(nullptr);
        const QStyleOptionViewItem option = ThumbOption(QRect(0, 0, 200, 60), QSize(48, 48));
        const QImage folderPaint = ThumbPaint(delegate, option, folder);
        const QImage missingPaint = ThumbPaint(delegate, option, missing);
        QImage blank(48, 48, QImage::Format_ARGB32);
        blank.fill(Qt::white);
        // The left cell at (3, 5), the right one at ((2 * 196 - 96) / 2, 5).
        QVERIFY(folderPaint.copy(3, 5, 48, 48) != blank);
        QVERIFY(missingPaint.copy(148, 5, 48, 48) != blank);
        QCOMPARE(folderPaint.copy(148, 5, 48, 48), blank);
        QCOMPARE(missingPaint.copy(3, 5, 48, 48), blank);
        QCOMPARE(m_registry->state.Reads(), 0);
    }

    // The same file under two nodes is read twice and cached twice.
    void twoNodesTwoJobs()
    {
        KLBatchInputModel model(nullptr);
        const QString path = BatchViewTest::WritePng(m_folder.path(), QStringLiteral("twice.png"), QSize(20, 20),
                                                     qRgb(0, 0, 255));
        const QModelIndex first = ThumbRow(model, path);
        const QModelIndex second = ThumbRow(model, path);
        KLBatchThumbnailManager* manager = KLBatchThumbnailManager::Instance();
        QSignalSpy ready(manager, &KLBatchThumbnailManager::ThumbnailReady);
        QImage out;
        QVERIFY(!manager->GetThumbnail(out, path, first.internalPointer()));
        QVERIFY(!manager->GetThumbnail(out, path, second.internalPointer()));
        const QSet<void*> keys{first.internalPointer(), second.internalPointer()};
        QTRY_COMPARE(ThumbReadyKeys(ready, keys).size(), 2);
        QCOMPARE(QSet<void*>(ThumbReadyKeys(ready, keys).toSet()), keys);
        QCOMPARE(m_registry->state.Reads(), 2);
        QVERIFY(manager->GetThumbnail(out, path, first.internalPointer()));
        QVERIFY(manager->GetThumbnail(out, path, second.internalPointer()));
        // Scaled to fit 48 x 48 either way.
        QCOMPARE(out.size(), QSize(48, 48));
    }

    // A row asked for again while its job runs or waits queues nothing; a row
    // asked for while a run is busy is read in the next run.
    void queuedRowNotRequeued()
    {
        const QString running = BatchViewTest::WritePng(m_folder.path(), QStringLiteral("a.png"), QSize(8, 8), 0);
        const QString waiting = BatchViewTest::WritePng(m_folder.path(), QStringLiteral("b.png"), QSize(8, 8), 0);
        KLBatchThumbnailManager* manager = KLBatchThumbnailManager::Instance();
        QSignalSpy ready(manager, &KLBatchThumbnailManager::ThumbnailReady);
        int keys[2] = {};
        QImage out;
        m_registry->state.CloseGate();
        QVERIFY(!manager->GetThumbnail(out, running, &keys[0]));
        QTRY_COMPARE(m_registry->state.Held(), 1);
        QVERIFY(!manager->GetThumbnail(out, running, &keys[0]));
        QVERIFY(!manager->GetThumbnail(out, waiting, &keys[1]));
        QVERIFY(!manager->GetThumbnail(out, waiting, &keys[1]));
        QCOMPARE(m_registry->state.Reads(), 1);
        m_registry->state.OpenGate();
        const QList<void*> order{&keys[0], &keys[1]};
        QTRY_COMPARE(ThumbReadyKeys(ready, {&keys[0], &keys[1]}), order);
        QCOMPARE(m_registry->state.ReadPaths(), (QStringList{running, waiting}));
    }

    // No reader for the suffix (or no suffix at all): an entry without
    // picture that is not tried again while it lives.
    void noReaderNotRetried_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("unknown suffix") << "picture.xyz";
        QTest::newRow("no suffix") << "picture";
    }

    void noReaderNotRetried()
    {
        QFETCH(QString, name);
        const QString path = m_folder.filePath(name);
        const QString later = BatchViewTest::WritePng(m_folder.path(), name + QStringLiteral(".png"), QSize(4, 4), 0);
        KLBatchThumbnailManager* manager = KLBatchThumbnailManager::Instance();
        QSignalSpy ready(manager, &KLBatchThumbnailManager::ThumbnailReady);
        int keys[2] = {};
        QImage out;
        QVERIFY(!manager->GetThumbnail(out, path, &keys[0]));
        const QSet<void*> both{&keys[0], &keys[1]};
        QTRY_COMPARE(ThumbReadyKeys(ready, both).size(), 1);
        QVERIFY(!manager->GetThumbnail(out, path, &keys[0]));
        QVERIFY(out.isNull());
        // A run started after this call reports only the new row.
        QVERIFY(!manager->GetThumbnail(out, later, &keys[1]));
        const QList<void*> order{&keys[0], &keys[1]};
        QTRY_COMPARE(ThumbReadyKeys(ready, both), order);
        QCOMPARE(m_registry->state.ReadPaths(), QStringList{later});
    }

    // A file that cannot be read leaves an empty picture: asked again it is
    // not read again and draws nothing.
    void unreadableFileCachedEmpty()
    {
        const QString path = m_folder.filePath(QStringLiteral("broken.png"));
        QFile broken(path);
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not a picture");
        broken.close();
        KLBatchThumbnailManager* manager = KLBatchThumbnailManager::Instance();
        QSignalSpy ready(manager, &KLBatchThumbnailManager::ThumbnailReady);
        int key = 0;
        QImage out(2, 2, QImage::Format_ARGB32);
        manager->GetThumbnail(out, path, &key);
        QTRY_COMPARE(ThumbReadyKeys(ready, {&key}).size(), 1);
        manager->GetThumbnail(out, path, &key);
        QVERIFY(out.isNull());
        QCOMPARE(m_registry->state.Reads(), 1);
    }

    // 48 x 48 thumbnails cost 9220 each: 1137 of them fit, the oldest go.
    void oldestEvicted()
    {
        KLBatchThumbnailManager* manager = KLBatchThumbnailManager::Instance();
        QSignalSpy ready(manager, &KLBatchThumbnailManager::ThumbnailReady);
        const int count = 1200;
        std::vector<int> keys(count);
        const QString path = m_folder.filePath(QStringLiteral("made.gen"));
        QImage out;
        for (int& key : keys)
            manager->GetThumbnail(out, path, &key);
        QSet<void*> all;
        for (int& key : keys)
            all.insert(&key);
        QTRY_COMPARE(ThumbReadyKeys(ready, all).size(), count);
        // Results arrive in any order, so which ones went is open; how many
        // is not. Asking queues the evicted ones again, read after the loop.
        int cached = 0;
        for (int& key : keys)
            cached += manager->GetThumbnail(out, path, &key) ? 1 : 0;
        QCOMPARE(cached, 1137);
        QTRY_COMPARE(ThumbReadyKeys(ready, all).size(), 2 * count - 1137);
        QCOMPARE(m_registry->state.Reads(), 2 * count - 1137);
    }

    // A long name keeps its end, a long info text its beginning.
    void longTextsCut()
    {
        KLBatchInputModel model(nullptr);
        const QString name = QStringLiteral("a_rather_long_name_of_a_holiday_picture_0001.png");
        const QString info = QStringLiteral("6000 x 4000 pixels, 12.5 MB, taken on the fifth of March");
        const QModelIndex row = ThumbRow(model, m_folder.path(), 0, true, name, info);
        ThumbTextStyle textStyle;
        ThumbTextStyle* style = &textStyle;
        QWidget host;
        host.setStyle(style);
        KLBatchInputDelegate delegate(nullptr);
        QStyleOptionViewItem option = ThumbOption(QRect(0, 0, 200, 60), QSize(16, 16));
        option.widget = &host;
        ThumbPaint(delegate, option, row);
        QCOMPARE(style->texts.size(), 2);
        QVERIFY2(style->texts.at(0).startsWith(QChar(0x2026)), qPrintable(style->texts.at(0)));
        QVERIFY(style->texts.at(0).endsWith(QLatin1String("0001.png")));
        QVERIFY2(style->texts.at(1).endsWith(QChar(0x2026)), qPrintable(style->texts.at(1)));
        QVERIFY(style->texts.at(1).startsWith(QLatin1String("6000 x")));
        // Wide enough: both as they are.
        style->texts.clear();
        option.rect = QRect(0, 0, 2000, 60);
        ThumbPaint(delegate, option, row);
        QCOMPARE(style->texts, (QStringList{name, info}));
    }

private:
    QTemporaryDir m_folder;
    std::unique_ptr<BatchViewTest::PngRegistry> m_registry;
    int m_sentinels[64] = {};
    int m_sentinelCount = 0;
};

VARNEX_TEST_MAIN(tst_BatchThumbnails)
#include "tst_batchthumbnails.moc"
