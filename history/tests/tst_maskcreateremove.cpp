// The mask create and remove commands: the mask each kind of the create data
// builds from its source, the size form, create/undo/redo on a layer and a
// disabled mask removed and put back, through a real undo stack that writes
// the data out before every undo and redo; the data's stream forms.

#include "CommandStreamFixture.h"
#include "LayerCommandFixture.h"
#include "LayerMaskCreateCommand.h"
#include "LayerMaskCreateCommandData.h"
#include "LayerMaskRemoveCommand.h"
#include "LayerMaskRemoveCommandData.h"

#include <QtCore/QTemporaryDir>

namespace
{
using MaskImage = LayerSnapshot::Image;
using MaskKind = LayerMaskCreateCommandData::MaskType;

// An image of size whose rows repeat pattern, pixel by pixel.
MaskImage MaskRepeat(const QSize& size, const QVector<quint32>& pattern)
{
    MaskImage image(unsigned(size.width()), unsigned(size.height()));
    QVector<quint32> row(size.width());
    // Column x takes pattern[x % n], so with three colours column 4 shows the second one. The
    // pattern needs at least one entry, since the modulo divides by its size.
    for (int x = 0; x < size.width(); ++x)
        row[x] = pattern[x % pattern.size()];
    // Every row gets the same buffer. SetRow takes the length in bytes, four for each 32-bit
    // pixel.
    for (int y = 0; y < size.height(); ++y)
        image.SetRow(unsigned(y), row.constData(), unsigned(row.size() * 4));
    return image;
}

// The template hands back the pointer in its own type, so that a new command can be dressed and
// pushed in one expression. The tests keep their own pointer to data after this and do not delete
// it; they use it later to see whether the record is still in memory.
template <class Command>
Command* MaskCommand(Command* command, KeloCommandData* data)
{
    command->setText(QStringLiteral("Mask"));
    command->SetCommandData(data);
    return command;
}
} // namespace

// Each create test starts from a record built by one of two constructors: the one with a source
// image, which makes mask pixels, or the one with a size, which here gives an empty mask. The
// stack tests then compare layer snapshots taken before and after the command, and the last test
// looks at the bytes themselves.
class TestMaskCreateRemove : public QObject
{
    Q_OBJECT

private:
    // One folder serves the undo stacks and the stream fixture of all the tests here. As a member
    // it outlives every stack, which is local to a test.
    QTemporaryDir m_dir;

    // The tests declare the stack after the fixture, so it is destroyed first and its commands go
    // while the fixture still stands.
    std::unique_ptr<KeloUndoStack> NewStack()
    {
        auto stack = std::make_unique<KeloUndoStack>(nullptr);
        stack->setTemporaryFolder(QDir(m_dir.path()));
        return stack;
    }

private slots:
    // A tile store for every test, also those without a document fixture.
    void init() { KLTileManager::InitInstance(true); }
    void cleanup()
    {
        // Waiting comes first, so that no background job is still running when the tile store is
        // released.
        HistoryFixture::WaitForJobs();
        KLTileManager::ReleaseInstance();
    }

    // A row gives the repeating pixels of the source and those expected in the mask. A mask value
    // sits in the alpha byte, the top eight bits. A single expected value means a uniform mask.
    void maskKinds_data()
    {
        QTest::addColumn<uint>("kind");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QVector<quint32>>("source");
        QTest::addColumn<QVector<quint32>>("mask");
        const QSize layer(300, 200);
        // The last colour is the only one that is not opaque, so it tells the kinds that read
        // alpha from those that read colour.
        const QVector<quint32> colours{0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0x64336699};
        QTest::newRow("reveal all") << uint(MaskKind::RevealAll) << layer << colours << QVector<quint32>{0xFF000000};
        QTest::newRow("hide all") << uint(MaskKind::HideAll) << layer << colours << QVector<quint32>{0};
        // Alpha is kept and the colour bits are cleared: 0x64336699 becomes 0x64000000, and the
        // four opaque colours become 0xFF000000.
        QTest::newRow("from transparency")
            << uint(MaskKind::FromTransparency) << layer << colours
            << QVector<quint32>{0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000, 0x64000000};
        // (11 R + 16 G + 5 B) >> 5: red 87, green 127, blue 39, white 255.
        QTest::newRow("from source") << uint(MaskKind::FromSource) << layer << colours
                                     << QVector<quint32>{0x57000000, 0x7F000000, 0x27000000, 0xFF000000,
                                                         quint32((11 * 0x33 + 16 * 0x66 + 5 * 0x99) >> 5) << 24};
        // The selection pixels arrive unchanged, colour bits included.
        QTest::newRow("reveal selection") << uint(MaskKind::RevealSelection) << QSize(30, 20)
                                          << QVector<quint32>{0xFF000000, 0x00000000, 0x80123456}
                                          << QVector<quint32>{0xFF000000, 0x00000000, 0x80123456};
        // Only alpha is inverted, as 255 minus the value: 0x80 (128) becomes 0x7F (127), while the
        // low bits 123456 stay.
        QTest::newRow("hide selection") << uint(MaskKind::HideSelection) << QSize(30, 20)
                                        << QVector<quint32>{0xFF000000, 0x00000000, 0x80123456}
                                        << QVector<quint32>{0x00000000, 0xFF000000, 0x7F123456};
        // Kind 0 makes no conversion, so the mask still has the source's colours.
        QTest::newRow("plain copy") << 0u << QSize(30, 20) << colours << colours;
    }

    void maskKinds()
    {
        QFETCH(uint, kind);
        QFETCH(QSize, size);
        QFETCH(QVector<quint32>, source);
        QFETCH(QVector<quint32>, mask);
        const MaskImage sourceImage = MaskRepeat(size, source);
        // The flag given here must come back from GetMaskType for every kind in the table, as long
        // as a source image is passed.
        LayerMaskCreateCommandData data(MaskKind(kind), sourceImage, true);
        MaskImage made;
        QVERIFY(data.GetImage(made));
        QVERIFY(HistoryFixture::SamePixels(made, MaskRepeat(size, mask)));
        // The source is left as it was.
        QVERIFY(HistoryFixture::SamePixels(sourceImage, MaskRepeat(size, source)));
        // Starts as the opposite of the expected value, so that a getter which returned true
        // without writing would be noticed.
        bool maskType = false;
        QVERIFY(data.GetMaskType(maskType) && maskType);
        // The offset and the index start away from zero for the same reason: the record was given
        // neither, and its defaults (0, 0) and 0 must overwrite (1, 1) and 9.
        QPoint offset(1, 1);
        unsigned int index = 9;
        QVERIFY(data.GetMaskOffset(offset) && data.GetLayerId(index));
        QCOMPARE(offset, QPoint());
        QCOMPARE(index, 0u);
    }

    void beyondTheKindsEmpty()
    {
        // A kind past the named ones is not an error: GetImage still succeeds, but hands out an
        // empty image even though the source has pixels.
        LayerMaskCreateCommandData data(MaskKind(7), MaskRepeat(QSize(20, 10), {0xFFFFFFFF}), false);
        // The image starts with pixels, so that IsEmpty() below proves it was replaced.
        MaskImage made = MaskRepeat(QSize(2, 2), {1});
        QVERIFY(data.GetImage(made));
        QVERIFY(made.IsEmpty());
    }

    // Without a source image the stored flag depends on the kind. From transparency and from
    // source store true even when false is passed; the other rows keep the flag they were given.
    void sizeForm_data()
    {
        QTest::addColumn<uint>("kind");
        QTest::addColumn<bool>("flag");
        QTest::addColumn<bool>("stored");
        QTest::newRow("reveal all, false") << uint(MaskKind::RevealAll) << false << false;
        QTest::newRow("hide all, true") << uint(MaskKind::HideAll) << true << true;
        QTest::newRow("from transparency, false") << uint(MaskKind::FromTransparency) << false << true;
        QTest::newRow("from source, false") << uint(MaskKind::FromSource) << false << true;
        QTest::newRow("hide selection, false") << uint(MaskKind::HideSelection) << false << false;
    }

    void sizeForm()
    {
        QFETCH(uint, kind);
        QFETCH(bool, flag);
        QFETCH(bool, stored);
        // A default QSize selects the constructor that takes a size in place of an image.
        LayerMaskCreateCommandData data(MaskKind(kind), QSize(), flag);
        // Begins as the opposite of the expected value, so the comparison fails unless the getter
        // writes it.
        bool maskType = !stored;
        QVERIFY(data.GetMaskType(maskType));
        QCOMPARE(maskType, stored);
        MaskImage made = MaskRepeat(QSize(2, 2), {1});
        QVERIFY(data.GetImage(made));
        QVERIFY(made.IsEmpty());
    }

    void createUndoRedo()
    {
        LayerCommandFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayer(QSize(300, 200), 0xFF000000);
        const MaskImage pixels = MaskRepeat(QSize(300, 200), {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF});
        document->SetLayerImage(1, pixels);
        // The layer is shifted before the snapshot, so undo has to bring back the shifted layer
        // and not one at the origin.
        document->TranslateLayer(1, QPoint(-5, 8));
        const LayerSnapshot before = LayerCommandFixture::Take(document, 1);
        const int state = document->GetDocumentState();
        auto* data = new LayerMaskCreateCommandData(MaskKind::FromSource, pixels, true);
        data->SetLayerId(1);
        // The record does not work out the offset itself. It is given the layer's shift, and the
        // mask must appear at (-5, 8) with the full 300 by 200 size.
        data->SetMaskOffset(QPoint(-5, 8));
        auto stack = NewStack();
        // The push already carries out the command: the loop checks the mask before any call to
        // redo.
        stack->push(MaskCommand(new LayerMaskCreateCommand(document, true, nullptr), data));
        // Four opaque colours become their weighted brightness in alpha, by the same sum as in the
        // table of kinds: red 87 (0x57), green 127 (0x7F), blue 39 (0x27) and white 255.
        const MaskImage expected = MaskRepeat(QSize(300, 200), {0x57000000, 0x7F000000, 0x27000000, 0xFF000000});
        // The first round checks the result of the push, the second that of a redo whose record
        // had to be read back from disk.
        for (int round = 0; round < 2; ++round)
        {
            const LayerSnapshot made = LayerCommandFixture::Take(document, 1);
            QVERIFY(made.hasMask && made.maskEnabled && made.maskType);
            QCOMPARE(made.maskRect, QRect(QPoint(-5, 8), QSize(300, 200)));
            QVERIFY(HistoryFixture::SamePixels(made.mask, expected));
            QCOMPARE(document->GetDocumentState(), state + 1);
            // A getter that fails is the sign that the record has left memory. Only once that is
            // so does the undo below prove that the data can be read back.
            QVERIFY(LayerCommandFixture::OnDisk([&] {
                unsigned int index = 0;
                return !data->GetLayerId(index);
            }));
            stack->undo();
            // The differences are joined into one text, so a failure names what changed; an empty
            // text means that the layer is as it was.
            QCOMPARE(LayerCommandFixture::Differences(LayerCommandFixture::Take(document, 1), before).join(", "),
                     QString());
            QCOMPARE(document->GetDocumentState(), state);
            QVERIFY(LayerCommandFixture::OnDisk([&] {
                unsigned int index = 0;
                return !data->GetLayerId(index);
            }));
            stack->redo();
        }
    }

    // The mask-linked flag is not recorded: removing the mask leaves it on
    // the layer, so it is as before when the mask comes back.
    void disabledMaskRemovedAndRestored()
    {
        LayerCommandFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayer(QSize(160, 120), 0xFF336699);
        // The mask is smaller than the layer and gets its own offset below, so a restore that used
        // the layer's size or position would show up in the snapshot.
        document->CreateMask(1, HistoryFixture::Pattern(QSize(90, 70), 4), true);
        document->SetMaskOffset(1, QPoint(13, -4));
        // Disabled is the state to be kept: an undo that merely created a new enabled mask would
        // differ from the snapshot.
        document->SetMaskEnabled(1, false);
        document->SetMaskLinked(1, true);
        const LayerSnapshot before = LayerCommandFixture::Take(document, 1);
        const int state = document->GetDocumentState();

        // As the layers panel fills it.
        auto* data = new LayerMaskRemoveCommandData;
        MaskImage mask;
        // The pixels are copied before the push, because the push removes the mask from the layer.
        QVERIFY(document->CopyMaskImage(1, mask));
        bool maskType = false;
        document->GetMaskType(1, maskType);
        data->SetMaskImage(mask);
        data->SetLayerId(1);
        // GetMaskOffset returns a rectangle; the record wants only its corner, and the size comes
        // with the image.
        data->SetMaskOffset(document->GetMaskOffset(1).topLeft());
        data->SetMaskState(document->GetMaskEnabled(1));
        data->SetMaskType(maskType);

        auto stack = NewStack();
        stack->push(MaskCommand(new LayerMaskRemoveCommand(document, true), data));
        for (int round = 0; round < 2; ++round)
        {
            QVERIFY(!document->HasMask(1));
            // Still true with no mask on the layer, which is why the record has no field for it.
            QVERIFY(document->GetMaskLinked(1));
            QCOMPARE(document->GetDocumentState(), state + 1);
            // The mask state serves as the probe here: its getter fails once the record has been
            // written out and released.
            QVERIFY(LayerCommandFixture::OnDisk([&] {
                bool enabled = false;
                return !data->GetMaskState(enabled);
            }));
            stack->undo();
            QCOMPARE(LayerCommandFixture::Differences(LayerCommandFixture::Take(document, 1), before).join(", "),
                     QString());
            QCOMPARE(document->GetDocumentState(), state);
            QVERIFY(LayerCommandFixture::OnDisk([&] {
                bool enabled = false;
                return !data->GetMaskState(enabled);
            }));
            stack->redo();
        }
    }

    // The size form on an adjustment-like layer without pixels: a mask
    // without pixels, with the stored type flag.
    void emptyMaskPlaced()
    {
        LayerCommandFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayer(QSize(40, 30), 0xFF808080);
        // False is passed, but this kind stores true in the size form, and true is what the
        // document must report below.
        auto* data = new LayerMaskCreateCommandData(MaskKind::FromTransparency, QSize(), false);
        data->SetLayerId(1);
        auto stack = NewStack();
        stack->push(MaskCommand(new LayerMaskCreateCommand(document, true, nullptr), data));
        // A mask can exist without pixels: HasMask is true while the image in the snapshot is
        // empty.
        QVERIFY(document->HasMask(1));
        bool maskType = false;
        QVERIFY(document->GetMaskType(1, maskType) && maskType);
        QVERIFY(LayerCommandFixture::Take(document, 1).mask.IsEmpty());
    }

    // The stream forms: the mask type is an unsigned int in the create data
    // and an int in the remove data, and any non-zero value reads as true.
    void streamForms()
    {
        CommandStreamFixture stream(m_dir.path());
        LayerMaskCreateCommandData create(MaskKind::RevealAll, MaskRepeat(QSize(10, 10), {0xFF000000}), true);
        create.SetLayerId(4);
        create.SetMaskOffset(QPoint(-3, 2));
        bool ok = false;
        QByteArray bytes = stream.WriteOut(create, &ok);
        QVERIFY(ok);
        // The point (two ints), then the index.
        QCOMPARE(bytes.mid(0, 12).toHex(), QByteArray("fffffffd0000000200000004"));
        // The mask type closes the stream, and true is written as 1.
        QCOMPARE(bytes.right(4).toHex(), QByteArray("00000001"));
        // The last number is changed from 1 to 7, to show that reading tests for non-zero and not
        // for 1.
        bytes.replace(bytes.size() - 4, 4, QByteArray::fromHex("00000007"));
        // Built with another kind and flag and then released, so whatever the getters return below
        // can only come from the bytes.
        LayerMaskCreateCommandData createBack(MaskKind::HideAll, QSize(), false);
        createBack.ReleaseSerializeData();
        QVERIFY(stream.ReadBack(bytes, createBack));
        bool flag = false;
        unsigned int index = 0;
        QPoint offset;
        MaskImage image;
        QVERIFY(createBack.GetMaskType(flag) && flag);
        QVERIFY(createBack.GetLayerId(index) && createBack.GetMaskOffset(offset) && createBack.GetImage(image));
        QCOMPARE(index, 4u);
        QCOMPARE(offset, QPoint(-3, 2));
        QVERIFY(HistoryFixture::SamePixels(image, MaskRepeat(QSize(10, 10), {0xFF000000})));
        // Two bytes short cuts into the closing mask type, and the read must report failure.
        QVERIFY(!stream.ReadBack(bytes.left(bytes.size() - 2), createBack));

        LayerMaskRemoveCommandData remove;
        // Without a writer the call returns false.
        QVERIFY(!remove.Serialize(nullptr));
        remove.SetMaskImage(MaskRepeat(QSize(5, 5), {0x80000000}));
        remove.SetLayerId(2);
        remove.SetMaskOffset(QPoint(1, 2));
        // Type and state get opposite values, so that swapping the two in the stream would change
        // the bytes.
        remove.SetMaskType(false);
        remove.SetMaskState(true);
        bytes = stream.WriteOut(remove, &ok);
        QVERIFY(ok);
        // Five numbers of four bytes follow the image: the offset 1 and 2, the layer index 2, the
        // type 0 and the state 1.
        QCOMPARE(bytes.right(20).toHex(), QByteArray("0000000100000002000000020000000000000001"));
        LayerMaskRemoveCommandData removeBack;
        QVERIFY(stream.ReadBack(bytes, removeBack));
        bool enabled = false;
        QVERIFY(removeBack.GetMaskState(enabled) && enabled);
        // The flag is still true from the create data, so a false here was really read from the
        // stream.
        QVERIFY(removeBack.GetMaskType(flag) && !flag);
        // One missing byte is enough to break the last number, the mask state.
        QVERIFY(!stream.ReadBack(bytes.left(bytes.size() - 1), removeBack));
        removeBack.ReleaseSerializeData();
        // After a release the getters report failure instead of handing out old values.
        QVERIFY(!removeBack.GetLayerId(index));
    }
};

// The moc output is included below because the class with Q_OBJECT is declared in this source file
// and not in a header.
VARNEX_TEST_MAIN(TestMaskCreateRemove)
#include "tst_maskcreateremove.moc"
