// Damaged records under an allocation cap: a round, a pixmap and a soft round
// record behind their kind ids, cut at every offset and with every bit
// flipped in turn, read one after another as a preset file holds them. The
// reading ends, failed brushes are released, and the brushes read draw their
// outline and icon without a sanitizer report. A record whose size field is
// damaged keeps its size but draws its tip no larger than the tools offer.
#include "BrushStoreFixture.h"

#include <QtCore/QBuffer>
#include <QtCore/QDataStream>
#include <QtGui/QIcon>
#include <QtTest/QTest>

#include <limits>

using BrushStoreTest::LoadedBrushStore;

namespace
{
QByteArray DamageRecords(LoadedBrushStore& store)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    for (const QString& kind : {BrushStoreTest::RoundKind, BrushStoreTest::PixmapKind, BrushStoreTest::SoftRoundKind})
    {
        IBrush* brush = store.Make(kind);
        if (IPixmapBrush* pixmap = BrushStoreTest::Pixmap(brush))
        {
            QImage picture(12, 9, QImage::Format_ARGB32);
            picture.fill(qRgba(20, 20, 20, 200));
            pixmap->SetImage(picture);
        }
        brush->SetName(QStringLiteral("Damaged"));
        QDataStream stream(&buffer);
        stream << kind;
        brush->Serialize(&buffer);
    }
    return bytes;
}

// Reads kind ids and records to the end as the preset store does; the
// brushes read are used and released. Returns how many were read.
int DamageReadAll(IBrushFactory* factory, const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    int read = 0;
    while (!buffer.atEnd())
    {
        const qint64 before = buffer.pos();
        QDataStream stream(&buffer);
        QString kind;
        stream >> kind;
        IBrush* brush = factory->CreateBrush(kind);
        if (brush && brush->Deserialize(&buffer))
        {
            ++read;
            brush->GetShape();
            brush->GetIcon(Qt::black);
            BrushStoreTest::Shape(brush)->GetSizeAtStep(3);
        }
        if (brush)
            factory->ReleaseBrush(brush);
        if (buffer.pos() == before)
            break;
    }
    return read;
}

// A brush of the kind at a size, with a small picture for a pixmap brush.
IBrush* DamageBrush(LoadedBrushStore& store, const QString& kind, int size)
{
    IBrush* brush = store.Make(kind);
    if (IPixmapBrush* pixmap = BrushStoreTest::Pixmap(brush))
    {
        QImage picture(12, 9, QImage::Format_ARGB32);
        picture.fill(qRgba(20, 20, 20, 200));
        pixmap->SetImage(picture);
    }
    brush->SetSize(size);
    return brush;
}
} // namespace

class tst_brushdamage : public QObject
{
    Q_OBJECT

private slots:
    void cutAtEveryOffset()
    {
        LoadedBrushStore store;
        const QByteArray bytes = DamageRecords(store);
        QCOMPARE(DamageReadAll(store.Factory(), bytes), 3);
        for (int cut = 0; cut < bytes.size(); ++cut)
            QVERIFY(DamageReadAll(store.Factory(), bytes.left(cut)) < 3);
    }

    void everyBitFlipped()
    {
        LoadedBrushStore store;
        const QByteArray bytes = DamageRecords(store);
        for (int bit = 0; bit < bytes.size() * 8; ++bit)
        {
            QByteArray damaged = bytes;
            damaged[bit / 8] = char(damaged.at(bit / 8) ^ (1 << (bit % 8)));
            QVERIFY(DamageReadAll(store.Factory(), damaged) <= 3);
        }
    }

    void damagedSizeDrawsBounded_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("stored");
        for (const QString& kind : {BrushStoreTest::RoundKind, BrushStoreTest::PixmapKind, BrushStoreTest::SoftRoundKind})
            for (int stored : {2501, 32767, std::numeric_limits<int>::max()})
                QTest::addRow("%s, %d", qPrintable(kind), stored) << kind << stored;
    }
    // The size field of a record is overwritten; the brush read keeps that
    // size, while its tip, outline and dabs are drawn as at 2500 pixels.
    void damagedSizeDrawsBounded()
    {
        QFETCH(QString, kind);
        QFETCH(int, stored);
        LoadedBrushStore store;
        // A size whose four bytes stand once in the record.
        const qint32 marker = 0x0badcafe;
        QByteArray record;
        {
            QBuffer buffer(&record);
            buffer.open(QIODevice::WriteOnly);
            QVERIFY(DamageBrush(store, kind, marker)->Serialize(&buffer));
        }
        QByteArray markerBytes, storedBytes;
        QDataStream(&markerBytes, QIODevice::WriteOnly) << marker;
        QDataStream(&storedBytes, QIODevice::WriteOnly) << qint32(stored);
        QCOMPARE(record.count(markerBytes), 1);
        record.replace(markerBytes, storedBytes);

        IBrush* read = store.Make(kind);
        QBuffer buffer(&record);
        buffer.open(QIODevice::ReadOnly);
        QVERIFY(read->Deserialize(&buffer));
        QCOMPARE(read->GetSize(), stored);
        IBrushShapeDynamics* shape = BrushStoreTest::Shape(read);
        shape->SetUseSizeDynamics(true);
        shape->SetSizeDynamicsSteps(4);
        shape->SetSizeDynamicsMinSize(50);

        const IBrush* largest = DamageBrush(store, kind, 2500);
        const QImage tip = read->GetImage();
        QVERIFY(!tip.isNull());
        QCOMPARE(tip, largest->GetImage());
        QCOMPARE(read->GetShape(), largest->GetShape());
        // The last dab is half the stored size: beyond the largest it is the
        // largest tip, within it a smaller one.
        const QImage dab = shape->GetImageAtStep(4);
        if (stored / 2 >= 2500)
            QCOMPARE(dab, tip);
        else
            QVERIFY(dab.width() < tip.width());
        QCOMPARE(read->GetIcon(Qt::black).isNull(), false);
    }
};

VARNEX_TEST_MAIN(tst_brushdamage)
#include "tst_brushdamage.moc"
