// One file task: its error codes and actions, the steps between reading and
// writing, and the output transformation on small pictures.

#include "BatchServerTestSupport.h"
#include "BatchTransformationFixture.h"
#include "KLBatchMessage.h"
#include "ProcessFile.h"
#include "VNApplication.h"

#include <QtCore/QReadWriteLock>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThreadPool>
#include <QtTest/QtTest>

namespace
{
using BatchServerTest::ProcessFilePolicies;
using BatchServerTest::ProcessFileRun;
using BatchServerTest::ProcessFileTransformed;
using BatchServerTest::ProcessFileAlphaBox;
using BatchServerTest::ProcessFileNear;

// Runs single file tasks on small pictures in a temporary directory and compares the error code,
// the action and the pixels written. Most checks fill a document's output settings and pass it to
// ProcessFileRun(); those of the transformation change a few fields of the plain one made here and
// pass it to ProcessFileTransformed(), whose picture is 40 x 40 and opaque red. The registries are
// made once and shared by the checks. Loaded patterns also outlive the check that loads them, so
// the order of the checks matters there.
KLBatchOutputSettings::Transformation ProcessFilePlainTransformation()
{
    KLBatchOutputSettings::Transformation t;
    t.state = true;
    t.margins = QMargins(0, 0, 0, 0);
    t.shadowEnabled = false;
    // Blue differs from the red picture, so a pixel tells which of the two it came from.
    t.backgroundColor = QColor(0, 0, 255);
    return t;
}

// A picture of several tile rows and columns whose every pixel differs from
// its neighbours: a smooth slope with a dither and a transparent corner.
bool ProcessFileBusyPicture(const QString& path, int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            // The dither runs from 0 to 22, so alpha outside the corner stays between 233 and 255.
            // At (50, 50) it is 1000 % 23 = 11, which gives red 61, green 111, blue 100 and alpha
            // 244.
            const int dither = (x * 7 + y * 13) % 23;
            image.setPixel(x, y, qRgba((x + dither) % 256, (y * 2 + dither) % 256, (x + y) % 256,
                                       x < 40 && y < 40 ? 0 : 255 - dither));
        }
    }
    // QImage does not create folders: the one in the path must exist, or the result is false.
    return image.save(path, "PNG");
}
} // namespace

class TestProcessFile : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void codes_data();
    void codes();
    void withoutDocument();
    void cancelledFileIsNotWritten();
    void outputOutsideTheFolderFails();
    void cropPlacesThePicture();
    void pictureTooLargeToHold();
    void resizeToMaximum();
    void identityShortcut_data();
    void identityShortcut();
    void canvas_data();
    void canvas();
    void style_data();
    void style();
    void lastPhaseGoesOnTheCanvas();
    void patternAndPictureBackgrounds();
    void hardShadowBelowThePicture();
    void softShadowSpreads();
    void samePixelsOnOneThread_data();
    void samePixelsOnOneThread();

private:
    // Lives from initTestCase() to cleanupTestCase(); style() also asks it how many sessions are
    // still open.
    BatchServerTest::Registries* m_registries = nullptr;
};

void TestProcessFile::initTestCase()
{
    m_registries = new BatchServerTest::Registries;
}

void TestProcessFile::cleanupTestCase()
{
    delete m_registries;
}

// Each row is one file task with its policies and the expected outcome. Action 0 goes with a
// written file, 1 with skipping the file, and 2 with both stop and ask, so the action alone does
// not tell these two apart.
void TestProcessFile::codes_data()
{
    QTest::addColumn<QString>("inputName");
    QTest::addColumn<QByteArray>("content"); // "png" for a picture
    QTest::addColumn<QString>("format");
    // In this table 0 means skip, 1 stop and 2 ask, but naming has its own scale: 0 overwrites, 1
    // skips, 2 stops and 3 asks.
    QTest::addColumn<QList<int>>("policies"); // input, output, processing, naming, write-to-format
    QTest::addColumn<bool>("existing");
    QTest::addColumn<double>("exactWidth"); // 0: keep the size
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("written"); // the output's name, empty when none is written

    // Ask in all five places; the rows that need another policy spell out the whole list.
    const QList<int> ask{2, 2, 2, 3, 2};
    const QByteArray png("png");
    // "Original", in any letter case, takes the format from the input's suffix.
    QTest::newRow("original format") << "a.png" << png << "Original" << ask << false << 0.0 << 0 << 0 << "a.png";
    QTest::newRow("original in any case") << "a.png" << png << "oRIGINAL" << ask << false << 0.0 << 0 << 0 << "a.png";
    // The output's suffix repeats the format as it was spelled, while the picture in it is still a
    // PNG.
    QTest::newRow("format keeps its case") << "a.png" << png << "PNG" << ask << false << 0.0 << 0 << 0 << "a.PNG";
    // The input is refused for its suffix, with code 1, before reading can fail with code 2.
    QTest::newRow("unknown input, skip") << "a.xyz" << png << "Original" << QList<int>{0, 2, 2, 3, 2} << false << 0.0
                                         << 1 << 1 << "";
    QTest::newRow("unknown input, ask") << "a.xyz" << png << "Original" << ask << false << 0.0 << 1 << 2 << "";
    QTest::newRow("corrupt input, stop") << "a.png" << QByteArray("not a picture") << "png"
                                         << QList<int>{1, 2, 2, 3, 2} << false << 0.0 << 2 << 2 << "";
    // An empty file is a read failure like a damaged one; the input policy turns action 2 into 1.
    QTest::newRow("corrupt input, skip") << "a.png" << QByteArray("") << "png" << QList<int>{0, 2, 2, 3, 2} << false
                                         << 0.0 << 2 << 1 << "";
    // An exception from the reader ends as the same code 2 and does not leave the task.
    QTest::newRow("reader throws") << "throw-here.png" << png << "png" << ask << false << 0.0 << 2 << 2 << "";
    // A missing writer is code 3, and the last policy of the list decides the action.
    QTest::newRow("no writer, skip") << "a.png" << png << "bmp" << QList<int>{2, 2, 2, 3, 0} << false << 0.0 << 3 << 1
                                     << "";
    QTest::newRow("no writer, ask") << "a.png" << png << "BMP" << ask << false << 0.0 << 3 << 2 << "";
    QTest::newRow("existing, overwrite") << "a.png" << png << "png" << QList<int>{2, 2, 2, 0, 2} << true << 0.0 << 0
                                         << 0 << "a.png";
    // A file kept because it exists is reported as code 11 even when the policy is to skip it.
    QTest::newRow("existing, skip") << "a.png" << png << "png" << QList<int>{2, 2, 2, 1, 2} << true << 0.0 << 11 << 1
                                    << "";
    QTest::newRow("existing, stop") << "a.png" << png << "png" << QList<int>{2, 2, 2, 2, 2} << true << 0.0 << 11 << 2
                                    << "";
    QTest::newRow("existing, ask") << "a.png" << png << "png" << ask << true << 0.0 << 11 << 2 << "";
    QTest::newRow("too large, ask") << "a.png" << png << "png" << ask << false << 10001.0 << 10 << 2 << "";
    // The processing policy decides for a size that is too large; 1e12 does not fit an int and
    // must still be caught.
    QTest::newRow("too large, skip") << "a.png" << png << "png" << QList<int>{2, 2, 0, 3, 2} << false << 1e12 << 10
                                     << 1 << "";
}

void TestProcessFile::codes()
{
    QFETCH(QString, inputName);
    QFETCH(QByteArray, content);
    QFETCH(QString, format);
    QFETCH(QList<int>, policies);
    QFETCH(bool, existing);
    QFETCH(double, exactWidth);
    QFETCH(int, code);
    QFETCH(int, action);
    QFETCH(QString, written);

    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("in/") + inputName);
    const QString out = dir.filePath(QStringLiteral("out"));
    // The content "png" is a marker, not the bytes: it asks for a real 6 x 4 green picture.
    QVERIFY(content == "png" ? BatchServerTest::WritePicture(input, 6, 4, qRgba(0, 255, 0, 255))
                             : BatchServerTest::WriteBytes(input, content));
    QVERIFY(QDir().mkpath(out));
    // The rows with an existing file write to format png, so this is the very name the task will
    // build.
    const QString existingPath = out + QLatin1Char('/') + QFileInfo(inputName).completeBaseName() + QStringLiteral(".png");
    if (existing)
        QVERIFY(BatchServerTest::WritePicture(existingPath, 2, 2, qRgba(1, 2, 3, 255)));

    KLBatchDocument document(nullptr);
    KLBatchOutputSettings* settings = document.GetOutputSettings();
    BatchServerTest::PlainOutput(settings, out);
    settings->SetFormat(format, QByteArray());
    // With 0 the settings stay as PlainOutput() left them, and the picture keeps its size.
    if (exactWidth > 0)
    {
        settings->SetRestriction(KLBatchOutputSettings::RestrictionExactly);
        settings->SetSide(KLBatchOutputSettings::SideHorizontal);
        settings->SetUnit(KLBatchOutputSettings::UnitPixels);
        settings->SetSize(exactWidth);
    }
    // The list's order must match the order of the fields in ProcessFilePolicies.
    ProcessFilePolicies p{policies.at(0), policies.at(1), policies.at(2), policies.at(3), policies.at(4)};
    const SaveResult result = ProcessFileRun(&document, input, out, p);
    QCOMPARE(result.errorCode, code);
    QCOMPARE(result.action, action);
    // The input and the folder are filled in on failure too, so that a report can name the file.
    QCOMPARE(result.inputPath, input);
    QCOMPARE(result.outputFolder, out);
    if (written.isEmpty())
    {
        QStringList expected;
        if (existing)
            expected << QFileInfo(existingPath).fileName();
        // A refused file leaves nothing behind: the folder holds the old file, if there was one,
        // and no partly written output.
        QCOMPARE(QDir(out).entryList(QDir::Files), expected);
        if (existing)
            QCOMPARE(QImage(existingPath).size(), QSize(2, 2));
        return;
    }
    QCOMPARE(result.output, out + QLatin1Char('/') + written);
    const QImage image(result.output, "PNG");
    QCOMPARE(image.size(), QSize(6, 4));
    QCOMPARE(image.pixel(3, 2), qRgba(0, 255, 0, 255));
}

// A null document is an error result with action 2, not a crash, and the input path is still
// reported.
void TestProcessFile::withoutDocument()
{
    const SaveResult result = ProcessFileRun(nullptr, QStringLiteral("/in/a.png"), QStringLiteral("/out"));
    QCOMPARE(result.errorCode, int(KLBatchMessage::EmptyBatchDocument));
    QCOMPARE(result.action, 2);
    QCOMPARE(result.inputPath, QStringLiteral("/in/a.png"));
}

void TestProcessFile::cancelledFileIsNotWritten()
{
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("a.png"));
    QVERIFY(BatchServerTest::WritePicture(input, 4, 4, qRgba(0, 0, 0, 255)));
    KLBatchDocument document(nullptr);
    BatchServerTest::PlainOutput(document.GetOutputSettings(), dir.filePath(QStringLiteral("out")));
    QDir().mkpath(dir.filePath(QStringLiteral("out")));
    // The last argument cancels the run.
    const SaveResult result =
        ProcessFileRun(&document, input, dir.filePath(QStringLiteral("out")), ProcessFilePolicies(), true);
    // Code 0 does not mean that a file was written: a cancelled task reports no error, and action
    // 2 with an empty output path tells it apart from a success.
    QCOMPARE(result.errorCode, 0);
    QCOMPARE(result.action, 2);
    QVERIFY(result.output.isEmpty());
    QVERIFY(QDir(dir.filePath(QStringLiteral("out"))).entryList(QDir::Files).isEmpty());
}

void TestProcessFile::outputOutsideTheFolderFails()
{
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("a.png"));
    QVERIFY(BatchServerTest::WritePicture(input, 4, 4, qRgba(0, 0, 0, 255)));
    // The folder is nested so that "../escape" would land in "base", still inside the temporary
    // directory.
    const QString out = dir.filePath(QStringLiteral("base/out"));
    QVERIFY(QDir().mkpath(out));
    KLBatchDocument document(nullptr);
    KLBatchOutputSettings* settings = document.GetOutputSettings();
    BatchServerTest::PlainOutput(settings, out);
    settings->SetNamingTemplate(KLBatchOutputSettings::Prefix, KLBatchOutputSettings::CustomText);
    settings->SetCustomTemplate(KLBatchOutputSettings::Prefix, QStringLiteral("../escape"));
    ProcessFilePolicies policies;
    // The output policy is set to skip, so the refused path gives action 1.
    policies.output = 0;
    const SaveResult result = ProcessFileRun(&document, input, out, policies);
    // A name leading out of the folder is reported as a write error, and the check below makes
    // sure that nothing was written there.
    QCOMPARE(result.errorCode, int(KLBatchMessage::WriteOutputFormatError));
    QCOMPARE(result.action, 1);
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("base/escape.png"))));
}

void TestProcessFile::cropPlacesThePicture()
{
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("a.png"));
    QImage picture(100, 50, QImage::Format_ARGB32);
    for (int x = 0; x < 100; ++x)
    {
        for (int y = 0; y < 50; ++y)
            picture.setPixel(x, y, qRgba(x, y, 7, 255));
    }
    QVERIFY(picture.save(input, "PNG"));
    KLBatchDocument document(nullptr);
    BatchServerTest::PlainOutput(document.GetOutputSettings(), dir.filePath(QStringLiteral("out")));
    QDir().mkpath(dir.filePath(QStringLiteral("out")));
    KLBatchOutputSettings::Crop crop;
    crop.enabled = true;
    // The frame is narrower but taller than the picture. Centred, the picture starts at (80 - 100)
    // / 2 = -10 and (60 - 50) / 2 = 5.
    crop.width = 80;
    crop.height = 60;
    document.GetOutputSettings()->SetCropSettings(crop);
    const SaveResult result = ProcessFileRun(&document, input, dir.filePath(QStringLiteral("out")));
    QCOMPARE(result.errorCode, 0);
    const QImage output = QImage(result.output).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(output.size(), QSize(80, 60));
    // Rows 0 to 4 and 55 to 59 lie outside the picture and stay transparent. Output (0, 5) shows
    // input (10, 0), and (79, 54) shows (89, 49).
    QCOMPARE(qAlpha(output.pixel(0, 4)), 0);
    QCOMPARE(output.pixel(0, 5), qRgba(10, 0, 7, 255));
    QCOMPARE(output.pixel(79, 54), qRgba(89, 49, 7, 255));
    QCOMPARE(qAlpha(output.pixel(79, 55)), 0);
}

// A crop frame of more tiles than the store holds: the allocation failure is
// that file's "Image too large.", not the end of the run.
void TestProcessFile::pictureTooLargeToHold()
{
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("a.png"));
    QVERIFY(BatchServerTest::WritePicture(input, 4, 4, qRgba(0, 0, 0, 255)));
    const QString out = dir.filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(out));
    KLBatchDocument document(nullptr);
    BatchServerTest::PlainOutput(document.GetOutputSettings(), out);
    KLBatchOutputSettings::Crop crop;
    crop.enabled = true;
    // 200000 x 200000 is 40 billion pixels.
    crop.width = 200000;
    crop.height = 200000;
    document.GetOutputSettings()->SetCropSettings(crop);
    ProcessFilePolicies policies;
    // With the skip policy the failed allocation becomes action 1, so a run could go on with the
    // next file.
    policies.processing = 0;
    // This has to be set before the run. Qt Test also fails the check if the message does not
    // come, which proves that the exception path was taken.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("Unexpected exception")));
    const SaveResult result = ProcessFileRun(&document, input, out, policies);
    QCOMPARE(result.errorCode, int(KLBatchMessage::ImageTooLarge));
    QCOMPARE(result.action, 1);
    QVERIFY(QDir(out).entryList(QDir::Files).isEmpty());
}

void TestProcessFile::resizeToMaximum()
{
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("a.png"));
    QVERIFY(BatchServerTest::WritePicture(input, 400, 300, qRgba(10, 20, 30, 255)));
    KLBatchDocument document(nullptr);
    KLBatchOutputSettings* settings = document.GetOutputSettings();
    BatchServerTest::PlainOutput(settings, dir.filePath(QStringLiteral("out")));
    QDir().mkpath(dir.filePath(QStringLiteral("out")));
    settings->SetRestriction(KLBatchOutputSettings::RestrictionMaximum);
    settings->SetSide(KLBatchOutputSettings::SideAny);
    settings->SetUnit(KLBatchOutputSettings::UnitPixels);
    // The longer side sets the scale: 100 / 400 = 0.25, so 300 becomes 75.
    settings->SetSize(100);
    const SaveResult result = ProcessFileRun(&document, input, dir.filePath(QStringLiteral("out")));
    QCOMPARE(result.errorCode, 0);
    const QImage output(result.output);
    QCOMPARE(output.size(), QSize(100, 75));
    // A picture of one colour must come through the resampling unchanged.
    QCOMPARE(output.pixel(50, 37), qRgba(10, 20, 30, 255));
}

// Whole turns in either direction count as no turn.
void TestProcessFile::identityShortcut_data()
{
    QTest::addColumn<int>("angle");
    QTest::newRow("angle 0") << 0;
    QTest::newRow("angle 360") << 360;
    QTest::newRow("angle -720") << -720;
}

void TestProcessFile::identityShortcut()
{
    QFETCH(int, angle);
    KLBatchOutputSettings::Transformation t = ProcessFilePlainTransformation();
    t.angle = angle;
    // A shadow and a custom canvas are switched on, yet without margins and with a whole turn the
    // picture comes out as it went in, at its own size.
    t.shadowEnabled = true;
    t.backgroundCustomOutput = true;
    const QImage output = ProcessFileTransformed(t);
    QCOMPARE(output.size(), QSize(40, 40));
    for (int y = 0; y < 40; ++y)
    {
        for (int x = 0; x < 40; ++x)
            QCOMPARE(output.pixel(x, y), qRgba(255, 0, 0, 255));
    }
}

// Background type 0 is a colour, 1 a pattern, 2 a picture. Each row looks at two pixels: one in
// the border, one where the picture is expected.
void TestProcessFile::canvas_data()
{
    QTest::addColumn<int>("margin");
    QTest::addColumn<int>("backgroundType");
    QTest::addColumn<double>("backgroundOpacity");
    QTest::addColumn<QSize>("customCanvas"); // invalid: the picture's size
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("border");
    QTest::addColumn<QRgb>("borderPixel");
    QTest::addColumn<QPoint>("inside");
    QTest::addColumn<QRgb>("insidePixel");

    const QRgb red = qRgba(255, 0, 0, 255);
    const QRgb blue = qRgba(0, 0, 255, 255);
    // The canvas keeps the picture's 40 x 40 and the picture shrinks to the 30 x 30 within the
    // margins, so (1, 1) is background and (20, 20) picture.
    QTest::newRow("colour background") << 5 << 0 << 1.0 << QSize() << QSize(40, 40) << QPoint(1, 1) << blue
                                       << QPoint(20, 20) << red;
    // Margins of 30 + 30 exceed the 40 pixels, so the picture is left out and the background still
    // drawn.
    QTest::newRow("no room: background only") << 30 << 0 << 1.0 << QSize() << QSize(40, 40) << QPoint(1, 1) << blue
                                              << QPoint(20, 20) << blue;
    // 0.5 * 255 = 127.5, rounded to an alpha of 128.
    QTest::newRow("half opaque colour") << 30 << 0 << 0.5 << QSize() << QSize(40, 40) << QPoint(1, 1)
                                        << qRgba(0, 0, 255, 128) << QPoint(20, 20) << qRgba(0, 0, 255, 128);
    QTest::newRow("background opacity 0") << 5 << 0 << 0.0 << QSize() << QSize(40, 40) << QPoint(1, 1) << QRgb(0)
                                          << QPoint(20, 20) << red;
    // A pattern index outside the list, or in the next row a picture file that does not exist,
    // means no background; the file is still written.
    QTest::newRow("pattern beyond the list") << 5 << 1 << 1.0 << QSize() << QSize(40, 40) << QPoint(1, 1) << QRgb(0)
                                             << QPoint(20, 20) << red;
    QTest::newRow("missing picture background") << 5 << 2 << 1.0 << QSize() << QSize(40, 40) << QPoint(1, 1)
                                                << QRgb(0) << QPoint(20, 20) << red;
    // The picture is laid out for its own 40 x 40 and then cut, not fitted to the small canvas:
    // with margins of 5 a height of 10 would leave no room, yet (10, 7) is red.
    QTest::newRow("custom canvas cuts at the top left") << 5 << 0 << 1.0 << QSize(20, 10) << QSize(20, 10)
                                                        << QPoint(2, 2) << blue << QPoint(10, 7) << red;
    // The part of the canvas beyond 40 x 40 is filled with the background.
    QTest::newRow("larger custom canvas shows background") << 5 << 0 << 1.0 << QSize(60, 50) << QSize(60, 50)
                                                           << QPoint(50, 45) << blue << QPoint(20, 20) << red;
}

void TestProcessFile::canvas()
{
    QFETCH(int, margin);
    QFETCH(int, backgroundType);
    QFETCH(double, backgroundOpacity);
    QFETCH(QSize, customCanvas);
    QFETCH(QSize, size);
    QFETCH(QPoint, border);
    QFETCH(QRgb, borderPixel);
    QFETCH(QPoint, inside);
    QFETCH(QRgb, insidePixel);

    KLBatchOutputSettings::Transformation t = ProcessFilePlainTransformation();
    t.margins = QMargins(margin, margin, margin, margin);
    t.backgroundType = backgroundType;
    t.backgroundOpacity = backgroundOpacity;
    // The index and the path below are set in all rows, but the rows of background types 1 and 2
    // are the ones that test them.
    t.backgroundPattern = 5;
    t.backgroundImage = QStringLiteral("/nonexistent/background.png");
    // An invalid size in the row leaves the custom canvas off.
    t.backgroundCustomOutput = customCanvas.isValid();
    if (customCanvas.isValid())
    {
        t.backgroundCustomWidth = customCanvas.width();
        t.backgroundCustomHeight = customCanvas.height();
    }
    const QImage output = ProcessFileTransformed(t);
    QCOMPARE(output.size(), size);
    QCOMPARE(output.pixel(border), borderPixel);
    QCOMPARE(output.pixel(inside), insidePixel);
}

// Fixture kind 0 inverts, 1 is not for batches, 2 fails and 3 throws. Code 8 stands for an effect
// that cannot be used, 9 for one that went wrong.
void TestProcessFile::style_data()
{
    QTest::addColumn<QList<int>>("effects"); // fixture kinds; -1 an id nobody registered
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("processingPolicy");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("output"); // the failing effect, or "inverted" / "plain" for the written picture

    // An unknown effect has no name to report, so its id is expected as the output text; style()
    // appends the same id for -1, and the two must stay equal.
    const QString unknown = QStringLiteral("{b7c40000-0000-0000-0000-0000000009ff}");
    QTest::newRow("invert") << QList<int>{0} << true << 2 << 0 << 0 << "inverted";
    QTest::newRow("disabled effect passed over") << QList<int>{0} << false << 2 << 0 << 0 << "plain";
    QTest::newRow("unknown id, ask") << QList<int>{-1} << true << 2 << 8 << 2 << unknown;
    // Skipping drops the one effect and not the file: the inversion after it is still applied, and
    // the file counts as written.
    QTest::newRow("unknown id, skip") << QList<int>{-1, 0} << true << 0 << 0 << 0 << "inverted";
    QTest::newRow("not for batches, stop") << QList<int>{1} << true << 1 << 8 << 2 << "Fixture 1";
    QTest::newRow("not for batches, skip") << QList<int>{1} << true << 0 << 0 << 0 << "plain";
    // The first effect succeeded, but its result is not written once the second fails under this
    // policy.
    QTest::newRow("failing, ask") << QList<int>{0, 2} << true << 2 << 9 << 2 << "Fixture 2";
    QTest::newRow("failing, skip") << QList<int>{2, 0} << true << 0 << 0 << 0 << "inverted";
    QTest::newRow("throwing") << QList<int>{3} << true << 2 << 9 << 2 << "";
    // Unlike an effect that reports failure, one that throws costs the whole file even under the
    // skip policy: code 9 with action 1, and no effect name.
    QTest::newRow("throwing, skip") << QList<int>{3} << true << 0 << 9 << 1 << "";
}

void TestProcessFile::style()
{
    QFETCH(QList<int>, effects);
    QFETCH(bool, enabled);
    QFETCH(int, processingPolicy);
    QFETCH(int, code);
    QFETCH(int, action);
    QFETCH(QString, output);

    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("a.png"));
    QVERIFY(BatchServerTest::WritePicture(input, 4, 4, qRgba(255, 0, 0, 255)));
    const QString out = dir.filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(out));
    KLBatchDocument document(nullptr);
    BatchServerTest::PlainOutput(document.GetOutputSettings(), out);
    for (int kind : effects)
    {
        const QString uid = kind < 0 ? QStringLiteral("{b7c40000-0000-0000-0000-0000000009ff}")
                                     : BatchFixtureAdjustment::UIDOf(BatchFixtureAdjustment::Kind(kind));
        // The effects run in the order they are appended, which the rows with two of them rely on.
        document.GetStyle()->AppendEffect(uid, QByteArray("record"), enabled);
    }
    ProcessFilePolicies policies;
    policies.processing = processingPolicy;
    const SaveResult result = ProcessFileRun(&document, input, out, policies);
    QCOMPARE(result.errorCode, code);
    QCOMPARE(result.action, action);
    // Checked before the rows part ways: no session may stay open, also after an effect that
    // failed or threw.
    QCOMPARE(m_registries->OpenSessions(), 0);
    if (code != 0)
    {
        // On failure this field carries the effect's name or id instead of a path.
        QCOMPARE(result.output, output);
        QVERIFY(QDir(out).entryList(QDir::Files).isEmpty());
        return;
    }
    // Red inverted is cyan; alpha is left alone.
    const QRgb expected = output == QLatin1String("inverted") ? qRgba(0, 255, 255, 255) : qRgba(255, 0, 0, 255);
    QCOMPARE(QImage(result.output).pixel(2, 2), expected);
}

// The signature lies on the finished canvas: in its corner, which the
// picture does not reach; the other effects only on the picture.
void TestProcessFile::lastPhaseGoesOnTheCanvas()
{
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("a.png"));
    QVERIFY(BatchServerTest::WritePicture(input, 40, 40, qRgba(255, 0, 0, 255)));
    const QString out = dir.filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(out));
    KLBatchDocument document(nullptr);
    BatchServerTest::PlainOutput(document.GetOutputSettings(), out);
    KLBatchOutputSettings::Transformation t = ProcessFilePlainTransformation();
    // The picture takes columns and rows 10 to 29; the rest of the canvas is transparent.
    t.margins = QMargins(10, 10, 10, 10);
    t.backgroundOpacity = 0.0;
    document.GetOutputSettings()->SetTransformationSettings(t);
    // The signature is appended first on purpose: it must still come last, after the other effect
    // and the canvas.
    document.GetStyle()->AppendEffect(BatchFixtureAdjustment::UIDOf(BatchFixtureAdjustment::Signature), QByteArray(),
                                      true);
    document.GetStyle()->AppendEffect(BatchFixtureAdjustment::UIDOf(BatchFixtureAdjustment::Invert), QByteArray(),
                                      true);
    const SaveResult result = ProcessFileRun(&document, input, out);
    QCOMPARE(result.errorCode, 0);
    const QImage output = QImage(result.output).convertToFormat(QImage::Format_ARGB32);
    // Pure green in the corner also shows that the inversion did not run over the signature, which
    // would have made it magenta.
    QCOMPARE(output.pixel(0, 0), qRgba(0, 255, 0, 255));
    QCOMPARE(qAlpha(output.pixel(5, 5)), 0);
    QCOMPARE(output.pixel(20, 20), qRgba(0, 255, 255, 255));
}

// A pattern tiles the canvas from its top-left corner; a picture is stretched
// to the canvas, proportions not kept.
void TestProcessFile::patternAndPictureBackgrounds()
{
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("texture"))));
    QImage pattern(2, 2, QImage::Format_ARGB32);
    pattern.setPixel(0, 0, qRgba(200, 0, 0, 255));
    pattern.setPixel(1, 0, qRgba(0, 200, 0, 255));
    pattern.setPixel(0, 1, qRgba(0, 0, 200, 255));
    pattern.setPixel(1, 1, qRgba(200, 200, 200, 255));
    QVERIFY(pattern.save(dir.filePath(QStringLiteral("texture/p.png")), "PNG"));
    // The cast holds only while the test's application object is a VNApplication.
    static_cast<VNApplication*>(QCoreApplication::instance())->LoadPatterns(dir.filePath(QStringLiteral("texture")));
    // Expects an empty pattern list before this check; another check that loads patterns earlier
    // would break the count and the index 0 used below.
    QCOMPARE(VNApplication::GetPatternCount(), 1);

    KLBatchOutputSettings::Transformation t = ProcessFilePlainTransformation();
    t.margins = QMargins(5, 5, 5, 5);
    t.backgroundType = 1;
    t.backgroundPattern = 0;
    QImage output = ProcessFileTransformed(t);
    QCOMPARE(output.pixel(0, 0), qRgba(200, 0, 0, 255));
    QCOMPARE(output.pixel(1, 0), qRgba(0, 200, 0, 255));
    // The tile repeats every two pixels: (2, 1) falls on the tile's (0, 1), and (3, 3) on its (1,
    // 1).
    QCOMPARE(output.pixel(2, 1), qRgba(0, 0, 200, 255));
    QCOMPARE(output.pixel(3, 3), qRgba(200, 200, 200, 255));
    QCOMPARE(output.pixel(20, 20), qRgba(255, 0, 0, 255));

    QImage picture(2, 1, QImage::Format_ARGB32);
    picture.setPixel(0, 0, qRgba(0, 0, 255, 255));
    picture.setPixel(1, 0, qRgba(0, 255, 0, 255));
    const QString background = dir.filePath(QStringLiteral("background.png"));
    QVERIFY(picture.save(background, "PNG"));
    t.backgroundType = 2;
    t.backgroundImage = background;
    output = ProcessFileTransformed(t);
    // The stretch may mix the two colours, so the pixels near the left and right edges are tested
    // with limits, not exact values.
    QVERIFY(qBlue(output.pixel(1, 20)) > 200 && qGreen(output.pixel(1, 20)) < 50);
    QVERIFY(qGreen(output.pixel(38, 20)) > 200 && qBlue(output.pixel(38, 20)) < 50);
    // With its 2:1 proportions kept, the picture would be 40 x 20 and leave the corner empty if
    // centred; an opaque corner shows that it fills the height.
    QCOMPARE(qAlpha(output.pixel(1, 1)), 255);
    QCOMPARE(output.pixel(20, 20), qRgba(255, 0, 0, 255));
}

void TestProcessFile::hardShadowBelowThePicture()
{
    KLBatchOutputSettings::Transformation t = ProcessFilePlainTransformation();
    t.margins = QMargins(10, 10, 10, 10);
    t.backgroundOpacity = 0.0;
    t.shadowEnabled = true;
    t.shadowSize = 0;
    t.shadowOpacity = 1.0;
    // 90 degrees moves the shadow straight down. The picture covers rows 10 to 29 and the shadow
    // 15 to 34, so together they span 10 to 34.
    t.shadowAngle = 90;
    t.shadowDistance = 5;
    t.shadowColor = QColor(0, 0, 0);
    const QImage output = ProcessFileTransformed(t);
    QVERIFY(ProcessFileNear(ProcessFileAlphaBox(output), QRect(QPoint(10, 10), QPoint(29, 34))));
    QCOMPARE(output.pixel(20, 20), qRgba(255, 0, 0, 255));
    // Row 32 is below the picture and inside the shadow; row 37 is past both.
    QCOMPARE(output.pixel(20, 32), qRgba(0, 0, 0, 255));
    QCOMPARE(qAlpha(output.pixel(20, 37)), 0);
}

void TestProcessFile::softShadowSpreads()
{
    KLBatchOutputSettings::Transformation t = ProcessFilePlainTransformation();
    t.margins = QMargins(10, 10, 10, 10);
    t.backgroundOpacity = 0.0;
    t.shadowEnabled = true;
    // The smallest blur: the unblurred shadow would end at row 34, and four passes of radius 1
    // carry it to row 38 at most, so row 39 must be empty.
    t.shadowSize = 1;
    t.shadowOpacity = 1.0;
    t.shadowAngle = 90;
    t.shadowDistance = 5;
    t.shadowColor = QColor(0, 0, 255);
    const QImage output = ProcessFileTransformed(t);
    // Beyond the hard edge the blurred silhouette still shows, fading out
    // within four passes of the radius.
    QVERIFY(qAlpha(output.pixel(20, 35)) > 0);
    QVERIFY(qAlpha(output.pixel(20, 35)) < 255);
    QCOMPARE(qAlpha(output.pixel(20, 39)), 0);
    // The blur spreads the alpha alone: a faint pixel keeps the full shadow colour.
    QCOMPARE(qBlue(output.pixel(20, 35)), 255);
    QCOMPARE(output.pixel(20, 20), qRgba(255, 0, 0, 255));
}

// The steps that spread over the pool give the pixels of one thread.
void TestProcessFile::samePixelsOnOneThread_data()
{
    // The number picks a case in samePixelsOnOneThread(); 4 is handled by the default there.
    QTest::addColumn<int>("step");

    QTest::newRow("crop, the picture cut on all sides") << 0;
    QTest::newRow("large shrink, prefiltered") << 1;
    QTest::newRow("turned, soft shadow, colour background") << 2;
    QTest::newRow("margins, blended, pattern background") << 3;
    QTest::newRow("turned onto a stretched picture, custom canvas") << 4;
}

void TestProcessFile::samePixelsOnOneThread()
{
    QFETCH(int, step);

    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("a.png"));
    // Large enough for several rows of tiles, and uneven enough that a misplaced band or a wrong
    // seam changes pixels.
    QVERIFY(ProcessFileBusyPicture(input, 700, 530));
    const QString background = dir.filePath(QStringLiteral("background.png"));
    QVERIFY(ProcessFileBusyPicture(background, 150, 90));
    KLBatchDocument document(nullptr);
    KLBatchOutputSettings* settings = document.GetOutputSettings();
    BatchServerTest::PlainOutput(settings, dir.filePath(QStringLiteral("out")));
    KLBatchOutputSettings::Crop crop;
    KLBatchOutputSettings::Transformation t = ProcessFilePlainTransformation();
    switch (step)
    {
    case 0:
        crop.enabled = true;
        crop.width = 600;
        crop.height = 300;
        crop.alignment = Qt::AlignRight | Qt::AlignVCenter;
        settings->SetCropSettings(crop);
        break;
    case 1:
        settings->SetRestriction(KLBatchOutputSettings::RestrictionMaximum);
        settings->SetSide(KLBatchOutputSettings::SideAny);
        settings->SetUnit(KLBatchOutputSettings::UnitPixels);
        // The longer side shrinks from 700 to 61, so about 11.5 input pixels meet in one output
        // pixel.
        settings->SetSize(61);
        break;
    case 2:
        t.angle = 17;
        t.margins = QMargins(30, 20, 30, 20);
        t.shadowEnabled = true;
        t.shadowSize = 6;
        t.shadowDistance = 9;
        t.shadowAngle = 40;
        t.backgroundOpacity = 0.5;
        break;
    case 3:
    {
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("texture"))));
        QImage pattern(3, 2, QImage::Format_ARGB32);
        // The pattern is partly transparent, so both its own alpha and the background's opacity
        // take part in the result.
        pattern.fill(qRgba(200, 30, 0, 180));
        pattern.setPixel(1, 1, qRgba(0, 200, 90, 255));
        QVERIFY(pattern.save(dir.filePath(QStringLiteral("texture/p.png")), "PNG"));
        // Patterns loaded before stay in the list; this one comes last.
        const int before = VNApplication::GetPatternCount();
        static_cast<VNApplication*>(QCoreApplication::instance())->LoadPatterns(dir.filePath(QStringLiteral("texture")));
        QCOMPARE(VNApplication::GetPatternCount(), before + 1);
        t.backgroundPattern = before;
        // Left, top, right, bottom: the uneven margins leave 547 x 385 of the 700 x 530 canvas for
        // the picture.
        t.margins = QMargins(150, 5, 3, 140);
        t.blending = 12;
        t.opacity = 0.7;
        t.backgroundType = 1;
        t.backgroundOpacity = 0.8;
        t.backgroundPatternOffset = QPoint(3, 5);
        break;
    }
    default:
        t.angle = 200;
        t.margins = QMargins(10, 10, 10, 10);
        t.shadowEnabled = true;
        t.shadowSize = 3;
        t.backgroundType = 2;
        t.backgroundImage = background;
        t.backgroundCustomOutput = true;
        // Wider but lower than the 700 x 530 picture, so the canvas both adds room and cuts.
        t.backgroundCustomWidth = 900;
        t.backgroundCustomHeight = 400;
        break;
    }
    // For steps 0 and 1 this is still the plain transformation, whose angle and margins of 0 leave
    // the picture as it is.
    settings->SetTransformationSettings(t);

    QThreadPool* pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    // The pool is shared by the whole process, and a failing QVERIFY or QCOMPARE returns from here
    // at once; the guard puts the thread count back on that way out too.
    const auto restore = qScopeGuard([pool, threads] { pool->setMaxThreadCount(threads); });
    QImage outputs[2];
    for (int run = 0; run < 2; ++run)
    {
        // One thread alone, then more pool threads than the tile rows of
        // the smaller outputs.
        pool->setMaxThreadCount(run == 0 ? 1 : 8);
        // A folder of its own for each run, so that the second does not meet the first one's file.
        // The path in the settings and the folder passed to the task are kept the same.
        const QString out = dir.filePath(QStringLiteral("out%1").arg(run));
        QVERIFY(QDir().mkpath(out));
        settings->SetPath(out);
        const SaveResult result = ProcessFileRun(&document, input, out);
        QCOMPARE(result.errorCode, 0);
        // One common format, so that the comparison of the two images is one of pixel values.
        outputs[run] = QImage(result.output).convertToFormat(QImage::Format_ARGB32);
        QVERIFY(!outputs[run].isNull());
    }
    // Compared first, so that a wrong size is reported with its numbers and not as a bare
    // mismatch.
    QCOMPARE(outputs[1].size(), outputs[0].size());
    QVERIFY(outputs[1] == outputs[0]);
    // Equal runs could still be wrong in the same way, so the crop is also held against the input
    // itself: 700 - 600 = 100 columns and (530 - 300) / 2 = 115 rows.
    if (step == 0)
    {
        // Right-aligned and centred: the frame starts 100 columns and 115
        // rows into the picture, whose every band lands in its place.
        const QImage picture = QImage(input).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(outputs[0].size(), QSize(600, 300));
        for (int y = 0; y < 300; ++y)
        {
            for (int x = 0; x < 600; ++x)
            {
                // A plain comparison with a message that names the first wrong pixel.
                if (outputs[0].pixel(x, y) != picture.pixel(x + 100, y + 115))
                    QFAIL(qPrintable(QStringLiteral("crop pixel %1, %2").arg(x).arg(y)));
            }
        }
    }
}

VARNEX_TEST_MAIN(TestProcessFile)
#include "tst_processfile.moc"
