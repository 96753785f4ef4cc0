// The saved record of a whole layer through a real undo data file: raster
// records with and without a mask, text records (font weights, the brush),
// adjustment records with their adjustment registered or not, and damaged
// files: cut records, negative byte counts and byte counts past the end.

#include "KeloReaderWriter.h"
#include "LayerDataItem.h"
#include "LayerRemoveCommandData.h"
#include "CommandStreamFixture.h"
#include "HistoryFixture.h"
#include "VNAdjustmentManager.h"

#include "TestAdjustment.h"
#include "../../document/tests/ParameterThreadHold.h"

#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>

// Builds layer records by hand, writes them with WriteLayerDataItem to numbered files in a
// temporary directory, reads them back with ReadLayerDataItem and compares the two field by field.
// ItemBytes and ItemReadBytes split that trip in half, so a test can cut or patch the bytes in
// between. The tile manager and the adjustment manager are set up once for the whole test case,
// since records hold tiled images and find their adjustment through the manager. Tests that need a
// document set up the document factory themselves and release it when they end. The metatype lets
// a record be a column of test data.
Q_DECLARE_METATYPE(LayerDataItem)

namespace
{
using ItemImage = LayerDataItem::Image;

// Forwards every read to a real file and remembers the largest raw read
// asked for, which bounds what a read allocated for raw bytes.
class ItemRecordingReader : public IReader
{
public:
    explicit ItemRecordingReader(IReader& source)
        : m_source(source)
    {
    }

    // Counts only raw reads that come through this wrapper. What the wrapped file reads inside its
    // own ReadTiledImage or ReadByteArray goes past it and is not seen here.
    int largestRawRead = 0;

    bool ReadImage(QImage& v) override { return m_source.ReadImage(v); }
    bool ReadInt(int& v) override { return m_source.ReadInt(v); }
    bool ReadUInt(unsigned int& v) override { return m_source.ReadUInt(v); }
    bool ReadDouble(double& v) override { return m_source.ReadDouble(v); }
    bool ReadPathElements(KLPathNodes& v) override { return m_source.ReadPathElements(v); }
    bool ReadSubpaths(KLPath& v) override { return m_source.ReadSubpaths(v); }
    bool ReadPainterPath(QPainterPath& v) override { return m_source.ReadPainterPath(v); }
    bool ReadPoint(QPoint& v) override { return m_source.ReadPoint(v); }
    int ReadRawData(char* data, int length) override
    {
        // Noted before the read, so a request counts even when the file cannot fill it. A negative
        // length leaves the maximum as it was.
        largestRawRead = qMax(largestRawRead, length);
        return m_source.ReadRawData(data, length);
    }
    bool ReadRect(QRect& v) override { return m_source.ReadRect(v); }
    bool ReadSize(QSize& v) override { return m_source.ReadSize(v); }
    bool ReadString(QString& v) override { return m_source.ReadString(v); }
    bool ReadTransform(QTransform& v) override { return m_source.ReadTransform(v); }
    bool ReadTiledImage(ItemImage& v) override { return m_source.ReadTiledImage(v); }
    bool ReadPackedTiledImage(KLPackedTiledImage& v) override { return m_source.ReadPackedTiledImage(v); }
    bool SkipTiledImage() override { return m_source.SkipTiledImage(); }
    bool ReadBrush(QBrush& v) override { return m_source.ReadBrush(v); }
    bool ReadMatrix(QMatrix4x4& v) override { return m_source.ReadMatrix(v); }
    bool ReadFont(QFont& v) override { return m_source.ReadFont(v); }
    bool ReadByteArray(QByteArray& v) override { return m_source.ReadByteArray(v); }

private:
    // Not owned: the file must outlive the reader, as it does in ItemReadBytes, where it is
    // declared first.
    IReader& m_source;
};

ItemImage ItemPattern(int width, int height, quint32 variant)
{
    return HistoryFixture::Pattern(QSize(width, height), variant);
}

// Gives most fields a value other than the default of a new record, so a field lost on the way
// shows up as a difference. The mask position is set even without a mask. The opacity 0.625 is
// exact in binary, which suits the plain == in ItemDifferences.
LayerDataItem ItemRaster(bool withMask)
{
    LayerDataItem item;
    item.kind = 0;
    item.index = 3;
    item.name = QStringLiteral("Raster");
    item.layerImage = ItemPattern(150, 140, 1);
    item.layerPosition = QPoint(-7, 12);
    item.maskPosition = QPoint(4, -5);
    item.blendMode = 9;
    item.opacity = 0.625;
    item.visible = false;
    item.hasMask = withMask;
    item.maskLinked = true;
    item.maskEnabled = withMask;
    item.maskType = true;
    item.mergeFlag = true;
    if (withMask)
        item.maskImage = ItemPattern(60, 30, 2);
    return item;
}

// Starts from the raster record without a mask, so a text record also carries a layer image, a
// position and the common flags.
LayerDataItem ItemText(int weight)
{
    LayerDataItem item = ItemRaster(false);
    item.kind = 1;
    item.name = QStringLiteral("Text");
    item.text = QStringLiteral("Hello, layers");
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(17);
    font.setWeight(weight);
    font.setItalic(true);
    item.font = font;
    // The pattern is deliberately not solid: fontAndBrush shows that only the colour survives the
    // trip.
    item.brush = QBrush(QColor(10, 20, 30, 40), Qt::Dense4Pattern);
    item.textPosition = QPoint(8, 9);
    item.textStyle = 3;
    item.textOrientation = true;
    item.bend = 0.25;
    item.hDistortion = -0.5;
    item.vDistortion = 0.75;
    // Rotation and translation together make the matrix asymmetric, so one read back with rows and
    // columns swapped would not compare equal.
    QMatrix4x4 matrix;
    matrix.rotate(30, 0, 0, 1);
    matrix.translate(3.5f, -2.25f);
    item.textTransformation = matrix;
    return item;
}

// The adjustment is a bare pointer that the caller keeps alive, and it may be null. Without a
// mask, all the mask fields stay at their empty values.
LayerDataItem ItemAdjustment(VNAdjustment* adjustment, bool withMask)
{
    LayerDataItem item;
    item.kind = 2;
    item.index = 2;
    item.name = QStringLiteral("Levels");
    item.opacity = 0.5;
    item.blendMode = 4;
    item.hasMask = withMask;
    item.maskEnabled = withMask;
    item.maskType = withMask;
    item.maskPosition = withMask ? QPoint(6, 7) : QPoint();
    item.maskImage = withMask ? ItemPattern(40, 20, 3) : ItemImage();
    item.adjustment = adjustment;
    // The explicit length 16 leaves out the closing zero of the literal; adjustmentLookup searches
    // for this count in the written bytes.
    item.sessionData = QByteArray("levels 0 128 255", 16);
    return item;
}

// Closes the file whether or not the record was written. The caller passes the file object in, so
// that it can open the same file again afterwards, as roundTrip does.
bool ItemWriteTo(const QString& path, const LayerDataItem& item, KeloReaderWriter& file)
{
    if (!file.Open(path))
        return false;
    const bool written = WriteLayerDataItem(&file, item);
    file.Close();
    return written;
}

// Returns an empty array when the file cannot be opened, written or read back, so a caller that
// loops over the bytes must first check that there are some.
QByteArray ItemBytes(const QString& path, const LayerDataItem& item)
{
    KeloReaderWriter file;
    if (!ItemWriteTo(path, item, file))
        return QByteArray();
    QFile copy(file.FileName());
    return copy.open(QIODevice::ReadOnly) ? copy.readAll() : QByteArray();
}

// Reads a record from a file holding exactly bytes.
bool ItemReadBytes(const QString& path, const QByteArray& bytes, LayerDataItem& item, int* largestRawRead = nullptr)
{
    KeloReaderWriter file;
    if (!file.Open(path))
        return false;
    // Empty input skips the write and leaves an empty file, which is the cut of length 0 in
    // cutRecords.
    if (!bytes.isEmpty() && file.WriteRawData(bytes.constData(), bytes.size()) != bytes.size())
        return false;
    // Opening again with an empty path returns to the file just closed, and the seek makes the
    // read start at its first byte.
    file.Close();
    if (!file.Open(QString()) || !file.Seek(0))
        return false;
    ItemRecordingReader reader(file);
    const bool read = ReadLayerDataItem(&reader, item);
    // Handed out even when the read failed, because damagedByteCount expects a failure and still
    // needs the figure. It stays untouched if the file could not be prepared.
    if (largestRawRead)
        *largestRawRead = reader.largestRawRead;
    return read;
}

// Four bytes with the high one first, the default of QDataStream: 3 becomes 00 00 00 03. Tests use
// it to find and replace counts in written records, so it has to match the byte order of the file.
QByteArray ItemUInt(quint32 v)
{
    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::WriteOnly);
    s << v;
    return bytes;
}

// An adjustment whose id is its own.
class ItemStrangerAdjustment : public TestAdjustment
{
public:
    QString GetUID() override { return QStringLiteral("{0b7a3c55-94f4-4b4e-8d35-2b1c6fd0e2aa}"); }
};

// Names the fields that differ; an empty list means equal. The kind of a decides which fields are
// compared, so a should be the record that was written. The brush is left out because its style
// changes on the way.
QStringList ItemDifferences(const LayerDataItem& a, const LayerDataItem& b)
{
    QStringList d;
    const auto check = [&d](bool same, const char* what) {
        if (!same)
            d << QString::fromLatin1(what);
    };
    check(a.kind == b.kind, "kind");
    check(a.index == b.index, "index");
    check(a.mergeFlag == b.mergeFlag, "merge flag");
    // A record of another kind carries nothing more.
    if (a.kind < 0 || a.kind > 2)
        return d;
    check(a.name == b.name, "name");
    check(a.opacity == b.opacity, "opacity");
    check(a.blendMode == b.blendMode, "blend mode");
    check(a.hasMask == b.hasMask, "has mask");
    check(a.maskEnabled == b.maskEnabled, "mask enabled");
    check(a.maskType == b.maskType, "mask type");
    check(a.maskPosition == b.maskPosition, "mask position");
    check(HistoryFixture::SamePixels(a.maskImage, b.maskImage), "mask image");
    if (a.kind == 2)
    {
        // Compares pointers: the lookup has to return the registered object itself, not an equal
        // one.
        check(a.adjustment == b.adjustment, "adjustment");
        check(a.sessionData == b.sessionData, "session data");
        return d;
    }
    // Reached by raster and text records only. An adjustment record does not store these fields,
    // so comparing them would report a difference for any value other than the default.
    check(a.layerPosition == b.layerPosition, "layer position");
    check(HistoryFixture::SamePixels(a.layerImage, b.layerImage), "layer image");
    check(a.visible == b.visible, "visible");
    check(a.maskLinked == b.maskLinked, "mask linked");
    check(a.spare == b.spare, "spare");
    if (a.kind == 1)
    {
        check(a.text == b.text, "text");
        check(a.textPosition == b.textPosition, "text position");
        check(a.textStyle == b.textStyle, "text style");
        check(a.textOrientation == b.textOrientation, "orientation");
        check(a.bend == b.bend && a.hDistortion == b.hDistortion && a.vDistortion == b.vDistortion, "deformation");
        check(a.textTransformation == b.textTransformation, "transformation");
        // Comparing whole fonts would fail, since a weight of 63 comes back as 75. The weight has
        // its own test in fontAndBrush.
        check(a.font.family() == b.font.family() && a.font.pointSize() == b.font.pointSize()
                  && a.font.italic() == b.font.italic(),
              "font");
    }
    return d;
}
} // namespace

class TestLayerDataItem : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Counts the file names given out, so the first is item1.
    int m_files = 0;
    // Registered by bare pointer for the whole run. cleanupTestCase releases the manager before
    // this member is destroyed.
    TestAdjustment m_adjustment;
    // Never registered, so its id is one the manager cannot find.
    std::unique_ptr<TestAdjustment> m_stranger = std::make_unique<ItemStrangerAdjustment>();

    // Each call gives a new name, so no test meets bytes left by another. Two calls within one
    // expression are fine too, in whichever order they are evaluated.
    QString NextPath() { return m_dir.filePath(QStringLiteral("item%1").arg(++m_files)); }

private slots:
    void initTestCase()
    {
        KLTileManager::InitInstance(true);
        VNAdjustmentManager::InitInstance();
        QVERIFY(VNAdjustmentManager::GetInstance()->Register(&m_adjustment));
    }

    void cleanupTestCase()
    {
        // The reverse of the order in initTestCase.
        VNAdjustmentManager::ReleaseInstance();
        KLTileManager::ReleaseInstance();
    }

    // A layer's record takes the opacity last asked for, which the
    // document's parameter thread may not have applied yet.
    void takesTheRequestedOpacity()
    {
        // The tile store is the test case's own; the fixture would end it.
        KLDocumentFactory::InitInstance();
        // Scope guards run in reverse order of declaration, so the document below is released
        // before the factory that made it.
        const auto factory = qScopeGuard([] { KLDocumentFactory::ReleaseInstance(); });
        KLDocumentInterface* document = KLDocumentFactory::Instance()->Create(KLDocumentInterface::FormatRGBA32i);
        const auto release = qScopeGuard([document] { KLDocumentFactory::Instance()->Release(document); });
        document->SetSize(QSize(8, 8));
        QVERIFY(document->AddLayer(QStringLiteral("Layer"), HistoryFixture::Pattern(QSize(8, 8), 1), QPoint(0, 0), 0,
                                   1.0, 1));
        // Keeps the parameter thread from applying the opacity set below, so the requested and the
        // applied value differ while the record is filled.
        ParameterThreadHold hold(document);
        QVERIFY(hold.IsHeld());
        document->SetOpacity(1, 0.25);
        // Checks the premise: the document still reports 1.0 although 0.25 was asked for. Without
        // that gap the test could not tell which of the two the record takes.
        QCOMPARE(document->GetOpacity(1), 1.0);
        LayerDataItem item;
        // Has to run before the hold is released; afterwards 0.25 may already be applied and
        // either source would give the right answer.
        FillLayerDataItem(1, document, item);
        hold.Release();
        QCOMPARE(item.opacity, 0.25);
    }

    void newRecordDefaults()
    {
        // whatTheStreamCarries relies on these defaults, because fields that are not in the stream
        // keep them after a read.
        const LayerDataItem item;
        QCOMPARE(item.kind, 0);
        QVERIFY(item.visible);
        QCOMPARE(item.opacity, 1.0);
        QVERIFY(!item.hasMask && !item.maskLinked && !item.maskEnabled && !item.maskType && !item.mergeFlag);
        QVERIFY(!item.adjustment);
        QVERIFY(item.layerImage.IsEmpty() && item.maskImage.IsEmpty());
        QCOMPARE(item.layerPosition, QPoint());
        QCOMPARE(item.maskPosition, QPoint());
        QCOMPARE(item.spare, 0u);
    }

    void roundTrip_data()
    {
        QTest::addColumn<LayerDataItem>("item");
        QTest::newRow("new record") << LayerDataItem();
        QTest::newRow("raster without mask") << ItemRaster(false);
        QTest::newRow("raster with mask") << ItemRaster(true);
        QTest::newRow("text, weight 63") << ItemText(63);
        QTest::newRow("text, weight 25") << ItemText(25);
        QTest::newRow("adjustment with mask") << ItemAdjustment(&m_adjustment, true);
        QTest::newRow("adjustment without mask") << ItemAdjustment(&m_adjustment, false);
        // Kind 7 is none of the three known ones. The write and the read still succeed, but only
        // the kind, the index and the merge flag are compared, whatever else the record was given.
        LayerDataItem other = ItemRaster(true);
        other.kind = 7;
        QTest::newRow("unknown kind") << other;
    }

    void roundTrip()
    {
        QFETCH(LayerDataItem, item);
        KeloReaderWriter file;
        QVERIFY(ItemWriteTo(NextPath(), item, file));
        QVERIFY(file.Open(QString()) && file.Seek(0));
        LayerDataItem back;
        QVERIFY(ReadLayerDataItem(&file, back));
        // Nothing is left behind the record.
        int probe = 0;
        // The probe has to fail. If it read a number, the writer would have stored more than the
        // reader takes, and records stored one after another would go out of step.
        QVERIFY(!file.ReadInt(probe));
        const QStringList differences = ItemDifferences(item, back);
        QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QStringLiteral(", "))));
    }

    // A raster record without a mask still carries the empty mask image and
    // the mask position; an adjustment record carries no layer image,
    // position or visibility, and the read keeps the defaults for them.
    void whatTheStreamCarries()
    {
        LayerDataItem raster = ItemRaster(false);
        // hasMask is false here, so this shows that the position is stored regardless of the flag.
        raster.maskPosition = QPoint(11, 12);
        LayerDataItem back;
        QVERIFY(ItemReadBytes(NextPath(), ItemBytes(NextPath(), raster), back));
        QCOMPARE(back.maskPosition, QPoint(11, 12));
        QVERIFY(back.maskImage.IsEmpty());

        LayerDataItem adjustment = ItemAdjustment(&m_adjustment, false);
        // These four fields get values other than the defaults, so finding the defaults after the
        // read proves they were not stored: (3, 3) comes back as (0, 0) and visible comes back
        // true.
        adjustment.layerImage = ItemPattern(10, 10, 5);
        adjustment.layerPosition = QPoint(3, 3);
        adjustment.visible = false;
        adjustment.maskLinked = true;
        LayerDataItem read;
        QVERIFY(ItemReadBytes(NextPath(), ItemBytes(NextPath(), adjustment), read));
        QVERIFY(read.layerImage.IsEmpty());
        QCOMPARE(read.layerPosition, QPoint());
        QVERIFY(read.visible);
        QVERIFY(!read.maskLinked);
    }

    void fontAndBrush_data()
    {
        QTest::addColumn<int>("weight");
        QTest::addColumn<int>("readWeight");
        // Only bold or not bold survives: 63 comes back as 75, which is QFont::Bold on the 0 to 99
        // scale, and 25 as 50, which is QFont::Normal.
        QTest::newRow("bold") << 63 << 75;
        QTest::newRow("not bold") << 25 << 50;
    }

    void fontAndBrush()
    {
        QFETCH(int, weight);
        QFETCH(int, readWeight);
        LayerDataItem back;
        QVERIFY(ItemReadBytes(NextPath(), ItemBytes(NextPath(), ItemText(weight)), back));
        QCOMPARE(back.font.weight(), readWeight);
        QCOMPARE(back.font.family(), QStringLiteral("DejaVu Sans"));
        QCOMPARE(back.font.pointSize(), 17);
        QVERIFY(back.font.italic());
        // Written as Dense4Pattern and read as solid, while the colour keeps its alpha of 40.
        QCOMPARE(back.brush.style(), Qt::SolidPattern);
        QCOMPARE(back.brush.color(), QColor(10, 20, 30, 40));
    }

    // The id of an adjustment that is not registered reads as no adjustment;
    // the read still succeeds. A record without its adjustment writes an
    // empty id.
    void adjustmentLookup_data()
    {
        QTest::addColumn<bool>("registered");
        QTest::addColumn<bool>("withManager");
        QTest::newRow("registered") << true << true;
        QTest::newRow("not registered") << false << true;
        QTest::newRow("no manager") << true << false;
        QTest::newRow("no adjustment") << false << true;
    }

    void adjustmentLookup()
    {
        QFETCH(bool, registered);
        QFETCH(bool, withManager);
        // Told apart by the row name, because this row has the same two flags as "not registered".
        const bool none = QByteArray(QTest::currentDataTag()) == "no adjustment";
        VNAdjustment* adjustment = none ? nullptr : registered ? &m_adjustment : m_stranger.get();
        const QByteArray bytes = ItemBytes(NextPath(), ItemAdjustment(adjustment, false));
        // The empty id is a zero length, followed directly by the session data's count of 16.
        if (none)
            QVERIFY(bytes.contains(ItemUInt(0) + ItemUInt(16)));
        // The bytes were written while the manager existed; only the read goes without it.
        if (!withManager)
            VNAdjustmentManager::ReleaseInstance();
        LayerDataItem back;
        const bool read = ItemReadBytes(NextPath(), bytes, back);
        // The manager is put back before the read is judged, since a failed check leaves the
        // function at once and later tests would then run without a manager. The new instance
        // knows no adjustments, so the shared one is registered again.
        if (!withManager)
        {
            VNAdjustmentManager::InitInstance();
            QVERIFY(VNAdjustmentManager::GetInstance()->Register(&m_adjustment));
        }
        QVERIFY(read);
        // Both conditions must hold for the pointer to come back; in the other three rows it is
        // null.
        QCOMPARE(back.adjustment, registered && withManager ? static_cast<VNAdjustment*>(&m_adjustment) : nullptr);
        QCOMPARE(back.sessionData, QByteArray("levels 0 128 255", 16));
        QCOMPARE(back.name, QStringLiteral("Levels"));
    }

    // Every cut of a record reads false.
    void cutRecords_data()
    {
        QTest::addColumn<LayerDataItem>("item");
        LayerDataItem small = ItemText(40);
        // Dropping the image keeps the record short, as cutRecords writes and reads one file for
        // every possible length.
        small.layerImage = ItemImage();
        QTest::newRow("text") << small;
        QTest::newRow("adjustment") << ItemAdjustment(&m_adjustment, false);
        LayerDataItem raster;
        raster.name = QStringLiteral("r");
        QTest::newRow("raster") << raster;
    }

    void cutRecords()
    {
        QFETCH(LayerDataItem, item);
        const QByteArray bytes = ItemBytes(NextPath(), item);
        QVERIFY(!bytes.isEmpty());
        // The uncut record has to read first, otherwise the failures below would prove nothing
        // about the cuts.
        LayerDataItem whole;
        QVERIFY(ItemReadBytes(NextPath(), bytes, whole));
        // Runs from an empty file to one that lacks only the last byte.
        for (int length = 0; length < bytes.size(); ++length)
        {
            LayerDataItem back;
            QVERIFY2(!ItemReadBytes(NextPath(), bytes.left(length), back), qPrintable(QString::number(length)));
        }
    }

    // With both images the record is too long to try every length, so six are picked, from 12
    // bytes to five short of the end.
    void cutImages()
    {
        const QByteArray bytes = ItemBytes(NextPath(), ItemRaster(true));
        for (int length : {12, 40, 1000, 70000, bytes.size() / 2, bytes.size() - 5})
        {
            LayerDataItem back;
            QVERIFY2(!ItemReadBytes(NextPath(), bytes.left(length), back), qPrintable(QString::number(length)));
        }
    }

    // The byte count of the session data comes last before the bytes and
    // the merge flag; a damaged one never allocates for bytes that are not
    // in the file.
    void damagedByteCount_data()
    {
        // Unsigned so that it holds the stored bit pattern: quint32(-5) is 0xFFFFFFFB, which is -5
        // again when taken as a signed int, and 0x80000000 is the smallest int.
        QTest::addColumn<quint32>("count");
        QTest::addColumn<int>("following");
        QTest::newRow("negative") << quint32(-5) << 100;
        QTest::newRow("minimum") << quint32(0x80000000u) << 100;
        QTest::newRow("past the end") << quint32(0x7FFFFFFFu) << 100;
        QTest::newRow("one more than there is") << quint32(101) << 100;
    }

    void damagedByteCount()
    {
        QFETCH(quint32, count);
        QFETCH(int, following);
        LayerDataItem item = ItemAdjustment(&m_adjustment, false);
        // The merge flag takes the last four bytes, so 96 bytes of session data make 100 bytes
        // after the count. A count of 101 is then one too many.
        item.sessionData = QByteArray(following - 4, 'x');
        QByteArray bytes = ItemBytes(NextPath(), item);
        const QByteArray written = ItemUInt(quint32(item.sessionData.size()));
        // Searches from the end for the count 96 together with its data, because the count alone
        // could also turn up elsewhere in the record.
        const int at = bytes.lastIndexOf(written + item.sessionData);
        QVERIFY(at > 0);
        // Only the four bytes of the count change, so the file keeps its length and the new count
        // no longer fits it.
        bytes.replace(at, 4, ItemUInt(count));
        LayerDataItem back;
        int largest = 0;
        QVERIFY(!ItemReadBytes(NextPath(), bytes, back, &largest));
        // Allows raw reads of up to 1 MiB, or 1048576 bytes. A reader that asked for 0x7FFFFFFF
        // bytes at once would fail here even though it returned false.
        QVERIFY2(largest <= (1 << 20), qPrintable(QString::number(largest)));
    }

    // The remove data's records, and a damaged one among them: the read
    // stops there.
    void removeDataRecords()
    {
        // The tile store lives for the whole test case (the tables hold
        // images), so only the factory is set up here.
        KLDocumentFactory::InitInstance();
        // Declared before the stream and the data, so it runs after both are gone. The documents
        // are released before their factory.
        const auto release = qScopeGuard([] {
            for (KLDocumentInterface* made : KLDocumentFactory::Instance()->CreatedDocuments())
                KLDocumentFactory::Instance()->Release(made);
            KLDocumentFactory::ReleaseInstance();
        });
        CommandStreamFixture stream(m_dir.path());
        LayerRemoveCommandData data(nullptr);
        KLDocumentInterface* document = KLDocumentFactory::Instance()->Create(KLDocumentInterface::FormatRGBA32i);
        document->SetSize(QSize(64, 48));
        document->AddLayer(QStringLiteral("Layer 1"), HistoryFixture::Filled(QSize(64, 48), 0xFF102030));
        document->AddLayer(QStringLiteral("Second"), HistoryFixture::Pattern(QSize(64, 48), 4));
        // Layer 2 is added before layer 1, yet record 0 is layer 1 and record 1 is layer 2, as the
        // index checks below show.
        data.AddLayerInfo(2, document);
        data.AddLayerInfo(1, document);
        QCOMPARE(data.GetLayerCount(), 2u);
        LayerDataItem first;
        LayerDataItem second;
        QVERIFY(data.GetLayerInfo(first, 0) && data.GetLayerInfo(second, 1));
        // Position 2 is past the end. The failed call leaves the index in second as it was, and
        // the record is used again for the comparison further down.
        QVERIFY(!data.GetLayerInfo(second, 2));
        QCOMPARE(first.index, 1u);
        QCOMPARE(second.index, 2u);
        bool ok = false;
        const QByteArray bytes = stream.WriteOut(data, &ok);
        QVERIFY(ok);

        LayerRemoveCommandData back(nullptr);
        QVERIFY(stream.ReadBack(bytes, back));
        QCOMPARE(back.GetLayerCount(), 2u);
        LayerDataItem read;
        QVERIFY(back.GetLayerInfo(read, 1));
        QVERIFY(ItemDifferences(second, read).isEmpty());

        // Three records announced, two there.
        QByteArray more = bytes;
        // The first four bytes hold the number of records. With 3 in place of 2, the read fails at
        // the third but keeps the two it has completed.
        more.replace(0, 4, ItemUInt(3));
        LayerRemoveCommandData cut(nullptr);
        QVERIFY(!stream.ReadBack(more, cut));
        QCOMPARE(cut.GetLayerCount(), 2u);
        // The second record's kind damaged: the read stops after the first.
        QByteArray damaged = bytes;
        // The second record begins with its index 2, its kind 0 and the byte count of its name:
        // six UTF-16 characters, so 12.
        const QByteArray secondStart = ItemUInt(2) + ItemUInt(0) + ItemUInt(QStringLiteral("Second").size() * 2);
        const int at = damaged.indexOf(secondStart);
        QVERIFY(at > 0);
        // Skips the four bytes of the index and turns kind 0 into 1, so a raster record is read as
        // a text record.
        damaged.replace(at + 4, 4, ItemUInt(1));
        LayerRemoveCommandData stopped(nullptr);
        QVERIFY(!stream.ReadBack(damaged, stopped));
        QCOMPARE(stopped.GetLayerCount(), 1u);

        // With its records released, the data has nothing to write, and Serialize returns false
        // even for a null writer.
        data.ReleaseSerializeData();
        QCOMPARE(data.GetLayerCount(), 0u);
        QVERIFY(!data.Serialize(nullptr));
    }
};

VARNEX_TEST_MAIN(TestLayerDataItem)
#include "tst_layerdataitem.moc"
