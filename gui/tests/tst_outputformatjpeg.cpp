// The output format dialog and the output settings panel over the built image
// file plug-in: JPEG compression settings chosen in the plug-in's own widget
// come back byte for byte when the dialog is opened on them again, are stored
// in the batch's output settings by the panel and described in its line.
#include "BatchDialogTestSupport.h"
#include "GuiTestFonts.h"
#include "KLBatchFSSettings.h"
#include "KLLinkLabel.h"
#include "KLOutputFormatEditDialog.h"

#include <QtTest/QtTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>

namespace
{
QString JpegPluginPath()
{
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../bin/plugins/imagefiles.so"));
}

// The listed JPEG format, as the plug-in names it.
QString JpegListed(KLOutputFormatEditDialog& dialog)
{
    auto* list = dialog.findChild<QComboBox*>(QStringLiteral("m_pOutputFormat"));
    for (const char* name : {"JPEG", "JPG"})
        if (list->findText(QLatin1String(name)) >= 0)
            return QLatin1String(name);
    return QString();
}

QSpinBox* JpegQuality(KLOutputFormatEditDialog& dialog)
{
    return dialog.findChild<QSpinBox*>(QStringLiteral("m_pQualitySpinBox"));
}
} // namespace

class tst_OutputFormatJpeg : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        GuiTestFonts::UseDejaVuSans();
        QVERIFY2(QFileInfo::exists(JpegPluginPath()), qPrintable(JpegPluginPath()));
        VNImageFileManager::InitInstance();
        VNApplication::LoadPlugin(JpegPluginPath());
        QVERIFY(!VNImageFileManager::GetFilterForRead().isEmpty());
    }

    void cleanupTestCase()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        VNApplication::UnloadPlugin(JpegPluginPath());
        VNImageFileManager::ReleaseInstance();
    }

    void roundTrip()
    {
        QString format;
        QByteArray chosen;
        QString description;
        {
            KLOutputFormatEditDialog dialog;
            format = JpegListed(dialog);
            QVERIFY(!format.isEmpty());
            dialog.SetFormat(format, QByteArray());
            QSpinBox* quality = JpegQuality(dialog);
            QVERIFY(quality);
            const QByteArray defaults = dialog.GetCompressionSettings();
            QVERIFY(!defaults.isEmpty());
            quality->setValue(quality->value() == 37 ? 38 : 37);
            chosen = dialog.GetCompressionSettings();
            QVERIFY(chosen != defaults);
            description = KLOutputFormatEditDialog::GetCompressionDesc(format, chosen);
            QVERIFY2(description.startsWith(format + QStringLiteral(", %1%").arg(quality->value())),
                     qPrintable(description));
        }
        KLOutputFormatEditDialog reopened;
        reopened.SetFormat(format, chosen);
        QCOMPARE(reopened.GetFormat(), format);
        QCOMPARE(reopened.GetCompressionSettings(), chosen);
        QVERIFY(JpegQuality(reopened));
        QVERIFY(JpegQuality(reopened)->value() == 37 || JpegQuality(reopened)->value() == 38);

        // Through the panel into the batch's settings and back into its line.
        KLBatchOutputSettings settings(nullptr);
        KLBatchFSSettings panel;
        panel.SetOutputSettings(&settings);
        BatchDialogTest::ModalAnswer<KLOutputFormatEditDialog> answer([&](KLOutputFormatEditDialog* shown) {
            shown->SetFormat(format, chosen);
            shown->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        panel.findChild<KLLinkLabel*>(QStringLiteral("m_pImageFormat"))->click();
        QCOMPARE(answer.Answered(), 1);
        QString stored;
        QByteArray storedBytes;
        settings.GetFormat(stored, storedBytes);
        QCOMPARE(stored, format);
        QCOMPARE(storedBytes, chosen);
        QCOMPARE(panel.findChild<KLLinkLabel*>(QStringLiteral("m_pImageFormat"))->GetText(), description);
    }
};

VARNEX_TEST_MAIN_WITH_SETUP(tst_OutputFormatJpeg, BatchDialogTest::UseEditorApplication)
#include "tst_outputformatjpeg.moc"
