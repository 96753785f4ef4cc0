// Printing and the page preview of the document input/output tool: the
// composite converted into the working profile only when the two differ (as
// Little CMS converts it), the picture fitted into the page, a PDF printed
// through the print dialog, and the preview titled with the document's name.
#include "CompositeProbe.h"
#include "KLConvertImage.h"
#include "KLDocumentLockers.h"
#include "KLPixelTypes.h"
#include "ProfileFileSupport.h"
#include "SaveAreaFixture.h"
#include "VNCMSManager.h"
#include "VNCMSProfile.h"
#include "VNCMSTransform.h"

#include <QtCore/QRandomGenerator>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrintPreviewDialog>
#include <QtPrintSupport/QPrintPreviewWidget>
#include <QtPrintSupport/QPrinter>

#include <lcms2.h>

namespace DocumentPrintTest
{
using namespace SaveTest;

// Primaries wider than sRGB's and a gamma of 1.8.
QByteArray PrintWideProfile()
{
    // The white point is given as a temperature of 6504 K, and the third number of each primary is
    // its luminance Y, left at 1.0.
    cmsCIExyY white;
    cmsWhitePointFromTemp(&white, 6504);
    const cmsCIExyYTRIPLE primaries = {{0.7347, 0.2653, 1.0}, {0.1152, 0.8264, 1.0}, {0.1566, 0.0177, 1.0}};
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 1.8);
    // One curve serves the three channels, so the array holds the same pointer three times and
    // must be released once, not once per entry.
    cmsToneCurve* curves[3] = {curve, curve, curve};
    const cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    // Little CMS stores its own copy of the curve in the profile, so the curve can go before the
    // profile is turned into bytes.
    cmsFreeToneCurve(curve);
    return ProfileFileTest::DescribedProfileBytes(profile, "Print test wide");
}

QByteArray PrintSRGBProfile()
{
    return ProfileFileTest::DescribedProfileBytes(cmsCreate_sRGBProfile(), "Print test sRGB");
}

VNCMSProfile PrintProfile(const QByteArray& bytes)
{
    VNCMSProfile profile;
    profile.FromByteArray(bytes);
    return profile;
}

// What Little CMS makes of the pixels (ARGB32 words), perceptual intent.
QImage PrintLittleCMS(const QImage& image, const QByteArray& from, const QByteArray& to)
{
    // The result may still share its pixels with the caller's image here; the non-const scanLine()
    // below detaches it, so the caller's image stays as it was.
    QImage result = image.convertToFormat(QImage::Format_ARGB32);
    const cmsHPROFILE source = cmsOpenProfileFromMem(from.constData(), cmsUInt32Number(from.size()));
    const cmsHPROFILE target = cmsOpenProfileFromMem(to.constData(), cmsUInt32Number(to.size()));
    // An ARGB32 word lies in memory as blue, green, red, alpha on a little-endian machine, hence
    // TYPE_BGRA_8 on both sides. With flags 0 Little CMS does not write the alpha byte, and as the
    // rows are converted in place it keeps its value.
    const cmsHTRANSFORM transform = cmsCreateTransform(source, TYPE_BGRA_8, target, TYPE_BGRA_8, INTENT_PERCEPTUAL, 0);
    for (int y = 0; y < result.height(); ++y)
        cmsDoTransform(transform, result.scanLine(y), result.scanLine(y), cmsUInt32Number(result.width()));
    cmsDeleteTransform(transform);
    cmsCloseProfile(source);
    cmsCloseProfile(target);
    return result;
}

// The largest difference of one channel between two images of one size.
int PrintLargestDifference(const QImage& a, const QImage& b)
{
    // Both images must have four bytes per pixel. The loop bounds come from the first image alone,
    // so the second must be at least as large. An empty first image gives 0.
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
    {
        const uchar* rowA = a.constScanLine(y);
        const uchar* rowB = b.constScanLine(y);
        // Counts bytes, not pixels, so alpha is compared too: a 37 pixel row takes 148 steps, and
        // bytes 200 and 197 give a difference of 3.
        for (int i = 0; i < a.width() * 4; ++i)
            largest = qMax(largest, qAbs(int(rowA[i]) - int(rowB[i])));
    }
    return largest;
}

QImage PrintColours(const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32);
    // The fixed seed gives the same pixels on each run, so a failure can be repeated.
    QRandomGenerator random(105);
    for (int y = 0; y < size.height(); ++y)
    {
        auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
        // The mask forces alpha to 255, for example 0x12345678 becomes 0xFF345678. Opaque pixels
        // pass through RGB32 and back without loss, which the exact comparisons in the tests rely
        // on.
        for (int x = 0; x < size.width(); ++x)
            row[x] = random.generate() | 0xFF000000u;
    }
    return image;
}

// The bounding rectangle of the painted (not fully transparent) pixels.
QRect PrintPainted(const QImage& page)
{
    // Starts as a null rectangle; uniting it with the first painted pixel gives that pixel's
    // rectangle. It stays null when nothing was painted.
    QRect painted;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qAlpha(page.pixel(x, y)) != 0)
                painted |= QRect(x, y, 1, 1);
    return painted;
}

// The profile folder of one test, made into the colour profile manager's
// list; the working profile is the first of the list.
struct PrintProfiles
{
    PrintProfiles()
    {
        // The profiles go to disk before the manager is given the folder. Each QFile closes at the
        // end of its pass, so its bytes are written out by then.
        for (const auto& entry : {qMakePair(QStringLiteral("a-srgb.icc"), PrintSRGBProfile()),
                                  qMakePair(QStringLiteral("b-wide.icc"), PrintWideProfile())})
        {
            QFile file(folder.filePath(entry.first));
            if (file.open(QIODevice::WriteOnly))
                file.write(entry.second);
        }
        VNCMSManager::InitInstance(folder.path());
    }
    // The destructor body runs before the members are destroyed, so the manager is released while
    // the temporary folder still exists.
    ~PrintProfiles() { VNCMSManager::ReleaseInstance(); }
    // The manager is a single instance; a copy of this guard would release it a second time.
    PrintProfiles(const PrintProfiles&) = delete;
    PrintProfiles& operator=(const PrintProfiles&) = delete;

    // Makes the profile of that description the working one.
    bool Work(const QString& description)
    {
        VNCMSManager* manager = VNCMSManager::GetInstance();
        for (int i = 0; i < manager->GetRGBProfileCount(); ++i)
        {
            // The beginning of the info text is enough for a match, and the first match wins.
            // Without one the working profile is left alone and the caller gets false.
            if (manager->GetRGBProfile(i).GetInfo().startsWith(description))
            {
                manager->SetWorkingRGBIndex(i);
                return true;
            }
        }
        return false;
    }

    QTemporaryDir folder;
};

// Answers the print dialog: prints into the PDF file, or cancels.
class PrintDialogAnswerer
{
public:
    // Create the answerer before triggering the command: a modal dialog blocks the caller, and the
    // timer then fires inside the dialog's own event loop. The lambda holds this object's address,
    // but the timer is a member, so no tick comes after its destruction.
    explicit PrintDialogAnswerer(const QString& pdf)
        : m_pdf(pdf)
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this]() {
            // The cast gives null while no modal window is open or another kind of window is, and
            // the timer goes on polling.
            auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // Stopped before answering, so a further tick cannot answer the dialog a second time.
            m_timer.stop();
            parent = dialog->parentWidget();
            // An empty path stands for the user pressing Cancel.
            if (m_pdf.isEmpty())
            {
                dialog->reject();
                return;
            }
            dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
            dialog->printer()->setOutputFileName(m_pdf);
            // Accepted as it stands, past the dialog's reading of its own fields.
            static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
        });
        m_timer.start();
    }
    // Stays null if no print dialog appeared, so comparing it with the view also shows that the
    // dialog was opened.
    QWidget* parent = nullptr;

private:
    QString m_pdf;
    QTimer m_timer;
};

// Records the preview window's title and its pages, then closes it.
class PreviewAnswerer
{
public:
    PreviewAnswerer()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this]() {
            auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            auto* preview = dialog->findChild<QPrintPreviewWidget*>();
            // The window can be up before its pages are laid out. Waiting for the first page keeps
            // the answerer from closing the preview too early and recording 0 pages.
            if (!preview || preview->pageCount() < 1)
                return;
            m_timer.stop();
            title = dialog->windowTitle();
            pages = preview->pageCount();
            parent = dialog->parentWidget();
            dialog->reject();
        });
        m_timer.start();
    }
    QString title;
    int pages = 0;
    // Starts as a dummy address that is not null and is not dereferenced. The test expects a null
    // parent, and a null start value would pass even if no preview had been shown.
    QWidget* parent = reinterpret_cast<QWidget*>(1);

private:
    QTimer m_timer;
};

// Sets the composite's profile once the composite is ready.
void PrintSetCompositeProfile(KLDocumentInterface* document, const VNCMSProfile& profile)
{
    // The locker keeps layer 0 locked for writing until the function returns, so the profile is
    // set under the lock.
    KLDocumentLayerLockerForWrite locker(document, 0);
    document->GetLayerImage(0)->SetProfile(profile);
}
} // namespace DocumentPrintTest

using namespace DocumentPrintTest;

// The tests of conversion and fitting call the tool's static functions directly with images or a
// document. The printing and preview tests trigger the File menu entries, with an answerer waiting
// for the modal window.
class tst_DocumentPrint : public QObject
{
    Q_OBJECT
private slots:
    // Every pixel of the rectangle, clipped to the image, is converted as
    // Little CMS converts it; pixels outside keep their values.
    void colorTransformAgainstLittleCMS_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QRect>("rect");
        QTest::newRow("whole ARGB32 image") << int(QImage::Format_ARGB32) << QRect(0, 0, 37, 23);
        QTest::newRow("RGB32, converted first") << int(QImage::Format_RGB32) << QRect(0, 0, 37, 23);
        // Clipping 100 x 100 at (20, 10) to the 37 x 23 image leaves 17 x 13 pixels.
        QTest::newRow("part clipped to the image") << int(QImage::Format_ARGB32) << QRect(20, 10, 100, 100);
    }
    void colorTransformAgainstLittleCMS()
    {
        QFETCH(int, format);
        QFETCH(QRect, rect);
        const QByteArray srgb = PrintSRGBProfile();
        const QByteArray wide = PrintWideProfile();
        const QImage colours = PrintColours(QSize(37, 23)).convertToFormat(QImage::Format(format));
        // The two images share pixels until the transform writes to this one, so colours remains
        // the untouched reference.
        QImage image = colours;
        QVERIFY(VNDocumentIO::ApplyColorTransform(image, rect,
                                                  VNCMSTransform(PrintProfile(wide), PrintProfile(srgb))));
        QCOMPARE(image.format(), QImage::Format_ARGB32);
        const QRect inside = rect & colours.rect();
        const QImage expected = PrintLittleCMS(colours.copy(inside), wide, srgb);
        // One step per channel is allowed for rounding.
        QVERIFY(PrintLargestDifference(image.copy(inside), expected) <= 1);
        // Makes sure the conversion changes the colours visibly; otherwise a transform that did
        // nothing could pass the check above.
        QVERIFY(PrintLargestDifference(image.copy(inside), colours.copy(inside).convertToFormat(QImage::Format_ARGB32)) > 1);
        // Applies to the clipped row. Columns 0 to 19 and rows 0 to 9 lie left of and above the
        // rectangle at (20, 10), so this block must differ in format at most.
        if (inside != colours.rect())
            QCOMPARE(image.copy(0, 0, 20, 10), colours.copy(0, 0, 20, 10).convertToFormat(QImage::Format_ARGB32));
    }

    void colorTransformOfEmptyRectangle()
    {
        QImage image = PrintColours(QSize(8, 8)).convertToFormat(QImage::Format_RGB32);
        const QImage before = image;
        // The rectangle begins at (20, 20), outside the 8 x 8 image, so nothing is left after
        // clipping. That still counts as success.
        QVERIFY(VNDocumentIO::ApplyColorTransform(
            image, QRect(20, 20, 5, 5), VNCMSTransform(PrintProfile(PrintWideProfile()), PrintProfile(PrintSRGBProfile()))));
        // QImage's comparison includes the format, so the image must also have stayed RGB32.
        QCOMPARE(image, before);
    }

    // The composite is converted into the working profile only when both
    // profiles exist and differ.
    void compositeProfiles_data()
    {
        QTest::addColumn<QString>("composite");
        QTest::addColumn<QString>("working");
        QTest::addColumn<bool>("converted");
        QTest::newRow("no composite profile") << QString() << "Print test sRGB" << false;
        QTest::newRow("equal profiles") << "srgb" << "Print test sRGB" << false;
        QTest::newRow("no working profile") << "wide" << QString() << false;
        QTest::newRow("wide into sRGB") << "wide" << "Print test sRGB" << true;
    }
    void compositeProfiles()
    {
        QFETCH(QString, composite);
        QFETCH(QString, working);
        QFETCH(bool, converted);
        PrintProfiles profiles;
        if (!working.isEmpty())
            QVERIFY(profiles.Work(working));
        SaveAreaFixture f;
        KLDocumentInterface* document = f.fixture.Create();
        document->SetSize(QSize(24, 16));
        const QImage colours = PrintColours(QSize(24, 16));
        const DocumentFixture::Image layer = ConvertImage<QImage, DocumentFixture::Image>(colours);
        document->AddLayer(QStringLiteral("Colours"), layer);
        // The composite may lag behind AddLayer, so this polls while events are processed. The
        // layer is as large as the document and opaque, so the finished composite equals it.
        QTRY_VERIFY(CompositeProbe::Same(CompositeProbe::Composite(document), layer));
        // The row without a composite profile gets the sRGB bytes here too, but they are not used,
        // as the profile is set for a non-empty name.
        const QByteArray bytes = composite == "wide" ? PrintWideProfile() : PrintSRGBProfile();
        if (!composite.isEmpty())
            PrintSetCompositeProfile(document, PrintProfile(bytes));
        const QImage prepared = VNDocumentIO::PrepareComposite(document);
        QCOMPARE(prepared.size(), colours.size());
        // The expected picture is converted into sRGB, the working profile of the one converting
        // row. A new row with another working profile needs another target here. Unconverted
        // pictures must match exactly, without the tolerance.
        if (converted)
            QVERIFY(PrintLargestDifference(prepared, PrintLittleCMS(colours, bytes, PrintSRGBProfile())) <= 1);
        else
            QCOMPARE(prepared, colours);
    }

    // The picture is drawn at the page's top-left corner as large as the
    // page allows, keeping its proportions.
    void fitOntoPage_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("page");
        QTest::addColumn<QRect>("drawn");
        // The smaller of the two scales counts: 100/200 = 0.5 and 300/100 = 3, so 200 x 100
        // becomes 100 x 50.
        QTest::newRow("wide picture, tall page") << QSize(200, 100) << QSize(100, 300) << QRect(0, 0, 100, 50);
        QTest::newRow("tall picture, wide page") << QSize(100, 200) << QSize(300, 100) << QRect(0, 0, 50, 100);
        QTest::newRow("same proportions") << QSize(40, 30) << QSize(80, 60) << QRect(0, 0, 80, 60);
        // Scales of 5 and 8 give 5, so the picture is enlarged to 50 x 50 and the page below row
        // 49 stays empty.
        QTest::newRow("small picture grows") << QSize(10, 10) << QSize(50, 80) << QRect(0, 0, 50, 50);
    }
    void fitOntoPage()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, page);
        QFETCH(QRect, drawn);
        QImage image(picture, QImage::Format_ARGB32);
        image.fill(Qt::red);
        QImage target(page, QImage::Format_ARGB32);
        // PrintPainted tells painted pixels by their alpha, so the page must start fully
        // transparent.
        target.fill(Qt::transparent);
        VNDocumentIO::DrawFitted(&target, image);
        const QRect painted = PrintPainted(target);
        // Each edge may be off by one pixel from scaling. QRect's right and bottom are inclusive,
        // so a width of 100 from 0 ends at 99.
        QVERIFY2(qAbs(painted.left() - drawn.left()) <= 1 && qAbs(painted.top() - drawn.top()) <= 1 &&
                     qAbs(painted.right() - drawn.right()) <= 1 && qAbs(painted.bottom() - drawn.bottom()) <= 1,
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(painted.x())
                                .arg(painted.y())
                                .arg(painted.width())
                                .arg(painted.height())));
        // The bounding rectangle says nothing about its inside; the centre must be plain opaque
        // red.
        QCOMPARE(target.pixel(drawn.center()), QColor(Qt::red).rgba());
    }

    // File > Print writes the composite into the chosen PDF; a cancelled
    // dialog prints nothing.
    void printIntoPDF_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("printed") << true;
        QTest::newRow("cancelled") << false;
    }
    void printIntoPDF()
    {
        QFETCH(bool, accept);
        SaveAreaFixture f;
        f.Add(QStringLiteral("Printed"));
        const QString pdf = f.File(QStringLiteral("printed.pdf"));
        PrintDialogAnswerer dialog(accept ? pdf : QString());
        QAction* print = f.file.Entry(QStringLiteral("Print"));
        QVERIFY(print->isEnabled());
        // Returns after the dialog has been answered, so the results can be checked straight away.
        print->trigger();
        QCOMPARE(dialog.parent, static_cast<QWidget*>(f.View(0)));
        QCOMPARE(QFileInfo::exists(pdf), accept);
        if (accept)
        {
            QFile file(pdf);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY(file.read(5) == "%PDF-");
            // A rough lower bound: a file holding little more than the header fails.
            QVERIFY(file.size() > 500);
        }
    }

    // The preview window has no parent, the document's name as title and
    // one page; a paint request after it closed draws nothing.
    void pagePreview()
    {
        SaveAreaFixture f;
        f.Add(QStringLiteral("Previewed.png"));
        PreviewAnswerer preview;
        f.file.Entry(QStringLiteral("Page preview"))->trigger();
        QCOMPARE(preview.title, QStringLiteral("Previewed.png"));
        QCOMPARE(preview.pages, 1);
        QCOMPARE(preview.parent, static_cast<QWidget*>(nullptr));
        QPrinter late(QPrinter::HighResolution);
        late.setOutputFormat(QPrinter::PdfFormat);
        late.setOutputFileName(f.File(QStringLiteral("late.pdf")));
        // Calls the paint handler directly, as a preview would, after the command has finished.
        f.tool->OnPreviewPaint(&late);
        // Qt creates the PDF file when painting on the printer begins, so a missing file shows
        // that no painting was started.
        QVERIFY(!QFileInfo::exists(f.File(QStringLiteral("late.pdf"))));
    }
};

// The test class is declared in this source file, so its moc output has to be included below;
// without it the class's meta-object would be undefined at link time.
VARNEX_TEST_MAIN(tst_DocumentPrint)
#include "tst_documentprint.moc"
