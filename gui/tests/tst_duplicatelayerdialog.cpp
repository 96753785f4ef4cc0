// The duplicate-layer dialog over real document views in a document area:
// the proposed names while the destination changes, the new document's name,
// copies of raster, text, adjustment and masked layers into the same
// document, another one and a new one, with their undo steps, a source of a
// format the factory cannot make, and the silent copy.
#include "KLConvertImage.h"
#include "KLDocumentArea.h"
#include "KLDocumentLockers.h"
#include "KLDocumentModel.h"
#include "KLDocumentsComboBox.h"
#include "KLDuplicateLayerDialog.h"
#include "KLImageHelper.h"
#include "KLMdiArea.h"
#include "KeloUndoStack.h"
#include "LayersTestSupport.h"
#include "StubDocument.h"
#include "TestDocumentManager.h"
#include "VNAdjustmentManager.h"
#include "VNDocumentView.h"

#include "../../document/tests/ParameterThreadHold.h"

#include <QtCore/QScopeGuard>
#include <QtTest/QtTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSpinBox>

#include <memory>

namespace
{
// The tests' manager that also records every document it was handed.
class DuplicateRecordingManager : public TestDocumentManager
{
public:
    using TestDocumentManager::TestDocumentManager;
    // The pointer is recorded before the base class runs, so a document is listed whatever the
    // base then returns.
    bool AddDocument(KLDocumentInterface* document, const QString& path, const QByteArray& format) override
    {
        added.append(document);
        return TestDocumentManager::AddDocument(document, path, format);
    }
    // Plain pointers to look at, never deleted through this list. DuplicateArea::Open() empties it
    // after its own additions, so what stands here after a dialog has run is what the dialog
    // handed to the manager.
    QList<KLDocumentInterface*> added;
};

// A main window with the document area and the recording manager.
struct DuplicateArea
{
    // The manager is made last, since it takes both the area and the documents list. The wait lets
    // the window be exposed first; a failure there only warns and the test goes on.
    DuplicateArea()
    {
        mdi = new KLMdiArea(&window);
        area = new KLDocumentArea(&window);
        window.setCentralWidget(area);
        window.resize(900, 700);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            qWarning("The area's window was not exposed.");
        manager = std::make_unique<DuplicateRecordingManager>(area, &list);
    }
    ~DuplicateArea()
    {
        // The area goes while the manager is still alive. Left to the members' own order, the
        // manager, declared last, would go first and the area only with the window. Deleting the
        // area also takes it out of the window, so it is not deleted twice.
        delete area;
        manager.reset();
    }
    // The name is set before the document is added, so it is already in place when the manager
    // receives it. The document is handed back so that creating and opening fit in one expression.
    KLDocumentInterface* Open(KLDocumentInterface* document, const QString& name)
    {
        document->SetDocumentName(name);
        manager->AddDocument(document, QString(), QByteArray());
        manager->added.clear();
        return document;
    }
    // Gives null for a document without a subwindow. For one that has a subwindow, its widget has
    // to be a VNDocumentWidget, as the cast result is used directly.
    VNDocumentView* ViewOf(KLDocumentInterface* document) const
    {
        KLDocumentSubwindow* subwindow = manager->SubwindowOf(document);
        return subwindow ? qobject_cast<VNDocumentWidget*>(subwindow->GetWidget())->GetView() : nullptr;
    }
    void Activate(KLDocumentInterface* document) { area->SetActiveSubWindow(manager->SubwindowOf(document)); }

    QMainWindow window;
    KLMdiArea* mdi = nullptr;
    KLDocumentArea* area = nullptr;
    KLDocumentsComboBox list;
    // Declared after the list and the window, so it is destroyed before both of them; it was given
    // a pointer to the list.
    std::unique_ptr<DuplicateRecordingManager> manager;
};

// Finds a child by type and object name together and gives null when either does not match. The
// tests use the result directly, so a widget renamed in the form has to be renamed here too.
template <class T>
T* DuplicateChild(const QWidget& dialog, const char* name)
{
    return dialog.findChild<T*>(QLatin1String(name));
}

// Rows count from 0 while the documents' layers are addressed from 1 here: row 0 is layer 1, row 1
// is layer 2. Clearing first leaves exactly this one row selected.
void DuplicateSelect(VNDocumentView* view, int row)
{
    view->GetLayerSelection()->clear();
    view->GetLayerSelection()->select(view->GetModel()->index(row, 0), QItemSelectionModel::Select);
}

// The read lock lasts until the function returns, so the image pointer is followed and converted
// only while the lock is held. A layer without an image gives a null QImage.
QImage DuplicatePixels(KLDocumentInterface* document, uint index)
{
    KLDocumentLayerLockerForRead locker(document, index);
    const KLDocumentInterface::Image* image = document->GetLayerImage(index);
    return image ? ConvertImage<KLDocumentInterface::Image, QImage>(*image) : QImage();
}

// A null QImage means that the layer gave no mask; copies() relies on that to leave out the mask
// comparison.
QImage DuplicateMask(KLDocumentInterface* document, uint index)
{
    KLDocumentInterface::Image mask;
    return document->CopyMaskImage(index, mask) ? ConvertImage<KLDocumentInterface::Image, QImage>(mask) : QImage();
}

// A source that claims a native format the factory cannot make.
class DuplicateForeignDocument : public StubDocument
{
public:
    DuplicateForeignDocument()
        : StubDocument(1)
    {
    }
    // Two layers, so that there is a layer 1 besides layer 0; layer 1 is the one the other tests
    // reach through row 0.
    uint GetLayersCount() const override { return 2; }
    QString GetLayerName(uint) const override { return QStringLiteral("Foreign"); }
};
} // namespace

// Each test builds its own fixture, so no document carries over to the next. The dialogs are not
// executed modally: a test sets their widgets by object name and clicks the button, and the copy
// is done by the time click() returns.
class tst_DuplicateLayerDialog : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this once before the first test, so the dialogs below are all built under the
    // same look and theme.
    void initTestCase() { LayersTest::UseLookAndTheme(); }

    void form()
    {
        DocumentFixture fixture;
        DuplicateArea area;
        KLDocumentInterface* document = area.Open(fixture.CreateWithLayers(QSize(20, 20), {0xff102030}), "A");
        VNDocumentView* view = area.ViewOf(document);
        DuplicateSelect(view, 0);
        // The form shows the opacity last asked for, before the document's
        // parameter thread has applied it.
        ParameterThreadHold hold(document);
        // Without a working hold the thread could apply the values before the dialog reads them,
        // and the test would pass without proving anything.
        QVERIFY(hold.IsHeld());
        // 0.125 is 12.5 percent and the form has to show 13: the half is rounded up, where
        // truncating would give 12.
        document->SetOpacity(1, 0.125);
        document->SetBlendingMode(1, 3);
        KLDuplicateLayerDialog dialog(view->GetModel(), view->GetLayerSelection(), nullptr, Qt::Tool);
        // Released only once the dialog has been built, so the values checked below were read
        // while the thread was still held.
        hold.Release();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Duplicate layer"));
        QCOMPARE(DuplicateChild<QLabel>(dialog, "m_pSourceName")->text(), QStringLiteral("Layer 1"));
        QCOMPARE(DuplicateChild<QSpinBox>(dialog, "m_pOpacity")->value(), 13);
        QCOMPARE(DuplicateChild<QSlider>(dialog, "horizontalSlider")->value(), 13);
        // The combo index is the blending mode number itself: mode 3, asked for above, selects
        // entry 3.
        QCOMPARE(DuplicateChild<QComboBox>(dialog, "m_pBlendCombo")->currentIndex(), 3);
        QCOMPARE(DuplicateChild<QComboBox>(dialog, "m_pBlendCombo")->count(), 13);
        QCOMPARE(DuplicateChild<QComboBox>(dialog, "m_pBlendCombo")->maxVisibleItems(), 30);
        QCOMPARE(DuplicateChild<QSpinBox>(dialog, "m_pOpacity")->suffix(), QStringLiteral("%"));
        // The name field is for a new document only, and here the source document is the chosen
        // destination.
        QVERIFY(!DuplicateChild<QLineEdit>(dialog, "m_pDocName")->isEnabled());
        QVERIFY(DuplicateChild<QPushButton>(dialog, "pushButton")->isDefault());
        QCOMPARE(DuplicateChild<QPushButton>(dialog, "pushButton")->text(), QStringLiteral("OK"));
        QCOMPARE(DuplicateChild<QPushButton>(dialog, "pushButton_2")->text(), QStringLiteral("Cancel"));
        // Equal minimum and maximum sizes mean that the dialog cannot be resized.
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
        auto* combo = DuplicateChild<QComboBox>(dialog, "m_pDocumentCombo");
        // One entry for the open document and a last one for a new document. The source's own
        // document is chosen at the start.
        QCOMPARE(combo->count(), 2);
        QCOMPARE(combo->itemText(0), QStringLiteral("A"));
        QCOMPARE(combo->itemText(1), QStringLiteral("New"));
        QCOMPARE(combo->currentIndex(), 0);
        // The slider and the spin box follow each other.
        DuplicateChild<QSlider>(dialog, "horizontalSlider")->setValue(70);
        QCOMPARE(DuplicateChild<QSpinBox>(dialog, "m_pOpacity")->value(), 70);
        // The tab order of the form.
        const QStringList names{"m_pDuplicateName", "m_pOpacity", "m_pBlendCombo", "m_pDocumentCombo",
                                "m_pDocName", "pushButton", "pushButton_2", "horizontalSlider"};
        QStringList order;
        QWidget* widget = DuplicateChild<QLineEdit>(dialog, "m_pDuplicateName");
        // The focus chain is a ring that also holds widgets not named here, so those are skipped
        // and the walk is capped at 200 steps. If a name is never met, the order stays shorter
        // than the list and the comparison fails.
        for (int i = 0; i < 200 && order.size() < names.size(); ++i, widget = widget->nextInFocusChain())
            if (names.contains(widget->objectName()) && !order.contains(widget->objectName()))
                order << widget->objectName();
        QCOMPARE(order, names);
    }

    // Steps through the destinations, typing at some: the name shown after
    // each step, and the new document's name field.
    void destinations_data()
    {
        // The four lists run in step. Entry i of "typed" goes into the name field before the
        // switch to entry i of "steps"; the names and docNames are what the fields show after it.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("docNames");
        // "A" is the source.
        QTest::newRow("no typing") << QStringList{"B", "New", "A"} << QStringList{"", "", ""}
                                   << QStringList{"Layer 3", "Layer 1", "Layer 2 copy"} << QStringList{"", "", ""};
        // Typed text that is not the proposal is the user's own, and no later change of
        // destination replaces it.
        QTest::newRow("typed name kept") << QStringList{"B", "New", "A"} << QStringList{"Mine", "", ""}
                                         << QStringList{"Mine", "Mine", "Mine"} << QStringList{"", "", ""};
        // A text equal to the current destination's proposal counts as not typed. "Layer 2 copy"
        // is what A proposes, so the move to New replaces it with "Layer 1".
        QTest::newRow("typed back to the proposal")
            << QStringList{"B", "A", "New"} << QStringList{"Mine", "Layer 2 copy", ""}
            << QStringList{"Mine", "Layer 2 copy", "Layer 1"} << QStringList{"", "", ""};
        // "Other" matches no proposal on the way, so it survives both A and New, unlike the row
        // above.
        QTest::newRow("typed elsewhere kept") << QStringList{"B", "A", "New"} << QStringList{"Mine", "Other", ""}
                                              << QStringList{"Mine", "Other", "Other"} << QStringList{"", "", ""};
        // "Picture" is typed while New is chosen. Going to A empties the field, and coming back to
        // New brings "Picture" back.
        QTest::newRow("new document name restored")
            << QStringList{"New", "A", "New"} << QStringList{"", "", ""} << QStringList{"Layer 1", "Layer 2 copy", "Layer 1"}
            << QStringList{"", "", "Picture"};
    }
    void destinations()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, typed);
        QFETCH(QStringList, names);
        QFETCH(QStringList, docNames);
        DocumentFixture fixture;
        DuplicateArea area;
        KLDocumentInterface* a = area.Open(fixture.CreateWithLayers(QSize(20, 20), {0xff102030, 0xff405060}), "A");
        area.Open(fixture.CreateWithLayers(QSize(20, 20), {0xff102030, 0xff405060}), "B");
        VNDocumentView* view = area.ViewOf(a);
        // Row 1 is layer 2, hence the proposal "Layer 2 copy" within A. B already has two layers
        // and proposes "Layer 3", while a new document starts at "Layer 1".
        DuplicateSelect(view, 1);
        KLDuplicateLayerDialog dialog(view->GetModel(), view->GetLayerSelection(), nullptr, Qt::Tool);
        auto* combo = DuplicateChild<QComboBox>(dialog, "m_pDocumentCombo");
        auto* name = DuplicateChild<QLineEdit>(dialog, "m_pDuplicateName");
        auto* docName = DuplicateChild<QLineEdit>(dialog, "m_pDocName");
        // Looked up by text, so the test does not depend on the order in which the open documents
        // are listed.
        const int source = combo->findText("A");
        QCOMPARE(combo->currentIndex(), source);
        QCOMPARE(name->text(), QStringLiteral("Layer 2 copy"));
        for (int i = 0; i < steps.size(); ++i)
        {
            // An empty entry means that nothing is typed in this step, not that the field is
            // cleared.
            if (!typed.at(i).isEmpty())
                name->setText(typed.at(i));
            // With two documents open, index 2 is the New entry. The text is typed just before
            // leaving it, which is what the next return to New has to restore.
            if (combo->currentIndex() == 2)
                docName->setText(QStringLiteral("Picture"));
            combo->setCurrentIndex(combo->findText(steps.at(i)));
            QCOMPARE(name->text(), names.at(i));
            QCOMPARE(docName->isEnabled(), steps.at(i) == QStringLiteral("New"));
            QCOMPARE(docName->text(), docNames.at(i));
        }
    }

    void newDocumentName_data()
    {
        QTest::addColumn<QStringList>("open");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");
        // Spaces around the hyphen are accepted, so "Untitled - 7" counts as 7. The highest of 1
        // and 7 is 7, and the next name is Untitled-8; the gap from 2 to 6 is not filled.
        QTest::newRow("after the highest") << QStringList{"Untitled-1", "Untitled - 7", "photo"} << "" << "Untitled-8";
        QTest::newRow("none in that form") << QStringList{"photo"} << "" << "Untitled-1";
        // A typed name is taken as it is, and the number of the open Untitled-3 plays no part.
        QTest::newRow("typed") << QStringList{"Untitled-3"} << "Holiday" << "Holiday";
        // 2147483647 is the largest 32-bit int. Adding one in an int would overflow, so the number
        // has to be held in a wider type.
        QTest::newRow("beyond an int") << QStringList{"Untitled-2147483647"} << "" << "Untitled-2147483648";
        QTest::newRow("far beyond an int") << QStringList{"Untitled-99999999999"} << "" << "Untitled-100000000000";
        // The lower-case title does not match, so its 5 is ignored and numbering starts at 1.
        QTest::newRow("case counts") << QStringList{"untitled-5"} << "" << "Untitled-1";
    }
    void newDocumentName()
    {
        QFETCH(QStringList, open);
        QFETCH(QString, typed);
        QFETCH(QString, name);
        DocumentFixture fixture;
        DuplicateArea area;
        KLDocumentInterface* source = nullptr;
        // The last document opened becomes the source; the others only supply titles for the
        // numbering.
        for (const QString& title : open)
            source = area.Open(fixture.CreateWithLayers(QSize(16, 12), {0xff102030}), title);
        VNDocumentView* view = area.ViewOf(source);
        DuplicateSelect(view, 0);
        KLDuplicateLayerDialog dialog(view->GetModel(), view->GetLayerSelection(), nullptr, Qt::Tool);
        auto* combo = DuplicateChild<QComboBox>(dialog, "m_pDocumentCombo");
        // The New entry comes last however many documents are open. The name is typed after
        // choosing it, because changing the destination also changes the name field.
        combo->setCurrentIndex(combo->count() - 1);
        DuplicateChild<QLineEdit>(dialog, "m_pDocName")->setText(typed);
        DuplicateChild<QPushButton>(dialog, "pushButton")->click();
        QCOMPARE(area.manager->added.size(), 1);
        QCOMPARE(area.manager->added.first()->GetDocumentName(), name);
        // The new document takes the size of the source, 16 by 12, which no field of the dialog
        // was given.
        QCOMPARE(area.manager->added.first()->GetSize(), QSize(16, 12));
    }

    // Copies of each kind of layer into the same document, another one and a
    // new one.
    void copies_data()
    {
        // Four kinds of layer by three destinations make twelve rows. Destination 0 is the source
        // document, 1 the other open one and 2 a new one.
        QTest::addColumn<uint>("layer");
        QTest::addColumn<int>("destination");
        for (uint layer : {uint(LayersTest::AdjustmentLayer), uint(LayersTest::TextLayer), uint(LayersTest::MaskedLayer),
                           uint(LayersTest::RasterLayer)})
            for (int destination : {0, 1, 2})
                QTest::addRow("layer %u into %s", layer, destination == 0 ? "the same" : destination == 1 ? "another" : "a new")
                    << layer << destination;
    }
    void copies()
    {
        QFETCH(uint, layer);
        QFETCH(int, destination);
        // Declared ahead of the guard, the fixture and the area. Locals go in reverse order, so
        // the documents are gone before the adjustment is unregistered, and the adjustment itself
        // goes last.
        TestAdjustment adjustment;
        // New sessions of a copied adjustment layer are made through the manager.
        const bool ownManager = !VNAdjustmentManager::GetInstance();
        VNAdjustmentManager::InitInstance();
        const auto release = qScopeGuard([ownManager, &adjustment] {
            VNAdjustmentManager::GetInstance()->Unregister(adjustment.GetUID());
            if (ownManager)
                VNAdjustmentManager::ReleaseInstance();
        });
        QVERIFY(VNAdjustmentManager::GetInstance()->Register(&adjustment));
        DocumentFixture fixture;
        DuplicateArea area;
        KLDocumentInterface* other = area.Open(fixture.CreateWithLayers(QSize(60, 40), {0xff00ff00}), "Other");
        KLDocumentInterface* source = LayersTest::MixedDocument(fixture, adjustment);
        source->SetLayerText(LayersTest::TextLayer, QStringLiteral("Hello"));
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(14);
        source->SetLayerFont(LayersTest::TextLayer, font);
        source->SetLayerBrush(LayersTest::TextLayer, QBrush(Qt::red));
        {
            KLImageHelper helper;
            // Drawn after the text, font and brush are set and before the pixels are read below,
            // so the copy is compared with the layer as drawn from these settings.
            helper.InitHelper(source, LayersTest::TextLayer);
            QTransform used;
            helper.drawImage(source, LayersTest::TextLayer, QTransform(), used, false, false);
        }
        QString session;
        QVERIFY(source->GetAdjustmentUID(LayersTest::AdjustmentLayer, session));
        // Gives the source's session recognisable data, so that the copy can be shown to have
        // taken it over.
        adjustment.SetSessionData(session, QByteArray("params"));
        area.Open(source, "Source");
        area.Activate(source);
        VNDocumentView* view = area.ViewOf(source);
        DuplicateSelect(view, int(layer) - 1);
        // Pixels, mask and counts are taken before the dialog runs. A copy into the same document
        // takes the source's index, so reading them later would give the copy's own.
        const QImage pixels = DuplicatePixels(source, layer);
        const QImage mask = DuplicateMask(source, layer);
        const uint sourceCount = source->GetLayersCount();
        const uint otherCount = other->GetLayersCount();

        KLDuplicateLayerDialog dialog(view->GetModel(), view->GetLayerSelection(), nullptr, Qt::Tool);
        auto* combo = DuplicateChild<QComboBox>(dialog, "m_pDocumentCombo");
        combo->setCurrentIndex(destination == 0 ? combo->findText("Source")
                                                : destination == 1 ? combo->findText("Other") : combo->count() - 1);
        DuplicateChild<QLineEdit>(dialog, "m_pDuplicateName")->setText(QStringLiteral("Copy"));
        // Opacity, blending mode and name all differ from what the dialog proposes from the
        // source, so the checks below see the dialog's values and not the source's.
        DuplicateChild<QSpinBox>(dialog, "m_pOpacity")->setValue(40);
        DuplicateChild<QComboBox>(dialog, "m_pBlendCombo")->setCurrentIndex(2);
        DuplicateChild<QPushButton>(dialog, "pushButton")->click();

        KLDocumentInterface* target = destination == 0 ? source : destination == 1 ? other : nullptr;
        // In the source document the copy takes the index of its source, which moves up by one: a
        // copy of layer 2 is at 2 and the original at 3.
        uint index = layer;
        // The other document has two layers before the copy and three after it. The copy is found
        // at index 1, not at the new last index 2.
        if (destination == 1)
            index = 1;
        if (destination == 2)
        {
            QCOMPARE(area.manager->added.size(), 1);
            target = area.manager->added.first();
            index = 1;
            QCOMPARE(target->GetLayersCount(), 2u);
            QCOMPARE(target->GetDocumentState(), 1);
        }
        else
        {
            // A copy into an open document must not hand the manager any new document; it adds
            // exactly one layer to the target.
            QVERIFY(area.manager->added.isEmpty());
            QCOMPARE(target->GetLayersCount(), (destination == 0 ? sourceCount : otherCount) + 1);
        }
        QCOMPARE(target->GetLayerName(index), QStringLiteral("Copy"));
        // Opacity and blend mode reach the layer through the parameter thread.
        QTRY_COMPARE(target->GetOpacity(index), 0.4);
        QTRY_COMPARE(target->GetBlendingMode(index), 2u);
        QCOMPARE(int(target->GetLayerType(index)), int(source->GetLayerType(layer)));
        QCOMPARE(target->HasMask(index), source->HasMask(layer));
        if (!mask.isNull())
            QCOMPARE(DuplicateMask(target, index), mask);
        if (layer == LayersTest::TextLayer)
            QCOMPARE(target->GetLayerText(index), QStringLiteral("Hello"));
        // An adjustment layer is judged by its session instead of its pixels.
        if (layer != LayersTest::AdjustmentLayer)
            QCOMPARE(DuplicatePixels(target, index), pixels);
        else
        {
            QString copySession;
            QVERIFY(target->GetAdjustmentUID(index, copySession));
            // The copy needs a session of its own holding equal data. With a shared identifier, a
            // change to one layer's parameters would reach the other as well.
            QVERIFY(copySession != session);
            QCOMPARE(adjustment.GetSessionData(copySession), QByteArray("params"));
        }
        // An open document's copy is one undo step of its view.
        if (destination < 2)
        {
            KeloUndoStack* stack = area.ViewOf(target)->GetHistory();
            QVERIFY(stack->canUndo());
            // A single undo has to bring back the old layer count, so adding the layer and setting
            // its properties must not be separate steps. Redo then has to restore the layer with
            // its name.
            stack->undo();
            QCOMPARE(target->GetLayersCount(), destination == 0 ? sourceCount : otherCount);
            stack->redo();
            QCOMPARE(target->GetLayerName(index), QStringLiteral("Copy"));
        }
        // Checked after the redo, so a copy into the source counts again; for the other
        // destinations the source must be unchanged.
        QCOMPARE(source->GetLayersCount(), destination == 0 ? sourceCount + 1 : sourceCount);
    }

    void foreignFormatMakesNothing()
    {
        DocumentFixture fixture;
        DuplicateArea area;
        // The source, the model and the selection are declared in this order so that each is
        // destroyed before the one it refers to.
        DuplicateForeignDocument source;
        KLDocumentModel model;
        model.SetDocument(&source);
        QItemSelectionModel selection(&model);
        if (model.rowCount() > 0)
            selection.select(model.index(0, 0), QItemSelectionModel::Select);
        // Counted beforehand, so the check after the click shows that no document was left behind
        // in the factory.
        const int made = KLDocumentFactory::Instance()->CreatedDocuments().size();
        KLDuplicateLayerDialog dialog(&model, &selection, nullptr, Qt::Tool);
        auto* combo = DuplicateChild<QComboBox>(dialog, "m_pDocumentCombo");
        // No document is open in this area, so New is the only entry. The source is not among the
        // entries, which leaves nothing chosen until the test picks New.
        QCOMPARE(combo->count(), 1);
        QCOMPARE(combo->currentIndex(), -1);
        combo->setCurrentIndex(0);
        DuplicateChild<QPushButton>(dialog, "pushButton")->click();
        QVERIFY(area.manager->added.isEmpty());
        QCOMPARE(KLDocumentFactory::Instance()->CreatedDocuments().size(), made);
        // The failed copy must not leave an override cursor behind, or the application would go on
        // showing it.
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void silent_data()
    {
        QTest::addColumn<QVariantList>("rows");
        QTest::addColumn<bool>("copied");
        // Only a selection of exactly one row is copied; with two rows or none the call leaves the
        // document as it was.
        QTest::newRow("one row") << QVariantList{1} << true;
        QTest::newRow("two rows") << QVariantList{0, 1} << false;
        QTest::newRow("none") << QVariantList() << false;
    }
    // Works on a bare view, with no area, manager or dialog on the screen, so the copy can only go
    // into the view's own document.
    void silent()
    {
        QFETCH(QVariantList, rows);
        QFETCH(bool, copied);
        DocumentFixture fixture;
        KLDocumentInterface* document = fixture.CreateWithLayers(QSize(20, 20), {0xff102030, 0xff405060});
        VNDocumentView view;
        view.SetDocument(document);
        view.GetLayerSelection()->clear();
        for (const QVariant& row : rows)
            view.GetLayerSelection()->select(view.GetModel()->index(row.toInt(), 0), QItemSelectionModel::Select);
        {
            // The copy takes the opacity last asked for, even while the
            // document's parameter thread has not applied it yet.
            ParameterThreadHold hold(document);
            QVERIFY(hold.IsHeld());
            // Layer 2 is row 1, the row selected in the case that copies.
            document->SetOpacity(2, 0.5);
            document->SetBlendingMode(2, 4);
            KLDuplicateLayerDialog::Duplicate(&view);
            // A null view has to be accepted and do nothing. Both calls return while the thread is
            // still held, so the copying may not wait for that thread.
            KLDuplicateLayerDialog::Duplicate(nullptr);
        }
        // Two colours make a document of three layers, and one copy makes it four.
        QCOMPARE(document->GetLayersCount(), copied ? 4u : 3u);
        QVERIFY(!QGuiApplication::overrideCursor());
        if (!copied)
            return;
        // The copy takes index 2 and the original moves to 3, so the checks below compare these
        // two.
        QCOMPARE(document->GetLayerName(2), QStringLiteral("Layer 2 copy"));
        // The hold ended with its block, but the thread applies the values in its own time, so
        // these checks are repeated until they succeed or time out.
        QTRY_COMPARE(document->GetOpacity(2), 0.5);
        QTRY_COMPARE(document->GetOpacity(3), 0.5);
        QTRY_COMPARE(document->GetBlendingMode(2), 4u);
        QCOMPARE(DuplicatePixels(document, 2), DuplicatePixels(document, 3));
        // One undo takes the whole silent copy back, from four layers to three.
        view.GetHistory()->undo();
        QCOMPARE(document->GetLayersCount(), 3u);
    }
};

VARNEX_TEST_MAIN(tst_DuplicateLayerDialog)
#include "tst_duplicatelayerdialog.moc"
