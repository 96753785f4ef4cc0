// The presets model and its thumbnail delegate: the model's edge cases under
// the model tester, each row's preview in its own style's colour and a style
// of excluded effects only, previews converted between two RGB profiles,
// converted previews reaching only their own rows while rows come and go,
// the tile size and the crop of pictures to fill it.
#include "../src/private/KLStyleDelegate.h"
#include "../src/private/KLStyleItemModel.h"
#include "DocumentModelFixture.h"
#include "StyleTestSupport.h"
#include "VNCMSProfile.h"
#include "ViewportFixture.h"

#include <QtTest/QAbstractItemModelTester>

namespace
{
QSharedPointer<QImage> ItemModelPicture()
{
    auto picture = QSharedPointer<QImage>::create(12, 8, QImage::Format_ARGB32);
    // This colour is 0x0a141e, the value that ItemModelColourOf() gives for "Normal", the style
    // that leaves the picture as it is.
    picture->fill(qRgb(10, 20, 30));
    return picture;
}

// Reads every row's picture, as a view does, and waits until each has its
// converted preview.
bool ItemModelPreviews(KLStyleItemModel& model)
{
    // Reading the decoration asks for the row's render, so the value itself is dropped. The wait
    // below polls another role, whose reading starts nothing.
    for (int row = 0; row < model.rowCount(); ++row)
        model.index(row, 0).data(Qt::DecorationRole);
    // qWaitFor() keeps the event loop running between polls, which the results from the thread
    // pool need to reach the model. It returns false when the time runs out.
    return QTest::qWaitFor([&] {
        for (int row = 0; row < model.rowCount(); ++row)
        {
            if (!model.index(row, 0).data(Qt::UserRole + 3).isValid())
                return false;
        }
        return true;
    }, VARNEX_TRY_TIMEOUT_MS);
}

// A picture of many opaque colours.
QImage ItemModelGradient()
{
    // Red follows x and green follows y, so each of the 128 pixels has its own colour and a
    // shifted or mirrored preview cannot pass. No channel overflows: red ends at 15 * 16 = 240,
    // green at 7 * 32 = 224, and blue falls no lower than 255 - 120 - 56 = 79.
    QImage picture(16, 8, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 16, y * 32, 255 - x * 8 - y * 8));
    return picture;
}

// Replaces the colour and keeps each pixel's alpha. The picture is taken by value, so the caller's
// image stays unchanged.
QImage ItemModelTinted(QImage picture, QRgb colour)
{
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, (picture.pixel(x, y) & 0xff000000u) | (colour & 0x00ffffffu));
    return picture;
}

// Pixels equal, whatever the formats.
bool ItemModelSamePixels(const QImage& a, const QImage& b)
{
    // QImage's own comparison treats images of different formats as different, so both sides are
    // brought to one format first.
    return a.convertToFormat(QImage::Format_ARGB32) == b.convertToFormat(QImage::Format_ARGB32);
}

// The colour each style of the presets paints over ItemModelPicture().
QRgb ItemModelColourOf(const QString& name)
{
    // The values have no alpha, as StyleTest::Centre() is compared without it. "Loose" is yellow
    // only where its effect is not excluded; with the exclusion it shows the plain picture.
    static const QMap<QString, QRgb> colours{{QStringLiteral("Normal"), 0x0a141eu},
                                             {QStringLiteral("Red"), 0xff0000u},
                                             {QStringLiteral("Red Green"), 0x00ff00u},
                                             {QStringLiteral("Blue"), 0x0000ffu},
                                             {QStringLiteral("Loose"), 0xffff00u}};
    // The fallback has bits set above the colour channels, so an unnamed or unknown row cannot
    // match a colour by chance.
    return colours.value(name, 0xdeadbeefu);
}
} // namespace

class tst_StyleItemModel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { LayersTest::UseLookAndTheme(); }

    void edgeCases_data()
    {
        // A call is a verb followed by a start row and a count, by the word parent, or, for set,
        // by a role number.
        QTest::addColumn<QString>("call");
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("rows");
        QTest::newRow("insert none") << "insert 0 0" << false << 3;
        QTest::newRow("insert under a parent") << "insert parent" << false << 3;
        // A start beyond the end is not refused: the new row is appended, making four.
        QTest::newRow("insert past the end") << "insert 9 1" << true << 4;
        // Nothing lies at row 3, yet the call answers true and leaves the three rows alone.
        QTest::newRow("remove past the end") << "remove 3 1" << true << 3;
        // The range is cut to the rows that exist: of rows 2 to 6 only row 2 is there, so two
        // remain.
        QTest::newRow("remove a range running past the end") << "remove 2 5" << true << 2;
        // The range covers rows -1 and 0. Only row 0 exists, so one row goes and not two.
        QTest::newRow("remove from a negative start") << "remove -1 2" << true << 2;
        QTest::newRow("remove under a parent") << "remove parent" << false << 3;
        // 260 is Qt::UserRole + 4, the role whose pointer is read at the end of the test; it
        // cannot be set from outside.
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
        // An identifier that no preset has adds no row, which is why the count below is 3 and not
        // 4.
        model.AddStyle(QStringLiteral("{unknown}"));
        QCOMPARE(model.rowCount(), 3);
        QVERIFY(!model.index(0, 1).isValid());
        QCOMPARE(model.rowCount(model.index(0, 0)), 0);
        QVERIFY(!model.FindStyleIndex(QStringLiteral("normal")).isValid());
        QCOMPARE(model.FindStyleIndex(QStringLiteral("Normal")).row(), 0);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        const QStringList words = call.split(QLatin1Char(' '));
        bool got = false;
        // The parent calls are sorted out first, since their second word is not a number. value()
        // is used because "columns" has only one word, and it then gives an empty string.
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
        // This holds for the accepted setData() too: the value is stored and can be read back, but
        // no dataChanged is sent.
        QCOMPARE(changed.count(), 0);
        if (call == QLatin1String("set 300"))
            QCOMPARE(model.index(1, 0).data(300).toString(), QStringLiteral("x"));
        // Row 0 holds a style after each of the calls; when the first row is removed, the red one
        // moves up into its place.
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
        // The exclusion is set before the picture and the rows, so no render can start without it.
        model.AddExcludedEffect(StyleTest::ExcludedUID());
        model.SetPreviewImage(ItemModelPicture(), KLRGBA32ColorProfileTransform(), QSize(120, 80));
        // Lets work begun by the new picture finish, so that the rows are added while the pool is
        // idle.
        QTRY_VERIFY(QThreadPool::globalInstance()->activeThreadCount() == 0);
        model.AddNormalStyle();
        model.AddStyle(presets.red->GetUID());
        model.AddStyle(presets.loose->GetUID());
        // No event loop has run since the rows were added, so no converted picture can have been
        // delivered yet.
        QVERIFY(!model.index(1, 0).data(Qt::UserRole + 3).isValid());
        QVERIFY(ItemModelPreviews(model));
        QCOMPARE(StyleTest::Centre(model.index(0, 0).data(Qt::DecorationRole).value<QImage>()), qRgb(10, 20, 30) & 0xffffffu);
        QCOMPARE(StyleTest::Centre(model.index(1, 0).data(Qt::DecorationRole).value<QImage>()), 0xff0000u);
        // This style's only effect is the excluded one, so the row ends with the colour of the
        // untouched picture.
        QCOMPARE(StyleTest::Centre(model.index(2, 0).data(Qt::DecorationRole).value<QImage>()), qRgb(10, 20, 30) & 0xffffffu);
        // The exclusion applies to the preview alone; the stored preset must still have its
        // effect.
        QCOMPARE(presets.loose->GetEffectCount(), 1);
        // The counter is atomic because renders run on pool threads. Zero shows that the excluded
        // effect was left out, not run and then discarded.
        QCOMPARE(effects.excluded.renders.load(), 0);
        QCOMPARE(model.index(1, 0).data(Qt::UserRole + 5).toBool(), false);
    }

    // The conversion between two RGB profiles through Little CMS gives each
    // row its render with the transform applied, the plain picture and a
    // tinted one alike.
    void conversionBetweenProfiles()
    {
        StyleTest::Effects effects;
        StyleTest::Presets presets;
        VNCMSProfile from;
        from.FromByteArray(ViewportFixture::SrgbLikeProfile());
        VNCMSProfile to;
        to.FromByteArray(ViewportFixture::WideProfile());
        // Both profiles have to be read as RGB before the transform is built, or the comparison
        // below would not be about two RGB profiles.
        QCOMPARE(from.GetColorSpace(), VNCMSProfile::RGBColorSpace);
        QCOMPARE(to.GetColorSpace(), VNCMSProfile::RGBColorSpace);
        const KLRGBA32ColorProfileTransform transform(from, to);
        const QImage picture = ItemModelGradient();
        KLStyleItemModel model;
        model.SetPreviewImage(QSharedPointer<QImage>::create(picture), transform, QSize(160, 80));
        model.AddNormalStyle();
        model.AddStyle(presets.red->GetUID());
        QVERIFY(ItemModelPreviews(model));

        QImage plain = picture.copy();
        // The transform changes the image in place, so it works on a copy and the original stays
        // available for comparison.
        transform(plain);
        // If the two profiles left the gradient unchanged, a preview that was never converted
        // would pass too; this rules that out.
        QVERIFY(!ItemModelSamePixels(plain, picture));
        // Tinted first and converted afterwards, the order the model must follow. The other way
        // round, the tint would overwrite the converted colours and come out as pure red.
        QImage red = ItemModelTinted(picture, 0xffff0000u);
        transform(red);
        const QList<QImage> expected{plain, red};
        for (int row = 0; row < 2; ++row)
        {
            const QImage decoration = model.index(row, 0).data(Qt::DecorationRole).value<QImage>();
            QVERIFY2(ItemModelSamePixels(decoration, expected.at(row)), qPrintable(QString::number(row)));
            // The preview role carries a shared pointer to the image, and it must hold the same
            // converted pixels as the decoration.
            const auto preview = model.index(row, 0).data(Qt::UserRole + 3).value<QSharedPointer<QImage>>();
            QVERIFY(preview);
            QVERIFY(ItemModelSamePixels(*preview, expected.at(row)));
        }
    }

    // Renders finished before the rows change and converted after it: each
    // preview lands on the row of the style it was rendered for, or nowhere
    // when that row is gone, never on a row that took its place.
    void previewsKeepTheirRows_data()
    {
        QTest::addColumn<QString>("change");
        // The reported names are in alphabetical order because they are sorted before the
        // comparison; the names in "rows" stand in row order.
        QTest::addColumn<QStringList>("reported");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("group switched") << "switch" << QStringList{"Blue", "Loose", "Normal"}
                                        << QStringList{"Normal", "Blue", "Loose"};
        // The render of the removed red row is already finished, but must be reported nowhere: two
        // reports for three renders.
        QTest::newRow("middle row removed") << "remove" << QStringList{"Normal", "Red Green"}
                                            << QStringList{"Normal", "Red Green"};
        // The inserted row has no style and so an empty name. It gets no preview, while the three
        // styles behind it each get theirs one row further down.
        QTest::newRow("row inserted in front") << "insert" << QStringList{"Normal", "Red", "Red Green"}
                                               << QStringList{"", "Normal", "Red", "Red Green"};
    }
    void previewsKeepTheirRows()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, reported);
        QFETCH(QStringList, rows);
        StyleTest::Effects effects;
        StyleTest::Presets presets;
        KLStyleItemModel model;
        model.SetPreviewImage(ItemModelPicture(), KLRGBA32ColorProfileTransform(), QSize(120, 80));
        model.AddNormalStyle();
        model.AddStyle(presets.red->GetUID());
        model.AddStyle(presets.redGreen->GetUID());
        // The renders end on the pool; their results wait for the event
        // loop, and their conversion behind the held pool.
        QThreadPool::globalInstance()->waitForDone();
        DocumentModelTest::PoolBlocker blocker;
        QCoreApplication::processEvents();
        // Confirms the starting point: the renders have been delivered, but no row has its
        // converted preview yet.
        for (int row = 0; row < model.rowCount(); ++row)
            QVERIFY(!model.itemData(model.index(row, 0)).contains(Qt::UserRole + 3));

        if (change == QLatin1String("switch"))
        {
            // Normal is removed and added again, so an old result could fall on a row of the same
            // name. Three reports are expected, one for each new row.
            QVERIFY(model.removeRows(0, model.rowCount()));
            model.AddNormalStyle();
            model.AddStyle(presets.blue->GetUID());
            model.AddStyle(presets.loose->GetUID());
        }
        else if (change == QLatin1String("remove"))
        {
            // Red Green moves from row 2 to row 1, the place of the row its preview must not be
            // confused with.
            QVERIFY(model.removeRows(1, 1));
        }
        else
        {
            QVERIFY(model.insertRows(0, 1));
        }
        // What each row showed when its preview was reported, read without
        // rendering.
        QStringList names;
        QStringList wrong;
        // Connected after the rows have changed and while the pool is still held, so each report
        // that follows the release is seen, with the row's contents at that moment.
        connect(&model, &KLStyleItemModel::PreviewChanged, this, [&](const QModelIndex& index) {
            const QMap<int, QVariant> item = model.itemData(index);
            const QString name = item.value(Qt::DisplayRole).toString();
            names << name;
            const QRgb colour = StyleTest::Centre(item.value(Qt::DecorationRole).value<QImage>());
            // A mismatch is kept as text, such as "ff0000 in Blue", so that a failure names both
            // the colour and the row it landed on.
            if (colour != ItemModelColourOf(name))
                wrong << QStringLiteral("%1 in %2").arg(colour, 6, 16, QLatin1Char('0')).arg(name);
        });
        blocker.Release();
        QTRY_COMPARE(names.size(), reported.size());
        // Reaching the expected number is not enough. The pool is drained and the waiting events
        // are handled, so that a surplus report would still lengthen the list.
        QTRY_VERIFY(QThreadPool::globalInstance()->activeThreadCount() == 0);
        QCoreApplication::processEvents();
        // The conversions run on a pool, so the order in which they arrive is not fixed.
        names.sort();
        QCOMPARE(names, reported);
        QCOMPARE(wrong, QStringList());
        QCOMPARE(model.rowCount(), rows.size());
        for (int row = 0; row < rows.size(); ++row)
        {
            const QMap<int, QVariant> item = model.itemData(model.index(row, 0));
            QCOMPARE(item.value(Qt::DisplayRole).toString(), rows.at(row));
            QCOMPARE(item.contains(Qt::UserRole + 3), !rows.at(row).isEmpty());
        }
    }

    void tileSize()
    {
        KLStyleDelegate delegate;
        QStyleOptionViewItem option;
        option.decorationSize = QSize(96, 96);
        // The height is taken over and the width is about 1.43 times as much, in whole pixels: 96
        // gives 137 and 30 gives 43. No valid index is needed.
        QCOMPARE(delegate.sizeHint(option, QModelIndex()), QSize(137, 96));
        option.decorationSize = QSize(30, 30);
        QCOMPARE(delegate.sizeHint(option, QModelIndex()), QSize(43, 30));
    }

    void cropToFill_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QRgb>("left");
        QTest::addColumn<QRgb>("top");
        // At full height the target's shape keeps about 143 of the 200 columns and cuts some 28
        // from each side. The red strip is 25 wide, so it disappears and the left edge is blue.
        QTest::newRow("wide: cut left and right") << QSize(200, 100) << qRgb(0, 0, 255) << qRgb(0, 0, 255);
        // At full width about 70 of the 200 rows remain, with some 65 cut from the top. The green
        // strip is 25 high, so the top edge is blue.
        QTest::newRow("tall: cut top and bottom") << QSize(100, 200) << qRgb(0, 0, 255) << qRgb(0, 0, 255);
        // Nothing is cut here, so the red strip, 43 / 8 = 5 columns, and the green one, 30 / 8 = 3
        // rows, both survive.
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
        // Only the cut direction is compared, because the other strip stays: the wide picture
        // keeps green along its top and the tall one keeps red at its left. The pixels are taken
        // at mid-height and mid-width, away from the corners where the strips meet.
        if (picture == QSize(200, 100))
            QCOMPARE(cropped.pixel(0, 15), left);
        else if (picture == QSize(100, 200))
            QCOMPARE(cropped.pixel(21, 0), top);
        else
        {
            QCOMPARE(cropped.pixel(0, 15), left);
            QCOMPARE(cropped.pixel(21, 0), top);
        }
        // A null picture has no size to scale from and must come back as a null image, not as an
        // empty tile.
        QVERIFY(KLStyleDelegate::CropToFill(QImage(), QSize(43, 30)).isNull());
    }
};

VARNEX_TEST_MAIN(tst_StyleItemModel)
#include "tst_styleitemmodel.moc"
