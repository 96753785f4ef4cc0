// A batch built in the batch view and run by the real batch server program on
// a real X server: JPEG and PNG files of a folder, an output folder, the
// invert effect added through the dialog, Run confirmed; every output holds
// the inverted pixels and the log counts them all as OK; a second run into
// the same folder asks about the names and is answered "Overwrite".

#include "BatchViewRunSupport.h"
#include "StyleTestSupport.h"

#include "../../VarnexBatch/tests/BatchServerTree.h"
#include "KLAddEffectDialog.h"

#include <QtCore/QTemporaryDir>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QToolButton>

namespace
{
// The id of the invert effect of the adjustments plug-in, which the server
// loads; the editor side lists it through a stand-in of the same id.
const char* const EndToEndInvertUID = "{00000000-0000-0000-0000-000000000014}";

QImage EndToEndPicture(int variant)
{
    QImage image(24, 16, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((variant * 60 + x * 8) % 256, (y * 12) % 256, (variant * 30 + 40) % 256));
    return image;
}

// Largest channel difference between the output and the inverted input.
int EndToEndInvertError(const QImage& input, const QImage& output)
{
    if (input.size() != output.size())
        return 256;
    int worst = 0;
    for (int y = 0; y < input.height(); ++y)
        for (int x = 0; x < input.width(); ++x)
        {
            const QRgb in = input.pixel(x, y);
            const QRgb out = output.pixel(x, y);
            worst = qMax(worst, qAbs(255 - qRed(in) - qRed(out)));
            worst = qMax(worst, qAbs(255 - qGreen(in) - qGreen(out)));
            worst = qMax(worst, qAbs(255 - qBlue(in) - qBlue(out)));
        }
    return worst;
}
} // namespace

class tst_BatchViewEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void runThroughServer()
    {
        if (QGuiApplication::platformName() == QLatin1String("offscreen"))
            QSKIP("runs on a real X server of its own");
        BatchServerTest::Tree tree;
        QVERIFY(tree.Make(BatchServerTest::Tree::BuiltImageFiles));
        QVERIFY(QFile::copy(QStringLiteral(BATCH_ADJUSTMENTS_PLUGIN), tree.Path(QStringLiteral("bin/plugins/adjustments.so"))));

        QTemporaryDir folder;
        QDir root(folder.path());
        QVERIFY(root.mkpath(QStringLiteral("in")) && root.mkpath(QStringLiteral("out")));
        QMap<QString, QImage> inputs;
        const QStringList names = {"a.png", "b.png", "c.jpg", "d.jpg"};
        for (int i = 0; i < names.size(); ++i)
        {
            const QString path = root.filePath(QStringLiteral("in/") + names.at(i));
            QVERIFY(EndToEndPicture(i).save(path, nullptr, 100));
            // A JPEG file is compared with what it reads back.
            inputs.insert(QFileInfo(path).completeBaseName(), QImage(path));
        }

        StyleTest::Effects effects;
        StyleTest::TintEffect invert(QLatin1String(EndToEndInvertUID), QStringLiteral("Invert"), 4, 0);
        VNAdjustmentManager::GetInstance()->Register(&invert);

        KLBatchManager::SetServerProgramForTesting(tree.Program(), 20);
        KLBatchManager::InitInstance(VNApplication::GetUserDataFolder());
        QTRY_VERIFY(BatchViewRun::FakeServer::PipeUp());

        KLBatchView view;
        auto* batch = new KLBatchDocument(nullptr);
        batch->SetDocumentName(QStringLiteral("End to end"));
        for (const QString& name : names)
            batch->GetInputModel()->InsertBranch(BatchViewFiles::InputNode(root.filePath(QStringLiteral("in/") + name)),
                                                 QModelIndex());
        KLBatchOutputSettings* output = batch->GetOutputSettings();
        output->SetPath(root.filePath(QStringLiteral("out")));
        // Outputs keep their inputs' names, so that a second run meets them.
        output->SetNamingTemplate(KLBatchOutputSettings::Prefix, KLBatchOutputSettings::NoText);
        output->SetNamingTemplate(KLBatchOutputSettings::Middle, KLBatchOutputSettings::OriginalName);
        output->SetNamingTemplate(KLBatchOutputSettings::Suffix, KLBatchOutputSettings::NoText);
        batch->SetFileName(root.filePath(QStringLiteral("e2e.batch")));
        view.SetDocument(batch);
        view.resize(900, 700);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        BatchViewFiles::Answer<KLAddEffectDialog> add([](KLAddEffectDialog* dialog) {
            auto* list = dialog->findChild<QComboBox*>(QStringLiteral("m_pEffects"));
            list->setCurrentIndex(list->findText(QStringLiteral("Invert")));
            dialog->Done(1);
        });
        BatchViewFiles::Settings<QToolButton>(&view, "m_pAddEffect")->click();
        QCOMPARE(add.Answered(), 1);

        auto* close = BatchViewRun::Processing<QPushButton>(&view, "m_pClose");
        for (int run = 0; run < 2; ++run)
        {
            BatchViewRun::RemoveLogs();
            // The second run finds every output there and is asked once.
            BatchViewRun::QuestionAnswer overwrite(QStringLiteral("Overwrite"), true);
            BatchViewRun::ClickRun(&view, {KLMessageBox::Yes});
            QVERIFY(view.GetCurrentState() == KLBatchView::Processing);
            QTRY_VERIFY(!close->isHidden());
            QCOMPARE(overwrite.Answered(), run);
            QCOMPARE(BatchViewRun::LastLine(BatchViewRun::NewestLog()), QStringLiteral("OK: 4, error: 0"));
            const QFileInfoList outputs = QDir(root.filePath(QStringLiteral("out"))).entryInfoList(QDir::Files, QDir::Name);
            QCOMPARE(outputs.size(), 4);
            for (const QFileInfo& output : outputs)
            {
                const QString base = output.completeBaseName();
                QVERIFY2(inputs.contains(base), qPrintable(output.fileName()));
                const int tolerance = output.suffix() == QLatin1String("jpg") ? 48 : 0;
                QVERIFY2(EndToEndInvertError(inputs.value(base), QImage(output.filePath())) <= tolerance,
                         qPrintable(output.fileName()));
            }
            close->click();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        KLBatchManager::ReleaseInstance();
        KLBatchManager::SetServerProgramForTesting(QString(), 0);
    }
};

VARNEX_TEST_MAIN_WITH_SETUP(tst_BatchViewEndToEnd, BatchDialogTest::UseEditorApplication)
#include "tst_batchviewendtoend.moc"
