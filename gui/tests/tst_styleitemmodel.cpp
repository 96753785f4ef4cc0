// The presets model and its thumbnail delegate: the model's edge cases under
// the model tester, each row's preview in its own style's colour and a style
// of excluded effects only, the tile size and the crop of pictures to fill it.
#include "../src/private/KLStyleDelegate.h"
#include "../src/private/KLStyleItemModel.h"
#include "StyleTestSupport.h"

#include <QtTest/QAbstractItemModelTester>

namespace
{
QSharedPointer<QImage> ItemModelPicture()
{
    auto picture = QSharedPointer<QImage>::create(12, 8, QImage::Format_ARGB32);
    picture->fill(qRgb(10, 20, 30));
    return picture;
}

// Reads every row's picture, as a view does, and waits until each has its
// converted preview.
bool ItemModelPreviews(KLStyleItemModel& model)
{
    for (int row = 0; row < model.rowCount(); ++row)
        model.index(row, 0).data(Qt::DecorationRole);
    return QTest::qWaitFor([&] {
        for (int row = 0; row < model.rowCount(); ++row)
        {
            if (!model.index(row, 0).data(Qt::UserRole + 3).isValid())
                return false;
        }
        return true;
    }, 10000);
}
} // namespace

class tst_StyleItemModel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { LayersTest::UseLookAndTheme(); }

    void edgeCases_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("rows");
        QTest::newRow("insert none") << "insert 0 0" << false << 3;
        QTest::newRow("insert under a parent") << "insert parent" << false << 3;
        QTest::newRow("insert past the end") << "insert 9 1" << true << 4;
        QTest::newRow("remove past the end") << "remove 3 1" << true << 3;
        QTest::newRow("remove a range running past the end") << "remove 2 5" << true << 2;
        QTest::newRow("remove from a negative start") << "remove -1 2" << true << 2;
        QTest::newRow("remove under a parent") << "remove parent" << false << 3;
        QTest::newRow("set the proxy") << "set 260" << false << 3;
        QTest::newRow("set another role") << "set 300" << true << 3;
        QTest::newRow("columns") << "columns" << false << 3;
    }
    void edgeCases()
    {
        QFETCH(QString, call);
        QFETCH(bool, result);
        QFETCH(int, rows);
        StyleTest::Effects effects;
        StyleTest::Presets presets;
        KLStyleItemModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.SetPreviewImage(ItemModelPicture(), KLRGBA32ColorProfileTransform(), QSize(120, 80));
        model.AddNormalStyle();
        model.AddStyle(presets.red->GetUID());
        model.AddStyle(presets.blue->GetUID());
        model.AddStyle(QStringLiteral("{unknown}"));
        QCOMPARE(model.rowCount(), 3);
        QVERIFY(!model.index(0, 1).isValid());
        QCOMPARE(model.rowCount(model.index(0, 0)), 0);
        QVERIFY(!model.FindStyleIndex(QStringLiteral("normal")).isValid());
        QCOMPARE(model.FindStyleIndex(QStringLiteral("Normal")).row(), 0);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        const QStringList words = call.split(QLatin1Char(' '));
        bool got = false;
        if (words.value(1) == QLatin1String("parent"))
            got = words[0] == QLatin1String("insert") ? model.insertRows(0, 1, model.index(0, 0))
                                                     : model.removeRows(0, 1, model.index(0, 0));
        else if (words[0] == QLatin1String("insert"))
            got = model.insertRows(words[1].toInt(), words[2].toInt());
        else if (words[0] == QLatin1String("remove"))
            got = model.removeRows(words[1].toInt(), words[2].toInt());
        else if (words[0] == QLatin1String("set"))
            got = model.setData(model.index(1, 0), QStringLiteral("x"), words[1].toInt());
        else
            got = model.insertColumns(0, 1) || model.removeColumns(0, 1);
        QCOMPARE(got, result);
        QCOMPARE(model.rowCount(), rows);
        QCOMPARE(changed.count(), 0);
        if (call == QLatin1String("set 300"))
            QCOMPARE(model.index(1, 0).data(300).toString(), QStringLiteral("x"));
        QVERIFY(model.index(0, 0).data(Qt::UserRole + 4).value<void*>());
    }

    // A preview is none before the first converted picture, and reading it
    // renders nothing; each row ends with its own style's colour, a style of
    // excluded effects only with the plain picture, its stored style kept.
    void previewsAndExcludedEffects()
    {
        StyleTest::Effects effects;
        StyleTest::Presets presets;
        KLStyleItemModel model;
        model.AddExcludedEffect(StyleTest::ExcludedUID());
        model.SetPreviewImage(ItemModelPicture(), KLRGBA32ColorProfileTransform(), QSize(120, 80));
        QTRY_VERIFY(QThreadPool::globalInstance()->activeThreadCount() == 0);
        model.AddNormalStyle();
        model.AddStyle(presets.red->GetUID());
        model.AddStyle(presets.loose->GetUID());
        QVERIFY(!model.index(1, 0).data(Qt::UserRole + 3).isValid());
        QVERIFY(ItemModelPreviews(model));
        QCOMPARE(StyleTest::Centre(model.index(0, 0).data(Qt::DecorationRole).value<QImage>()), qRgb(10, 20, 30) & 0xffffffu);
        QCOMPARE(StyleTest::Centre(model.index(1, 0).data(Qt::DecorationRole).value<QImage>()), 0xff0000u);
        QCOMPARE(StyleTest::Centre(model.index(2, 0).data(Qt::DecorationRole).value<QImage>()), qRgb(10, 20, 30) & 0xffffffu);
        QCOMPARE(presets.loose->GetEffectCount(), 1);
        QCOMPARE(effects.excluded.renders.load(), 0);
        QCOMPARE(model.index(1, 0).data(Qt::UserRole + 5).toBool(), false);
    }

    void tileSize()
    {
        KLStyleDelegate delegate;
        QStyleOptionViewItem option;
        option.decorationSize = QSize(96, 96);
        QCOMPARE(delegate.sizeHint(option, QModelIndex()), QSize(137, 96));
        option.decorationSize = QSize(30, 30);
        QCOMPARE(delegate.sizeHint(option, QModelIndex()), QSize(43, 30));
    }

    void cropToFill_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QRgb>("left");
        QTest::addColumn<QRgb>("top");
        QTest::newRow("wide: cut left and right") << QSize(200, 100) << qRgb(0, 0, 255) << qRgb(0, 0, 255);
        QTest::newRow("tall: cut top and bottom") << QSize(100, 200) << qRgb(0, 0, 255) << qRgb(0, 0, 255);
        QTest::newRow("exact size") << QSize(43, 30) << qRgb(255, 0, 0) << qRgb(0, 255, 0);
    }
    void cropToFill()
    {
        QFETCH(QSize, picture);
        QFETCH(QRgb, left);
        QFETCH(QRgb, top);
        // Red in the left eighth, green in the top eighth, blue elsewhere.
        QImage image(picture, QImage::Format_ARGB32);
        image.fill(qRgb(0, 0, 255));
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (x < image.width() / 8)
                    image.setPixel(x, y, qRgb(255, 0, 0));
                else if (y < image.height() / 8)
                    image.setPixel(x, y, qRgb(0, 255, 0));
        const QImage cropped = KLStyleDelegate::CropToFill(image, QSize(43, 30));
        QCOMPARE(cropped.size(), QSize(43, 30));
        if (picture == QSize(200, 100))
            QCOMPARE(cropped.pixel(0, 15), left);
        else if (picture == QSize(100, 200))
            QCOMPARE(cropped.pixel(21, 0), top);
        else
        {
            QCOMPARE(cropped.pixel(0, 15), left);
            QCOMPARE(cropped.pixel(21, 0), top);
        }
        QVERIFY(KLStyleDelegate::CropToFill(QImage(), QSize(43, 30)).isNull());
    }
};

VARNEX_TEST_MAIN(tst_StyleItemModel)
#include "tst_styleitemmodel.moc"
