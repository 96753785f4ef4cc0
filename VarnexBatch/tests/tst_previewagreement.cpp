// The batch preview at scale 1 draws what the server writes: the picture's
// box and the shadow's box within a pixel of the server's output, outside the
// cases where the two differ on purpose (the server's identity shortcut and
// its hard shadow at size 0).

#include "BatchTransformationFixture.h"
#include "KLBatchPreview.h"

#include <QtTest/QtTest>

Q_DECLARE_METATYPE(QMargins)

namespace
{
// The preview of a 40 x 40 opaque red picture of a 40 x 40 file: scale 1
// when the view holds the canvas.
QImage AgreementPreview(const KLBatchOutputSettings::Transformation& t, QSize view)
{
    QSharedPointer<QImage> source(new QImage(40, 40, QImage::Format_ARGB32));
    source->fill(qRgba(255, 0, 0, 255));
    const QSharedPointer<QImage> result = KLBatchPreview::ApplyTransformation(QStringList(), QList<QByteArray>())(
        source, view, QSize(40, 40), t, KLBatchOutputSettings::Crop());
    return result ? *result : QImage();
}

QString AgreementRect(const QRect& rect)
{
    return QStringLiteral("(%1, %2, %3 x %4)").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}
} // namespace

class TestPreviewAgreement : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void boxes_data();
    void boxes();

private:
    BatchServerTest::Registries* m_registries = nullptr;
};

void TestPreviewAgreement::initTestCase()
{
    m_registries = new BatchServerTest::Registries;
}

void TestPreviewAgreement::cleanupTestCase()
{
    delete m_registries;
}

void TestPreviewAgreement::boxes_data()
{
    QTest::addColumn<int>("angle");
    QTest::addColumn<QMargins>("margins");
    QTest::addColumn<bool>("shadow");
    QTest::addColumn<int>("shadowAngle");
    QTest::addColumn<QSize>("custom"); // invalid: the picture's own canvas

    const QSize own;
    QTest::newRow("margins") << 0 << QMargins(5, 5, 5, 5) << false << 0 << own;
    QTest::newRow("uneven margins") << 0 << QMargins(2, 4, 8, 12) << false << 0 << own;
    QTest::newRow("turned 30") << 30 << QMargins(0, 0, 0, 0) << false << 0 << own;
    QTest::newRow("turned -45 in margins") << -45 << QMargins(4, 4, 4, 4) << false << 0 << own;
    QTest::newRow("quarter turn") << 90 << QMargins(3, 6, 9, 12) << false << 0 << own;
    QTest::newRow("custom canvas") << 0 << QMargins(5, 5, 5, 5) << false << 0 << QSize(60, 50);
    QTest::newRow("shadow left") << 0 << QMargins(10, 10, 10, 10) << true << 0 << own;
    QTest::newRow("shadow below") << 0 << QMargins(10, 10, 10, 10) << true << 90 << own;
    QTest::newRow("shadow at 135, turned") << 20 << QMargins(8, 8, 8, 8) << true << 135 << own;
    QTest::newRow("shadow on a custom canvas") << 0 << QMargins(5, 5, 5, 5) << true << 270 << QSize(60, 50);
}

void TestPreviewAgreement::boxes()
{
    QFETCH(int, angle);
    QFETCH(QMargins, margins);
    QFETCH(bool, shadow);
    QFETCH(int, shadowAngle);
    QFETCH(QSize, custom);

    KLBatchOutputSettings::Transformation t;
    t.state = true;
    t.angle = angle;
    t.margins = margins;
    t.backgroundOpacity = 0.0;
    t.backgroundCustomOutput = custom.isValid();
    if (custom.isValid())
    {
        t.backgroundCustomWidth = custom.width();
        t.backgroundCustomHeight = custom.height();
    }
    // For the shadow's box the picture is drawn fully transparent, so that
    // the output shows the shadow alone.
    t.shadowEnabled = shadow;
    t.shadowSize = 2;
    t.shadowDistance = 6;
    t.shadowAngle = shadowAngle;
    t.shadowOpacity = 1.0;
    t.opacity = shadow ? 0.0 : 1.0;

    const QImage server = BatchServerTest::ProcessFileTransformed(t);
    const QImage preview = AgreementPreview(t, custom.isValid() ? custom : QSize(400, 300));
    QVERIFY(!server.isNull());
    QCOMPARE(preview.size(), server.size());
    const QRect serverBox = BatchServerTest::ProcessFileAlphaBox(server);
    const QRect previewBox = BatchServerTest::ProcessFileAlphaBox(preview);
    QVERIFY(!serverBox.isEmpty());
    QVERIFY2(BatchServerTest::ProcessFileNear(previewBox, serverBox),
             qPrintable(AgreementRect(previewBox) + QStringLiteral(" against ") + AgreementRect(serverBox)));
}

VARNEX_TEST_MAIN(TestPreviewAgreement)
#include "tst_previewagreement.moc"
