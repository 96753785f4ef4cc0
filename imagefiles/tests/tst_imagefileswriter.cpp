// The general writer as callers reach it: its identity and format options,
// the option questions and their switches, settings given by the caller,
// the progress prompt, flattened documents, and writers of other threads.
#include "ImageFilesTestSupport.h"
#include "ImageWriteTestSupport.h"
#include "KLDialog.h"
#include "KLDocumentFactory.h"
#include "KLDocumentInterface.h"
#include "KLDocumentLockers.h"
#include "KLOperationProgress.h"
#include "ProgressGate.h"
#include "VNApplication.h"
#include "VNImageFilesWriter.h"
#include "VNJPEGCompressionSettings.h"
#include "VNPNGCompressionSettings.h"
#include "VNTIFFCompressionSettings.h"

#include <Magick++.h>

#include <QtConcurrent/QtConcurrent>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSlider>

namespace
{
// What a written file shows of the options: the JPEG quality, the PNG
// colour type, the TIFF compression tag.
int WriterFileOption(const QString& path)
{
    // The whole file is loaded first, so the format is told from its leading bytes and ImageMagick
    // decodes a blob instead of opening a name.
    const QByteArray bytes = ImageWriteTest::FileBytes(path);
    // After the 8 signature bytes comes IHDR: 4 bytes of length, 4 of type, 4 of width, 4 of
    // height. That puts the bit depth at byte 24 and the colour type at byte 25, where 2 is RGB
    // and 6 is RGB with alpha.
    if (bytes.startsWith("\x89PNG"))
        return int(uchar(bytes.at(25)));
    Magick::Image image;
    image.read(Magick::Blob(bytes.constData(), size_t(bytes.size())));
    if (image.magick() == "JPEG")
        return int(image.quality());
    // ImageMagick reports a PackBits TIFF as RLECompression, so the result is turned back into the
    // tag value, 32773. Any compression other than the two listed gives -1, which matches no
    // option that optionQuestion compares.
    return image.compressType() == Magick::RLECompression ? 32773
           : image.compressType() == Magick::NoCompression ? 1
                                                           : -1;
}

// The switches belong to the application and not to one writer, so a value set here stays in force
// for the tests that follow. A suffix other than "jpg" and "png" is taken as TIFF.
void WriterSetSwitch(const QString& suffix, bool on)
{
    if (suffix == QLatin1String("jpg"))
        VNApplication::SetJPGCompressionVisible(on);
    else if (suffix == QLatin1String("png"))
        VNApplication::SetPNGCompressionVisible(on);
    else
        VNApplication::SetTIFCompressionVisible(on);
}

// Must choose the switch by the same suffixes as WriterSetSwitch, or optionQuestion would set one
// format's switch and check another's.
bool WriterSwitch(const QString& suffix)
{
    if (suffix == QLatin1String("jpg"))
        return VNApplication::IsJPGCompressionVisible();
    if (suffix == QLatin1String("png"))
        return VNApplication::IsPNGCompressionVisible();
    return VNApplication::IsTIFCompressionVisible();
}

// Changes a control so that the file shows the dialog's settings.
void WriterChangeDialog(KLDialog* dialog)
{
    // One function serves the dialogs of all three formats: findChild gives null for a control the
    // dialog does not have, and that step is skipped. 40 differs from the default quality 75, so
    // the file tells which of the two was used.
    if (auto* quality = dialog->findChild<QSlider*>(QStringLiteral("m_pQualitySlider")))
        quality->setValue(40);
    // Plain RGB gives PNG colour type 2, while the default record gives 6, so the change is
    // visible in the file.
    if (auto* rgb = dialog->findChild<QRadioButton*>(QStringLiteral("m_pRGB8bit")))
        rgb->setChecked(true);
}

QImage WriterPixels(const QString& path)
{
    return ImageFilesTest::MagickPixels(path);
}
} // namespace

// The tests share one temporary folder, one profile and the application's three option switches. A
// test that turns a switch off has to turn it on again. Results are read from GetLastError, where
// 0 is success, 2 an unknown format and 4 a cancelled write.
class tst_ImageFilesWriter : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        ImageFilesTest::InitEnvironment();
        QVERIFY(m_dir.isValid());
        // The profile is attached to the background layer of each document that MakeDocument
        // builds and is compared byte for byte in writeDocument.
        m_profile = ImageFilesTest::RGBProfile("writer document RGB", 2.2, 0.63);
    }
    void cleanupTestCase()
    {
        // The hints of "Don't ask" fade for seconds; they go with the test.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->inherits("KLPopupInfo"))
                widget->deleteLater();
        // deleteLater only posts an event, and no event loop is sure to run between here and the
        // end of the test. Delivering the deferred deletes by hand destroys the popups before the
        // environment is released.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ImageFilesTest::ReleaseEnvironment();
    }

    void identity()
    {
        VNImageFilesWriter writer;
        QCOMPARE(writer.GetUID(), QStringLiteral("{00000000-0000-0000-0000-000000000001}"));
        QCOMPARE(writer.GetName(), QStringLiteral("General writer"));
        QCOMPARE(writer.GetExtensions(), (QStringList{"bmp", "pbm", "pgm", "ppm", "xbm", "xpm", "jpg", "jpeg", "jpe",
                                                      "png", "tiff", "tif"}));
        // CanWrite accepts any name. An unsupported format shows only when writing, as result 2,
        // see nullDocumentKeepsTheLastResult.
        QVERIFY(writer.CanWrite(QStringLiteral("anything at all")));
        QVERIFY(writer.GetSettings().isEmpty());
        QCOMPARE(writer.GetLastError(), 0);
    }

    // The rows mix upper and lower case on purpose: the lookup of a format's options ignores case,
    // unlike DescribeSettings.
    void formatOptions_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("options");
        QTest::newRow("JPG") << "JPG" << 3;
        QTest::newRow("jpeg") << "jpeg" << 3;
        QTest::newRow("jpe") << "jpe" << 3;
        QTest::newRow("png") << "png" << 1;
        QTest::newRow("BMP") << "BMP" << 1;
        QTest::newRow("tif") << "tif" << 0;
        QTest::newRow("ppm") << "ppm" << 0;
        QTest::newRow("unknown") << "gif" << 0;
    }
    void formatOptions()
    {
        QFETCH(QString, format);
        QFETCH(int, options);
        VNImageFilesWriter writer;
        QCOMPARE(writer.GetFormatOptions(format), options);
        // Keys a format does not have are never added.
        writer.SetFormatOption(format, VNImageFilesWriter::MaxImageSize, QSize(10, 10));
        // The second value is compared after both keys were set, so a key that does not belong to
        // the format, such as a file size limit for PNG, must leave the options unchanged.
        writer.SetFormatOption(format, VNImageFilesWriter::MaxFileSize, QVariant(qlonglong(1000)));
        QCOMPARE(writer.GetFormatOptions(format), options);
    }

    void formatOptionsStayForLaterWrites()
    {
        VNImageFilesWriter writer;
        // The option is set under "PNG" and the files end in ".png", so the key must be matched
        // without regard to case. TIFF has no size option, so the second call must have no effect.
        writer.SetFormatOption(QStringLiteral("PNG"), VNImageFilesWriter::MaxImageSize, QSize(10, 10));
        writer.SetFormatOption(QStringLiteral("tiff"), VNImageFilesWriter::MaxImageSize, QSize(10, 10));
        const ImageWriteTest::Image image = ImageWriteTest::FromQImage(ImageWriteTest::Gradient(40, 20, 255));
        for (const QString& name : {QStringLiteral("first.png"), QStringLiteral("second.png")})
        {
            writer.WriteImage(image, QByteArray(), m_dir.filePath(name), false, nullptr);
            QCOMPARE(writer.GetLastError(), 0);
            // 40 x 20 has to fit into 10 x 10: the smaller ratio, 10 / 40, scales both sides and
            // gives 10 x 5. The second file proves that the first write did not use the option up.
            QCOMPARE(WriterPixels(m_dir.filePath(name)).size(), QSize(10, 5));
        }
        writer.WriteImage(image, QByteArray(), m_dir.filePath(QStringLiteral("kept.tiff")), false, nullptr);
        QCOMPARE(WriterPixels(m_dir.filePath(QStringLiteral("kept.tiff"))).size(), QSize(40, 20));
    }

    void describeSettings_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QString>("text");
        VNJPEGCompressionSettings jpeg;
        jpeg.m_quality = 90;
        jpeg.m_progressive = true;
        jpeg.m_dctMethod = 0;
        // Empty settings are described as the default record of the format, not as an empty text.
        QTest::newRow("jpg, empty") << "jpg" << QByteArray() << "75%, fastest";
        QTest::newRow("jpeg, record") << "jpeg" << jpeg.Serialize() << "90%, Progressive, islow";
        QTest::newRow("png, empty") << "png" << QByteArray() << "1, Not interlaced, RGB 8 bit + alpha";
        // A record of another format is not read field by field: the text is the same as for empty
        // settings.
        QTest::newRow("png, foreign bytes") << "png" << jpeg.Serialize() << "1, Not interlaced, RGB 8 bit + alpha";
        QTest::newRow("tif, default record") << "tif" << VNTIFFCompressionSettings().Serialize()
                                             << "pack bits, RGB 8 bit";
        QTest::newRow("bmp") << "bmp" << jpeg.Serialize() << QString();
        QTest::newRow("upper case is no format") << "JPG" << QByteArray() << QString();
    }
    void describeSettings()
    {
        QFETCH(QString, format);
        QFETCH(QByteArray, settings);
        QFETCH(QString, text);
        QCOMPARE(VNImageFilesWriter::DescribeSettings(format, settings), text);
    }

    void optionQuestion_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<bool>("switchOn");
        QTest::addColumn<bool>("dontAsk");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("option");
        // dialogOption is what WriterFileOption must find when the dialog's settings were used,
        // defaultOption when the default record was. They differ for each format, so the file
        // shows which way the writer went.
        const struct
        {
            const char* suffix;
            const char* title;
            int dialogOption;
            int defaultOption;
        } formats[] = {{"jpg", "JPEG compression settings", 40, 75},
                       {"png", "PNG compression settings", 2, 6},
                       // The dialog opens on "Uncompressed", the default record is PackBits.
                       {"tif", "TIFF compression settings", 1, 32773}};
        for (const auto& f : formats)
        {
            const QString s = QLatin1String(f.suffix);
            QTest::addRow("%s, OK", f.suffix) << s << true << false << true << f.title << 0 << f.dialogOption;
            QTest::addRow("%s, OK with Don't ask", f.suffix)
                << s << true << true << true << f.title << 0 << f.dialogOption;
            // A cancelled question gives result 4. The -1 is a filler, since optionQuestion
            // compares the old file's bytes in that case and not an option.
            QTest::addRow("%s, Cancel", f.suffix) << s << true << false << false << f.title << 4 << -1;
            // With the switch off no dialog may open, so the expected title is empty and the
            // answers given to the answerer do not matter.
            QTest::addRow("%s, switch off", f.suffix) << s << false << false << true << "" << 0 << f.defaultOption;
        }
    }
    void optionQuestion()
    {
        QFETCH(QString, suffix);
        QFETCH(bool, switchOn);
        QFETCH(bool, dontAsk);
        QFETCH(bool, accept);
        QFETCH(QString, title);
        QFETCH(int, result);
        QFETCH(int, option);
        WriterSetSwitch(suffix, switchOn);
        const QString path = m_dir.filePath(QStringLiteral("question.") + suffix);
        // A file already stands at the path, so a cancelled write can be shown to leave its bytes
        // alone and an accepted one to replace them.
        const QByteArray earlier("earlier file");
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(earlier);
        }
        VNImageFilesWriter writer;
        const ImageWriteTest::Image image = ImageWriteTest::FromQImage(ImageWriteTest::Gradient(48, 32, 128));
        {
            // The answerer has to exist before WriteImage, which returns only after the question
            // was answered. The inner scope ends it before the second answerer below is made.
            ImageWriteTest::OptionDialogAnswerer answerer(dontAsk, accept, WriterChangeDialog);
            writer.WriteImage(image, path, true, nullptr);
            QCOMPARE(answerer.Title(), title);
        }
        QCOMPARE(writer.GetLastError(), result);
        // The switch goes off only through "Don't ask": a switch that was on survives a plain OK
        // and a Cancel.
        QCOMPARE(WriterSwitch(suffix), switchOn && !dontAsk);
        if (result == 4)
            QCOMPARE(ImageWriteTest::FileBytes(path), earlier);
        else
            QCOMPARE(WriterFileOption(path), option);
        if (!WriterSwitch(suffix))
        {
            // Turned off: the next write of the format asks nothing.
            ImageWriteTest::OptionDialogAnswerer answerer(false, false);
            // This answerer would cancel a dialog, so an unexpected question shows twice: in the
            // result and in the list of titles.
            writer.WriteImage(image, path, true, nullptr);
            QCOMPARE(writer.GetLastError(), 0);
            QVERIFY(answerer.Asked().isEmpty());
        }
        // Put back on, since the switch outlives this row and this writer.
        WriterSetSwitch(suffix, true);
    }

    void bitmapsAskNothing()
    {
        // The write is allowed to prompt, and a question would be cancelled here. Success together
        // with an empty list proves that BMP has no option dialog.
        ImageWriteTest::OptionDialogAnswerer answerer(false, false);
        VNImageFilesWriter writer;
        writer.WriteImage(ImageWriteTest::FromQImage(ImageWriteTest::Gradient(48, 32, 255)),
                          m_dir.filePath(QStringLiteral("asks nothing.bmp")), true, nullptr);
        QCOMPARE(writer.GetLastError(), 0);
        QVERIFY(answerer.Asked().isEmpty());
    }

    void settingsGivenAskNothing()
    {
        KLDocumentInterface* document = MakeDocument(ImageWriteTest::Gradient(64, 48, 255));
        QWidget parent;
        ImageWriteTest::OptionDialogAnswerer answerer(false, false);
        VNImageFilesWriter writer;
        const QString path = m_dir.filePath(QStringLiteral("given.png"));
        // The overload that takes settings counts them as given even when they are empty. It uses
        // the fallback record and does not ask, although prompting is allowed.
        writer.WriteDocument(document, path, QByteArray(), true, &parent);
        QCOMPARE(writer.GetLastError(), 0);
        QVERIFY(answerer.Asked().isEmpty());
        // The fallback record: level 1, RGB 8 bit with alpha, profile embedded.
        const QByteArray bytes = ImageWriteTest::FileBytes(path);
        QCOMPARE(int(uchar(bytes.at(25))), 6);
        // The position is that of the chunk type. Its data starts 4 bytes later with the zlib
        // header, whose second byte, at idat + 5, holds the level in its top two bits.
        const int idat = bytes.indexOf("IDAT");
        QVERIFY(idat > 0);
        // The zlib stream's level field: 0 for the fastest levels.
        QCOMPARE(uchar(bytes.at(idat + 5)) >> 6, 0);
        QVERIFY(bytes.contains("iCCP"));
        KLDocumentFactory::Instance()->Release(document);
    }

    void promptCancelledByItsButton()
    {
        const QString path = m_dir.filePath(QStringLiteral("prompt.png"));
        const QByteArray earlier("earlier prompt file");
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(earlier);
        }
        VNImageFilesWriter writer;
        bool clicked = false;
        // The job waits at its first position until the prompt's button is pressed.
        const ImageFilesTest::ProgressGate gate(ImageFilesTest::ProgressGate::AtPosition(), [&] {
            // A missing prompt, or another modal widget, leaves clicked false, and the check after
            // the write fails instead of a null pointer being used here.
            auto* prompt = qobject_cast<KLOperationProgress*>(QApplication::activeModalWidget());
            clicked = prompt != nullptr;
            if (clicked)
                prompt->findChild<QPushButton*>(QStringLiteral("m_pCancel"))->click();
        });
        // Level 9 on a large noise picture gives the encoder real work, so the cancel falls into a
        // running job and not behind a finished one.
        VNPNGCompressionSettings record;
        record.m_compressionLevel = 9;
        writer.WriteImage(ImageWriteTest::FromQImage(ImageWriteTest::Noise(1500, 1000)), record.Serialize(), path,
                          true, nullptr);
        QVERIFY(clicked);
        QCOMPARE(writer.GetLastError(), 4);
        QCOMPARE(ImageWriteTest::FileBytes(path), earlier);
        // The override cursor stack must be empty again after a cancel, or the application would
        // keep a busy cursor.
        QVERIFY(!QApplication::overrideCursor());
    }

    void writeDocument_data()
    {
        QTest::addColumn<bool>("styleOn");
        QTest::addColumn<bool>("withSettings");
        QTest::newRow("style on, settings") << true << true;
        QTest::newRow("style on, no settings") << true << false;
        QTest::newRow("style off, settings") << false << true;
        QTest::newRow("style off, no settings") << false << false;
    }
    void writeDocument()
    {
        QFETCH(bool, styleOn);
        QFETCH(bool, withSettings);
        const QImage before = ImageWriteTest::Gradient(64, 48, 255);
        KLDocumentInterface* document = MakeDocument(before);
        if (!styleOn)
        {
            // Waits until the state is really off, as the writer chooses between the composite and
            // the styled composition by it.
            document->EnableStyle(false);
            QTRY_VERIFY(!document->GetStyleState());
        }
        // Stylization held back: the composite moves on, the styled
        // composition keeps the earlier pixels.
        QSignalSpy blocked(document, &KLDocumentInterface::StylizationBlocked);
        document->BlockStylization(true);
        QTRY_COMPARE(blocked.count(), 1);
        const QImage after = ImageWriteTest::Noise(64, 48);
        {
            // Layer 1 is the background and layer 0 the composite, see CompositeEquals. The scope
            // ends the write lock before Recompose, which has to read the layer.
            KLDocumentLayerLockerForWrite locker(document, 1);
            *document->GetLayerImage(1) = ImageWriteTest::FromQImage(after);
        }
        document->Recompose(QRect());
        // From here the two sources differ: the composite holds the noise, the styled composition
        // still the gradient. The pixels of the file therefore tell which one was written.
        QTRY_VERIFY(CompositeEquals(document, after));

        const QString path = m_dir.filePath(QStringLiteral("document.png"));
        VNImageFilesWriter writer;
        if (withSettings)
            writer.WriteDocument(document, path, QByteArray(), false, nullptr);
        else
            writer.WriteDocument(document, path, false, nullptr);
        QCOMPARE(writer.GetLastError(), 0);
        if (styleOn)
            QCOMPARE(ImageFilesTest::ToQImage(document->GetComposition()), before);
        QCOMPARE(WriterPixels(path), styleOn ? before : after);
        Magick::Image written;
        written.read(path.toStdString());
        const Magick::Blob icc = written.iccColorProfile();
        // With settings the PNG fallback record embeds the document's
        // profile; without, no record applies and nothing is embedded.
        QCOMPARE(QByteArray(static_cast<const char*>(icc.data()), int(icc.length())),
                 withSettings ? m_profile : QByteArray());
        // Stylization is let go again before the document goes back to the factory that created
        // it.
        document->BlockStylization(false);
        KLDocumentFactory::Instance()->Release(document);
    }

    void nullDocumentKeepsTheLastResult()
    {
        VNImageFilesWriter writer;
        // The unknown suffix leaves a result other than 0 behind. Had the writer started from 0, a
        // null document that reset the result would go unnoticed.
        writer.WriteImage(ImageWriteTest::FromQImage(ImageWriteTest::Gradient(8, 8, 255)), QByteArray(),
                          m_dir.filePath(QStringLiteral("unknown.gif")), false, nullptr);
        QCOMPARE(writer.GetLastError(), 2);
        writer.WriteDocument(nullptr, m_dir.filePath(QStringLiteral("null.png")), QByteArray(), true, nullptr);
        QCOMPARE(writer.GetLastError(), 2);
        writer.WriteDocument(nullptr, m_dir.filePath(QStringLiteral("null.png")), true, nullptr);
        QCOMPARE(writer.GetLastError(), 2);
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("null.png"))));
    }

    void writersThatMayNotPrompt_data()
    {
        QTest::addColumn<bool>("createdOnPool");
        QTest::newRow("writer of a worker thread") << true;
        QTest::newRow("GUI writer called from the pool") << false;
    }
    void writersThatMayNotPrompt()
    {
        QFETCH(bool, createdOnPool);
        VNApplication::SetJPGCompressionVisible(true);
        ImageWriteTest::WriteLog log;
        ImageWriteTest::OptionDialogAnswerer answerer(false, false);
        // The widgets are recorded before the write, so a prompt or dialog created by it counts as
        // new even if it was never shown.
        const QSet<QWidget*> widgetsBefore = ImageWriteTest::ExistingWidgets();
        VNImageFilesWriter guiWriter;
        const ImageWriteTest::Image image = ImageWriteTest::FromQImage(ImageWriteTest::Noise(64, 48));
        const QString path = m_dir.filePath(QStringLiteral("thread %1.jpg").arg(createdOnPool));
        // The pool writer is created inside the task, so it belongs to the worker thread.
        // guiWriter is captured by reference and has to live until the task ends, which the wait
        // below ensures.
        QFuture<int> future = QtConcurrent::run([&guiWriter, createdOnPool, image, path] {
            VNImageFilesWriter poolWriter;
            VNImageFilesWriter& writer = createdOnPool ? poolWriter : guiWriter;
            writer.WriteImage(image, path, true, nullptr);
            return writer.GetLastError();
        });
        // The wait keeps the event loop running, so a dialog requested from the worker would get
        // its chance to appear and be seen.
        QTRY_VERIFY(future.isFinished());
        QCOMPARE(future.result(), 0);
        QVERIFY(answerer.Asked().isEmpty());
        QCOMPARE(ImageWriteTest::NewWidgets(widgetsBefore), 0);
        QCOMPARE(log.Count(QStringLiteral("Write an image error with prompt.")), 1);
        QCOMPARE(log.Count(QStringLiteral("src\\VNImageFilesWriter\"")), 1);
        // No record: ImageMagick's own quality, not the record's 75.
        QVERIFY(WriterFileOption(path) != 75);
        // Leaving out the question must not count as "Don't ask".
        QVERIFY(VNApplication::IsJPGCompressionVisible());
    }

    void twoWritersOnPoolThreads()
    {
        const QImage first = ImageWriteTest::Noise(700, 500);
        const QImage second = ImageWriteTest::Gradient(700, 500, 255);
        const auto write = [](const QImage& picture, const QString& path) {
            VNImageFilesWriter writer;
            writer.WriteImage(ImageWriteTest::FromQImage(picture), QByteArray(), path, false, nullptr);
            return writer.GetLastError();
        };
        const QString firstPath = m_dir.filePath(QStringLiteral("pool 1.png"));
        const QString secondPath = m_dir.filePath(QStringLiteral("pool 2.tif"));
        QFuture<int> a = QtConcurrent::run(write, first, firstPath);
        QFuture<int> b = QtConcurrent::run(write, second, secondPath);
        // result() waits without running the event loop, so neither write may depend on events
        // handled by this thread.
        QCOMPARE(a.result(), 0);
        QCOMPARE(b.result(), 0);
        QCOMPARE(ImageFilesTest::MaxDifference(WriterPixels(firstPath), first), 0);
        QCOMPARE(ImageFilesTest::MaxDifference(WriterPixels(secondPath), second), 0);
    }

private:
    // Returns a document whose composite and styled composition both show the picture. The caller
    // has to release it through the factory.
    KLDocumentInterface* MakeDocument(const QImage& picture)
    {
        KLDocumentInterface* document = KLDocumentFactory::Instance()->Create(KLDocumentInterface::FormatRGBA32i);
        document->SetSize(picture.size());
        document->AddBackgroundLayer(ImageWriteTest::FromQImage(picture, m_profile));
        // QTRY macros leave the enclosing function with a plain return, which would not compile in
        // one that returns a pointer, hence the lambdas. After a timeout the failure is recorded
        // and the document is still returned.
        [&] { QTRY_VERIFY(CompositeEquals(document, picture)); }();
        [&] { QTRY_COMPARE(ImageFilesTest::ToQImage(document->GetComposition()), picture); }();
        return document;
    }

    static bool CompositeEquals(KLDocumentInterface* document, const QImage& picture)
    {
        // The read lock is held until the comparison is done, as the layer can be recomposed
        // meanwhile. A composite that does not exist yet counts as unequal, so the QTRY callers
        // simply try again.
        KLDocumentLayerLockerForRead locker(document, 0);
        const ImageWriteTest::Image* composite = document->GetLayerImage(0);
        return composite && ImageFilesTest::ToQImage(*composite) == picture;
    }

    // The folder and what the tests wrote into it are removed with the test object.
    QTemporaryDir m_dir;
    QByteArray m_profile;
};

VARNEX_TEST_MAIN(tst_ImageFilesWriter)
#include "tst_imagefileswriter.moc"
