// A tool's brush presets: the store's ids, reading and writing preset files,
// loading with its copy from the shipped folder and its backup of an
// unreadable file, and saving that never loses the user's file. The brushes
// come from the built brush plug-in file, loaded by the application.
#include "IBrush.h"
#include "IBrushColorDynamics.h"
#include "IBrushFactory.h"
#include "IBrushShapeDynamics.h"
#include "IPixmapBrush.h"
#include "KLCanvasLimits.h"
#include "VNApplication.h"
#include "VNBrushPresetFile.h"
#include "VNBrushPresetManager.h"
#include "VNPaintFunction.h"
#include "VarnexMutation.h"
#include "VarnexTestLog.h"

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QDataStream>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtTest/QTest>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace
{
// Brush kind ids as text, which the factory takes and a preset file holds before each record. They
// are separate from the preset ids of PresetsId, although the texts can coincide: "...0001" is the
// round kind here, while PresetsId(1) names the second preset of a store, which is the pixmap
// brush in the golden file.
const QString PresetsRound = QStringLiteral("{00000000-0000-0000-0000-000000000001}");
const QString PresetsPixmap = QStringLiteral("{00000000-0000-0000-0000-000000000002}");
const QString PresetsSoft = QStringLiteral("{00000000-0000-0000-0000-000000000003}");
// The 28 ASCII bytes that open a preset file, with neither a length before them nor a zero after
// them. A file of just these bytes is a valid, empty store.
const QByteArray PresetsHeader("VNBrushPresetManager 1.00000");
const QString PresetsFile = QStringLiteral("brushtool_brushes.pre");

QString PresetsPluginFile()
{
    // The path starts from the test program's own folder, so the working directory the tests are
    // started in does not matter.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/plugins/brush/BrushStore.so");
}

QUuid PresetsId(int n)
{
    // The number is written as twelve decimal digits, while the store counts on in hexadecimal
    // (see idsBeyondSixteenBits). The two agree only for n from 0 to 9, so a test with more
    // presets cannot use this helper as it stands.
    return QUuid(QStringLiteral("{00000000-0000-0000-0000-%1}").arg(n, 12, 10, QLatin1Char('0')));
}

// Gives the bytes the store writes. A failed write yields the text "failed" instead of an empty
// array, so a comparison with expected file bytes shows it.
QByteArray PresetsBytes(const VNBrushPresetManager& store)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    return store.Write(&buffer) ? bytes : QByteArray("failed");
}

// Feeds the bytes to the store through a buffer that lives only during the call, and passes on
// whether Read accepted them. True does not mean that each preset in the bytes was read; see
// readingFiles.
bool PresetsRead(VNBrushPresetManager& store, const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return store.Read(&buffer);
}

// The text as QDataStream writes it: a 32-bit byte count, then UTF-16, both big-endian. "One"
// takes 4 + 6 = 10 bytes, a kind id of 38 characters 4 + 76 = 80.
QByteArray PresetsString(const QString& text)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << text;
    return bytes;
}

// An unreadable or absent file comes back as the text "missing", so it cannot be mistaken for a
// file that exists and is empty.
QByteArray PresetsFileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("missing");
}

bool PresetsWriteFile(const QString& path, const QByteArray& bytes)
{
    // Leaving the function closes the file, so the bytes are on hand for the code under test as
    // soon as this returns.
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QStringList PresetsNames(const VNBrushPresetManager& store)
{
    QStringList names;
    // Each listed id must have its preset, since the pointer is used without a check. The names
    // come in the order of the ids, which lets the tests compare order and content in one go.
    for (const QUuid& id : store.GetPresetIds())
        names << store.GetPreset(id)->GetName();
    return names;
}

// The round record of a default brush with the name, by hand.
QByteArray PresetsRoundRecord(const char* tag, const QString& name)
{
    // The tag goes in as bare ASCII, without a length. Append makes the stream continue behind it;
    // WriteOnly alone would empty the array first and lose the tag.
    QByteArray bytes(tag);
    QDataStream stream(&bytes, QIODevice::WriteOnly | QIODevice::Append);
    // The order and width of the values are the file format, so the literal types matter: 0.0
    // writes eight bytes, qint32 four. Without tag and name that makes 6 * 8 + 3 * 4 + 4 = 64
    // bytes. The values must stay those of a freshly created brush, because oneRoundBrushFile
    // compares them with what the store writes for one.
    stream << 0.0 << 0.5 << 0.0 << 100.0 << 100.0 << 10.0 << qint32(16) << qint32(0) << qint32(0) << name << qint32(32);
    return bytes;
}

QByteArray PresetsPng()
{
    // Six black pixels, each with an alpha of its own, from 10 at (0, 0) to 40 * 5 + 10 = 210 at
    // (2, 1). A swapped row or column or a lost alpha channel therefore shows up when the pixels
    // are compared.
    QImage picture(3, 2, QImage::Format_ARGB32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            picture.setPixel(x, y, qRgba(0, 0, 0, 40 * (x + 3 * y) + 10));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return png;
}

// A file with a round, a pixmap and a soft round preset, written by hand.
struct PresetsGolden
{
    // The file is kept in three parts because only the bytes around the PNG can be compared
    // exactly. An encoder may pack the same pixels differently, so the picture in the middle is
    // compared after decoding.
    QByteArray before;
    QByteArray png;
    QByteArray after;
    QByteArray Bytes() const { return before + png + after; }
};

PresetsGolden PresetsGoldenFile()
{
    PresetsGolden golden;
    // This part ends right where the PNG begins: the whole round preset, then the pixmap preset's
    // kind, its round record, its own tag and four more bytes. A pixmap preset thus carries a
    // complete round record, with the round tag, inside it.
    golden.before = PresetsHeader + PresetsString(PresetsRound) + PresetsRoundRecord("VNRoundBrush 1.00000", "One")
        + PresetsString(PresetsPixmap) + PresetsRoundRecord("VNRoundBrush 1.00000", "Two") + "VNPixmapBrush 1.00000"
        + QByteArray::fromHex("00000001");
    golden.png = PresetsPng();
    // The double after the picture still belongs to the pixmap preset. The reader has to stop
    // exactly at the end of the PNG, or this value and the soft round preset behind it come out
    // wrong.
    QDataStream stream(&golden.after, QIODevice::WriteOnly);
    stream << 1.5;
    golden.after += PresetsString(PresetsSoft) + PresetsRoundRecord("VNSoftRoundBrush 1.00000", "Three");
    return golden;
}

// The presets file of a store written by the store itself: a round, a
// pixmap and a soft round brush with their dynamics on and every value away
// from its default.
QByteArray PresetsMutationOriginal(IBrushFactory* factory)
{
    VNBrushPresetManager store;
    for (const QString& kind : {PresetsRound, PresetsPixmap, PresetsSoft})
    {
        IBrush* brush = factory->CreateBrush(kind);
        // Only the pixmap kind takes a picture. The casts here and below let one loop serve the
        // three kinds, each getting just the settings its interfaces offer.
        if (auto* pixmap = dynamic_cast<IPixmapBrush*>(brush))
        {
            QImage picture(11, 7, QImage::Format_ARGB32);
            picture.fill(qRgba(30, 30, 30, 150));
            pixmap->SetImage(picture);
        }
        // The last two characters are the digit and the closing brace, so the names are "Preset
        // 1}", "Preset 2}" and "Preset 3}", different for each kind.
        brush->SetName(QStringLiteral("Preset ") + kind.right(2));
        brush->SetSize(23);
        brush->SetAngle(30);
        brush->SetRoundness(0.5);
        brush->SetUseRoundness(true);
        brush->SetSpacing(0.3);
        brush->SetUseAirbrush(true);
        brush->SetAirbrushIntensity(0.4);
        if (brush->SupportsHardness())
            brush->SetHardness(0.7);
        if (auto* shape = dynamic_cast<IBrushShapeDynamics*>(brush))
        {
            shape->SetUseSizeDynamics(true);
            shape->SetSizeDynamicsSteps(5);
            shape->SetSizeDynamicsMinSize(20);
        }
        if (auto* colors = dynamic_cast<IBrushColorDynamics*>(brush))
        {
            colors->SetUseColorDynamics(true);
            colors->SetColorDynamicsSteps(4);
        }
        // The store keeps a copy, so the brush made here still belongs to this function and goes
        // back to the factory.
        store.AddPreset(brush);
        factory->ReleaseBrush(brush);
    }
    return PresetsBytes(store);
}

// Uses a preset as a brush tool does: every value, the outline, icon and
// pixmap, and the dabs of the first steps laid onto a small picture. The
// brush records keep any size they carry (tips up to 32767 pixels a side),
// so dabs are drawn only for a tip no wider than a picture can be.
void PresetsMutationUse(const IBrush* brush)
{
    // The results of these calls are dropped on purpose: what counts is that a preset read from
    // damaged bytes gets through them.
    brush->GetName();
    brush->GetTypeID();
    brush->GetBoundingSize();
    brush->GetShape().boundingRect();
    brush->GetIcon(Qt::black);
    brush->GetPixmap(Qt::red);
    QImage canvas(40, 30, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    const auto* shape = dynamic_cast<const IBrushShapeDynamics*>(brush);
    const auto* colors = dynamic_cast<const IBrushColorDynamics*>(brush);
    if (colors && colors->GetUseColorDynamics())
        colors->GetColorDynamicsSteps();
    for (int step = 0; step < 3; ++step)
    {
        const bool dynamic = shape && shape->GetUseSizeDynamics();
        // With size dynamics on, the size depends on the step, so the limit below has to be
        // checked anew for each dab and not once per brush.
        const int size = dynamic ? shape->GetSizeAtStep(step) : brush->GetSize();
        // Both the size and the bounding box are checked before a dab image is asked for. Without
        // this a damaged size of many thousand pixels would make the test allocate huge pictures.
        if (size > int(KLCanvasLimits::MaxSide) || brush->GetBoundingSize().width() > int(KLCanvasLimits::MaxSide) ||
            brush->GetBoundingSize().height() > int(KLCanvasLimits::MaxSide))
            continue;
        const QImage dab = dynamic ? shape->GetImageAtStep(step) : brush->GetImage();
        // The dabs sit at x = 10, 17 and 24 on the 40 x 30 canvas, at half a pixel in y. An empty
        // place means there is nothing to draw.
        const QRect place = VNPaintFunction::PlaceDab(dab.size(), QPointF(10 + 7 * step, 15.5));
        if (!place.isEmpty())
            painter.drawImage(place.topLeft(), dab.convertToFormat(QImage::Format_ARGB32));
    }
}

// Limits one resource for the scope and puts it back.
class PresetsLimit
{
public:
    PresetsLimit(int resource, rlim_t soft)
        : m_resource(resource)
    {
        getrlimit(m_resource, &m_saved);
        rlimit limit = m_saved;
        // Only the soft limit changes. The hard limit stays as saved, which is why the destructor
        // may raise the soft one again without special rights.
        limit.rlim_cur = soft;
        m_ok = setrlimit(m_resource, &limit) == 0;
    }
    ~PresetsLimit() { setrlimit(m_resource, &m_saved); }
    bool Ok() const { return m_ok; }

private:
    int m_resource;
    rlimit m_saved;
    bool m_ok = false;
};

// The descriptor the next open would take (the lowest free one): a limit of
// that number makes the next open fail.
rlim_t PresetsOpenCount()
{
    // POSIX gives out the lowest free descriptor, so opening and closing a file shows which one
    // comes next. RLIMIT_NOFILE is one more than the highest number allowed: if 7 is next, a limit
    // of 7 permits 0 to 6 and the next open fails. The answer holds only until another descriptor
    // is opened or closed.
    const int next = ::open("/dev/null", O_RDONLY);
    ::close(next);
    return rlim_t(next);
}
} // namespace

// Each test function, and each data row, runs between init and cleanup and so gets a freshly
// loaded brush factory. Stores are local to the tests and are destroyed before cleanup unloads the
// plug-ins. Brushes a test creates itself go back to the factory within that test.
class tst_brushpresets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Qt Test runs no test function once initTestCase has failed, so an unbuilt plug-in gives
        // one clear failure here instead of one in each test.
        QVERIFY(QFile::exists(PresetsPluginFile()));
    }

    void init()
    {
        // Loading anew each time also brings the factory back after withoutFactory, which unloads
        // it halfway through.
        VNApplication::LoadPlugin(PresetsPluginFile());
        QVERIFY(VNApplication::GetBrushFactory());
    }

    void cleanup() { VNApplication::UnloadPlugins(); }

    void idsInAddingOrder()
    {
        IBrushFactory* factory = VNApplication::GetBrushFactory();
        IBrush* brush = factory->CreateBrush(PresetsSoft);
        VNBrushPresetManager store;
        for (int i = 0; i < 3; ++i)
            QCOMPARE(store.AddPreset(brush), PresetsId(i));
        QCOMPARE(PresetsId(2).toString(), QStringLiteral("{00000000-0000-0000-0000-000000000002}"));
        QCOMPARE(store.GetPresetIds(), (std::vector<QUuid>{PresetsId(0), PresetsId(1), PresetsId(2)}));
        // The store keeps copies.
        QVERIFY(store.GetPreset(PresetsId(1)) && store.GetPreset(PresetsId(1)) != brush);
        QVERIFY(!store.GetPreset(PresetsId(3)));
        QVERIFY(store.AddPreset(nullptr).isNull());
        // Removing an id the store does not have changes nothing. Id 1 does go, and the next brush
        // gets 3: a freed id is not handed out again, so an id held elsewhere cannot come to mean
        // another brush.
        store.RemovePreset(PresetsId(7));
        store.RemovePreset(PresetsId(1));
        QCOMPARE(store.GetPresetIds(), (std::vector<QUuid>{PresetsId(0), PresetsId(2)}));
        QCOMPARE(store.AddPreset(brush), PresetsId(3));
        QVERIFY(factory->ReleaseBrush(brush));
    }

    void idsBeyondSixteenBits()
    {
        VNBrushPresetManager store;
        IBrush* brush = VNApplication::GetBrushFactory()->CreateBrush(PresetsRound);
        QUuid last;
        // 0x10002 brushes get the numbers 0 to 0x10001, so the last one needs more than sixteen
        // bits. A counter cut to sixteen would end at 1. Each brush but the last is removed at
        // once, which keeps the store at one preset or fewer between rounds.
        for (int i = 0; i < 0x10002; ++i)
        {
            last = store.AddPreset(brush);
            if (i < 0x10001)
                store.RemovePreset(last);
        }
        QCOMPARE(last.toString(), QStringLiteral("{00000000-0000-0000-0000-000000010001}"));
        VNApplication::GetBrushFactory()->ReleaseBrush(brush);
    }

    void withoutFactory()
    {
        VNApplication::UnloadPlugins();
        VNBrushPresetManager store;
        QVERIFY(store.AddPreset(nullptr).isNull());
        // An expected message must be announced before the call that logs it, and the test fails
        // if it never comes. The header is fine, so Read still returns true; the preset that could
        // not be made is just left out.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("Deserialize error: ptr=0$")));
        QVERIFY(PresetsRead(store, PresetsHeader + PresetsString(PresetsRound) + PresetsRoundRecord("VNRoundBrush 1.00000", "x")));
        QVERIFY(store.GetPresetIds().empty());
    }

    void unsuitableDevices()
    {
        VNBrushPresetManager store;
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("Can't serialize to null device\\.$")));
        QVERIFY(!store.Read(nullptr));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("Can't serialize to null device\\.$")));
        QVERIFY(!store.Write(nullptr));
        // A buffer opened in the wrong direction must be turned down by its open mode, before a
        // byte is moved, each direction with its own message.
        QBuffer writeOnly;
        writeOnly.open(QIODevice::WriteOnly);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("IO Device not provide read functionality\\.$")));
        QVERIFY(!store.Read(&writeOnly));
        QBuffer readOnly;
        readOnly.open(QIODevice::ReadOnly);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("IO Device not provide write functionality\\.$")));
        QVERIFY(!store.Write(&readOnly));
        // On Linux each write to this device fails with "no space left". Unbuffered makes that
        // happen inside Write; with Qt's buffer in between, the error could first appear at a
        // later flush. Where the device cannot be opened, the check is left out.
        QFile full(QStringLiteral("/dev/full"));
        if (full.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            QVERIFY(!store.Write(&full));
    }

    // The column "read" tells whether the header was accepted, which alone decides what Read
    // returns in these rows. The column "names" holds the presets that come before the first entry
    // that fails.
    void readingFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("read");
        QTest::addColumn<QStringList>("names");
        const QByteArray one = PresetsString(PresetsRound) + PresetsRoundRecord("VNRoundBrush 1.00000", "One");
        const QByteArray three = PresetsString(PresetsSoft) + PresetsRoundRecord("VNSoftRoundBrush 1.00000", "Three");
        QTest::newRow("header only: valid, empty") << PresetsHeader << true << QStringList();
        QTest::newRow("empty file") << QByteArray() << false << QStringList();
        // One byte less than the 28 of the header.
        QTest::newRow("cut header") << PresetsHeader.left(27) << false << QStringList();
        QTest::newRow("other version") << QByteArray("VNBrushPresetManager 1.00001") + one << false << QStringList();
        QTest::newRow("two presets") << PresetsHeader + one + three << true << QStringList{"One", "Three"};
        // The file ends after the unknown kind, with no record behind it. The preset read before
        // it is kept.
        QTest::newRow("unknown kind skipped")
            << PresetsHeader + one + PresetsString(QStringLiteral("{00000000-0000-0000-0000-000000000009}"))
            << true << QStringList{"One"};
        // The soft round record stands under the round kind. The list of names is empty although a
        // good preset follows: records carry no overall length, so the reader has no place to pick
        // up again.
        QTest::newRow("record of another kind skipped")
            << PresetsHeader + PresetsString(PresetsRound) + PresetsRoundRecord("VNSoftRoundBrush 1.00000", "Bad") + one
            << true << QStringList{};
        // The first four bytes claim a kind text of about two gigabytes. Reading has to end
        // without a preset, however much the count promises.
        QTest::newRow("absurd kind length") << PresetsHeader + QByteArray::fromHex("7ffffff0") + one << true
                                            << QStringList();
        // The kind text alone takes 80 bytes, so 50 bytes end inside it and the third record is
        // never reached.
        QTest::newRow("cut last record") << PresetsHeader + one + three.left(50) << true << QStringList{"One"};
    }
    void readingFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, read);
        QFETCH(QStringList, names);
        VNBrushPresetManager store;
        QCOMPARE(PresetsRead(store, bytes), read);
        QVERIFY2(PresetsNames(store) == names, qPrintable(PresetsNames(store).join(QLatin1Char(','))));
        // Presets read from a file are numbered from 0 in file order.
        std::vector<QUuid> expected;
        for (int i = 0; i < names.size(); ++i)
            expected.push_back(PresetsId(i));
        QCOMPARE(store.GetPresetIds(), expected);
    }

    void goldenFile()
    {
        const PresetsGolden golden = PresetsGoldenFile();
        VNBrushPresetManager store;
        QVERIFY(PresetsRead(store, golden.Bytes()));
        QCOMPARE(store.GetPresetIds(), (std::vector<QUuid>{PresetsId(0), PresetsId(1), PresetsId(2)}));
        QCOMPARE(PresetsNames(store), (QStringList{"One", "Two", "Three"}));
        QCOMPARE(store.GetPreset(PresetsId(1))->GetTypeID(), PresetsPixmap);

        const QByteArray written = PresetsBytes(store);
        QCOMPARE(written.left(golden.before.size()).toHex(), golden.before.toHex());
        QCOMPARE(written.right(golden.after.size()).toHex(), golden.after.toHex());
        // The PNG is whatever lies between the two fixed parts, so its length may differ from the
        // one written by hand. Only the decoded pixels have to match.
        const QByteArray png = written.mid(golden.before.size(), written.size() - golden.before.size() - golden.after.size());
        const QImage expected = QImage::fromData(golden.png, "PNG").convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(QImage::fromData(png, "PNG").convertToFormat(QImage::Format_ARGB32), expected);
    }

    // The golden file cut at every offset and with every bit flipped in turn:
    // reading ends, and the presets read draw their outline and icon.
    void damagedFiles()
    {
        const QByteArray bytes = PresetsGoldenFile().Bytes();
        // A file of n bytes gives n cuts, from the empty file to one byte short, and 8n flips,
        // thus 9n files in all.
        QList<QByteArray> damaged;
        for (int cut = 0; cut < bytes.size(); ++cut)
            damaged << bytes.left(cut);
        for (int bit = 0; bit < bytes.size() * 8; ++bit)
        {
            QByteArray flipped = bytes;
            // Bit 10, for example, is bit 2 of byte 1: 10 / 8 = 1 and 1 << (10 % 8) = 4.
            flipped[bit / 8] = char(flipped.at(bit / 8) ^ (1 << (bit % 8)));
            damaged << flipped;
        }
        for (const QByteArray& file : damaged)
        {
            VNBrushPresetManager store;
            PresetsRead(store, file);
            // Whether Read succeeds is left open, as a flip in a name or a value can still give a
            // valid file. But three records must never turn into more than three presets.
            QVERIFY(store.GetPresetIds().size() <= 3);
            for (const QUuid& id : store.GetPresetIds())
            {
                store.GetPreset(id)->GetShape();
                store.GetPreset(id)->GetIcon(Qt::black);
            }
        }
    }

    void oneRoundBrushFile()
    {
        IBrush* brush = VNApplication::GetBrushFactory()->CreateBrush(PresetsRound);
        VNBrushPresetManager store;
        store.AddPreset(brush);
        VNApplication::GetBrushFactory()->ReleaseBrush(brush);
        const QByteArray bytes = PresetsBytes(store);
        // 28 for the header, 80 for the kind, 20 for the tag, 64 for the values and 4 + 22 for the
        // name "Round brush" make 218. A change of this number means a change of the file format.
        QCOMPARE(bytes.size(), 218);
        QCOMPARE(bytes, PresetsHeader + PresetsString(PresetsRound) + PresetsRoundRecord("VNRoundBrush 1.00000", "Round brush"));
    }

    void deleteMiddleAndAdd()
    {
        const PresetsGolden golden = PresetsGoldenFile();
        VNBrushPresetManager store;
        QVERIFY(PresetsRead(store, golden.Bytes()));
        // The store goes on with the ids 0, 2 and 3. The file holds kinds and records but no
        // preset ids, so what survives a write and a read is the order, not the numbers.
        store.RemovePreset(PresetsId(1));
        IBrush* brush = VNApplication::GetBrushFactory()->CreateBrush(PresetsPixmap);
        brush->SetName(QStringLiteral("Four"));
        QCOMPARE(store.AddPreset(brush), PresetsId(3));
        VNApplication::GetBrushFactory()->ReleaseBrush(brush);
        VNBrushPresetManager again;
        QVERIFY(PresetsRead(again, PresetsBytes(store)));
        QCOMPARE(PresetsNames(again), (QStringList{"One", "Three", "Four"}));
    }

    void loading_data()
    {
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<QByteArray>("shipped");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("backedUp");
        const QByteArray one = PresetsHeader + PresetsString(PresetsRound) + PresetsRoundRecord("VNRoundBrush 1.00000", "User");
        const QByteArray ship = PresetsHeader + PresetsString(PresetsSoft) + PresetsRoundRecord("VNSoftRoundBrush 1.00000", "Shipped");
        // Stands for a file that is not there at all; loading then writes nothing to disk for it.
        const QByteArray none("none");
        QTest::newRow("user file read") << one << ship << QStringList{"User"} << false;
        QTest::newRow("missing user file copied from shipped") << none << ship << QStringList{"Shipped"} << false;
        QTest::newRow("neither file: empty") << none << none << QStringList() << false;
        // An empty list is a valid choice of the user: the shipped presets must not come back in
        // its place.
        QTest::newRow("header only: valid, empty") << PresetsHeader << ship << QStringList() << false;
        QTest::newRow("other version: backed up and replaced")
            << QByteArray("VNBrushPresetManager 1.00001") << ship << QStringList{"Shipped"} << true;
        QTest::newRow("short header, no shipped copy") << QByteArray("VNBrush") << none << QStringList() << true;
    }
    void loading()
    {
        QFETCH(QByteArray, user);
        QFETCH(QByteArray, shipped);
        QFETCH(QStringList, names);
        QFETCH(bool, backedUp);
        QTemporaryDir userFolder;
        QTemporaryDir resources;
        QVERIFY(QDir(resources.path()).mkpath(QStringLiteral("settings")));
        const QString path = userFolder.filePath(PresetsFile);
        if (user != "none")
            QVERIFY(PresetsWriteFile(path, user));
        if (shipped != "none")
            QVERIFY(PresetsWriteFile(resources.filePath(QStringLiteral("settings/") + PresetsFile), shipped));
        // The message is expected just in the rows with a backup, where its absence fails the
        // test.
        if (backedUp)
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral(
                                                 "VNBrushToolGeneral\". Read brush presets \"brushtool_brushes.pre\" "
                                                 "error\\. Replace presets from application folder\\.$")));
        std::unique_ptr<VNBrushPresetManager> store = VNBrushPresetFile::Load(userFolder.path(), resources.path(), PresetsFile);
        QVERIFY(store);
        QCOMPARE(PresetsNames(*store), names);
        if (!names.isEmpty())
            QCOMPARE(store->GetPresetIds().front(), PresetsId(0));
        QCOMPARE(QFile::exists(path + QStringLiteral(".bak")), backedUp);
        if (backedUp)
        {
            // The backup holds the user's bytes unchanged. The file itself is there again only if
            // a shipped one could take its place; without one the name stays free.
            QCOMPARE(PresetsFileBytes(path + QStringLiteral(".bak")), user);
            QCOMPARE(QFile::exists(path), shipped != "none");
        }
    }

    void backupFolderKeepsTheUsersFile()
    {
        QTemporaryDir userFolder;
        QTemporaryDir resources;
        const QString path = userFolder.filePath(PresetsFile);
        const QByteArray damaged("VNBrushPresetManager 9 and the user's own bytes");
        QVERIFY(PresetsWriteFile(path, damaged));
        // A folder with the backup's name stands in the way, so the unreadable file cannot be
        // moved there. It must then stay where it is, byte for byte, and not be replaced by the
        // shipped one, as no other copy of it exists.
        QVERIFY(QDir(userFolder.path()).mkdir(PresetsFile + QStringLiteral(".bak")));
        QVERIFY(QDir(resources.path()).mkpath(QStringLiteral("settings")));
        QVERIFY(PresetsWriteFile(resources.filePath(QStringLiteral("settings/") + PresetsFile), PresetsHeader));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("Replace presets from application folder\\.$")));
        std::unique_ptr<VNBrushPresetManager> store = VNBrushPresetFile::Load(userFolder.path(), resources.path(), PresetsFile);
        QVERIFY(store && store->GetPresetIds().empty());
        QCOMPARE(PresetsFileBytes(path), damaged);
    }

    void saving()
    {
        QTemporaryDir userFolder;
        const QString path = userFolder.filePath(PresetsFile);
        // Without a store, saving fails before it creates the file.
        QVERIFY(!VNBrushPresetFile::Save(nullptr, userFolder.path(), PresetsFile));
        QVERIFY(!QFile::exists(path));

        const PresetsGolden golden = PresetsGoldenFile();
        VNBrushPresetManager store;
        QVERIFY(PresetsRead(store, golden.Bytes()));
        QVERIFY(VNBrushPresetFile::Save(&store, userFolder.path(), PresetsFile));
        QCOMPARE(PresetsFileBytes(path), PresetsBytes(store));
        // Just the preset file may be left in the folder, with no temporary file beside it.
        QCOMPARE(QDir(userFolder.path()).entryList(QDir::Files), QStringList{PresetsFile});

        // Loading what was saved gives the same presets.
        std::unique_ptr<VNBrushPresetManager> loaded = VNBrushPresetFile::Load(userFolder.path(), QString(), PresetsFile);
        QCOMPARE(PresetsNames(*loaded), (QStringList{"One", "Two", "Three"}));
    }

    void failedSavesKeepTheOldFile_data()
    {
        QTest::addColumn<int>("resource");
        QTest::addColumn<QString>("message");
        // The two limits stop the save at different points. With no descriptor free the opening
        // fails; with a size limit of 0 a file can still be created, but its first byte cannot be
        // written. Hence the two messages.
        QTest::newRow("no file can be opened") << int(RLIMIT_NOFILE) << QStringLiteral("Open preset file error.");
        QTest::newRow("no byte can be written") << int(RLIMIT_FSIZE) << QStringLiteral("Error serialize brush preset.");
    }
    void failedSavesKeepTheOldFile()
    {
        QFETCH(int, resource);
        QFETCH(QString, message);
        QTemporaryDir userFolder;
        const QString path = userFolder.filePath(PresetsFile);
        const QByteArray old("the user's presets, byte for byte");
        QVERIFY(PresetsWriteFile(path, old));
        const PresetsGolden golden = PresetsGoldenFile();
        VNBrushPresetManager store;
        QVERIFY(PresetsRead(store, golden.Bytes()));

        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QRegularExpression::escape(message) + QLatin1Char('$')));
        bool saved = true;
        {
            // Writing past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. It must
            // be ignored before the limit is set, so that the write merely returns an error.
            auto* previous = std::signal(SIGXFSZ, SIG_IGN);
            // PresetsOpenCount runs before the limit is in force, as it needs a descriptor itself.
            // The limit lasts to the end of this block; the checks below open files again and have
            // to stay outside it.
            PresetsLimit limit(resource, resource == RLIMIT_NOFILE ? PresetsOpenCount() : 0);
            QVERIFY(limit.Ok());
            saved = VNBrushPresetFile::Save(&store, userFolder.path(), PresetsFile);
            std::signal(SIGXFSZ, previous);
        }
        QVERIFY(!saved);
        QCOMPARE(PresetsFileBytes(path), old);
        QCOMPARE(QDir(userFolder.path()).entryList(QDir::Files), QStringList{PresetsFile});
    }

    // The mutation driver over a preset file: cut, with a bit flipped and
    // with extreme values written over its bytes. The presets read are used
    // as a brush tool uses them. VARNEX_MUTATION_COUNT sets how many cases
    // run.
    void mutatedFiles_data() { VarnexMutation::AddRows(VarnexMutation::Count(1200), false); }

    void mutatedFiles()
    {
        QFETCH(VarnexMutation::Row, row);
        VarnexMutation::Mutator mutator;
        const QByteArray original = PresetsMutationOriginal(VNApplication::GetBrushFactory());
        {
            // The undamaged file must read as three presets first. Otherwise the damaged ones
            // could be refused for another reason and the run would show nothing.
            VNBrushPresetManager whole;
            QVERIFY(PresetsRead(whole, original));
            QCOMPARE(whole.GetPresetIds().size(), size_t(3));
        }
        mutator.AddOriginal({PresetsFile, original, {}});
        int read = 0;
        {
            // The store's and the decoders' log lines are kept out of the
            // output.
            VarnexTestLog capture;
            mutator.Run(row, [&](const VarnexMutation::Case& c, const QByteArray& damaged) {
                VarnexTestLog::Clear();
                VNBrushPresetManager store;
                if (!PresetsRead(store, damaged))
                {
                    // A refused file must leave the store empty, with no presets from a read that
                    // failed. The return leaves only this case, and the driver's run is not ended
                    // by it.
                    QVERIFY2(store.GetPresetIds().empty(), qPrintable(VarnexMutation::Describe(c)));
                    return;
                }
                for (const QUuid& id : store.GetPresetIds())
                {
                    ++read;
                    PresetsMutationUse(store.GetPreset(id));
                }
            });
        }
        // Printed after the block, when the log capture is gone. The count shows how many presets
        // got as far as being used; a number near 0 would mean that hardly any damaged file passed
        // the reader.
        qInfo("%d presets read", read);
    }
};

VARNEX_TEST_MAIN(tst_brushpresets)
#include "tst_brushpresets.moc"
