// Files and pictures dropped on the main window, new layer names, and
// pictures loaded from files into layers and masks.

#include "MainWindowFixture.h"
#include "MainWindowImageFiles.h"
#include "QuestionAnswerer.h"

#include "KLDocumentModel.h"
#include "KLImageAccess.h"
#include "KLMdiAreaWidget.h"
#include "KLMdiSubWindow.h"
#include "KLOperationProgress.h"
#include "KeloUndoStack.h"
#include "VNDocumentView.h"
#include "VNDocumentWidget.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QFileDialog>

namespace
{
using MainWindowImageFiles::Filled;
using MainWindowImageFiles::ScriptedRead;

// Goes from the document to its sub-window and from there to the view that holds the undo history.
// The result is null when the document has no sub-window or the sub-window holds some other
// widget. The tests use the result unchecked, so they must pass a document that is shown.
KeloUndoStack* DropsHistory(MainWindow* window, KLDocumentInterface* document)
{
    KLMdiSubWindow* subWindow = window->FindDocumentSubWindow(document);
    auto* widget = subWindow ? qobject_cast<VNDocumentWidget*>(subWindow->GetWidget()) : nullptr;
    return widget ? widget->GetView()->GetHistory() : nullptr;
}

// Step texts in stack order, index 0 first, so two added layers give two entries and a test can
// check both the wording and the number of steps.
QStringList DropsSteps(KeloUndoStack* history)
{
    QStringList steps;
    for (int i = 0; i < history->count(); ++i)
        steps << history->text(i);
    return steps;
}

// Starts at index 1 because index 0 is counted by GetLayersCount() but is not one of the named
// layers: a document with one layer has a count of 2. A newly added layer takes index 1, so the
// newest name comes first in the list.
QStringList DropsLayerNames(KLDocumentInterface* document)
{
    QStringList names;
    for (uint i = 1; i < document->GetLayersCount(); ++i)
        names << document->GetLayerName(i);
    return names;
}

// Counts sub-windows, not documents made by the factory. The window must already have its
// KLMdiAreaWidget, as the pointer is used without a check.
int DropsOpenCount(MainWindow* window)
{
    return window->findChild<KLMdiAreaWidget*>()->SubWindows().size();
}

// A document shown in the window, one layer "Layer 1" of the size.
KLDocumentInterface* DropsAdd(MainWindowFixture::Window& window, const QString& name, const QSize& size = QSize(20, 20))
{
    // The empty path and settings mark the document as not tied to a file. Null comes back when
    // the window does not take the document.
    KLDocumentInterface* document = window.MakeDocument(size, name);
    return window.Main()->AddDocument(document, QString(), QByteArray()) ? document : nullptr;
}

// Calls the slot by name through the meta-object system, so the name and the argument types must
// match a declared signature exactly, or nothing runs. The window lives in the calling thread, so
// the slot has finished when this returns and the tests can check results at once. Negative
// buttons pick the overload without a buttons argument; 0 would still be passed on as a buttons
// value.
void DropsInvoke(QObject* window, const char* slot, const QVariant& what, int buttons = -1)
{
    // The type held by the variant decides between the file list and the picture overloads, so
    // callers must wrap a QStringList or a QImage and nothing else.
    const bool files = what.type() == QVariant::StringList;
    if (buttons < 0 && files)
        QMetaObject::invokeMethod(window, slot, Q_ARG(QStringList, what.toStringList()));
    else if (buttons < 0)
        QMetaObject::invokeMethod(window, slot, Q_ARG(QImage, what.value<QImage>()));
    else if (files)
        QMetaObject::invokeMethod(window, slot, Q_ARG(QStringList, what.toStringList()), Q_ARG(int, buttons));
    else
        QMetaObject::invokeMethod(window, slot, Q_ARG(QImage, what.value<QImage>()), Q_ARG(int, buttons));
}

// With Format_ARGB32 the fill value is the stored pixel itself, so the colour arrives unchanged.
// Colours made with qRgb() have alpha 255.
QImage DropsPicture(const QSize& size, QRgb colour)
{
    QImage picture(size, QImage::Format_ARGB32);
    picture.fill(colour);
    return picture;
}

// Expected questions are written as title, bar, text. Read problems come under the title
// "Warning", while refused drops use "Varnex".
QString DropsWarning(const QString& text)
{
    return QStringLiteral("Warning|") + text;
}
} // namespace

// Each test builds its own window, then the scripted image files where it needs them, then the
// document, and last the QuestionAnswerer. The answerer and its onMenu or onModal handler must be
// in place before the slot is invoked, because menus and dialogs block inside the call. Setup
// keeps two records: calls for files opened as documents, and shared->Reads() for pictures read
// into layers and masks.
class TestMainWindowDrops : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before every test function and again for every data row, so settings left
    // by one row cannot change the next.
    void init() { MainWindowFixture::ClearUserSettings(); }

    void refusedWhileBlocked_data()
    {
        // A buttons value of -1 stands for the overload without buttons. Those two overloads of
        // OnDropFiles word the refusal differently: the plain one has a line break where the other
        // has a space.
        QTest::addColumn<QByteArray>("slot");
        QTest::addColumn<bool>("files");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<QString>("text");
        const QString oneLine = QStringLiteral("Varnex|Files could not be dropped. Operation is not allowed.");
        QTest::newRow("files") << QByteArray("OnDropFiles") << true << -1
                               << QStringLiteral("Varnex|Files could not be dropped.\nOperation is not allowed.");
        // 2 is the value of Qt::RightButton, which brings up the menu when the window is not
        // blocked. Here the refusal must come instead of the menu.
        QTest::newRow("files with buttons") << QByteArray("OnDropFiles") << true << 2 << oneLine;
        QTest::newRow("picture") << QByteArray("OnDropImage") << false << -1 << oneLine;
        QTest::newRow("picture with buttons") << QByteArray("OnDropImage") << false << 1 << oneLine;
        QTest::newRow("layer files") << QByteArray("OnDropLayerFiles") << true << -1 << oneLine;
    }

    // The refusal has to come before anything else happens: one message, no menu, no file opened,
    // no new sub-window and no new layer.
    void refusedWhileBlocked()
    {
        QFETCH(QByteArray, slot);
        QFETCH(bool, files);
        QFETCH(int, buttons);
        QFETCH(QString, text);
        MainWindowFixture::Window window;
        MainWindowImageFiles::Setup setup;
        KLDocumentInterface* document = DropsAdd(window, QStringLiteral("busy.png"));
        // Locking the shown document is what blocks the window. The lock is given back at the end,
        // before the window is destroyed.
        QVERIFY(document->Lock());
        QuestionAnswerer answerer;
        // The path needs no script, since the drop is refused before the file would be touched.
        const QVariant what = files ? QVariant(QStringList{QStringLiteral("/x/a.png")})
                                    : QVariant::fromValue(DropsPicture(QSize(4, 4), qRgb(1, 2, 3)));
        DropsInvoke(window.Main(), slot.constData(), what, buttons);
        QCOMPARE(answerer.Questions(), QStringList{text});
        QVERIFY(answerer.MenuEntries().isEmpty());
        QVERIFY(setup.calls.isEmpty());
        QCOMPARE(DropsOpenCount(window.Main()), 1);
        QCOMPARE(document->GetLayersCount(), 2u);
        document->Unlock();
    }

    // Contrast to the refused slots above: OnDropLayerImage does not look at the lock, so the
    // picture becomes a layer without any message.
    void layerPictureNotRefusedWhileBlocked()
    {
        MainWindowFixture::Window window;
        KLDocumentInterface* document = DropsAdd(window, QStringLiteral("busy.png"));
        QVERIFY(document->Lock());
        QuestionAnswerer answerer;
        DropsInvoke(window.Main(), "OnDropLayerImage", QVariant::fromValue(DropsPicture(QSize(4, 4), qRgb(1, 2, 3))));
        QVERIFY(answerer.Questions().isEmpty());
        QCOMPARE(DropsLayerNames(document), (QStringList{"Layer 2", "Layer 1"}));
        document->Unlock();
    }

    // Drops and handed-over names arrive while the dialog's own event loop runs inside
    // AskImageFileToLoad(). They are dropped silently, with no refusal message, even though the
    // document is not locked.
    void ignoredWhileFileDialogOpen()
    {
        MainWindowFixture::Window window;
        MainWindowImageFiles::Setup setup;
        KLDocumentInterface* document = DropsAdd(window, QStringLiteral("shown.png"));
        QuestionAnswerer answerer;
        const QVariant files = QStringList{QStringLiteral("/x/a.png")};
        const QVariant picture = QVariant::fromValue(DropsPicture(QSize(4, 4), qRgb(1, 2, 3)));
        bool dropped = false;
        // The handler can be called more than once for the same dialog, so the flag lets the drops
        // go a single time. The dialog is rejected after them, since they must arrive while it is
        // still open.
        answerer.onModal = [&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            if (!dialog || dropped)
                return;
            dropped = true;
            DropsInvoke(window.Main(), "OnDropFiles", files);
            DropsInvoke(window.Main(), "OnDropFiles", files, 2);
            DropsInvoke(window.Main(), "OnDropImage", picture);
            DropsInvoke(window.Main(), "OnDropImage", picture, 2);
            DropsInvoke(window.Main(), "OnDropLayerFiles", files);
            DropsInvoke(window.Main(), "OnDropLayerImage", picture);
            QMetaObject::invokeMethod(window.Main(), "OnIncomingFileNames", Q_ARG(QStringList, files.toStringList()));
            dialog->reject();
        };
        // Blocks until the handler rejects the dialog, which gives an empty name.
        QVERIFY(window.Main()->AskImageFileToLoad().isEmpty());
        // Without this check the test would also pass if the handler had never met a file dialog,
        // because every check below expects that nothing happened.
        QVERIFY(dropped);
        QVERIFY(answerer.Questions().isEmpty());
        QVERIFY(answerer.MenuEntries().isEmpty());
        QVERIFY(setup.calls.isEmpty());
        QCOMPARE(DropsOpenCount(window.Main()), 1);
        QCOMPARE(document->GetLayersCount(), 2u);
    }

    // The choice is an index into the menu, with -1 for a menu closed without choosing. The
    // documents column counts sub-windows afterwards, and layers is GetLayersCount() of the
    // document already shown, so 2 means unchanged and 3 means one layer was added.
    void rightButtonMenu_data()
    {
        QTest::addColumn<bool>("files");
        QTest::addColumn<int>("choice");
        QTest::addColumn<int>("documents");
        QTest::addColumn<int>("layers");
        QTest::addColumn<QStringList>("calls");
        const QStringList open{QStringLiteral("open /in/a.png")};
        // The sub-window count stays at 1 because opening a file is recorded by the setup as a
        // call and makes no window here. A dropped picture needs no file, so its row below expects
        // 2 sub-windows and no call.
        QTest::newRow("files, new document") << true << 0 << 1 << 2 << open;
        // The file is read for the layer, but not opened as a document, so the list of open calls
        // stays empty.
        QTest::newRow("files, new layer") << true << 1 << 1 << 3 << QStringList();
        QTest::newRow("files, don't open") << true << 2 << 1 << 2 << QStringList();
        QTest::newRow("files, dismissed") << true << -1 << 1 << 2 << QStringList();
        QTest::newRow("picture, new document") << false << 0 << 2 << 2 << QStringList();
        QTest::newRow("picture, new layer") << false << 1 << 1 << 3 << QStringList();
        QTest::newRow("picture, don't open") << false << 2 << 1 << 2 << QStringList();
    }

    void rightButtonMenu()
    {
        QFETCH(bool, files);
        QFETCH(int, choice);
        QFETCH(int, documents);
        QFETCH(int, layers);
        QFETCH(QStringList, calls);
        MainWindowFixture::Window window;
        MainWindowImageFiles::Setup setup;
        // Same colour as the dropped picture below: 0x10, 0x20 and 0x30 are 16, 32 and 48.
        setup.Script(QStringLiteral("/in/a.png"), ScriptedRead{Filled(QSize(8, 8), 0xFF102030u), 0, false});
        KLDocumentInterface* document = DropsAdd(window, QStringLiteral("shown.png"));
        QuestionAnswerer answerer;
        // A null action is what a dismissed menu returns. QList::value() also gives null for an
        // index past the end, so a shorter menu would count as dismissed and not crash.
        answerer.onMenu = [choice](QMenu* menu) { return choice < 0 ? nullptr : menu->actions().value(choice); };
        const QVariant what = files ? QVariant(QStringList{QStringLiteral("/in/a.png")})
                                    : QVariant::fromValue(DropsPicture(QSize(8, 8), qRgb(16, 32, 48)));
        // The left button is set as well, so the menu appears only if the slot tests for the right
        // button's bit and does not compare the whole value.
        DropsInvoke(window.Main(), files ? "OnDropFiles" : "OnDropImage", what, int(Qt::RightButton | Qt::LeftButton));
        QCOMPARE(answerer.MenuEntries(), QStringList{QStringLiteral("Open as new document|Open as new layer|Don't open")});
        QCOMPARE(setup.calls, calls);
        QCOMPARE(DropsOpenCount(window.Main()), documents);
        QCOMPARE(int(document->GetLayersCount()), layers);
    }

    // With the left button alone there is no question: every file is opened as a document, in the
    // order dropped, and the shown document gains no layer.
    void leftButtonOpensDocuments()
    {
        MainWindowFixture::Window window;
        MainWindowImageFiles::Setup setup;
        KLDocumentInterface* document = DropsAdd(window, QStringLiteral("shown.png"));
        QuestionAnswerer answerer;
        DropsInvoke(window.Main(), "OnDropFiles", QStringList{"/in/a.png", "/in/b.tif"}, int(Qt::LeftButton));
        QCOMPARE(setup.calls, (QStringList{"open /in/a.png", "open /in/b.tif"}));
        QVERIFY(answerer.MenuEntries().isEmpty());
        QCOMPARE(document->GetLayersCount(), 2u);
    }

    // Starts with an empty window, so the current document can only be the one made from the
    // picture.
    void pictureBecomesModifiedDocument()
    {
        MainWindowFixture::Window window;
        DropsInvoke(window.Main(), "OnDropImage", QVariant::fromValue(DropsPicture(QSize(30, 20), qRgb(200, 100, 50))));
        KLDocumentInterface* document = window.Main()->GetCurrentDocument();
        QVERIFY(document);
        QCOMPARE(document->GetDocumentName(), QStringLiteral("Untitled-1"));
        QCOMPARE(document->GetSize(), QSize(30, 20));
        QCOMPARE(DropsLayerNames(document), QStringList{QStringLiteral("Background layer")});
        QCOMPARE(document->GetDocumentState(), 1);
        QCOMPARE(document->GetLayerImage(1)->GetColor(5, 5), KLRGBA32i(qRgb(200, 100, 50)));
        QString path;
        QByteArray settings;
        // The window knows the document, so the call succeeds, but the path is empty because the
        // picture came from no file.
        QVERIFY(window.Main()->GetDocumentPath(document, path, settings));
        QVERIFY(path.isEmpty());
    }

    // Counts the documents made by the factory as well as the sub-windows, so a document that was
    // created and then never shown would be noticed too. A null picture must not leave an undo
    // step either.
    void nullPictureMakesNothing()
    {
        MainWindowFixture::Window window;
        KLDocumentInterface* document = DropsAdd(window, QStringLiteral("shown.png"));
        const int created = KLDocumentFactory::Instance()->CreatedDocuments().size();
        DropsInvoke(window.Main(), "OnDropImage", QVariant::fromValue(QImage()));
        DropsInvoke(window.Main(), "OnDropLayerImage", QVariant::fromValue(QImage()));
        QCOMPARE(KLDocumentFactory::Instance()->CreatedDocuments().size(), created);
        QCOMPARE(DropsOpenCount(window.Main()), 1);
        QCOMPARE(document->GetLayersCount(), 2u);
        QCOMPARE(DropsHistory(window.Main(), document)->count(), 0);
    }

    // Four files, two of them usable. An unsupported name gives a warning and the loop goes on to
    // the next file, and each loaded file is a separate undo step. The extension is compared
    // without regard to case, as C.PNG shows.
    void layerFilesOneStepEach()
    {
        MainWindowFixture::Window window;
        MainWindowImageFiles::Setup setup;
        setup.Script(QStringLiteral("/in/a.png"), ScriptedRead{Filled(QSize(8, 6), 0xFFFF0000u), 0, false});
        setup.Script(QStringLiteral("/in/C.PNG"), ScriptedRead{Filled(QSize(4, 4), 0xFF00FF00u), 0, false});
        KLDocumentInterface* document = DropsAdd(window, QStringLiteral("shown.png"));
        // The document gets a profile before the drop, because the reads below are expected to
        // carry it.
        document->SetICCProfile(window.Main()->GetWorkingProfile());
        QuestionAnswerer answerer;
        DropsInvoke(window.Main(), "OnDropLayerFiles", QStringList{"/in/a.png", "/in/b.xyz", "/in/C.PNG", "/in/noext"});
        QCOMPARE(answerer.Questions(),
                 (QStringList{DropsWarning("File \"/in/b.xyz\" cannot be opened. Unsupported file format."),
                              DropsWarning("File \"/in/noext\" cannot be opened. Unsupported file format.")}));
        QCOMPARE(DropsLayerNames(document), (QStringList{"Layer 3", "Layer 2", "Layer 1"}));
        QCOMPARE(DropsSteps(DropsHistory(window.Main(), document)), (QStringList{"Create new layer", "Create new layer"}));
        // Each file is converted to the document's profile while it is read.
        const QString profile = MainWindowImageFiles::Describe(document->GetICCProfile());
        QCOMPARE(setup.shared->Reads(), (QStringList{"read /in/a.png profile=" + profile, "read /in/C.PNG profile=" + profile}));
        // Index 2 is the layer from a.png, pushed down by the later C.PNG at index 1, hence red
        // and not green.
        QCOMPARE(document->GetLayerImage(2)->GetColor(0, 0), KLRGBA32i(0xFFFF0000u));
        // The 4 by 4 picture sits at the top left corner of the 20 by 20 document and is not
        // centred.
        QCOMPARE(document->GetLayerOffset(1).topLeft(), QPoint(0, 0));
        QCOMPARE(setup.plugin.LiveReaders(), 0);
        // One undo takes away the layer of the last file and leaves that of the first.
        DropsHistory(window.Main(), document)->undo();
        QCOMPARE(DropsLayerNames(document), (QStringList{"Layer 2", "Layer 1"}));
    }

    // An empty question means the read fails without a message, as for code 128. The text for a
    // picture that is too large is the one that does not name the file.
    void readErrors_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("question");
        const QString p = QStringLiteral("/in/bad.png");
        QTest::newRow("not found") << 2 << DropsWarning("File \"" + p + "\" cannot be opened. File is not found.");
        QTest::newRow("not accessible") << 4 << DropsWarning("File \"" + p + "\" cannot be opened. File is not accessible.");
        QTest::newRow("too large") << 8 << DropsWarning("Cannot open the image. Maximum dimentions exceeded.");
        QTest::newRow("broken") << 16 << DropsWarning("File \"" + p + "\" cannot be opened. Image is broken.");
        QTest::newRow("unsupported data") << 32 << DropsWarning("File \"" + p + "\" cannot be opened. Image data is not supported.");
        QTest::newRow("memory") << 64 << DropsWarning("File \"" + p + "\" Not enough memory. Please close some files.");
        QTest::newRow("unexpected") << 256 << DropsWarning("File \"" + p + "\" cannot be opened. Unexpected read error.");
        QTest::newRow("other code") << 128 << QString();
    }

    // The failing file comes first, so the test also shows that an error does not stop the files
    // after it.
    void readErrors()
    {
        QFETCH(int, code);
        QFETCH(QString, question);
        MainWindowFixture::Window window;
        MainWindowImageFiles::Setup setup;
        // The script holds a picture along with the error code, so a slot that ignored the code
        // would add a layer from it.
        setup.Script(QStringLiteral("/in/bad.png"), ScriptedRead{Filled(QSize(4, 4), 0xFF000000u), code, false});
        setup.Script(QStringLiteral("/in/good.png"), ScriptedRead{Filled(QSize(4, 4), 0xFF0000FFu), 0, false});
        KLDocumentInterface* document = DropsAdd(window, QStringLiteral("shown.png"));
        QuestionAnswerer answerer;
        DropsInvoke(window.Main(), "OnDropLayerFiles", QStringList{"/in/bad.png", "/in/good.png"});
        QCOMPARE(answerer.Questions(), question.isEmpty() ? QStringList() : QStringList{question});
        // The good file becomes "Layer 2" and not "Layer 3": a failed read uses up no layer name
        // and no undo step.
        QCOMPARE(DropsLayerNames(document), (QStringList{"Layer 2", "Layer 1"}));
        QCOMPARE(DropsHistory(window.Main(), document)->count(), 1);
        QCOMPARE(setup.plugin.LiveReaders(), 0);
    }

    // Cancelling the progress dialog gives up the file being read, not the whole drop. It is the
    // user's own choice, so no message follows.
    void cancelledReadSkipsOnlyThatFile()
    {
        MainWindowFixture::Window window;
        MainWindowImageFiles::Setup setup;
        // The last value makes the read wait, which keeps the progress dialog open long enough to
        // be cancelled.
        setup.Script(QStringLiteral("/in/held.png"), ScriptedRead{Filled(QSize(4, 4), 0xFF000000u), 0, true});
        setup.Script(QStringLiteral("/in/good.png"), ScriptedRead{Filled(QSize(4, 4), 0xFF0000FFu), 0, false});
        KLDocumentInterface* document = DropsAdd(window, QStringLiteral("shown.png"));
        QuestionAnswerer answerer;
        answerer.onModal = [&setup](QWidget* modal) {
            if (auto* progress = qobject_cast<KLOperationProgress*>(modal))
                if (setup.shared->waiting > 0)
                    progress->Reject();
        };
        DropsInvoke(window.Main(), "OnDropLayerFiles", QStringList{"/in/held.png", "/in/good.png"});
        QVERIFY(answerer.Questions().isEmpty());
        QCOMPARE(DropsLayerNames(document), (QStringList{"Layer 2", "Layer 1"}));
        // Both pictures have the same size, so the blue pixel is what tells that the layer came
        // from good.png.
        QCOMPARE(document->GetLayerImage(1)->GetColor(0, 0), KLRGBA32i(0xFF0000FFu));
        QCOMPARE(setup.plugin.LiveReaders(), 0);
    }

    // Without a current document the layer slots return before looking at their input: b.xyz gets
    // no warning about its format, and a.png is not read although it is scripted and would
    // succeed.
    void layerSlotsWithoutDocument()
    {
        MainWindowFixture::Window window;
        MainWindowImageFiles::Setup setup;
        setup.Script(QStringLiteral("/in/a.png"), ScriptedRead{Filled(QSize(4, 4), 0xFF000000u), 0, false});
        QuestionAnswerer answerer;
        DropsInvoke(window.Main(), "OnDropLayerFiles", QStringList{"/in/a.png", "/in/b.xyz"});
        DropsInvoke(window.Main(), "OnDropLayerImage", QVariant::fromValue(DropsPicture(QSize(4, 4), qRgb(1, 2, 3))));
        QMetaObject::invokeMethod(window.Main(), "OnLoadImageToLayer", Q_ARG(uint, 1));
        QMetaObject::invokeMethod(window.Main(), "OnLoadImageToMask", Q_ARG(uint, 1));
        QVERIFY(answerer.Questions().isEmpty());
        QVERIFY(setup.shared->Reads().isEmpty());
        QCOMPARE(DropsOpenCount(window.Main()), 0);
    }

    // The new name takes the lowest number from 1 that is free, whatever the order of the layers:
    // with 1, 3, 2 and 5 in use the answer is 4. Names are compared exactly, so a different case
    // or a trailing blank leaves the number free.
    void newLayerName_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("expected");
        QTest::newRow("background and Layer 1") << QStringList{"Background layer", "Layer 1"} << "Layer 2";
        QTest::newRow("only Layer 2") << QStringList{"Layer 2"} << "Layer 1";
        QTest::newRow("lower case does not count") << QStringList{"layer 1"} << "Layer 1";
        QTest::newRow("gap") << QStringList{"Layer 1", "Layer 3", "Layer 2", "Layer 5"} << "Layer 4";
        QTest::newRow("trailing blank does not count") << QStringList{"Layer 1 "} << "Layer 1";
    }

    void newLayerName()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, expected);
        MainWindowFixture::Window window;
        // The document is never added to the window. NewLayerName() works on the document it is
        // given, not on the current one.
        KLDocumentInterface* document = window.Documents().Create();
        document->SetSize(QSize(4, 4));
        for (const QString& name : names)
            document->AddLayer(name, Filled(QSize(4, 4), 0xFF000000u));
        QCOMPARE(window.Main()->NewLayerName(document), expected);
    }

    void loadIntoLayerOrMask_data()
    {
        QTest::addColumn<bool>("mask");
        QTest::newRow("layer") << false;
        QTest::newRow("mask") << true;
    }

    // Layer and mask take the same route through file dialog, read and a single undo step. They
    // differ in the slot, the step's text and how the colours are stored.
    void loadIntoLayerOrMask()
    {
        QFETCH(bool, mask);
        MainWindowFixture::Window window;
        MainWindowImageFiles::Setup setup;
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("p.png"));
        // The file dialog accepts existing files, so an empty one is created on disk. The picture
        // itself comes from the script under the same path.
        QVERIFY(QFile(path).open(QIODevice::WriteOnly));
        MainWindowImageFiles::Picture picture = Filled(QSize(50, 50), 0xFFFFFFFFu);
        picture.SetColor(0, 0, KLRGBA32i(0xFFFF0000u));
        picture.SetColor(1, 0, KLRGBA32i(0xFF000000u));
        setup.Script(path, ScriptedRead{picture, 0, false});
        KLDocumentInterface* document = DropsAdd(window, QStringLiteral("shown.png"), QSize(200, 200));
        if (mask)
        {
            // The old mask differs from the picture in size and lies away from the origin, so both
            // the replacement and the undo can be seen in size and offset. The layer branch moves
            // its 200 by 200 layer for the same reason.
            QVERIFY(document->CreateMask(1, Filled(QSize(20, 20), 0x40000000u), false));
            document->SetMaskOffset(1, QPoint(7, 9));
        }
        else
        {
            document->SetLayerOffset(1, QPoint(3, 4));
        }
        QuestionAnswerer answerer;
        answerer.onModal = [&path](QWidget* modal) {
            if (auto* dialog = qobject_cast<QFileDialog*>(modal))
            {
                dialog->selectFile(path);
                // accept() is protected in QFileDialog but public in QDialog. The call is virtual,
                // so the file dialog's own version still runs.
                static_cast<QDialog*>(dialog)->accept();
            }
        };
        QMetaObject::invokeMethod(window.Main(), mask ? "OnLoadImageToMask" : "OnLoadImageToLayer", Q_ARG(uint, 1));
        QVERIFY(answerer.Questions().isEmpty());
        KeloUndoStack* history = DropsHistory(window.Main(), document);
        QCOMPARE(DropsSteps(history), QStringList{mask ? QStringLiteral("Load image to mask") : QStringLiteral("Load image to layer")});
        const KLDocumentInterface::Image* image = mask ? document->GetMaskImage(1) : document->GetLayerImage(1);
        const QRect offset = mask ? document->GetMaskOffset(1) : document->GetLayerOffset(1);
        // The loaded picture replaces the old image as a whole: it takes its own size and moves to
        // the origin, and the old offset is not kept.
        QCOMPARE(offset.topLeft(), QPoint(0, 0));
        QCOMPARE(image->GetSize(), QSize(50, 50));
        if (mask)
        {
            // The brightness of the picture becomes the mask's alpha: black gives 0 and white 255.
            // Red gives 127, which is half the sum of its largest and smallest channel, (255 + 0)
            // / 2 rounded down; a weighted luma would give about 76.
            QCOMPARE(int(image->GetColor(0, 0).a), 127);
            QCOMPARE(int(image->GetColor(1, 0).a), 0);
            QCOMPARE(int(image->GetColor(2, 0).a), 255);
        }
        else
        {
            QCOMPARE(image->GetColor(0, 0), KLRGBA32i(0xFFFF0000u));
        }
        history->undo();
        // Fetched again after the undo, since the document may hold another image object by now.
        // The single step must bring back image and offset together.
        const KLDocumentInterface::Image* old = mask ? document->GetMaskImage(1) : document->GetLayerImage(1);
        const QRect oldOffset = mask ? document->GetMaskOffset(1) : document->GetLayerOffset(1);
        QCOMPARE(oldOffset.topLeft(), mask ? QPoint(7, 9) : QPoint(3, 4));
        QCOMPARE(old->GetSize(), mask ? QSize(20, 20) : QSize(200, 200));
        // Each read's colour profile is the document's.
        QCOMPARE(setup.shared->Reads().size(), 1);
        // A read without a profile would end in "profile=none".
        QVERIFY(!setup.shared->Reads().first().endsWith(QLatin1String("profile=none")));
    }

    // Two loads that must leave the document untouched: one file whose format is refused with a
    // warning, and one whose read is cancelled without a word.
    void loadUnsupportedAndCancelled()
    {
        MainWindowFixture::Window window;
        MainWindowImageFiles::Setup setup;
        QTemporaryDir folder;
        const QString odd = folder.filePath(QStringLiteral("p.xyz"));
        const QString held = folder.filePath(QStringLiteral("held.png"));
        for (const QString& path : {odd, held})
            QVERIFY(QFile(path).open(QIODevice::WriteOnly));
        setup.Script(held, ScriptedRead{Filled(QSize(4, 4), 0xFF000000u), 0, true});
        KLDocumentInterface* document = DropsAdd(window, QStringLiteral("shown.png"));
        // The handler captures this by reference, so changing it between the two calls sends the
        // same handler to the other file.
        QString chosen = odd;
        QuestionAnswerer answerer;
        answerer.onModal = [&](QWidget* modal) {
            if (auto* dialog = qobject_cast<QFileDialog*>(modal))
            {
                // Shows all files, so that the dialog's filter does not keep p.xyz from being
                // chosen.
                dialog->setNameFilter(QStringLiteral("All (*)"));
                dialog->selectFile(chosen);
                static_cast<QDialog*>(dialog)->accept();
            }
            else if (auto* progress = qobject_cast<KLOperationProgress*>(modal))
            {
                if (setup.shared->waiting > 0)
                    progress->Reject();
            }
        };
        QMetaObject::invokeMethod(window.Main(), "OnLoadImageToLayer", Q_ARG(uint, 1));
        QCOMPARE(answerer.Questions(), QStringList{DropsWarning("File \"" + odd + "\" cannot be opened. Unsupported file format.")});
        chosen = held;
        QMetaObject::invokeMethod(window.Main(), "OnLoadImageToMask", Q_ARG(uint, 1));
        // Still the one warning from the first load: the cancelled read adds none.
        QCOMPARE(answerer.Questions().size(), 1);
        QCOMPARE(DropsHistory(window.Main(), document)->count(), 0);
        QCOMPARE(document->GetLayerImage(1)->GetSize(), QSize(20, 20));
        QCOMPARE(setup.plugin.LiveReaders(), 0);
    }

    void namesHandedOverMidReadChangeNothing()
    {
        // While the picture is read, names handed over open another document,
        // which becomes current: the load still goes to the document it
        // started with.
        MainWindowFixture::Window window;
        MainWindowImageFiles::Setup setup;
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("p.png"));
        QVERIFY(QFile(path).open(QIODevice::WriteOnly));
        setup.Script(path, ScriptedRead{Filled(QSize(5, 5), 0xFF00FF00u), 0, true});
        KLDocumentInterface* target = DropsAdd(window, QStringLiteral("target.png"));
        // Made now but not yet shown, so the target is still the current document when the load
        // starts.
        KLDocumentInterface* other = window.MakeDocument(QSize(20, 20), QStringLiteral("other.png"));
        // Stands in for opening the handed-over file: it shows the other document, which thereby
        // becomes current in the middle of the read.
        setup.onOpen = [&](const QString&) { window.Main()->AddDocument(other, QString(), QByteArray()); };
        bool handedOver = false;
        QuestionAnswerer answerer;
        answerer.onModal = [&](QWidget* modal) {
            if (auto* dialog = qobject_cast<QFileDialog*>(modal))
            {
                dialog->selectFile(path);
                static_cast<QDialog*>(dialog)->accept();
            }
            else if (qobject_cast<KLOperationProgress*>(modal) && setup.shared->waiting > 0 && !handedOver)
            {
                handedOver = true;
                QMetaObject::invokeMethod(window.Main(), "OnIncomingFileNames", Q_ARG(QStringList, QStringList{"/in/other.png"}));
                setup.shared->gate.release();
            }
        };
        QMetaObject::invokeMethod(window.Main(), "OnLoadImageToLayer", Q_ARG(uint, 1));
        QVERIFY(handedOver);
        // Confirms that the current document did change; otherwise the checks on the target would
        // prove nothing.
        QCOMPARE(window.Main()->GetCurrentDocument(), other);
        QCOMPARE(target->GetLayerImage(1)->GetSize(), QSize(5, 5));
        QCOMPARE(other->GetLayerImage(1)->GetSize(), QSize(20, 20));
        // The undo step belongs to the document the load was started for, and the other document's
        // history stays empty.
        QCOMPARE(DropsHistory(window.Main(), target)->count(), 1);
        QCOMPARE(DropsHistory(window.Main(), other)->count(), 0);
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc code has to be included here,
// after the class.
VARNEX_TEST_MAIN(TestMainWindowDrops)
#include "tst_mainwindowdrops.moc"
