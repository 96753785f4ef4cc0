// Every step the layers panel adds to a view's history has its name, the one
// the Edit menu shows after "Undo" and "Redo": the path fills (with the
// options dialog or at once with the foreground colour, into a layer or its
// mask), the conversion of a text layer and a new path.
#include "DocumentFixture.h"
#include "KLDocumentModel.h"
#include "LayerListOpsSupport.h"
#include "LayersPanelSupport.h"
#include "LayersTestSupport.h"
#include "VNApplication.h"

#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>

namespace
{
// The foreground colours need the editor's application object.
void StepsUseApplication()
{
    VarnexTest::SetApplicationFactory([](int& argc, char** argv) -> QApplication* { return new VNApplication(argc, argv); });
}
} // namespace

class tst_LayersPanelSteps : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { LayersTest::UseLookAndTheme(); }
    void cleanup() { QVERIFY(!QApplication::activeModalWidget()); }

    void stepNames_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("mask");
        QTest::addColumn<QString>("name");
        QTest::newRow("fill path, dialog") << "FillPath" << false << "Fill path";
        QTest::newRow("fill path, foreground") << "m_pFillWithForeground" << false << "Fill path";
        QTest::newRow("fill path into the mask, dialog") << "FillPath" << true << "Fill path";
        QTest::newRow("fill path into the mask, foreground") << "m_pFillWithForeground" << true << "Fill path";
        QTest::newRow("convert text layer") << "ConvertTextLayer" << false << "Convert text layer";
        QTest::newRow("new path") << "NewPath" << false << "Add new path";
    }
    void stepNames()
    {
        QFETCH(QString, step);
        QFETCH(bool, mask);
        QFETCH(QString, name);
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayers(QSize(40, 30), {0xff3366ccu});
        if (step == "ConvertTextLayer")
            QVERIFY(document->CreateTextLayer(QStringLiteral("Text"), 1));
        if (mask)
            QVERIFY(document->CreateMask(1, DocumentFixture::Filled(QSize(40, 30), 0x80000000u), false));
        document->GetPathListModel()->PushBackPath(LayersPanel::SquarePath(QRect(5, 5, 10, 10)),
                                                   QStringLiteral("Path 1"));
        LayersPanel::PathBound bound(document);
        bound.Target(mask);

        if (step == "FillPath")
            LayerListOps::AnswerModal([](QWidget* modal) { LayerListOps::ClickButton(modal, QStringLiteral("OK")); });
        if (step.startsWith(QLatin1String("m_p")))
        {
            QAbstractButton* button = bound.Button(step.toLatin1().constData());
            QVERIFY(button && button->isEnabled());
            button->click();
        }
        else
        {
            QVERIFY(QMetaObject::invokeMethod(&bound.panel, step.toLatin1().constData()));
        }
        QCOMPARE(bound.Stack()->count(), 1);
        QVERIFY(!bound.Stack()->text(0).isEmpty());
        QCOMPARE(bound.Stack()->undoText(), name);
        bound.Stack()->undo();
        QCOMPARE(bound.Stack()->redoText(), name);
    }
};

VARNEX_TEST_MAIN_WITH_SETUP(tst_LayersPanelSteps, StepsUseApplication)
#include "tst_layerspanelsteps.moc"
