// The output format dialog over a recording image file plug-in: the listed
// write formats in upper case without the layered format, "Original" as
// item 0 and as the value read back, stored bytes handed to the plug-in once
// without a first round of defaults, defaults after a pick, a case-sensitive
// search, the format line with and without a description, and no manager.
#include "GuiTestFonts.h"
#include "KLBatchOutputSettings.h"
#include "KLOutputFormatEditDialog.h"
#include "VNImageFileManager.h"
#include "VNImageFilePlugin.h"

#include <QtTest/QtTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QSpinBox>

#include <memory>

namespace
{
// A plug-in of five formats (jpeg, png, varnx and tif written, bmp only
// read) with one compression setting: a quality number written as text; its
// widget is a spin box named after the format it was made for, except for png
// which has none. Every widget request is recorded.
class RecordingFormatPlugin : public VNImageFilePlugin
{
    Q_OBJECT
public:
    QString GetName() override { return QStringLiteral("Recording formats"); }
    int GetVersion() override { return 1; }
    QString GetUID() override { return QStringLiteral("{7e0f0000-0000-0000-0000-0000000000f0}"); }
    QStringList GetReaderUIDs() override { return {QStringLiteral("{7e0f0000-0000-0000-0000-0000000000f2}")}; }
    QString GetReaderName(const QString&) override { return {}; }
    QStringList GetWriterUIDs() override { return {QStringLiteral("{7e0f0000-0000-0000-0000-0000000000f3}")}; }
    QString GetWriterName(const QString&) override { return {}; }
    QStringList GetReadFormats() override { return {"jpeg", "png", "varnx", "bmp", "tif"}; }
    QStringList GetGroups() override { return {}; }
    QString GetGroupName(const QString&) override { return {}; }
    QStringList GetGroupFormats(const QString&) override { return {}; }
    // Gives 1 for bmp, which is only read, 3 for the formats that are also written and 0 for
    // unknown ones. The name is lowered first because the list is in lower case and contains() is
    // case-sensitive, while the dialog asks with names such as "JPEG".
    int GetFormatCapabilities(const QString& format) override
    {
        const QString lower = format.toLower();
        if (lower == QLatin1String("bmp"))
            return 1;
        return GetReadFormats().contains(lower) ? 3 : 0;
    }
    // The tests use only the format lists and the compression settings, so null and false are
    // enough for readers and writers.
    VNImageFileReader* CreateReader(const QString&) override { return nullptr; }
    VNImageFileReader* CreateReaderByUID(const QString&) override { return nullptr; }
    VNImageFileWriter* CreateWriter(const QString&) override { return nullptr; }
    VNImageFileWriter* CreateWriterByUID(const QString&) override { return nullptr; }
    bool ReleaseReader(VNImageFileReader*) override { return false; }
    bool ReleaseWriter(VNImageFileWriter*) override { return false; }

    // Returns a widget without a parent, so the caller has to take it over. Empty settings ask for
    // the default quality of 50; other bytes are read as a decimal number.
    QWidget* GetCompressionWidget(const QString& format, const QByteArray& settings) override
    {
        // Recorded before the png case returns, so requests that yield no widget are counted too.
        widgetRequests.append(qMakePair(format, settings));
        if (format.compare(QLatin1String("png"), Qt::CaseInsensitive) == 0)
            return nullptr;
        auto* spin = new QSpinBox;
        // Keeps the format exactly as it was asked for, so a test can tell which request the shown
        // widget came from.
        spin->setObjectName(format);
        // The range has to be set before the value: a new QSpinBox holds 0 to 99 and would cut a
        // stored 100 to 99.
        spin->setRange(0, 100);
        spin->setValue(settings.isEmpty() ? 50 : settings.toInt());
        return spin;
    }
    // The reverse of GetCompressionWidget: a spin box at 80 gives the bytes "80". Null or another
    // kind of widget gives empty bytes and sets ok to false. ok is written without a check, so it
    // must point to a bool.
    QByteArray SerializeCompressionSettings(QWidget* widget, bool* ok) override
    {
        auto* spin = qobject_cast<QSpinBox*>(widget);
        *ok = spin != nullptr;
        return spin ? QByteArray::number(spin->value()) : QByteArray();
    }
    // Stored bytes reach the widget when it is created, so restoring into an existing one is
    // refused.
    bool RestoreCompressionSettings(QWidget*, const QByteArray&) override { return false; }
    // An empty string means that there is nothing to describe, as for "PNG" or empty bytes; "80"
    // becomes "quality 80".
    QString DecodeCompressionSettings(const QString& format, const QByteArray& settings) override
    {
        if (format == QLatin1String("PNG") || settings.isEmpty())
            return QString();
        return QStringLiteral("quality %1").arg(QString::fromLatin1(settings));
    }

    // One entry for each call of GetCompressionWidget, in order. The tests use it to see how often
    // the dialog asked and with which bytes.
    QList<QPair<QString, QByteArray>> widgetRequests;
};

QComboBox* FormatCombo(KLOutputFormatEditDialog& dialog)
{
    return dialog.findChild<QComboBox*>(QStringLiteral("m_pOutputFormat"));
}

// The compression widget shown, if any.
QSpinBox* FormatShownWidget(KLOutputFormatEditDialog& dialog)
{
    QWidget* area = dialog.findChild<QWidget*>(QStringLiteral("m_pSettingsContent"));
    // Looks only at direct children of the settings area and accepts any object name, since that
    // name changes with the format.
    return area->findChild<QSpinBox*>(QString(), Qt::FindDirectChildrenOnly);
}
} // namespace

class tst_OutputFormatEditDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { GuiTestFonts::UseDejaVuSans(); }

    // Runs before each test and gives it a new manager and a plug-in with an empty record. The
    // first check makes sure that the test before has released its manager.
    void init()
    {
        QVERIFY(!VNImageFileManager::GetInstance());
        VNImageFileManager::InitInstance();
        plugin = std::make_unique<RecordingFormatPlugin>();
        QVERIFY(VNImageFileManager::GetInstance()->Register(plugin.get()));
    }

    // The order matters: pending widget deletions run first, then the plug-in is unregistered and
    // the manager released, and the plug-in is freed last, so the manager never holds a pointer to
    // a dead one.
    void cleanup()
    {
        // Carries out outstanding deleteLater calls now; otherwise they would wait for an event
        // loop that these tests do not run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // withoutManager has already released the manager, so there may be none left here.
        if (VNImageFileManager::GetInstance())
            VNImageFileManager::GetInstance()->Unregister(plugin.get());
        VNImageFileManager::ReleaseInstance();
        plugin.reset();
    }

    void listsWriteFormats()
    {
        KLOutputFormatEditDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Output format edit"));
        // This is the text shown for item 0; the value exchanged through SetFormat and GetFormat
        // comes from GetOriginalFormat instead.
        QStringList expected(KLBatchOutputSettings::GetOriginalFormatName());
        for (const QString& format : VNImageFileManager::GetInstance()->GetSupportedWriteFormats())
            if (format != QLatin1String("varnx"))
                expected << format.toUpper();
        QStringList shown;
        for (int i = 0; i < FormatCombo(dialog)->count(); ++i)
            shown << FormatCombo(dialog)->itemText(i);
        QCOMPARE(shown, expected);
        // The expected list comes from the manager and would share its mistakes, so some names are
        // also checked on their own.
        QVERIFY(shown.contains(QStringLiteral("JPEG")));
        QVERIFY(shown.contains(QStringLiteral("TIF")));
        QVERIFY(!shown.contains(QStringLiteral("BMP")));
        QVERIFY(!shown.contains(QStringLiteral("VARNX")));
        // Filling the list must not make the plug-in build a widget.
        QVERIFY(plugin->widgetRequests.isEmpty());
    }

    void originalFormat()
    {
        KLOutputFormatEditDialog dialog;
        // Sets up a widget and bytes first, so that the change to the original format has
        // something to clear.
        dialog.SetFormat(QStringLiteral("JPEG"), QByteArray("80"));
        dialog.SetFormat(KLBatchOutputSettings::GetOriginalFormat(), QByteArray());
        QCOMPARE(FormatCombo(dialog)->currentIndex(), 0);
        QCOMPARE(dialog.GetFormat(), KLBatchOutputSettings::GetOriginalFormat());
        QCOMPARE(dialog.GetCompressionSettings(), QByteArray());
        // A replaced widget may stay a child of the settings area until its deferred deletion has
        // run, so run it before looking.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!FormatShownWidget(dialog));
        QCOMPARE(KLOutputFormatEditDialog::GetCompressionDesc(KLBatchOutputSettings::GetOriginalFormat(), {}),
                 QStringLiteral("Original"));
    }

    void storedBytesRestoredOnce()
    {
        KLOutputFormatEditDialog dialog;
        dialog.SetFormat(QStringLiteral("JPEG"), QByteArray("80"));
        // Just one request, and it has the stored bytes. If the change of the combo box asked for
        // a widget of its own, a second one with empty bytes would be recorded.
        QCOMPARE(plugin->widgetRequests.size(), 1);
        QCOMPARE(plugin->widgetRequests.first().first, QStringLiteral("JPEG"));
        QCOMPARE(plugin->widgetRequests.first().second, QByteArray("80"));
        QCOMPARE(dialog.GetFormat(), QStringLiteral("JPEG"));
        // The bytes make a full round: "80" sets the spin box to 80, which is written back as
        // "80".
        QCOMPARE(dialog.GetCompressionSettings(), QByteArray("80"));
        QVERIFY(FormatShownWidget(dialog));
        QCOMPARE(FormatShownWidget(dialog)->value(), 80);
    }

    void pickStartsFromDefaults()
    {
        KLOutputFormatEditDialog dialog;
        dialog.SetFormat(QStringLiteral("JPEG"), QByteArray("80"));
        // Changing the index stands for a pick by the user. No stored bytes belong to it, so the
        // request is empty and the new widget starts at 50, not at the 80 of the JPEG before.
        FormatCombo(dialog)->setCurrentIndex(FormatCombo(dialog)->findText(QStringLiteral("TIF")));
        QCOMPARE(plugin->widgetRequests.size(), 2);
        QCOMPARE(plugin->widgetRequests.last(), qMakePair(QStringLiteral("TIF"), QByteArray()));
        QCOMPARE(dialog.GetCompressionSettings(), QByteArray("50"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(FormatShownWidget(dialog)->objectName(), QStringLiteral("TIF"));
        // This search goes through all levels, so a count of 1 shows that the JPEG widget is gone.
        QCOMPARE(dialog.findChild<QWidget*>(QStringLiteral("m_pSettingsContent"))->findChildren<QSpinBox*>().size(), 1);
    }

    void formatWithoutWidget()
    {
        KLOutputFormatEditDialog dialog;
        dialog.SetFormat(QStringLiteral("JPEG"), QByteArray("80"));
        dialog.SetFormat(QStringLiteral("PNG"), QByteArray("9"));
        QCOMPARE(dialog.GetFormat(), QStringLiteral("PNG"));
        // Without a widget there is nothing to serialise, so the stored "9" is not kept.
        QCOMPARE(dialog.GetCompressionSettings(), QByteArray());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!FormatShownWidget(dialog));
    }

    void unlistedFormats_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("lower case") << "jpeg";
        QTest::newRow("layered") << "VARNX";
        QTest::newRow("read only") << "BMP";
        QTest::newRow("unknown") << "XYZ";
        QTest::newRow("empty") << "";
    }

    void unlistedFormats()
    {
        QFETCH(QString, format);
        KLOutputFormatEditDialog dialog;
        dialog.SetFormat(QStringLiteral("JPEG"), QByteArray("80"));
        // Counted after the JPEG call, so that the check at the end covers only the unlisted
        // format.
        const int requests = plugin->widgetRequests.size();
        dialog.SetFormat(format, QByteArray("70"));
        // An unlisted format clears the selection instead of leaving JPEG in place, and the format
        // and settings read back are empty as well.
        QCOMPARE(FormatCombo(dialog)->currentIndex(), -1);
        QCOMPARE(dialog.GetFormat(), QString());
        QCOMPARE(dialog.GetCompressionSettings(), QByteArray());
        QCOMPARE(plugin->widgetRequests.size(), requests);
    }

    void descriptions_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QString>("line");
        QTest::newRow("described") << "JPEG" << QByteArray("80") << "JPEG, quality 80";
        QTest::newRow("no description") << "PNG" << QByteArray("9") << "PNG";
        // Without a description the comma is left out too, and the line is the bare format name.
        QTest::newRow("empty bytes") << "JPEG" << QByteArray() << "JPEG";
        // No plug-in knows this format, so its bytes cannot be decoded and only the name is left.
        QTest::newRow("no plug-in") << "XYZ" << QByteArray("1") << "XYZ";
    }

    void descriptions()
    {
        QFETCH(QString, format);
        QFETCH(QByteArray, settings);
        QFETCH(QString, line);
        QCOMPARE(KLOutputFormatEditDialog::GetCompressionDesc(format, settings), line);
    }

    void withoutManager()
    {
        // Undoes the work of init before the dialog is built, unregistering while the manager
        // still exists.
        VNImageFileManager::GetInstance()->Unregister(plugin.get());
        VNImageFileManager::ReleaseInstance();
        KLOutputFormatEditDialog dialog;
        // Without a manager not even the "Original" item is listed.
        QCOMPARE(FormatCombo(dialog)->count(), 0);
        dialog.SetFormat(QStringLiteral("JPEG"), QByteArray("80"));
        QCOMPARE(dialog.GetFormat(), QString());
        QCOMPARE(KLOutputFormatEditDialog::GetCompressionDesc(QStringLiteral("JPEG"), QByteArray("80")),
                 QStringLiteral("JPEG"));
        // The plug-in is still alive, only unregistered, so its record can be read.
        QVERIFY(plugin->widgetRequests.isEmpty());
    }

private:
    // The test owns the plug-in and gives the manager a bare pointer, so it has to live until
    // cleanup has unregistered it.
    std::unique_ptr<RecordingFormatPlugin> plugin;
};

VARNEX_TEST_MAIN(tst_OutputFormatEditDialog)
#include "tst_outputformateditdialog.moc"
