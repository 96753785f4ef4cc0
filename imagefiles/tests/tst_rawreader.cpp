// The camera raw reader: reads with and without the converter dialog (a
// timer answers it by object name), stored settings, documents, failures,
// and reads from pool threads.

#include "DngTestWriter.h"
#include "FakeRAWProcessor.h"
#include "ImageFilesTestSupport.h"
#include "KLDocumentFactory.h"
#include "KLDocumentInterface.h"
#include "VNImageFilesRAWReader.h"
#include "VNImageFilesRAWReaderHook.h"
#include "VNRAWConverterDialog.h"
#include "VNRAWSettingsRecord.h"
#include "VarnexTestLog.h"

#include <QtConcurrent/QtConcurrent>
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>

#include <functional>

namespace
{
// Waits for the converter dialog, runs a step on it, then presses the
// button of the given object name.
class RawDialogAnswerer : public QObject
{
public:
    RawDialogAnswerer(const QString& button, const std::function<void()>& before = {})
        : m_button(button)
        , m_before(before)
    {
        connect(&m_timer, &QTimer::timeout, this, &RawDialogAnswerer::Poll);
        m_timer.start(20);
    }
    int Answered() const { return m_answered; }

private:
    void Poll()
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
        {
            VNRAWConverterDialog* dialog = qobject_cast<VNRAWConverterDialog*>(widget);
            if (!dialog || !dialog->isVisible())
                continue;
            QPushButton* button = dialog->findChild<QPushButton*>(m_button);
            if (!button)
                continue;
            if (m_before)
                m_before();
            ++m_answered;
            button->click();
            return;
        }
    }

    QTimer m_timer;
    QString m_button;
    std::function<void()> m_before;
    int m_answered = 0;
};

// The reader makes fake processors while it lives; the last one made stays
// for the test to look at.
class RawFakeProcessors
{
public:
    explicit RawFakeProcessors(const std::function<void(FakeRAWProcessor&)>& setUp = {})
    {
        VNImageFilesRAWReaderHook::SetProcessorFactory([this, setUp](const QString& fileName, QObject*) {
            std::unique_ptr<FakeRAWProcessor> processor(new FakeRAWProcessor(fileName));
            if (setUp)
                setUp(*processor);
            m_last = processor.get();
            ++m_made;
            return std::unique_ptr<VNRAWProcessor>(std::move(processor));
        });
    }
    ~RawFakeProcessors() { VNImageFilesRAWReaderHook::SetProcessorFactory({}); }
    int Made() const { return m_made; }

private:
    FakeRAWProcessor* m_last = nullptr;
    int m_made = 0;
};
} // namespace

class TestRawReader : public QObject
{
    Q_OBJECT

    DngTest::Folder m_files;

private slots:
    void initTestCase()
    {
        QVERIFY(m_files.IsValid());
        ImageFilesTest::InitEnvironment();
    }

    void cleanupTestCase() { ImageFilesTest::ReleaseEnvironment(); }

    // Without a prompt: full size with the default settings, which the
    // reader keeps afterwards.
    void unpromptedRead()
    {
        const QString path = m_files.Write(QStringLiteral("plain.dng"));
        VNImageFilesRAWReader reader;
        const VNImageFilesRAWReader::Image image = reader.Read(path, false, nullptr);
        QCOMPARE(reader.GetLastError(), 0);
        QCOMPARE(image.GetSize(), QSize(64, 48));
        const QByteArray settings = reader.GetSettings();
        QCOMPARE(settings.size(), 168);
        QCOMPARE(settings, VNRAWSettingsRecord().Serialize());
    }

    // With stored settings: they are developed and the reader's own stay.
    void readWithSettings()
    {
        const QString path = m_files.Write(QStringLiteral("settings.dng"));
        VNImageFilesRAWReader reader;
        const QImage plain = ImageFilesTest::ToQImage(reader.Read(path, QByteArray(), false, nullptr));
        VNRAWSettingsRecord record;
        record.m_brightness = 2.0;
        const QImage bright = ImageFilesTest::ToQImage(reader.Read(path, record.Serialize(), false, nullptr));
        QCOMPARE(reader.GetLastError(), 0);
        QVERIFY(reader.GetSettings().isEmpty());
        QCOMPARE(bright.size(), plain.size());
        QVERIFY(qGray(bright.pixel(32, 24)) > qGray(plain.pixel(32, 24)));
    }

    // Accepting the dialog develops again at full size with the settings
    // the processor holds then, and the reader keeps them.
    void acceptedDialog()
    {
        const QString path = m_files.Write(QStringLiteral("accept.dng"));
        FakeRAWProcessor* processor = nullptr;
        RawFakeProcessors fakes([&](FakeRAWProcessor& made) { processor = &made; });
        VNImageFilesRAWReader reader;
        RawDialogAnswerer answerer(QStringLiteral("m_pOpen"), [&] { processor->SetBrightness(1.5); });
        const VNImageFilesRAWReader::Image image = reader.Read(path, true, nullptr);
        QCOMPARE(answerer.Answered(), 1);
        QCOMPARE(reader.GetLastError(), 0);
        QCOMPARE(image.GetSize(), QSize(300, 201));
        VNRAWSettingsRecord expected;
        expected.m_brightness = 1.5;
        QCOMPARE(reader.GetSettings(), expected.Serialize());
    }

    // The real processor through the dialog: a full-size picture.
    void acceptedDialogDevelops()
    {
        const QString path = m_files.Write(QStringLiteral("accept-real.dng"));
        VNImageFilesRAWReader reader;
        RawDialogAnswerer answerer(QStringLiteral("m_pOpen"));
        const VNImageFilesRAWReader::Image image = reader.Read(path, true, nullptr);
        QCOMPARE(answerer.Answered(), 1);
        QCOMPARE(reader.GetLastError(), 0);
        QCOMPARE(image.GetSize(), QSize(64, 48));
        QCOMPARE(reader.GetSettings(), VNRAWSettingsRecord().Serialize());
    }

    // Rejecting ends with 1 and the half-size preview; a preview that ran
    // out of memory ends with 64.
    void rejectedDialog()
    {
        const QString path = m_files.Write(QStringLiteral("reject.dng"));
        VNImageFilesRAWReader reader;
        RawDialogAnswerer answerer(QStringLiteral("m_pCancel"));
        const VNImageFilesRAWReader::Image image = reader.Read(path, true, nullptr);
        QCOMPARE(answerer.Answered(), 1);
        QCOMPARE(reader.GetLastError(), 1);
        QCOMPARE(image.GetSize(), QSize(32, 24));
        QCOMPARE(reader.GetSettings(), VNRAWSettingsRecord().Serialize());
    }

    // A development of the dialog that runs out of memory rejects it, and
    // the read ends with 64 rather than as cancelled.
    void dialogDevelopmentOutOfMemory()
    {
        const QString path = m_files.Write(QStringLiteral("memory.dng"));
        FakeRAWProcessor* processor = nullptr;
        RawFakeProcessors fakes([&](FakeRAWProcessor& made) { processor = &made; });
        VNImageFilesRAWReader reader;
        RawDialogAnswerer answerer(QStringLiteral("m_pReset"), [&] {
            processor->m_developStatus = 64;
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (QSpinBox* brightness = widget->findChild<QSpinBox*>(QStringLiteral("m_pBrightness")))
                    brightness->setValue(10);
        });
        const VNImageFilesRAWReader::Image image = reader.Read(path, true, nullptr);
        QCOMPARE(answerer.Answered(), 1);
        QCOMPARE(reader.GetLastError(), 64);
        // As after a reject, the half-size picture of the dialog.
        QCOMPARE(image.GetSize(), QSize(150, 101));
    }

    // A file that does not develop shows no dialog.
    void unreadableFileShowsNoDialog()
    {
        const QString path = m_files.Path(QStringLiteral("text.nef"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
        file.close();
        VNImageFilesRAWReader reader;
        RawDialogAnswerer answerer(QStringLiteral("m_pOpen"));
        VarnexTestLog log;
        QVERIFY(reader.Read(path, true, nullptr).IsEmpty());
        QCOMPARE(reader.GetLastError(), 32);
        QCOMPARE(answerer.Answered(), 0);
        QVERIFY(reader.ReadDocument(path, false, nullptr) == nullptr);
        QCOMPARE(reader.GetLastError(), 32);
        QVERIFY(KLDocumentFactory::Instance()->CreatedDocuments().isEmpty());
    }

    // Documents: the picture as background with the file times; a picture
    // wider than a document takes fails with 256 and leaves no document.
    void documents()
    {
        const QString path = m_files.Write(QStringLiteral("document.dng"));
        VNImageFilesRAWReader reader;
        KLDocumentInterface* document = reader.ReadDocument(path, false, nullptr);
        QVERIFY(document);
        QCOMPARE(reader.GetLastError(), 0);
        QCOMPARE(document->GetSize(), QSize(64, 48));
        QCOMPARE(document->GetLayersCount(), 2u);
        reader.ReadIntoDocument(path, QByteArray(), nullptr, false, nullptr);
        QCOMPARE(reader.GetLastError(), 0);
        KLDocumentFactory::Instance()->Release(document);

        DngTest::Mosaic wide;
        wide.width = 30002;
        wide.height = 32;
        const QString widePath = m_files.Write(QStringLiteral("wide.dng"), wide);
        VarnexTestLog log;
        QVERIFY(reader.ReadDocument(widePath, false, nullptr) == nullptr);
        QCOMPARE(reader.GetLastError(), 256);
        QVERIFY(KLDocumentFactory::Instance()->CreatedDocuments().isEmpty());
    }

    // From a pool thread a prompted read logs, reads without prompt or
    // dialog and builds no widget.
    void poolThreadRead()
    {
        const QString path = m_files.Write(QStringLiteral("pool.dng"));
        VNImageFilesRAWReader reader;
        const int widgets = QApplication::allWidgets().size();
        VarnexTestLog log;
        QFuture<QSize> future = QtConcurrent::run([&] { return reader.Read(path, true, nullptr).GetSize(); });
        QTRY_VERIFY(future.isFinished());
        QCOMPARE(future.result(), QSize(64, 48));
        QCOMPARE(reader.GetLastError(), 0);
        QCOMPARE(QApplication::allWidgets().size(), widgets);
        QVERIFY(log.Messages().contains(QStringLiteral("Read an image error with prompt.")));
    }
};

VARNEX_TEST_MAIN(TestRawReader)
#include "tst_rawreader.moc"
