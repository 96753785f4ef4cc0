// A deterministic mutation driver over native files that the writer itself
// makes: a layered document with every kind of content and a flat image.
// Each is cut at many points, has bits flipped and has its record fields
// overwritten with extreme values, also with the record's CRC repaired as
// anyone writing a file can do. Every damaged file is opened and what opened
// is used: composed and every geometry getter read. A file cut inside a
// block never opens as a success. VARNEX_MUTATION_COUNT sets how many cases
// run; the cases spread evenly over every kind of damage and every position,
// in rows of a few hundred.

#include "ImageFilesTestSupport.h"
#include "InternalTestSupport.h"
#include "KLColorInfoHelper.h"
#include "KLColorSampleModel.h"
#include "KLDocumentInterface.h"
#include "KLPathsListModel.h"
#include "VNInternalIOReader.h"
#include "VNInternalIOWriter.h"
#include "VarnexFileFormat/VNInternalFormat.h"
#include "VarnexMutation.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>
#include <QtGui/QPolygonF>
#include <QtTest/QtTest>

#include <functional>
#include <memory>

// Named rather than anonymous: the test class keeps originals of these types.
namespace VarnxMutation
{
using VarnexMutation::Damage;

constexpr int MutationDefaultCount = 1200;

enum class MutationRecordKind
{
    File,
    Layer,
    Raster,
    Text,
    Adjustment,
    Mask,
    Selection,
    Channel,
    Path,
    Samples
};

// A codec of any record kind, reading from a device.
struct MutationCodec
{
    std::unique_ptr<VNInternalRecord> record;
    std::function<bool(QIODevice*)> read;
};

template<typename Record>
MutationCodec MutationMakeCodec()
{
    auto record = std::make_unique<Record>();
    Record* raw = record.get();
    return {std::move(record), [raw](QIODevice* device) { return raw->Read(device); }};
}

MutationCodec MutationCodecOf(MutationRecordKind kind)
{
    switch (kind)
    {
    case MutationRecordKind::File: {
        auto record = std::make_unique<VNInternalFileHeader>();
        VNInternalFileHeader* raw = record.get();
        return {std::move(record), [raw](QIODevice* device) { return raw->Read(device, 106); }};
    }
    case MutationRecordKind::Layer:
        return MutationMakeCodec<VNInternalLayerHeader>();
    case MutationRecordKind::Raster:
        return MutationMakeCodec<VNInternalRasterHeader>();
    case MutationRecordKind::Text:
        return MutationMakeCodec<VNInternalTextHeader>();
    case MutationRecordKind::Adjustment:
        return MutationMakeCodec<VNInternalAdjustmentHeader>();
    case MutationRecordKind::Mask:
        return MutationMakeCodec<VNInternalMaskHeader>();
    case MutationRecordKind::Selection:
        return MutationMakeCodec<VNInternalSelectionHeader>();
    case MutationRecordKind::Channel:
        return MutationMakeCodec<VNInternalChannelHeader>();
    case MutationRecordKind::Path:
        return MutationMakeCodec<VNInternalPathHeader>();
    case MutationRecordKind::Samples:
        return MutationMakeCodec<VNInternalSamplesHeader>();
    }
    return {};
}

struct MutationRecord
{
    MutationRecordKind kind;
    int start;
    int size;
};

// An original file with every record in it and the positions where a cut leaves
// whole blocks only (each block's start and the end of the file).
struct MutationOriginal
{
    QString name;
    QByteArray bytes;
    QList<MutationRecord> records;
    QList<int> wholeCuts;
    // A flat image is refused when its one block is missing.
    bool flat = false;
};

// Reads the record of kind at position start of device and notes it; the
// device stands right after it.
bool MutationNote(MutationOriginal& original, QIODevice* device, MutationRecordKind kind, qint64 start,
                  VNInternalRecord** read = nullptr, MutationCodec* keep = nullptr)
{
    MutationCodec codec = MutationCodecOf(kind);
    if (!device->seek(start) || !codec.read(device))
        return false;
    original.records.append({kind, int(start), int(codec.record->GetSize())});
    if (read)
        *read = codec.record.get();
    if (keep)
        *keep = std::move(codec);
    return true;
}

// The records of an original, found by reading it as the reader does.
bool MutationMap(MutationOriginal& original)
{
    QBuffer device(&original.bytes);
    device.open(QIODevice::ReadOnly);
    const int headerStart = 6 + 16 + int(qFromLittleEndian<quint64>(original.bytes.constData() + 14));
    MutationCodec file;
    VNInternalRecord* record = nullptr;
    if (!MutationNote(original, &device, MutationRecordKind::File, headerStart, &record, &file))
        return false;
    const qint64 origin = headerStart + 106;
    const auto* header = static_cast<VNInternalFileHeader*>(record);
    device.seek(origin + qint64(header->GetRecordsOffset()));
    char code[2];
    while (true)
    {
        const qint64 block = device.pos();
        original.wholeCuts.append(int(block));
        if (device.read(code, 2) != 2)
            break;
        const qint64 p = block + 2;
        switch (qFromLittleEndian<quint16>(code))
        {
        case quint16(VNInternalBlockType::Layer): {
            MutationCodec layerCodec;
            if (!MutationNote(original, &device, MutationRecordKind::Layer, p, &record, &layerCodec))
                return false;
            const auto* layer = static_cast<VNInternalLayerHeader*>(record);
            const qint64 after = device.pos();
            const MutationRecordKind kinds[] = {MutationRecordKind::Raster, MutationRecordKind::Text,
                                                MutationRecordKind::Adjustment};
            if (layer->GetContentRecordSize() != 0 &&
                !MutationNote(original, &device, kinds[layer->GetKind()], after + qint64(layer->GetContentRecordOffset())))
                return false;
            if (layer->GetMaskRecordSize() != 0 &&
                !MutationNote(original, &device, MutationRecordKind::Mask, after + qint64(layer->GetMaskRecordOffset())))
                return false;
            device.seek(after + qint64(layer->GetPayloadSize()));
            break;
        }
        case quint16(VNInternalBlockType::Selection): {
            MutationCodec codec;
            if (!MutationNote(original, &device, MutationRecordKind::Selection, p, &record, &codec))
                return false;
            device.seek(device.pos() + qint64(static_cast<VNInternalSelectionHeader*>(record)->GetPayloadSize()));
            break;
        }
        case quint16(VNInternalBlockType::Channel): {
            MutationCodec codec;
            if (!MutationNote(original, &device, MutationRecordKind::Channel, p, &record, &codec))
                return false;
            device.seek(device.pos() + qint64(static_cast<VNInternalChannelHeader*>(record)->GetPayloadSize()));
            break;
        }
        case quint16(VNInternalBlockType::Path): {
            MutationCodec codec;
            if (!MutationNote(original, &device, MutationRecordKind::Path, p, &record, &codec))
                return false;
            device.seek(device.pos() + qint64(static_cast<VNInternalPathHeader*>(record)->GetTrailingSize()));
            break;
        }
        case quint16(VNInternalBlockType::Samples):
            if (!MutationNote(original, &device, MutationRecordKind::Samples, p))
                return false;
            break;
        default:
            return false;
        }
    }
    return original.wholeCuts.last() == original.bytes.size();
}

// The record's CRC computed again over the damaged fields, when the record
// still reads whole.
void MutationRepair(QByteArray& bytes, const VarnexMutation::Region& region)
{
    QByteArray part = bytes.mid(region.start, region.size);
    QBuffer source(&part);
    source.open(QIODevice::ReadOnly);
    MutationCodec codec = MutationCodecOf(MutationRecordKind(region.kind));
    codec.read(&source);
    if (source.pos() != part.size())
        return;
    codec.record->UpdateCRC();
    QBuffer target;
    target.open(QIODevice::WriteOnly);
    if (codec.record->Write(&target) && target.data().size() == region.size)
        bytes.replace(region.start, region.size, target.data());
}

// Reads what the document holds as the editor does: composition, the layer,
// mask, text, selection and channel rectangles with the arithmetic done on
// them, the paths' bounds and the samples' averages.
void MutationUse(KLDocumentInterface* document)
{
    const QRect canvas(QPoint(0, 0), document->GetSize());
    const KLDocumentInterface::Image composed = document->ComposeImage();
    QCOMPARE(composed.GetSize(), canvas.size());
    QList<QRect> rects{document->GetSelectionGeometry(), document->GetSelectionBoundingRect()};
    for (uint index = 0; index < document->GetLayersCount(); ++index)
    {
        rects << document->GetLayerOffset(index) << document->GetMaskOffset(index);
        rects << QRect(document->GetTextLayerOffset(index), QSize(1, 1));
        document->MakeLayerThumbnail(index, QSize(32, 32), true);
    }
    for (int channel = 0; channel < document->GetChannelsCount(); ++channel)
        rects << document->GetChannelRect(uint(channel));
    for (const QRect& rect : rects)
    {
        const QRect moved = rect.translated(-rect.topLeft());
        QVERIFY(moved.size() == rect.size());
        QVERIFY((rect & canvas).isEmpty() || canvas.contains(rect & canvas));
    }
    if (const KLPathsListModel* paths = document->GetPathListModel())
    {
        for (int row = 0; row < paths->rowCount(QModelIndex()); ++row)
        {
            QPolygonF points;
            for (const auto& subpath : paths->GetPath(row))
                for (const KLPathElement& node : subpath.first)
                    points << node.GetCenterPoint() << node.GetInPoint() << node.GetOutPoint();
            QVERIFY(points.boundingRect().toAlignedRect().width() >= 0);
        }
    }
    if (const KLColorSampleModel* samples = document->GetColorSamples())
    {
        for (int row = 0; row < samples->rowCount(QModelIndex()); ++row)
            KLColorInfoHelper::AverageColor(document, 0, samples->GetPoint(row), samples->GetSampleRadius(row));
    }
}
} // namespace VarnxMutation

using namespace VarnxMutation;

class tst_VarnxMutation : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { InternalTest::Release(); }
    void damagedFiles_data();
    void damagedFiles();
    void cutBeforeEachBlock_data();
    void cutBeforeEachBlock();

private:
    QString WriteFile(const QString& name, const QByteArray& bytes);

    QTemporaryDir m_dir;
    QList<MutationOriginal> m_originals;
    VarnexMutation::Mutator m_mutator;
};

void tst_VarnxMutation::initTestCase()
{
    QVERIFY(m_dir.isValid());
    InternalTest::Init(m_dir.filePath(QStringLiteral("profiles")));
    VNInternalIOWriter writer;
    const QString layered = m_dir.filePath(QStringLiteral("layered.varnx"));
    KLDocumentInterface* document = InternalTest::NewDocument();
    InternalTest::FillDocument(document, InternalTest::WorkingProfile());
    document->SetDPI(150);
    writer.WriteDocument(document, layered, false, nullptr);
    QCOMPARE(writer.GetLastError(), 0);
    InternalTest::ReleaseDocument(document);
    const QString flat = m_dir.filePath(QStringLiteral("flat.varnx"));
    writer.WriteImage(InternalTest::Pattern(70, 40, 7, true), flat, false, nullptr);
    QCOMPARE(writer.GetLastError(), 0);
    for (const QString& path : {layered, flat})
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        MutationOriginal original;
        original.name = QFileInfo(path).fileName();
        original.bytes = file.readAll();
        original.flat = path == flat;
        QVERIFY2(MutationMap(original), qPrintable(original.name));
        m_originals.append(original);
        // Overwrites hit the records' fields, each record repaired as a whole.
        VarnexMutation::Original damaged{original.name, original.bytes, {}};
        for (const MutationRecord& record : original.records)
            damaged.regions.append({record.start, record.size, 4, int(record.kind)});
        m_mutator.AddOriginal(damaged);
    }
    m_mutator.SetRepair(MutationRepair);
}

void tst_VarnxMutation::damagedFiles_data()
{
    VarnexMutation::AddRows(VarnexMutation::Count(MutationDefaultCount), true);
}

void tst_VarnxMutation::damagedFiles()
{
    QFETCH(VarnexMutation::Row, row);
    const QString path = m_dir.filePath(QStringLiteral("damaged.varnx"));
    VNInternalIOReader reader;
    QMap<int, int> statuses;
    m_mutator.Run(row, [&](const VarnexMutation::Case& c, const QByteArray& bytes) {
        const QByteArray where = VarnexMutation::Describe(c).toUtf8();
        QVERIFY(ImageFilesTest::ReplaceFile(path, bytes));
        KLDocumentInterface* document = reader.ReadDocument(path, false, nullptr);
        const int status = reader.GetLastError();
        ++statuses[status];
        QVERIFY2(status == 0 || status == 16 || status == 32 || status == 256, where);
        QVERIFY2((document != nullptr) == (status == 0), where);
        if (c.damage == Damage::Cut)
        {
            const MutationOriginal& original = m_originals[c.original];
            const bool whole = !original.flat && original.wholeCuts.contains(int(c.at));
            QVERIFY2(whole || status != 0, where);
        }
        if (status == 0)
            MutationUse(document);
        InternalTest::ReleaseDocument(document);
        if (QTest::currentTestFailed())
            return;
        const QImage thumbnail = reader.ReadThumbnail(path);
        QVERIFY2(reader.GetLastError() != 0 || (thumbnail.width() > 0 && thumbnail.height() > 0), where);
    });
    for (auto it = statuses.cbegin(); it != statuses.cend(); ++it)
        qInfo("status %d: %d files", it.key(), it.value());
}

QString tst_VarnxMutation::WriteFile(const QString& name, const QByteArray& bytes)
{
    const QString path = m_dir.filePath(name);
    return ImageFilesTest::ReplaceFile(path, bytes) ? path : QString();
}

void tst_VarnxMutation::cutBeforeEachBlock_data()
{
    QTest::addColumn<int>("original");
    QTest::addColumn<int>("cut");
    for (int index = 0; index < m_originals.size(); ++index)
    {
        const MutationOriginal& original = m_originals[index];
        for (int cut : original.wholeCuts)
            if (cut < original.bytes.size())
                QTest::addRow("%s, before the block at %d", qPrintable(original.name), cut) << index << cut;
    }
}

// The file header counts neither blocks nor bytes, so a layered file that
// ends right before a block reads as a whole file of the blocks before it:
// what opens is exactly those layers, channels and paths of the intact file.
// One byte further the file ends inside the block and is refused; a flat
// image without its one block is refused.
void tst_VarnxMutation::cutBeforeEachBlock()
{
    QFETCH(int, original);
    QFETCH(int, cut);
    const MutationOriginal& whole = m_originals[original];
    VNInternalIOReader reader;
    const QString inside = WriteFile(QStringLiteral("inside.varnx"), whole.bytes.left(cut + 1));
    QVERIFY(!inside.isEmpty());
    QVERIFY(!reader.ReadDocument(inside, false, nullptr));
    QCOMPARE(reader.GetLastError(), 16);

    const QString path = WriteFile(QStringLiteral("cut.varnx"), whole.bytes.left(cut));
    QVERIFY(!path.isEmpty());
    KLDocumentInterface* read = reader.ReadDocument(path, false, nullptr);
    if (whole.flat)
    {
        QCOMPARE(reader.GetLastError(), 16);
        QVERIFY(!read);
        return;
    }
    QCOMPARE(reader.GetLastError(), 0);
    QVERIFY(read);
    const QString intactPath = WriteFile(QStringLiteral("intact.varnx"), whole.bytes);
    KLDocumentInterface* intact = reader.ReadDocument(intactPath, false, nullptr);
    QCOMPARE(reader.GetLastError(), 0);
    QMap<MutationRecordKind, int> before;
    for (const MutationRecord& record : whole.records)
        if (record.start < cut)
            ++before[record.kind];
    QCOMPARE(int(read->GetLayersCount()), before.value(MutationRecordKind::Layer) + 1);
    QCOMPARE(read->GetChannelsCount(), before.value(MutationRecordKind::Channel));
    QCOMPARE(read->GetPathListModel()->rowCount(QModelIndex()), before.value(MutationRecordKind::Path));
    QCOMPARE(read->HasSelection(), before.value(MutationRecordKind::Selection) > 0);
    for (uint index = 1; index < read->GetLayersCount(); ++index)
    {
        QCOMPARE(read->GetLayerName(index), intact->GetLayerName(index));
        QVERIFY(read->GetLayerType(index) == intact->GetLayerType(index));
        const auto* readImage = static_cast<const KLDocumentInterface*>(read)->GetLayerImage(index);
        const auto* intactImage = static_cast<const KLDocumentInterface*>(intact)->GetLayerImage(index);
        QCOMPARE(readImage != nullptr, intactImage != nullptr);
        if (readImage)
            QVERIFY(InternalTest::ToQImage(*readImage) == InternalTest::ToQImage(*intactImage));
    }
    MutationUse(read);
    InternalTest::ReleaseDocument(read);
    InternalTest::ReleaseDocument(intact);
}

VARNEX_TEST_MAIN(tst_VarnxMutation)
#include "tst_varnxmutation.moc"
