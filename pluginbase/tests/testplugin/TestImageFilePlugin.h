/*
 * The plug-in creates writers, keeps them in a set and deletes them on release or in its own
 * destructor. A writer's WriteDocument stores the settings, emits the stage, range and value
 * signals, sets the status and then signals the end. Both classes match the format name without
 * regard to case. Reader and compression methods give empty, null or false answers.
 */
#pragma once
// An image file plug-in with one writer kind. Its writer writes nothing; it
// walks through the progress signals so that a caller on the other side of
// the plug-in boundary can follow them.

#include "TestPluginIds.h"
#include "VNImageFilePlugin.h"
#include "VNImageFileWriter.h"

#include <QtCore/QSet>

// Keeps the settings and the status of the last WriteDocument call, which GetSettings and
// GetLastError return. WriteImage does nothing, so it emits no signal and leaves both values
// alone.
class TestWriter : public VNImageFileWriter
{
    Q_OBJECT
public:
    QString GetUID() override { return QStringLiteral("{7e0f0000-0000-0000-0000-000000000020}"); }
    QString GetName() override { return QStringLiteral("Test writer"); }
    QStringList GetExtensions() override { return {QStringLiteral(TEST_FORMAT)}; }
    int GetFormatOptions(const QString&) override { return 0; }
    void SetFormatOption(const QString&, int, const QVariant&) override {}
    void Cancel() override {}
    bool CanWrite(const QString& format) override { return format.toLower() == QLatin1String(TEST_FORMAT); }
    void WriteImage(const KLImage<KLRGBA32i, 128, 128>&, const QByteArray&, const QString&, bool, QWidget*) override {}
    void WriteImage(const KLImage<KLRGBA32i, 128, 128>&, const QString&, bool, QWidget*) override {}
    void WriteDocument(KLDocumentInterface* document, const QString& fileName, const QByteArray& settings, bool,
                       QWidget*) override
    {
        // Stored before the first signal, so a directly connected slot already gets these settings
        // from GetSettings.
        lastSettings = settings;
        emit ProgressStageChanged(QStringLiteral("Writing %1").arg(fileName));
        // The range comes before the values so that a progress display knows its limits: 1 of 2 is
        // half, 2 of 2 is the end.
        emit WriteProgressRangeChanged(0, 2);
        emit WriteProgressChanged(1);
        emit WriteProgressChanged(2);
        // Must be set before WriteFinished, since a directly connected slot may ask GetLastError
        // at once. The document is only tested for null, never used: null gives 2, and a later
        // call with a document resets the status to 0.
        lastError = document ? 0 : 2;
        emit WriteFinished();
    }
    void WriteDocument(KLDocumentInterface* document, const QString& fileName, bool showPrompt,
                       QWidget* parent) override
    {
        // Passes empty settings on, so GetSettings returns an empty array afterwards even if an
        // earlier write had some.
        WriteDocument(document, fileName, QByteArray(), showPrompt, parent);
    }
    QByteArray GetSettings() override { return lastSettings; }
    int GetLastError() override { return lastError; }

private:
    QByteArray lastSettings;
    int lastError = 0;
};

class TestImageFilePlugin : public VNImageFilePlugin
{
    Q_OBJECT
public:
    // Deletes the writers that were never released; writer pointers are invalid once the plug-in
    // is gone.
    ~TestImageFilePlugin() override { qDeleteAll(writers); }

    QString GetName() override { return QStringLiteral("Test image files"); }
    int GetVersion() override { return 100; }
    QString GetUID() override { return QStringLiteral(TEST_IMAGEFILE_UID); }

    QStringList GetReaderUIDs() override { return {}; }
    QString GetReaderName(const QString&) override { return {}; }
    // A temporary writer supplies the id, and the name below, so that each is written down in one
    // place only.
    QStringList GetWriterUIDs() override { return {TestWriter().GetUID()}; }
    QString GetWriterName(const QString&) override { return TestWriter().GetName(); }
    QStringList GetReadFormats() override { return {QStringLiteral(TEST_FORMAT)}; }
    QStringList GetGroups() override { return {}; }
    QString GetGroupName(const QString&) override { return {}; }
    QStringList GetGroupFormats(const QString&) override { return {}; }
    int GetFormatCapabilities(const QString& format) override
    {
        return format.toLower() == QLatin1String(TEST_FORMAT) ? 2 : 0;
    }
    VNImageFileReader* CreateReader(const QString&) override { return nullptr; }
    VNImageFileReader* CreateReaderByUID(const QString&) override { return nullptr; }
    // Lowers the key because the comparison in CreateWriterByUID is exact: "TST" arrives there as
    // "tst" and is accepted.
    VNImageFileWriter* CreateWriter(const QString& key) override { return CreateWriterByUID(key.toLower()); }
    VNImageFileWriter* CreateWriterByUID(const QString& key) override
    {
        if (key != QLatin1String(TEST_FORMAT))
            return nullptr;
        auto* writer = new TestWriter;
        // The writer has no QObject parent, so this set is what records the plug-in's ownership of
        // it.
        writers.insert(writer);
        return writer;
    }
    bool ReleaseReader(VNImageFileReader*) override { return false; }
    bool ReleaseWriter(VNImageFileWriter* writer) override
    {
        // Null, a foreign writer or one already released is not in the set, so the answer is false
        // and nothing is deleted.
        if (!writers.remove(writer))
            return false;
        delete writer;
        return true;
    }
    QWidget* GetCompressionWidget(const QString&, const QByteArray&) override { return nullptr; }
    // The flag is written unconditionally, so ok must point to a bool; it receives false.
    QByteArray SerializeCompressionSettings(QWidget*, bool* ok) override
    {
        *ok = false;
        return {};
    }
    bool RestoreCompressionSettings(QWidget*, const QByteArray&) override { return false; }
    QString DecodeCompressionSettings(const QString&, const QByteArray&) override { return {}; }

private:
    QSet<VNImageFileWriter*> writers;
};
