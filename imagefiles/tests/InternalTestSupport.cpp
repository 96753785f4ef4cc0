/*
 * Builds a document with known content and checks a second document against it. Init has to come
 * first, since it registers the test adjustment that FillDocument looks up and sets up the colour
 * profiles; Release takes these down again. FillDocument derives pixels, masks and paths from
 * small seeds, so two runs give equal content, and CompareDocuments walks both documents in step.
 * The checks are QtTest macros, which on failure only return from the function they stand in, so a
 * caller has to ask whether the test has failed before it goes on.
 */
#include "InternalTestSupport.h"

#include "../../document/tests/TestAdjustment.h"
#include "ImageFilesTestSupport.h"
#include "KLColorSampleModel.h"
#include "KLDocumentFactory.h"
#include "KLDocumentInterface.h"
#include "KLDocumentLockers.h"
#include "KLImageHelper.h"
#include "KLPathsListModel.h"
#include "KLStyleProxy.h"
#include "VNAdjustmentManager.h"
#include "VNCMSManager.h"
#include "VNEXIFElement.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtEndian>
#include <QtGui/QBrush>
#include <QtGui/QFont>
#include <QtGui/QTransform>
#include <QtTest/QtTest>

#include <memory>

namespace
{
// Owns the adjustment, while the manager is handed only a raw pointer. The object therefore has to
// live until Release has unregistered it.
std::unique_ptr<TestAdjustment>& InternalTestAdjustment()
{
    static std::unique_ptr<TestAdjustment> adjustment;
    return adjustment;
}

// One source for both FillDocument and FilledExifBlock, so the list set on the document and the
// expected bytes cannot drift apart.
QList<VNEXIFElement> InternalTestExif()
{
    // ImageDescription-like text and a number.
    return {VNEXIFElement(2, QVariant(QStringLiteral("Varnex test"))), VNEXIFElement(5, QVariant(72))};
}

// Subpath s has 2 + s nodes, the first a start point and the others curve points. With seed 3,
// subpath 2 has four nodes, its first centre at (31.5, 15.5), and is paired with (3 + 2) % 5 = 0.
KLPath InternalTestPath(int seed, int subpaths)
{
    KLPath path;
    for (int s = 0; s < subpaths; ++s)
    {
        KLPathNodes nodes;
        for (int n = 0; n < 2 + s; ++n)
        {
            // The coordinates are multiples of a quarter, which floating point holds without
            // rounding, so paths can be compared for equality.
            const QPointF centre(seed * 10.5 + n * 3.25, s * 7.75 - n);
            nodes.append(KLPathElement(centre, centre + QPointF(-1.5, 0.5), centre + QPointF(2.0, -0.25),
                                       n == 0 ? KLPathElement::StartPoint : KLPathElement::CurvePoint, (n + s) % 2 == 1));
        }
        path.append(qMakePair(nodes, (seed + s) % 5));
    }
    return path;
}

// The mask has to exist before its flags and offset are set. If CreateMask fails, only this helper
// returns early; FillDocument carries on with its next step.
void InternalTestMask(KLDocumentInterface* document, uint index, bool type, bool enabled, bool linked,
                      const QPoint& offset, int seed)
{
    QVERIFY(document->CreateMask(index, InternalTest::MaskPattern(70, 50, seed), type));
    document->SetMaskEnabled(index, enabled);
    document->SetMaskLinked(index, linked);
    document->SetMaskOffset(index, offset);
}
} // namespace

namespace InternalTest
{
void Init(const QString& profilesFolder)
{
    ImageFilesTest::InitEnvironment();
    VNAdjustmentManager::InitInstance();
    InternalTestAdjustment().reset(new TestAdjustment());
    // The manager must exist before this call and the adjustment must stay alive after it.
    VNAdjustmentManager::GetInstance()->Register(InternalTestAdjustment().get());
    QDir().mkpath(profilesFolder);
    QFile working(profilesFolder + QStringLiteral("/a.icc"));
    working.open(QIODevice::WriteOnly);
    working.write(WorkingProfile());
    // Closing writes out what is still buffered, so both profiles are complete on disk before the
    // profile manager is given the folder.
    working.close();
    QFile other(profilesFolder + QStringLiteral("/b.icc"));
    other.open(QIODevice::WriteOnly);
    other.write(OtherProfile());
    other.close();
    VNCMSManager::InitInstance(profilesFolder);
    // The working profile is picked by index, not by name; its file a.icc sorts before b.icc.
    VNCMSManager::GetInstance()->SetWorkingRGBIndex(0);
}

void Release()
{
    ImageFilesTest::ReleaseEnvironment();
    VNCMSManager::ReleaseInstance();
    // Unregistered before the object is destroyed and while the manager still exists, so the
    // manager is not left with a dangling pointer.
    VNAdjustmentManager::GetInstance()->Unregister(AdjustmentID());
    InternalTestAdjustment().reset();
    VNAdjustmentManager::ReleaseInstance();
}

QByteArray WorkingProfile()
{
    // Built on the first call and kept, so later calls return the same bytes.
    static const QByteArray bytes = ImageFilesTest::RGBProfile("Test working RGB", 2.2);
    return bytes;
}

QByteArray OtherProfile()
{
    static const QByteArray bytes = ImageFilesTest::RGBProfile("Test other RGB", 1.6, 0.61);
    return bytes;
}

Image Pattern(int width, int height, int seed, bool withAlpha)
{
    Image image{unsigned(width), unsigned(height)};
    // One buffer serves the whole image, because each pass overwrites all four bytes of each pixel
    // before SetRow is called.
    std::vector<uchar> row(size_t(width) * 4);
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            uchar* p = &row[size_t(x) * 4];
            // Each channel mixes x, y and the seed with its own factors and wraps at 256, so
            // swapped channels or shifted rows show up. For x 10, y 2 and seed 1 the bytes are 87,
            // 105, 103 and, with alpha, 345 & 0xFF = 89.
            p[0] = uchar((x * 7 + y * 3 + seed * 11) & 0xFF);
            p[1] = uchar((x * 5 + y * 13 + seed * 29) & 0xFF);
            p[2] = uchar((x * x + y + seed) & 0xFF);
            p[3] = withAlpha ? uchar((x * 31 + y * 17 + seed) & 0xFF) : 255;
        }
        image.SetRow(unsigned(y), 0, row.data(), unsigned(width) * 4);
    }
    return image;
}

Image MaskPattern(int width, int height, int seed)
{
    Image image{unsigned(width), unsigned(height)};
    std::vector<uchar> row(size_t(width) * 4);
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            // Wraps at 256 as well: x 20, y 4 and seed 8 give 180 + 20 + 296 = 496, stored as 240.
            const uchar v = uchar((x * 9 + y * 5 + seed * 37) & 0xFF);
            uchar* p = &row[size_t(x) * 4];
            p[0] = p[1] = p[2] = v;
            p[3] = 255;
        }
        image.SetRow(unsigned(y), 0, row.data(), unsigned(width) * 4);
    }
    return image;
}

QImage ToQImage(const Image& image)
{
    return ImageFilesTest::ToQImage(image);
}

// Pair each call with ReleaseDocument, which hands the document back to the same factory.
KLDocumentInterface* NewDocument()
{
    return KLDocumentFactory::Instance()->Create(KLDocumentInterface::FormatRGBA32i);
}

void ReleaseDocument(KLDocumentInterface* document)
{
    // Null is accepted, so cleanup code can run even when no document was made.
    if (document)
        KLDocumentFactory::Instance()->Release(document);
}

QString AdjustmentID()
{
    // FillDocument finds the registered adjustment by this text and Release unregisters it by the
    // same text, so it has to agree with the ID TestAdjustment goes by.
    return QStringLiteral("{5e1f7c9a-0d0c-4d51-9a1e-6c1b0d2f3a41}");
}

QByteArray AdjustmentParameters()
{
    return QByteArray("level=7;mode=\x01\x02", 14);
}

void RenderTexts(KLDocumentInterface* document)
{
    // Starts at 1, the index FillDocument gives its first added layer; layer 0 is not touched.
    for (uint index = 1; index < document->GetLayersCount(); ++index)
    {
        if (document->GetLayerType(index) != KLDocumentInterface::TextLayer)
            continue;
        // Each text layer gets a fresh helper, set up from that layer and its own render mode. The
        // transform that drawImage returns is not used.
        KLImageHelper helper;
        helper.InitHelper(document, index);
        helper.SetRenderMode(document->GetTextLayerRenderMode(index));
        QTransform result;
        helper.drawImage(document, index, QTransform(), result, false, false);
    }
}

// Several layers test borders on purpose. Raster two is 131 x 129 pixels, slightly more than one
// 128 x 128 tile each way, and so needs four tiles. Indexes are fixed numbers, so the layers have
// to be added in this order; inserting one in between would shift the later settings to the wrong
// layer.
void FillDocument(KLDocumentInterface* document, const QByteArray& icc)
{
    document->SetSize(QSize(300, 130));
    // 1: masked (type false, enabled, linked) at a negative, unaligned offset.
    QVERIFY(document->AddLayer(QStringLiteral("Raster one"), Pattern(150, 90, 1, true), QPoint(-37, -5), 0, 1.0, 1));
    InternalTestMask(document, 1, false, true, true, QPoint(-11, 3), 1);
    // 2: type true, enabled, not linked.
    QVERIFY(document->AddLayer(QStringLiteral("Raster two"), Pattern(131, 129, 2, false), QPoint(41, 13), 0, 1.0, 2));
    InternalTestMask(document, 2, true, true, false, QPoint(50, -7), 2);
    // 3: type true, disabled, linked.
    QVERIFY(document->AddLayer(QStringLiteral("Raster three"), Pattern(64, 40, 3, true), QPoint(-130, 77), 0, 1.0, 3));
    // This layer spans x from -130 to -67, wholly left of the document. Its pixels are still
    // compared, so a writer that crops to the document size is noticed.
    InternalTestMask(document, 3, true, false, true, QPoint(-129, 70), 3);
    // 4: type false, disabled, not linked; hidden, half opaque, blend 90, locked.
    QVERIFY(document->AddLayer(QStringLiteral("Hidden"), Pattern(33, 17, 4, true), QPoint(3, 250), 0, 1.0, 4));
    InternalTestMask(document, 4, false, false, false, QPoint(1, 1), 4);
    document->SetOpacity(4, 0.5);
    document->SetBlendingMode(4, 90);
    document->SetVisible(4, false);
    document->SetLockFlags(4, 5);
    // 5: a masked italic underlined warped text layer.
    QVERIFY(document->CreateTextLayer(QStringLiteral("Text"), 5));
    document->SetLayerOffset(5, QPoint(12, 20));
    QFont font(QStringLiteral("DejaVu Sans"), 18, QFont::Bold, true);
    font.setUnderline(true);
    document->SetLayerFont(5, font);
    document->SetLayerBrush(5, QBrush(QColor(200, 40, 90)));
    // The accented letters lie outside ASCII, so text narrowed to ASCII on the way would fail the
    // comparison.
    document->SetLayerText(5, QStringLiteral("Varnex \u00e9t\u00e9"));
    document->SetTextLayerStyle(5, 3);
    document->SetTextLayerOrientation(5, true);
    // The bend and distortion values are sums of powers of two, so they survive a trip through
    // float or double unchanged.
    document->SetTextLayerBend(5, 0.25);
    document->SetTextLayerHDistortion(5, -0.125);
    document->SetTextLayerVDistortion(5, 0.5);
    document->SetTextLayerRenderMode(5, 2);
    QMatrix4x4 matrix;
    matrix.rotate(10.0f, 0.0f, 0.0f, 1.0f);
    document->SetTextLayerTransformation(5, matrix);
    document->SetTextLayerOffset(5, QPoint(4, 6));
    // Has to follow the last text setting, so that the rendered image reflects them all;
    // CompareDocuments checks that image as well as the settings.
    RenderTexts(document);
    InternalTestMask(document, 5, false, true, true, QPoint(10, 18), 5);
    // 6 and 7: adjustment layers with and without parameters; 6 masked.
    VNAdjustment* adjustment = VNAdjustmentManager::GetInstance()->GetAdjustment(AdjustmentID());
    // Null here means that Init did not register the adjustment under this ID.
    QVERIFY(adjustment);
    QVERIFY(document->CreateAdjustmentLayer(QStringLiteral("Adjusted"), 6, adjustment));
    // Parameters are kept in the adjustment under a session ID that belongs to the layer, not in
    // the document itself. That lets one adjustment object serve layers 6 and 7 with different
    // data.
    QString session;
    QVERIFY(document->GetAdjustmentUID(6, session));
    QVERIFY(adjustment->SetSessionData(session, AdjustmentParameters()));
    InternalTestMask(document, 6, true, true, false, QPoint(0, 0), 6);
    QVERIFY(document->CreateAdjustmentLayer(QStringLiteral("Plain adjustment"), 7, adjustment));
    // The selection at (-3, 7).
    {
        // The write lock covers just the replacement of the mask; the inner block ends it before
        // EndEditSelection is called.
        KLDocumentSelectionLockerForWrite locker(document);
        document->BeginEditSelection() = MaskPattern(90, 60, 8);
    }
    document->EndEditSelection();
    document->MoveToSelection(QPoint(-3, 7));
    // Two channels.
    QVERIFY(document->AddChannel(QStringLiteral("Alpha 1"), MaskPattern(300, 130, 9)));
    QVERIFY(document->AddChannel(QStringLiteral("Spot \u00fc"), MaskPattern(40, 30, 10)));
    // Channels count from 0, so this moves the second one. At 40 x 30 pixels it is smaller than
    // the document and starts 4 pixels left of it.
    document->SetChannelOffset(1, QPoint(-4, 9));
    // Three paths.
    KLPathsListModel* paths = document->GetPathListModel();
    QVERIFY(paths);
    // Seed and number of subpaths grow together: the third path has three subpaths with 2, 3 and 4
    // nodes.
    for (int p = 0; p < 3; ++p)
        paths->InsertPath(p, InternalTestPath(p + 1, p + 1), QStringLiteral("Path %1").arg(p + 1));
    // Samples of formats 0 to 2.
    KLColorSampleModel* samples = document->GetColorSamples();
    QVERIFY(samples);
    for (int s = 0; s < 3; ++s)
    {
        // Point, radius and format differ for each sample, so a mixed-up order is noticed: sample
        // 2 lies at (45, 7) with radius 5.
        samples->InsertPoint(s, QPoint(5 + s * 20, 9 - s), QColor());
        QVERIFY(samples->SetSampleRadius(s, s * 2 + 1));
        QVERIFY(samples->SetDisplayFormat(s, KLColorSampleModel::SampleFormat(s)));
    }
    // The style, switched on, with an effect.
    KLStyleProxy* style = document->GetStyleProxy();
    QVERIFY(style);
    // The effect reuses the test adjustment's ID instead of needing a second registered one.
    QVERIFY(style->AddEffect(AdjustmentID(), QByteArray("effect"), true));
    style->SetStyleName(QStringLiteral("Test style"));
    style->SetStyleUID(QStringLiteral("{11111111-2222-3333-4444-555555555555}"));
    document->EnableStyle(true);
    VNCMSProfile profile;
    profile.FromByteArray(icc);
    document->SetICCProfile(profile);
    document->SetExif(InternalTestExif());
}

QByteArray FilledExifBlock()
{
    QByteArray block;
    for (const VNEXIFElement& element : InternalTestExif())
    {
        uchar tag[2];
        // Each entry is a two-byte tag, low byte first on any machine, followed directly by the
        // raw value. A tag of 0x010E would become the bytes 0E 01.
        qToLittleEndian<quint16>(VNEXIFElement::GetTag(element.GetType()), tag);
        block.append(reinterpret_cast<const char*>(tag), 2);
        block.append(element.ToRawDataValue());
    }
    return block;
}

// Stops at the first difference. Counts are compared before each loop, so an index taken from the
// expected document is also valid in the actual one. The EXIF list is not compared here.
void CompareDocuments(KLDocumentInterface* expected, KLDocumentInterface* actual)
{
    QVERIFY(expected && actual);
    QCOMPARE(actual->GetSize(), expected->GetSize());
    QCOMPARE(actual->GetLayersCount(), expected->GetLayersCount());
    for (uint index = 1; index < expected->GetLayersCount(); ++index)
    {
        // Names the layer in the failure message of checks that print no values of their own.
        const QByteArray at = QByteArray::number(index);
        QVERIFY2(actual->GetLayerType(index) == expected->GetLayerType(index), at);
        QCOMPARE(actual->GetLayerName(index), expected->GetLayerName(index));
        // Opacities are applied on the document's parameter thread: the one
        // asked for is there at once, the applied one follows.
        QCOMPARE(actual->GetRequestedOpacity(index), expected->GetRequestedOpacity(index));
        // Retries while events are processed, until the value arrives or the time runs out. It is
        // measured against the requested opacity, because the expected document's applied one may
        // lag behind too.
        QTRY_COMPARE(actual->GetOpacity(index), expected->GetRequestedOpacity(index));
        QCOMPARE(actual->GetBlendingMode(index), expected->GetBlendingMode(index));
        QCOMPARE(actual->GetLockFlags(index), expected->GetLockFlags(index));
        QCOMPARE(actual->GetVisible(index), expected->GetVisible(index));
        QCOMPARE(actual->GetLayerOffset(index), expected->GetLayerOffset(index));
        // Through a pointer to const only the const getters can be called, so the comparison asks
        // for read access alone.
        const Image* expectedImage = static_cast<const KLDocumentInterface*>(expected)->GetLayerImage(index);
        const Image* actualImage = static_cast<const KLDocumentInterface*>(actual)->GetLayerImage(index);
        // An adjustment layer is not required to have an image, so its pointers are neither tested
        // nor followed.
        if (expected->GetLayerType(index) != KLDocumentInterface::AdjustmentLayer)
        {
            QVERIFY2(expectedImage && actualImage, at);
            QVERIFY2(ToQImage(*actualImage) == ToQImage(*expectedImage), at);
        }
        QCOMPARE(actual->HasMask(index), expected->HasMask(index));
        if (expected->HasMask(index))
        {
            // The two start out different, so if GetMaskType fills in neither, the comparison
            // fails instead of passing by accident.
            bool expectedType = false, actualType = true;
            expected->GetMaskType(index, expectedType);
            actual->GetMaskType(index, actualType);
            QCOMPARE(actualType, expectedType);
            QCOMPARE(actual->GetMaskEnabled(index), expected->GetMaskEnabled(index));
            QCOMPARE(actual->GetMaskLinked(index), expected->GetMaskLinked(index));
            QCOMPARE(actual->GetMaskOffset(index), expected->GetMaskOffset(index));
            QVERIFY2(ToQImage(*static_cast<const KLDocumentInterface*>(actual)->GetMaskImage(index)) ==
                         ToQImage(*static_cast<const KLDocumentInterface*>(expected)->GetMaskImage(index)),
                     at);
        }
        if (expected->GetLayerType(index) == KLDocumentInterface::TextLayer)
        {
            QCOMPARE(actual->GetLayerText(index), expected->GetLayerText(index));
            // Fonts are compared by the properties FillDocument sets, not as whole objects, so
            // differences in other font attributes do not matter.
            QCOMPARE(actual->GetLayerFont(index).family(), expected->GetLayerFont(index).family());
            QCOMPARE(actual->GetLayerFont(index).style(), expected->GetLayerFont(index).style());
            QCOMPARE(actual->GetLayerFont(index).underline(), expected->GetLayerFont(index).underline());
            QCOMPARE(actual->GetLayerFont(index).weight(), expected->GetLayerFont(index).weight());
            QCOMPARE(actual->GetLayerFont(index).pointSize(), expected->GetLayerFont(index).pointSize());
            QCOMPARE(actual->GetLayerBrush(index).color(), expected->GetLayerBrush(index).color());
            QCOMPARE(actual->GetTextLayerRenderMode(index), expected->GetTextLayerRenderMode(index));
            QCOMPARE(actual->GetTextLayerStyle(index), expected->GetTextLayerStyle(index));
            QCOMPARE(actual->GetTextLayerOrientation(index), expected->GetTextLayerOrientation(index));
            QCOMPARE(actual->GetTextLayerBend(index), expected->GetTextLayerBend(index));
            QCOMPARE(actual->GetTextLayerHDistortion(index), expected->GetTextLayerHDistortion(index));
            QCOMPARE(actual->GetTextLayerVDistortion(index), expected->GetTextLayerVDistortion(index));
            QCOMPARE(actual->GetTextLayerTransformation(index), expected->GetTextLayerTransformation(index));
            QCOMPARE(actual->GetTextLayerOffset(index), expected->GetTextLayerOffset(index));
        }
        if (expected->GetLayerType(index) == KLDocumentInterface::AdjustmentLayer)
        {
            VNAdjustment* expectedAdjustment = nullptr;
            VNAdjustment* actualAdjustment = nullptr;
            QString expectedSession, actualSession;
            QVERIFY(static_cast<const KLDocumentInterface*>(expected)->GetAdjustment(index, expectedAdjustment));
            QVERIFY(static_cast<const KLDocumentInterface*>(actual)->GetAdjustment(index, actualAdjustment));
            QCOMPARE(actualAdjustment->GetAdjustmentUID(), expectedAdjustment->GetAdjustmentUID());
            QVERIFY(expected->GetAdjustmentUID(index, expectedSession));
            QVERIFY(actual->GetAdjustmentUID(index, actualSession));
            // Each document has its own session ID, so the IDs are used only to fetch the
            // parameters, and the parameters are what must match.
            QCOMPARE(actualAdjustment->GetSessionData(actualSession),
                     expectedAdjustment->GetSessionData(expectedSession));
        }
    }
    QCOMPARE(actual->HasSelection(), expected->HasSelection());
    QCOMPARE(actual->GetSelectionGeometry(), expected->GetSelectionGeometry());
    QVERIFY(ToQImage(actual->GetSelectionMask()) == ToQImage(expected->GetSelectionMask()));
    QCOMPARE(actual->GetChannelsCount(), expected->GetChannelsCount());
    for (int channel = 0; channel < expected->GetChannelsCount(); ++channel)
    {
        QCOMPARE(actual->GetChannelName(uint(channel)), expected->GetChannelName(uint(channel)));
        QCOMPARE(actual->GetChannelRect(uint(channel)), expected->GetChannelRect(uint(channel)));
        QVERIFY(ToQImage(*static_cast<const KLDocumentInterface*>(actual)->GetChannelImage(uint(channel))) ==
                ToQImage(*static_cast<const KLDocumentInterface*>(expected)->GetChannelImage(uint(channel))));
    }
    KLPathsListModel* expectedPaths = expected->GetPathListModel();
    KLPathsListModel* actualPaths = actual->GetPathListModel();
    QCOMPARE(actualPaths->rowCount(QModelIndex()), expectedPaths->rowCount(QModelIndex()));
    for (int row = 0; row < expectedPaths->rowCount(QModelIndex()); ++row)
    {
        QCOMPARE(actualPaths->GetPathName(row), expectedPaths->GetPathName(row));
        QVERIFY(actualPaths->GetPath(row) == expectedPaths->GetPath(row));
    }
    KLColorSampleModel* expectedSamples = expected->GetColorSamples();
    KLColorSampleModel* actualSamples = actual->GetColorSamples();
    QCOMPARE(actualSamples->rowCount(QModelIndex()), expectedSamples->rowCount(QModelIndex()));
    for (int row = 0; row < expectedSamples->rowCount(QModelIndex()); ++row)
    {
        QCOMPARE(actualSamples->GetPoint(row), expectedSamples->GetPoint(row));
        QCOMPARE(actualSamples->GetSampleRadius(row), expectedSamples->GetSampleRadius(row));
        QCOMPARE(actualSamples->GetDisplayFormat(row), expectedSamples->GetDisplayFormat(row));
    }
    QCOMPARE(actual->GetStyleState(), expected->GetStyleState());
    KLStyleProxy* expectedStyle = expected->GetStyleProxy();
    KLStyleProxy* actualStyle = actual->GetStyleProxy();
    QCOMPARE(actualStyle->GetStyleName(), expectedStyle->GetStyleName());
    QCOMPARE(actualStyle->GetStyleUID(), expectedStyle->GetStyleUID());
    QCOMPARE(actualStyle->rowCount(), expectedStyle->rowCount());
    for (int row = 0; row < expectedStyle->rowCount(); ++row)
    {
        // A model index is valid only for the model that made it, so each style needs its own.
        const QModelIndex e = expectedStyle->index(row, 0), a = actualStyle->index(row, 0);
        QCOMPARE(actualStyle->GetEffectUID(a), expectedStyle->GetEffectUID(e));
        QCOMPARE(actualStyle->IsEnabled(a), expectedStyle->IsEnabled(e));
    }
    QVERIFY(actual->GetICCProfile() == expected->GetICCProfile());
}
} // namespace InternalTest
