// The resource folder the build lays out beside the programs: the colour
// profiles with sRGB as the default working profile, the system styles and
// the style presets made from them, and the brush patterns.

#include "KLOperationDataStream.h"
#include "KLStyle.h"
#include "KLStyleGroup.h"
#include "KLStyleManager.h"
#include "VNCMSManager.h"
#include "VNCMSProfile.h"

#include <QtCore/QDir>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtTest/QtTest>

namespace
{
QString ShippedPath(const QString& relative)
{
    return QStringLiteral(VARNEX_RESOURCE_DIR "/") + relative;
}

// The names of the system style files, as the style lists show them.
QStringList ShippedStyleNames()
{
    QStringList names;
    const QDir folder(ShippedPath(QStringLiteral("styles")));
    for (const QString& file : folder.entryList({QStringLiteral("*.ini")}, QDir::Files, QDir::Name))
        names << QSettings(folder.filePath(file), QSettings::IniFormat).value(QStringLiteral("Style/Name")).toString();
    return names;
}
} // namespace

class TestShippedResources : public QObject
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        VNCMSManager::ReleaseInstance();
        KLStyleManager::ReleaseInstance();
    }

    void profilesWithSRGBAtTheDefaultWorkingIndex()
    {
        VNCMSManager::InitInstance(QDir::toNativeSeparators(ShippedPath(QStringLiteral("ColorManagement"))));
        VNCMSManager* manager = VNCMSManager::GetInstance();
        QVERIFY(manager);
        // Grey and CMYK profiles ship too but are no RGB working profiles.
        QVERIFY2(manager->GetRGBProfileCount() >= 9, qPrintable(QString::number(manager->GetRGBProfileCount())));
        QSet<QString> descriptions;
        for (int i = 0; i < manager->GetRGBProfileCount(); ++i)
        {
            const VNCMSProfile profile = manager->GetRGBProfile(i);
            QCOMPARE(profile.GetColorSpace(), VNCMSProfile::RGBColorSpace);
            descriptions.insert(profile.GetInfo());
        }
        // Profiles count as equal by description: every one must differ.
        QCOMPARE(descriptions.size(), manager->GetRGBProfileCount());
        QVERIFY(manager->GetRGBProfile(8).GetInfo().startsWith(QLatin1String("sRGB IEC61966-2.1")));

        // Beside them a grey and a CMYK profile.
        const QDir folder(ShippedPath(QStringLiteral("ColorManagement")));
        QList<quint32> spaces;
        for (const QString& file : folder.entryList({QStringLiteral("*.icc")}, QDir::Files))
        {
            VNCMSProfile profile;
            QVERIFY2(profile.Load(folder.filePath(file)), qPrintable(file));
            spaces << quint32(profile.GetColorSpace());
        }
        QVERIFY(spaces.contains(0x47524159u)); // 'GRAY'
        QVERIFY(spaces.contains(quint32(VNCMSProfile::CMYKColorSpace)));
    }

    void stylePresetsHoldEverySystemStyle()
    {
        QTemporaryDir userData;
        KLStyleManager::InitInstance();
        KLStyleManager* manager = KLStyleManager::Instance();
        manager->SetSettingsPath(QDir::toNativeSeparators(ShippedPath(QStringLiteral("settings/"))));
        manager->SetAppDataPath(userData.path());
        QVERIFY(manager->Deserialize());

        QStringList names;
        for (const KLStyle* style : manager->GetStyles())
        {
            names << style->GetName();
            QVERIFY(style->GetGroup());
            QVERIFY(style->GetEffectCount() > 0);
            for (int i = 0; i < style->GetEffectCount(); ++i)
            {
                // Each effect holds an adjustment session: the mark and a record.
                KLOperationDataStream::SessionEntries entries;
                QVERIFY(KLOperationDataStream::ReadSessionData(style->DataAt(i), entries));
                QCOMPARE(entries.size(), 2);
                QCOMPARE(entries.at(0).second, QVariant(int(1)));
                QVERIFY(!entries.at(1).second.toByteArray().isEmpty());
            }
        }
        const QStringList expected = ShippedStyleNames();
        QVERIFY(expected.size() >= 3);
        QCOMPARE(names, expected);
    }

    void brushPatternsAreTiles()
    {
        const QDir folder(ShippedPath(QStringLiteral("texture")));
        const QStringList files = folder.entryList({QStringLiteral("*.jpg")}, QDir::Files);
        QVERIFY(files.size() >= 4);
        for (const QString& file : files)
        {
            const QImage pattern(folder.filePath(file));
            QVERIFY2(!pattern.isNull(), qPrintable(file));
            QCOMPARE(pattern.size(), QSize(256, 256));
        }
    }
};

VARNEX_TEST_MAIN(TestShippedResources)
#include "tst_shippedresources.moc"
