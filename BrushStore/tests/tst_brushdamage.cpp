// Damaged records under an allocation cap: a round, a pixmap and a soft round
// record behind their kind ids, cut at every offset and with every bit
// flipped in turn, read one after another as a preset file holds them. The
// reading ends, failed brushes are released, and the brushes read draw their
// outline and icon without a sanitizer report.
#include "BrushStoreFixture.h"

#include <QtCore/QBuffer>
#include <QtCore/QDataStream>
#include <QtGui/QIcon>
#include <QtTest/QTest>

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
};

VARNEX_TEST_MAIN(tst_brushdamage)
#include "tst_brushdamage.moc"
