// The colour sample model's rows: insertion, queries that throw or answer
// false for a missing row, moves that mark the colour stale, radius and
// display format, removal, and composite changes announced once per fresh
// sample.

#include "DocumentFixture.h"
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

void SampleFresh(KLColorSampleModel& model, int row)
{
    model.item(row, 0)->setData(false, KLColorSampleModel::SampleStaleRole);
}
} // namespace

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
        model.InsertPoint(0, QPoint(5, 6), QColor());
        model.InsertPoint(2, QPoint(7, 8), QColor());
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.GetPoint(0), QPoint(5, 6));
        QCOMPARE(model.GetPoint(1), QPoint(3, 4));
        QCOMPARE(model.GetPoint(2), QPoint(7, 8));
        QCOMPARE(model.GetSampleRadius(1), 0);
        QCOMPARE(model.GetDisplayFormat(1), KLColorSampleModel::SampleRGB);
        QVERIFY(SampleStale(model, 1));
        QCOMPARE(inserted.count(), 3);
        QCOMPARE(inserted.at(2).at(0).toInt(), 2);
        // Past the end nothing goes in and nothing is announced.
        model.InsertPoint(9, QPoint(1, 1), QColor());
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(inserted.count(), 3);
    }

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
        QVERIFY(model.SetPoint(0, QPoint(1, 1)));
        QCOMPARE(moved.count(), 0);
        QVERIFY(!SampleStale(model, 0));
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
        SampleFresh(*model, 1);
        QSignalSpy colours(model, &KLColorSampleModel::SampleColorChanged);
        // The composition the document shows is the one followed.
        for (int round = 0; round < 2; ++round)
        {
            if (document->GetStyleState())
                emit document->StyledCompositionChanged(QRect());
            else
                emit document->CompositionChanged(QRect());
        }
        QCOMPARE(colours.count(), 1);
        QCOMPARE(colours.at(0).at(0).toInt(), 1);
        QVERIFY(SampleStale(*model, 1));
    }
};

VARNEX_TEST_MAIN(TestColorSampleModel)
#include "tst_colorsamplemodel.moc"
