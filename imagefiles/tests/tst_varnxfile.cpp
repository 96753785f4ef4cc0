// A whole file laid out by hand is walked by the top-level and layer-block
// reading steps with the codecs, to its exact end.

#include "VarnxTestFile.h"
#include "VarnexTestLog.h"

#include <QtCore/QBuffer>

namespace
{
// Every layer kind with and without a mask, a layer without content, the
// selection, a channel, a block code no reader knows, a path with trailing
// bytes and the samples.
VarnxTestFileBuilder VarnxFileEveryBlock()
{
    // The calls below set the order of the blocks in the file, and everyBlock() lists the expected
    // steps in that same order, so a block moved or added here needs the matching change there.
    VarnxTestFileBuilder file;
    file.SetCanvas(640, 480, 300);
    // The fourth argument, the IPTC bytes, stays empty here; gapAndIptc() fills it in and expects
    // the same steps.
    file.SetMetadata("THUMB", "ICC", "EXIF", QByteArray(), "STYLE");

    VarnxTestLayerValues layer;
    VarnxTestMaskValues mask;
    mask.x = -10;
    mask.y = 25;
    VarnxTestRasterValues raster;
    raster.x = -15;
    raster.y = 40;
    layer.name = "Background layer";
    file.AddRasterLayer(layer, raster, "PIXELS-1");
    layer.name = "Masked raster";
    file.AddRasterLayer(layer, raster, "PIXELS-2", &mask, "MASK-2");
    VarnxTestTextValues text;
    text.family = "Arial";
    text.text = "Hi";
    layer.name = "Text";
    file.AddTextLayer(layer, text);
    layer.name = "Masked text";
    file.AddTextLayer(layer, text, &mask, "MASK-4");
    VarnxTestAdjustmentValues adjustment;
    adjustment.id = "{levels}";
    adjustment.parameters = QByteArray(20, '\x01');
    layer.name = "Adjustment";
    file.AddAdjustmentLayer(layer, adjustment);
    layer.name = "Masked adjustment";
    file.AddAdjustmentLayer(layer, adjustment, &mask, "MASK-6");
    layer.name = "Nothing";
    // Only the name turns up in the steps. The payload has to be skipped whole, or the selection's
    // block code after it would be missed.
    file.AddEmptyLayer(layer, "skipped payload");

    VarnxTestSelectionValues selection;
    selection.x = -3;
    selection.y = 7;
    file.AddSelection(selection, "SELECTION");
    VarnxTestChannelValues channel;
    channel.name = "Channel";
    file.AddChannel(channel, "CHANNEL");
    // The path that follows is found only if the walk goes on after a code it does not know.
    file.AddBlockCode(9);
    VarnxTestPathValues path;
    path.data = VarnxTestPathData(KLPath{qMakePair(KLPathNodes{KLPathElement(QPointF(1, 2), KLPathElement::StartPoint)}, 0)});
    path.name = "Path";
    file.AddPath(path, "0123456789");
    VarnxTestSamplesValues samples;
    samples.data = QByteArray(26, '\x02');
    file.AddSamples(samples);
    return file;
}

// The data is set before the buffer is opened, because QBuffer ignores setData() on an open
// device.
VarnxTestWalkResult VarnxFileWalk(const QByteArray& bytes)
{
    QBuffer device;
    device.setData(bytes);
    device.open(QIODevice::ReadOnly);
    return VarnxTestWalk(&device);
}
} // namespace

// The first two tests compare the list of steps a walk returns; the third reads the layer records
// one by one and checks their raw sizes and offsets.
class TestVarnxFile : public QObject
{
    Q_OBJECT

private slots:
    void everyBlock();
    void gapAndIptc();
    void layerLayout();
};

void TestVarnxFile::everyBlock()
{
    VarnxTestFileBuilder file = VarnxFileEveryBlock();
    file.SetGap("0123456789");
    const QByteArray bytes = file.Build();
    // Six bytes of signature, then two little-endian 64-bit numbers: the file header's size, 0x6a
    // = 106, and the length of the gap before it, 0x0a = 10.
    QCOMPARE(bytes.left(22).toHex(), QByteArray("5661726e6578" "6a00000000000000" "0a00000000000000"));
    VarnexTestLog log;
    const VarnxTestWalkResult walk = VarnxFileWalk(bytes);
    QVERIFY(walk.complete);
    QCOMPARE(walk.end, qint64(bytes.size()));
    // The metadata steps come last, after all blocks, and the empty IPTC entry leaves no step.
    const QStringList expected{
        QStringLiteral("canvas 640x480"),
        QStringLiteral("raster layer Background layer at -15,40"),
        QStringLiteral("raster data PIXELS-1"),
        QStringLiteral("raster layer Masked raster at -15,40"),
        QStringLiteral("raster data PIXELS-2"),
        QStringLiteral("mask data MASK-2"),
        QStringLiteral("text layer Text: Hi"),
        QStringLiteral("text layer Masked text: Hi"),
        QStringLiteral("mask data MASK-4"),
        QStringLiteral("adjustment layer Adjustment: {levels}"),
        QStringLiteral("adjustment layer Masked adjustment: {levels}"),
        QStringLiteral("mask data MASK-6"),
        QStringLiteral("no layer Nothing"),
        QStringLiteral("selection at -3,7"),
        QStringLiteral("selection data SELECTION"),
        QStringLiteral("channel Channel at 0,0"),
        QStringLiteral("channel data CHANNEL"),
        QStringLiteral("code 9 passed over"),
        QStringLiteral("path Path"),
        QStringLiteral("samples 26"),
        QStringLiteral("thumbnail THUMB"),
        QStringLiteral("icc ICC"),
        QStringLiteral("exif EXIF"),
        QStringLiteral("style STYLE")};
    QCOMPARE(walk.steps, expected);
    QCOMPARE(log.Messages(), QStringList());
}

// Gap bytes before the header are passed over, and IPTC bytes are never
// read: both files walk like the plain one.
void TestVarnxFile::gapAndIptc()
{
    VarnxTestFileBuilder plain = VarnxFileEveryBlock();
    const VarnxTestWalkResult expected = VarnxFileWalk(plain.Build());
    // Without this check, walks that all stopped at the same early point would compare as equal
    // below.
    QVERIFY(expected.complete);

    VarnxTestFileBuilder gapped = VarnxFileEveryBlock();
    gapped.SetGap(QByteArray(10, '\xA5'));
    QCOMPARE(VarnxFileWalk(gapped.Build()).steps, expected.steps);

    VarnxTestFileBuilder withIptc = VarnxFileEveryBlock();
    withIptc.SetMetadata("THUMB", "ICC", "EXIF", "IPTC-BYTES", "STYLE");
    const QByteArray bytes = withIptc.Build();
    const VarnxTestWalkResult walk = VarnxFileWalk(bytes);
    QVERIFY(walk.complete);
    // The IPTC bytes give no step but still count in the file's size, so the end must include
    // them.
    QCOMPARE(walk.end, qint64(bytes.size()));
    QCOMPARE(walk.steps, expected.steps);
}

// The sizes and offsets of the layer blocks as the writer lays them out.
void TestVarnxFile::layerLayout()
{
    // No gap and no metadata are set, so the first block starts right after the file header.
    VarnxTestFileBuilder file;
    VarnxTestLayerValues layer;
    VarnxTestMaskValues mask;
    file.AddRasterLayer(layer, VarnxTestRasterValues(), QByteArray(1000, 'r'));
    file.AddRasterLayer(layer, VarnxTestRasterValues(), QByteArray(5000, 'r'), &mask, QByteArray(7, 'm'));
    VarnxTestTextValues text;
    text.family = "Arial";
    text.text = "Hi";
    file.AddTextLayer(layer, text, &mask, QByteArray(3, 'm'));
    const QByteArray bytes = file.Build();
    QBuffer device;
    device.setData(bytes);
    device.open(QIODevice::ReadOnly);
    // 22 bytes up to the header, 106 of header and 2 of block code: the first layer record starts
    // at 130.
    QVERIFY(device.seek(22 + 106 + 2));

    VNInternalLayerHeader plain;
    QVERIFY(plain.Read(&device));
    // 28 bytes of raster record and 1000 of pixels. Without a mask, its size and offset are both
    // 0.
    QCOMPARE(plain.GetPayloadSize(), quint64(1028));
    QCOMPARE(plain.GetContentRecordSize(), quint64(28));
    QCOMPARE(plain.GetMaskRecordSize(), quint64(0));
    QCOMPARE(plain.GetMaskRecordOffset(), quint64(0));
    VNInternalRasterHeader plainRaster;
    QVERIFY(plainRaster.Read(&device));
    // Data offsets count from the end of the record that holds them, so 0 means the pixels follow
    // at once.
    QCOMPARE(plainRaster.GetDataOffset(), quint64(0));
    QVERIFY(device.seek(device.pos() + 1000 + 2));

    VNInternalLayerHeader masked;
    QVERIFY(masked.Read(&device));
    // A masked layer holds raster record, mask record, pixels and mask data, in that order. The
    // mask record's offset counts from the end of the layer record, hence 28.
    QCOMPARE(masked.GetMaskRecordOffset(), quint64(28));
    QCOMPARE(masked.GetPayloadSize(), quint64(28 + 32 + 5000 + 7));
    const qint64 rasterAt = device.pos();
    VNInternalRasterHeader maskedRaster;
    QVERIFY(maskedRaster.Read(&device));
    // The 32 bytes of the mask record lie between the raster record and its pixels.
    QCOMPARE(maskedRaster.GetDataOffset(), quint64(32));
    // 28 + 32 = 60 bytes past the start of the raster record stands the first pixel byte.
    QCOMPARE(bytes.mid(int(rasterAt) + 60, 1), QByteArray("r"));
    VNInternalMaskHeader rasterMask;
    QVERIFY(rasterMask.Read(&device));
    // The mask data lies behind all 5000 pixel bytes, counted from the end of the mask record.
    QCOMPARE(rasterMask.GetDataOffset(), quint64(5000));
    QVERIFY(device.seek(device.pos() + 5000 + 7 + 2));

    VNInternalLayerHeader textLayer;
    QVERIFY(textLayer.Read(&device));
    // A text layer has no pixels, so its mask record follows the 206 bytes of the text record.
    // That size includes the strings: a longer family or text changes both numbers.
    QCOMPARE(textLayer.GetMaskRecordOffset(), quint64(206));
    QCOMPARE(textLayer.GetContentRecordSize(), quint64(206));
    VNInternalTextHeader textRecord;
    QVERIFY(textRecord.Read(&device));
    VNInternalMaskHeader textMask;
    QVERIFY(textMask.Read(&device));
    QCOMPARE(textMask.GetDataOffset(), quint64(0));
    // The three mask bytes are the last of the file.
    QCOMPARE(device.pos() + 3, qint64(bytes.size()));
}

VARNEX_TEST_MAIN(TestVarnxFile)
#include "tst_varnxfile.moc"
