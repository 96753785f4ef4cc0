// The colour sample model's rows: insertion, queries that throw or answer
// false for a missing row, moves that mark the colour stale, radius and
// display format, removal, composite changes announced once per fresh
// sample, and colours averaged over a real composite.

#include "DocumentFixture.h"
#include "KLColorInfoHelper.h"
#include "KLColorSampleModel.h"

#include <QtTest/QSignalSpy>

#include <functional>
#include <stdexcept>

namespace
{
using SampleQuery = std::function<void(const KLColorSampleModel&, int)>;

bool SampleStale(const KLColorSampleModel& model, int row)
{
    return model.item(row, 0)->data(KLColorSampleModel::SampleStaleRole).toBool();
}

// Marks a row as if its colour had just been read, without needing a document. Inserted rows start
// stale, so a test has to call this before it can see a change back to stale.
void SampleFresh(KLColorSampleModel& model, int row)
{
    model.item(row, 0)->setData(false, KLColorSampleModel::SampleStaleRole);
}

// A document of 20 x 20 whose top-left 10 x 10 holds colour and the rest is
// transparent, once its composite shows it.
KLDocumentInterface* SampleDocument(DocumentFixture& fixture, quint32 colour)
{
    KLDocumentInterface* document = fixture.Create();
    document->SetSize(QSize(20, 20));
    // The zero fill is transparent, and the loops colour x and y from 0 to 9, so (9, 9) is the
    // last coloured pixel and (10, 9) is already transparent.
    DocumentFixture::Image layer = DocumentFixture::Filled(QSize(20, 20), 0);
    for (int y = 0; y < 10; ++y)
    {
        for (int x = 0; x < 10; ++x)
            layer.SetColor(x, y, KLRGBA32i(colour));
    }
    document->AddLayer(QStringLiteral("Layer"), layer);
    return document;
}
} // namespace

// The test data table stores its values in QVariant, which needs the function type registered
// before it can be a column or be fetched.
Q_DECLARE_METATYPE(SampleQuery)

class TestColorSampleModel : public QObject
{
    Q_OBJECT

private slots:
    void insertPoint()
    {
        KLColorSampleModel model;
        QSignalSpy inserted(&model, &KLColorSampleModel::SampleInserted);
        model.InsertPoint(0, QPoint(3, 4), Qt::red);
        // Inserting at an occupied row pushes the later ones down: (3, 4) moves from row 0 to row
        // 1.
        model.InsertPoint(0, QPoint(5, 6), QColor());
        // Row 2 equals the row count at this point, which is the highest row accepted and appends.
        model.InsertPoint(2, QPoint(7, 8), QColor());
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.GetPoint(0), QPoint(5, 6));
        QCOMPARE(model.GetPoint(1), QPoint(3, 4));
        QCOMPARE(model.GetPoint(2), QPoint(7, 8));
        QCOMPARE(model.GetSampleRadius(1), 0);
        QCOMPARE(model.GetDisplayFormat(1), KLColorSampleModel::SampleRGB);
        // This row was inserted with red and is stale all the same: a colour passed in does not
        // count as a sampled one.
        QVERIFY(SampleStale(model, 1));
        QCOMPARE(inserted.count(), 3);
        QCOMPARE(inserted.at(2).at(0).toInt(), 2);
        // Past the end nothing goes in and nothing is announced.
        model.InsertPoint(9, QPoint(1, 1), QColor());
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(inserted.count(), 3);
    }

    // Each getter puts its own signature in the exception text, so the message tells which one was
    // called with the missing row.
    void missingRow_data()
    {
        QTest::addColumn<SampleQuery>("query");
        QTest::addColumn<QString>("message");
        QTest::newRow("point") << SampleQuery([](const KLColorSampleModel& m, int row) { m.GetPoint(row); })
                               << "KLColorSampleModel::GetPoint(int index)";
        QTest::newRow("radius") << SampleQuery([](const KLColorSampleModel& m, int row) { m.GetSampleRadius(row); })
                                << "KLColorSampleModel::GetSampleRadius(int index)";
        QTest::newRow("format") << SampleQuery([](const KLColorSampleModel& m, int row) { m.GetDisplayFormat(row); })
                                << "KLColorSampleModel::GetDisplayFormat(int index)";
    }

    void missingRow()
    {
        QFETCH(SampleQuery, query);
        QFETCH(QString, message);
        KLColorSampleModel model;
        model.InsertPoint(0, QPoint(1, 1), QColor());
        model.InsertPoint(1, QPoint(2, 2), QColor());
        for (int row : {5, -1})
        {
            // Stays empty when nothing is thrown, so a missing exception fails the comparison
            // below just as a wrong message does.
            QString thrown;
            try
            {
                query(model, row);
            }
            catch (const std::out_of_range& e)
            {
                thrown = QString::fromLatin1(e.what());
            }
            QCOMPARE(thrown, message);
        }
        // The values set here differ from anything in the model, so an output argument written on
        // failure would show. The overloads with an output argument answer false where the others
        // throw.
        QPoint point(9, 9);
        int radius = 9;
        KLColorSampleModel::SampleFormat format = KLColorSampleModel::SampleCMYK;
        QVERIFY(!model.GetPoint(5, point));
        QVERIFY(!model.GetSampleRadius(5, radius));
        QVERIFY(!model.GetDisplayFormat(5, format));
        QCOMPARE(point, QPoint(9, 9));
        QVERIFY(!model.SetPoint(5, QPoint()));
        QVERIFY(!model.SetSampleRadius(5, 1));
        QVERIFY(!model.SetDisplayFormat(5, format));
        QVERIFY(model.GetPoint(1, point));
        QCOMPARE(point, QPoint(2, 2));
    }

    void setPoint()
    {
        KLColorSampleModel model;
        model.InsertPoint(0, QPoint(1, 1), QColor());
        SampleFresh(model, 0);
        QSignalSpy moved(&model, &KLColorSampleModel::SamplePosChanged);
        // Setting the point a row already has succeeds but counts as no move: no signal is sent
        // and the cached colour stays fresh.
        QVERIFY(model.SetPoint(0, QPoint(1, 1)));
        QCOMPARE(moved.count(), 0);
        QVERIFY(!SampleStale(model, 0));
        // Negative coordinates are accepted; the model does not limit points to a canvas.
        QVERIFY(model.SetPoint(0, QPoint(4, -2)));
        QCOMPARE(moved.count(), 1);
        QVERIFY(SampleStale(model, 0));
        QCOMPARE(model.GetPoint(0), QPoint(4, -2));
    }

    void radiusAndFormat()
    {
        KLColorSampleModel model;
        model.InsertPoint(0, QPoint(1, 1), QColor());
        SampleFresh(model, 0);
        QVERIFY(model.SetSampleRadius(0, 3));
        QVERIFY(model.SetDisplayFormat(0, KLColorSampleModel::SampleFormat(2)));
        QCOMPARE(model.GetSampleRadius(0), 3);
        QCOMPARE(int(model.GetDisplayFormat(0)), 2);
        // The default role of the item holds the format as a number, so a view reading the row
        // gets 2 here.
        QCOMPARE(model.data(model.index(0, 0)).toInt(), 2);
        QVERIFY(!SampleStale(model, 0));
    }

    void removePoint()
    {
        KLColorSampleModel model;
        for (int row = 0; row < 3; ++row)
            model.InsertPoint(row, QPoint(row, row), QColor());
        QSignalSpy removed(&model, &KLColorSampleModel::SampleRemoved);
        model.RemovePoint(1);
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.GetPoint(1), QPoint(2, 2));
        // A missing row removes nothing, yet the signal is still sent with the requested row, 7. A
        // receiver cannot take the signal alone as proof that a row is gone.
        model.RemovePoint(7);
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(removed.count(), 2);
        QCOMPARE(removed.at(1).at(0).toInt(), 7);
    }

    void compositeChanges()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayers(QSize(20, 20), {0xFF000000});
        KLColorSampleModel* model = document->GetColorSamples();
        QVERIFY(model);
        model->InsertPoint(0, QPoint(1, 1), QColor());
        model->InsertPoint(1, QPoint(2, 2), QColor());
        // Row 0 is left stale from its insertion, so row 1 is the one fresh sample when the
        // changes arrive.
        SampleFresh(*model, 1);
        QSignalSpy colours(model, &KLColorSampleModel::SampleColorChanged);
        // The composition the document shows is the one followed.
        for (int round = 0; round < 2; ++round)
        {
            // The style state decides which of the two signals the model listens to. The empty
            // rectangle still makes the sample stale.
            if (document->GetStyleState())
                emit document->StyledCompositionChanged(QRect());
            else
                emit document->CompositionChanged(QRect());
        }
        // Two rounds give one signal: the first turns row 1 stale, and the second finds no fresh
        // row to announce.
        QCOMPARE(colours.count(), 1);
        QCOMPARE(colours.at(0).at(0).toInt(), 1);
        QVERIFY(SampleStale(*model, 1));
    }

    void colours_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<int>("radius");
        QTest::addColumn<QColor>("expected");
        // Radius 2 covers 2 to 6 on both axes, all inside the coloured block, so the average
        // equals the fill colour exactly.
        QTest::newRow("inside") << QPoint(4, 4) << 2 << QColor(0x11, 0x22, 0x33, 255);
        QTest::newRow("transparent area") << QPoint(15, 15) << 1 << QColor(0, 0, 0, 0);
        // A point beyond the 20 x 20 canvas gives a valid transparent colour, not an invalid one
        // or an exception.
        QTest::newRow("outside the canvas") << QPoint(40, 40) << 0 << QColor(0, 0, 0, 0);
        QTest::newRow("on the edge") << QPoint(9, 9) << 0 << QColor(0x11, 0x22, 0x33, 255);
    }

    // The colour given at insertion is a placeholder: the first read
    // averages the composite and caches it.
    void colours()
    {
        QFETCH(QPoint, point);
        QFETCH(int, radius);
        QFETCH(QColor, expected);
        DocumentFixture fixture;
        KLDocumentInterface* document = SampleDocument(fixture, 0xFF112233u);
        KLColorSampleModel* model = document->GetColorSamples();
        model->InsertPoint(0, point, Qt::magenta);
        // The radius has to be set before the first read, because changing it later does not
        // refresh a cached colour.
        QVERIFY(model->SetSampleRadius(0, radius));
        // The composite may not be ready at the first try. Retrying runs the event loop, so a
        // composition change can mark an early result stale and a later read averages again.
        QTRY_COMPARE(model->GetColor(0), expected);
        QVERIFY(!SampleStale(*model, 0));
        QColor colour;
        QVERIFY(model->GetColor(0, colour));
        QCOMPARE(colour, expected);
        QCOMPARE(model->item(0, 0)->data(KLColorSampleModel::SampleColorRole).value<QColor>(), expected);
    }

    // A cached colour stays through radius changes until the point moves or
    // the followed composition changes.
    void cachedColour()
    {
        DocumentFixture fixture;
        KLDocumentInterface* document = SampleDocument(fixture, 0xFF112233u);
        KLColorSampleModel* model = document->GetColorSamples();
        // Wait for the composite; what follows runs without the event loop,
        // so no composition change comes between.
        QTRY_COMPARE(KLColorInfoHelper::AverageColor(document, 0, QPoint(4, 4), 0), QColor(0x11, 0x22, 0x33, 255));
        // One column right of the coloured block, so the default radius 0 reads a transparent
        // pixel.
        model->InsertPoint(0, QPoint(10, 5), QColor());
        QCOMPARE(model->GetColor(0), QColor(0, 0, 0, 0));
        // Radius 1 would take in the coloured column x = 9, so the transparent answer that follows
        // can only be the cached one.
        QVERIFY(model->SetSampleRadius(0, 1));
        QCOMPARE(model->GetColor(0), QColor(0, 0, 0, 0));
        // The move makes the row stale, and the next read averages x 8 to 10 with the radius set
        // earlier, taking in coloured columns 8 and 9.
        QVERIFY(model->SetPoint(0, QPoint(9, 5)));
        const QColor inside = model->GetColor(0);
        QVERIFY(inside != QColor(0, 0, 0, 0));
        QVERIFY(model->SetSampleRadius(0, 0));
        QCOMPARE(model->GetColor(0), inside);

        // The style is on: only styled composition changes count.
        QVERIFY(document->GetStyleState());
        QSignalSpy changed(model, &KLColorSampleModel::SampleColorChanged);
        emit document->CompositionChanged(QRect());
        QCOMPARE(changed.count(), 0);
        emit document->StyledCompositionChanged(QRect());
        QCOMPARE(changed.count(), 1);
        // The styled change made the row stale, so this read uses the current radius 0 and gets
        // the single pixel (9, 5).
        QCOMPARE(model->GetColor(0), QColor(0x11, 0x22, 0x33, 255));
    }

    void unbound()
    {
        // A model built on its own has no document to average. Row 0 exists, yet reading its
        // colour fails in the same way as for a missing row.
        KLColorSampleModel model;
        model.InsertPoint(0, QPoint(1, 1), Qt::red);
        QString thrown;
        try
        {
            model.GetColor(0);
        }
        catch (const std::out_of_range& e)
        {
            thrown = QString::fromLatin1(e.what());
        }
        QCOMPARE(thrown, QStringLiteral("KLColorSampleModel::GetColor(int index)"));
        QColor colour(Qt::blue);
        QVERIFY(!model.GetColor(0, colour));
        QCOMPARE(colour, QColor(Qt::blue));
        // A failed read leaves the row stale, and the red given at insertion is not handed out in
        // its place.
        QVERIFY(SampleStale(model, 0));

        DocumentFixture fixture;
        KLDocumentInterface* document = SampleDocument(fixture, 0xFF112233u);
        // With a document bound, it is the missing row that fails: no sample was inserted here, so
        // row 3 gives false from one overload and an exception from the other.
        QVERIFY(!document->GetColorSamples()->GetColor(3, colour));
        QVERIFY_EXCEPTION_THROWN(document->GetColorSamples()->GetColor(3), std::out_of_range);
    }
};

// The test class is defined in this source file, so its generated meta-object code has to be
// included after it; without that the program does not link.
VARNEX_TEST_MAIN(TestColorSampleModel)
#include "tst_colorsamplemodel.moc"
