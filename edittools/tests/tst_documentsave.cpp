// Saving and exporting through the document input/output tool with writers
// that answer chosen statuses: the File menu entries and when they are
// offered, Save in place, Save As with its name questions, the writer's
// statuses, the save callback, and Export with the tool bar's settings.
#include "KeloCommand.h"
#include "SaveAreaFixture.h"
#include "VarnexTestLog.h"

#include <QtCore/QStandardPaths>
#include <QtCore/QThread>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QToolButton>

namespace DocumentSaveTest
{
using namespace SaveTest;

const QString kSaveJPEG = QStringLiteral("JPEG (*.jpg *.jpeg)");
const QString kSavePNG = QStringLiteral("PNG (*.png)");
const QString kSaveTIFF = QStringLiteral("TIFF (*.tif *.tiff)");

// A change held back as the stack's delayed command until it is committed.
class SaveDelayedCommand : public KeloCommand
{
protected:
    void UndoExecute(KeloCommandData*) override {}
    void RedoExecute(KeloCommandData*) override {}
};

// Chooses a tool bar export row of the combo box named `box` that carries
// `data`. The row goes in before the closing "Custom" row, whose choice asks
// for a new entry.
void SaveChooseExport(const char* box, const QString& text, const QVariant& data)
{
    auto* combo = KLMainToolBarManager::Instance()->findChild<QComboBox*>(QLatin1String(box));
    QVERIFY(combo);
    QVERIFY(combo->count() > 0);
    const int row = combo->count() - 1;
    combo->insertItem(row, text, data);
    combo->setCurrentIndex(row);
}
// The export entry: the action of the export container's button.
QAction* SaveExportAction()
{
    for (QToolButton* button : KLMainToolBarManager::Instance()->findChildren<QToolButton*>())
    {
        if (button->defaultAction() && button->defaultAction()->text() == QLatin1String("Export to file"))
            return button->defaultAction();
    }
    return nullptr;
}
} // namespace DocumentSaveTest

using namespace DocumentSaveTest;

class tst_DocumentSave : public QObject
{
    Q_OBJECT
    std::unique_ptr<FreshUserValues> m_values;

private slots:
    // No suffix saved as yet.
    void init() { m_values.reset(new FreshUserValues); }
    void cleanup() { m_values.reset(); }

    void fileMenuEntries()
    {
        SaveAreaFixture f;
        const QList<QAction*> actions = f.file.menu.actions();
        QStringList texts;
        for (QAction* action : actions)
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        QCOMPARE(texts, (QStringList{"Open files", "&Save", "Save As", "-", "Print", "Page preview", "-"}));
        QAction* save = f.file.Entry("&Save");
        QCOMPARE(save->shortcut(), QKeySequence(QKeySequence::Save));
        QCOMPARE(save->shortcutContext(), Qt::ApplicationShortcut);
        QCOMPARE(f.file.Entry("Save As")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+S")));
        QCOMPARE(f.file.Entry("Print")->shortcut(), QKeySequence(QKeySequence::Print));
        QVERIFY(f.file.Entry("Page preview")->shortcut().isEmpty());
        for (const char* text : {"&Save", "Save As", "Print", "Page preview"})
            QVERIFY2(!f.file.Entry(QLatin1String(text))->isEnabled(), text);
        // The positions are taken.
        for (int position : {5, 6, 110, 111, 112, 121})
            QVERIFY(!VNMenuManager::CreateAction(VNMenuManager::FileMenu, position));
    }

    // The open, save and export buttons, each shown unless its user value
    // says otherwise.
    void toolBarButtons_data()
    {
        QTest::addColumn<QStringList>("hidden");
        QTest::newRow("all shown") << QStringList();
        QTest::newRow("save and export hidden") << QStringList{"SaveFile", "ExportFile"};
        QTest::newRow("open hidden") << QStringList{"OpenFile"};
    }
    void toolBarButtons()
    {
        QFETCH(QStringList, hidden);
        for (const QString& key : hidden)
            VNApplication::SetUserValue(QStringLiteral("ToolbarButton/") + key, false);
        SaveAreaFixture f;
        const QList<QPair<QString, QString>> buttons = {
            {"OpenFile", "Open files"}, {"SaveFile", "&Save"}, {"ExportFile", "Export to file"}};
        for (const auto& entry : buttons)
        {
            QToolButton* found = nullptr;
            for (QToolButton* button : KLMainToolBarManager::Instance()->findChildren<QToolButton*>())
            {
                if (button->defaultAction() && button->defaultAction()->text() == entry.second)
                    found = button;
            }
            QVERIFY2(found, qPrintable(entry.first));
            QCOMPARE(found->windowTitle(), entry.second);
            QCOMPARE(found->isHidden(), hidden.contains(entry.first));
        }
    }

    // Which entries are offered for the followed sub-window.
    void entriesEnabling_data()
    {
        QTest::addColumn<QString>("followed");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QString>("enabled");
        QTest::newRow("nothing followed") << "none" << 0 << false << "open";
        QTest::newRow("unchanged document") << "document" << 0 << false << "open save-as export print preview";
        QTest::newRow("modified document") << "document" << 2 << false
                                           << "open save save-as export print preview";
        QTest::newRow("locked modified document") << "document" << 2 << true << "";
        QTest::newRow("batch view") << "other" << 2 << false << "open";
    }
    void entriesEnabling()
    {
        QFETCH(QString, followed);
        QFETCH(int, state);
        QFETCH(bool, locked);
        QFETCH(QString, enabled);
        SaveAreaFixture f;
        KLDocumentInterface* document = f.Add(QStringLiteral("A"));
        document->SetDocumentState(state);
        if (locked)
            QVERIFY(document->Lock());
        KLMdiSubWindow* other = f.area->AddWidget(new QWidget);
        f.Follow(followed == "document" ? f.subWindows.first() : followed == "other" ? other : nullptr);
        const QList<QPair<QString, QAction*>> entries = {
            {"open", f.file.Entry("Open files")}, {"save", f.file.Entry("&Save")},
            {"save-as", f.file.Entry("Save As")}, {"export", SaveExportAction()},
            {"print", f.file.Entry("Print")},     {"preview", f.file.Entry("Page preview")}};
        QStringList on;
        for (const auto& entry : entries)
        {
            QVERIFY2(entry.second, qPrintable(entry.first));
            if (entry.second->isEnabled())
                on << entry.first;
        }
        QCOMPARE(on.join(' '), enabled);
        if (locked)
            QVERIFY(document->Unlock());
    }

    // Only the save entry follows the document's state.
    void saveFollowsState()
    {
        SaveAreaFixture f;
        KLDocumentInterface* document = f.Add(QStringLiteral("A"));
        QAction* save = f.file.Entry("&Save");
        QVERIFY(save->isEnabled());
        document->SetDocumentState(0);
        QVERIFY(!save->isEnabled());
        document->SetDocumentState(1);
        QVERIFY(save->isEnabled());
    }

    // Save on a document from a file writes to that file without a dialog.
    void saveInPlace()
    {
        SaveAreaFixture f;
        const QString path = f.File(QStringLiteral("a.png"));
        KLDocumentInterface* document = f.Add(QStringLiteral("a.png"), path, "settings");
        SaveDialogAnswerer dialogs({});
        ButtonAnswerer boxes;
        f.file.Entry("&Save")->trigger();
        QCOMPARE(f.writers.writes, QStringList{path + "|empty"});
        QCOMPARE(f.writers.parents, (QList<QWidget*>{f.View(0)}));
        QVERIFY(dialogs.shown.isEmpty());
        QVERIFY(boxes.boxes.isEmpty());
        QCOMPARE(document->GetDocumentState(), 0);
        QCOMPARE(f.Stored(document), path);
        QCOMPARE(f.StoredSettings(document), QByteArray("settings"));
        QCOMPARE(document->GetDocumentName(), QStringLiteral("a.png"));
        QCOMPARE(f.writers.alive, 0);
        QVERIFY(f.Popups().contains(QStringLiteral("File has been saved.")));
        QVERIFY(!f.file.Entry("&Save")->isEnabled());
    }

    // The writer's outcome: its message with the view as parent, the result,
    // and what stays of the document when it failed.
    void saveStatuses_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("box");
        QTest::newRow("0 saved") << 0 << QString();
        QTest::newRow("1 locked") << 1 << "Warning|File \"%1\" cannot be saved. File is locked.";
        QTest::newRow("2 write error") << 2 << "Warning|File \"%1\" cannot be saved. Unexpected write error.";
        QTest::newRow("4 cancelled") << 4 << QString();
        QTest::newRow("7 other") << 7 << "Warning|File \"%1\" cannot be saved. Unexpected write error.";
    }
    void saveStatuses()
    {
        QFETCH(int, status);
        QFETCH(QString, box);
        SaveAreaFixture f;
        const QString path = f.File(QStringLiteral("a.tif"));
        KLDocumentInterface* document = f.Add(QStringLiteral("a.tif"), path, "kept");
        f.writers.statuses.insert(QStringLiteral("a.tif"), status);
        ButtonAnswerer boxes;
        const bool saved = f.tool->SaveDocument(document);
        QCOMPARE(saved, status == 0);
        QCOMPARE(boxes.boxes, box.isEmpty() ? QStringList() : QStringList{box.arg(path)});
        if (!box.isEmpty())
            QCOMPARE(boxes.parents.first(), static_cast<QWidget*>(f.View(0)));
        QCOMPARE(document->GetDocumentState(), saved ? 0 : 3);
        QCOMPARE(f.Stored(document), path);
        QCOMPARE(f.StoredSettings(document), QByteArray("kept"));
        QCOMPARE(f.Popups().contains(QStringLiteral("File has been saved.")), saved);
        QCOMPARE(f.writers.alive, 0);
    }

    // A pending delayed command is on the stack before the file is written.
    void savePendingCommandLands()
    {
        SaveAreaFixture f;
        KLDocumentInterface* document = f.Add(QStringLiteral("a.png"), f.File(QStringLiteral("a.png")));
        KeloUndoStack* history = f.View(0)->GetHistory();
        QVERIFY(history);
        history->pushDelayed(new SaveDelayedCommand);
        QVERIFY(history->hasDelayed());
        QVERIFY(f.tool->SaveDocument(document));
        QCOMPARE(f.writers.histories, QStringList{"0|1"});
    }

    // Save without a stored path, or without a writer for its suffix, asks
    // for a name as Save As does.
    void saveFallsBackToSaveAs_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("new document") << QString();
        QTest::newRow("no writer for the suffix") << "a.bmp";
    }
    void saveFallsBackToSaveAs()
    {
        QFETCH(QString, stored);
        SaveAreaFixture f;
        KLDocumentInterface* document =
            f.Add(QStringLiteral("A"), stored.isEmpty() ? QString() : f.File(stored), "old");
        SaveDialogAnswerer dialogs({{f.File("b.png"), kSavePNG}});
        QVERIFY(f.tool->SaveDocument(document));
        QCOMPARE(dialogs.shown.size(), 1);
        QCOMPARE(f.writers.writes, QStringList{f.File("b.png") + "|none"});
        QCOMPARE(f.Stored(document), QDir::toNativeSeparators(f.File("b.png")));
    }

    // A name typed without suffix gets the selected entry's first pattern;
    // when that file exists the replace question comes, and No asks again
    // from the filter first offered.
    void saveAsCompletesAndAsks()
    {
        SaveAreaFixture f;
        KLDocumentInterface* document = f.Add(QStringLiteral("A"));
        QFile(f.File("out.jpg")).open(QIODevice::WriteOnly);
        SaveDialogAnswerer dialogs({{f.File("out"), kSaveJPEG}, {f.File("other"), kSaveJPEG}});
        ButtonAnswerer boxes({KLMessageBox::No});
        QVERIFY(f.tool->SaveDocumentAs(document));
        QCOMPARE(boxes.boxes, QStringList{"Save file|out.jpg already exists.\nDo you want to replace it?"});
        QCOMPARE(boxes.parents.first(), static_cast<QWidget*>(f.View(0)));
        QCOMPARE(dialogs.shown.size(), 2);
        QCOMPARE(dialogs.shown.at(1), dialogs.shown.at(0));
        QCOMPARE(dialogs.shown.at(0).section('|', 3), kSavePNG);
        QCOMPARE(f.writers.writes, QStringList{f.File("other.jpg") + "|none"});
        QCOMPARE(document->GetDocumentName(), QStringLiteral("other.jpg"));
        QCOMPARE(VNApplication::GetUserValue(QStringLiteral("SaveAs/suffix")).toString(), QStringLiteral("jpg"));
        // The file dialogs start where the file went from now on.
        QCOMPARE(VNApplication::GetPathOpen(), QFileInfo(f.File("other.jpg")).absolutePath());
    }

    // Yes to the replace question keeps the completed name; a name with a
    // suffix is never asked about here.
    void saveAsReplaceAnswers_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("questions");
        QTest::newRow("completed, Yes") << "out" << int(KLMessageBox::Yes) << 1;
        QTest::newRow("typed with suffix") << "out.jpg" << int(KLMessageBox::No) << 0;
    }
    void saveAsReplaceAnswers()
    {
        QFETCH(QString, typed);
        QFETCH(int, answer);
        QFETCH(int, questions);
        SaveAreaFixture f;
        KLDocumentInterface* document = f.Add(QStringLiteral("A"));
        QFile(f.File("out.jpg")).open(QIODevice::WriteOnly);
        SaveDialogAnswerer dialogs({{f.File(typed), kSaveJPEG}});
        ButtonAnswerer boxes({KLMessageBox::StandardButton(answer)});
        QVERIFY(f.tool->SaveDocumentAs(document));
        QCOMPARE(boxes.boxes.size(), questions);
        QCOMPARE(dialogs.shown.size(), 1);
        QCOMPARE(f.writers.writes, QStringList{f.File("out.jpg") + "|none"});
    }

    // After Save As the document follows the new file; the stored settings
    // stay only when the suffix is the same but for case.
    void saveAsStoredSettings_data()
    {
        QTest::addColumn<QString>("old");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QByteArray>("settings");
        QTest::newRow("camera raw to TIFF") << "photo.cr2" << "photo.tif" << kSaveTIFF << QByteArray();
        QTest::newRow(".png to .PNG") << "a.png" << "b.PNG" << kSavePNG << QByteArray("raw");
        QTest::newRow(".png to .jpg") << "a.png" << "b.jpg" << kSaveJPEG << QByteArray();
    }
    void saveAsStoredSettings()
    {
        QFETCH(QString, old);
        QFETCH(QString, chosen);
        QFETCH(QString, filter);
        QFETCH(QByteArray, settings);
        SaveAreaFixture f;
        KLDocumentInterface* document = f.Add(old, f.File(old), "raw");
        SaveDialogAnswerer dialogs({{f.File(chosen), filter}});
        QVERIFY(f.tool->SaveDocumentAs(document));
        QCOMPARE(f.Stored(document), QDir::toNativeSeparators(f.File(chosen)));
        QCOMPARE(f.StoredSettings(document), settings);
        QCOMPARE(document->GetDocumentName(), chosen);
        QCOMPARE(document->GetDocumentState(), 0);
        QCOMPARE(VNApplication::GetUserValue(QStringLiteral("SaveAs/suffix")).toString(),
                 QFileInfo(chosen).suffix());
        // The dialog opened in the old file's folder on its base name.
        QCOMPARE(dialogs.shown.first().section('|', 0, 2),
                 "Save file|" + QDir(f.folder.path()).absolutePath() + '|' + QFileInfo(old).baseName());
    }

    // A failed or cancelled Save As changes nothing of the document. A
    // failure is told, and the dialog comes again with the folder, the name
    // and the format chosen (here cancelled); a cancelled write ends the
    // Save As.
    void saveAsFailures_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("log");
        QTest::addColumn<int>("dialogs");
        QTest::newRow("cancelled dialog") << QString() << 0 << QString() << QString() << 1;
        QTest::newRow("no writer for the name")
            << "b.bmp" << 0 << "Warning|File \"%1\" cannot be saved. Unsupported file format \".bmp\"."
            << "Fatal error." << 2;
        QTest::newRow("locked") << "b.png" << 1 << "Warning|File \"%1\" cannot be saved. File is locked." << QString()
                                << 2;
        QTest::newRow("write error") << "b.png" << 2
                                     << "Warning|File \"%1\" cannot be saved. Unexpected write error." << QString()
                                     << 2;
        QTest::newRow("other failure") << "b.png" << 7
                                       << "Warning|File \"%1\" cannot be saved. Unexpected write error."
                                       << QString() << 2;
        QTest::newRow("cancelled write") << "b.png" << 4 << QString() << QString() << 1;
    }
    void saveAsFailures()
    {
        QFETCH(QString, chosen);
        QFETCH(int, status);
        QFETCH(QString, box);
        QFETCH(QString, log);
        QFETCH(int, dialogs);
        SaveAreaFixture f;
        KLDocumentInterface* document = f.Add(QStringLiteral("a.png"), f.File("a.png"), "kept");
        f.writers.statuses.insert(QStringLiteral("b.png"), status);
        SaveDialogAnswerer answers({{chosen.isEmpty() ? QString() : f.File(chosen), kSaveJPEG}});
        ButtonAnswerer boxes;
        VarnexTestLog logged;
        QVERIFY(!f.tool->SaveDocumentAs(document));
        QCOMPARE(boxes.boxes, box.isEmpty() ? QStringList() : QStringList{box.arg(f.File(chosen))});
        if (!box.isEmpty())
            QCOMPARE(boxes.parents.first(), static_cast<QWidget*>(f.View(0)));
        if (!log.isEmpty())
            QVERIFY(logged.Messages().contains(log));
        QCOMPARE(answers.shown.size(), dialogs);
        // First offered as the document's own format; asked again in the
        // chosen name's folder, on that name in the format chosen, whose
        // suffix Qt's own dialog gives a name as the format is set.
        QCOMPARE(answers.shown.first().section('|', 3), kSavePNG);
        if (dialogs == 2)
            QCOMPARE(answers.shown.at(1).section('|', 1),
                     QStringList({QDir(f.folder.path()).absolutePath(), "b.jpg", kSaveJPEG}).join('|'));
        QCOMPARE(document->GetDocumentState(), 3);
        QCOMPARE(document->GetDocumentName(), QStringLiteral("a.png"));
        QCOMPARE(f.Stored(document), f.File("a.png"));
        QCOMPARE(f.StoredSettings(document), QByteArray("kept"));
        QVERIFY(VNApplication::GetUserValue(QStringLiteral("SaveAs/suffix")).isNull());
        QCOMPARE(f.writers.alive, 0);
    }

    // The first Save As of a new document offers the suffix used last.
    void saveAsOffersLastSuffix_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("offered");
        QTest::newRow("no suffix, none used yet") << "Untitled" << QString() << kSavePNG;
        QTest::newRow("no suffix, tif used last") << "Untitled" << "tif" << kSaveTIFF;
        QTest::newRow("not writable, jpg used last") << "photo.cr2" << "jpg" << kSaveJPEG;
        QTest::newRow("own writable suffix") << "photo.jpeg" << "tif" << kSaveJPEG;
    }
    void saveAsOffersLastSuffix()
    {
        QFETCH(QString, name);
        QFETCH(QString, last);
        QFETCH(QString, offered);
        SaveAreaFixture f;
        if (!last.isEmpty())
            VNApplication::SetUserValue(QStringLiteral("SaveAs/suffix"), last);
        KLDocumentInterface* document = f.Add(name);
        SaveDialogAnswerer dialogs({{QString(), QString()}});
        QVERIFY(!f.tool->SaveDocumentAs(document));
        QCOMPARE(dialogs.shown.size(), 1);
        QCOMPARE(dialogs.shown.first().section('|', 3), offered);
        QCOMPARE(dialogs.shown.first().section('|', 2, 2), QFileInfo(name).baseName());
        QCOMPARE(dialogs.filters.first(), VNImageFileManager::GetFilterForWrite());
    }

    // The folder the save dialog starts in; a document without a stored
    // path offers its name, a relative path. Without a folder to start in the
    // dialog takes the pictures or home folder, never the current folder,
    // which is the program's own.
    void saveAsStartFolder_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("openFolderExists");
        QTest::addColumn<QString>("expected");
        QTest::newRow("the file's folder") << "sub/a.png" << true << "sub";
        QTest::newRow("missing folder: the open folder") << "gone/a.png" << true << "open";
        QTest::newRow("a document's name: the open folder") << "Untitled" << true << "open";
        QTest::newRow("a document's name, no open folder: pictures or home") << "Untitled" << false << "user";
        QTest::newRow("no path: the open folder") << QString() << true << "open";
        QTest::newRow("no path, no open folder: pictures or home") << QString() << false << "user";
    }
    void saveAsStartFolder()
    {
        QFETCH(QString, current);
        QFETCH(bool, openFolderExists);
        QFETCH(QString, expected);
        SaveAreaFixture f;
        QDir(f.folder.path()).mkdir(QStringLiteral("sub"));
        QDir(f.folder.path()).mkdir(QStringLiteral("open"));
        VNApplication::SetPathOpen(f.File(openFolderExists ? "open" : "missing"));
        const QString path = current.contains('/') ? f.File(current) : current;
        const ProgramFolderCurrent program;
        SaveDialogAnswerer dialogs({{QString(), QString()}});
        QString filter;
        QVERIFY(f.tool->GetSaveAsFileName(path, QFileInfo(path).baseName(), filter).isEmpty());
        const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        const QString user = QDir(QFileInfo(pictures).isDir() ? pictures : QDir::homePath()).absolutePath();
        const QString folder = expected == "user" ? user : f.File(expected);
        QCOMPARE(dialogs.shown.first().section('|', 1, 1), folder);
        QVERIFY(folder != QDir::current().absolutePath());
    }

    // The callback refuses other threads and saves on the tool's own.
    void saveCallback()
    {
        SaveAreaFixture f;
        KLDocumentInterface* document = f.Add(QStringLiteral("a.png"), f.File("a.png"));
        VarnexTestLog logged;
        // A thread of its own: a pool task waited for may run on the waiting thread.
        bool fromThread = true;
        std::unique_ptr<QThread> thread(
            QThread::create([document, &fromThread]() { fromThread = VNImageFileManager::GetInstance()->Save(document); }));
        thread->start();
        QVERIFY(thread->wait(30000));
        QVERIFY(!fromThread);
        QVERIFY(logged.Messages().contains(QStringLiteral("Saving a document from non gui thread.")));
        QVERIFY(f.writers.writes.isEmpty());
        QCOMPARE(document->GetDocumentState(), 3);
        QVERIFY(VNImageFileManager::GetInstance()->Save(document));
        QCOMPARE(f.writers.writes, QStringList{f.File("a.png") + "|empty"});
        QCOMPARE(document->GetDocumentState(), 0);
    }

    // Export writes a copy in the tool bar's format with the size and limit
    // options only when they are set; the document does not change.
    void exportOptions_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QStringList>("options");
        QTest::newRow("no limits") << QSize(-1, -1) << -1 << QStringList();
        QTest::newRow("size") << QSize(800, 600) << -1 << QStringList{"jpg|1|800x600"};
        QTest::newRow("size of no height") << QSize(800, 0) << -1 << QStringList();
        QTest::newRow("limit") << QSize(-1, -1) << 500000 << QStringList{"jpg|2|qlonglong 500000"};
        QTest::newRow("both") << QSize(20, 10) << 0
                              << QStringList{"jpg|1|20x10", "jpg|2|qlonglong 0"};
    }
    void exportOptions()
    {
        QFETCH(QSize, size);
        QFETCH(int, limit);
        QFETCH(QStringList, options);
        SaveAreaFixture f;
        KLDocumentInterface* document = f.Add(QStringLiteral("a.png"), f.File("a.png"), "kept");
        SaveChooseExport("m_pExportResolution", QStringLiteral("chosen"), size);
        SaveChooseExport("m_pExportSize", QStringLiteral("chosen"), limit);
        QDir(f.folder.path()).mkdir(QStringLiteral("exports"));
        VNApplication::SetPathExport(f.File("exports"));
        SaveDialogAnswerer dialogs({{f.File("exports/copy.jpg"), QString()}});
        ButtonAnswerer boxes;
        f.tool->OnExport();
        QCOMPARE(dialogs.shown.size(), 1);
        QCOMPARE(dialogs.shown.first().section('|', 0, 2), "Save file|" + f.File("exports") + "|a");
        QCOMPARE(dialogs.filters.first(), kSaveJPEG);
        QCOMPARE(f.writers.options, options);
        QCOMPARE(f.writers.writes, QStringList{f.File("exports/copy.jpg") + "|empty"});
        QVERIFY(boxes.boxes.isEmpty());
        QVERIFY(f.Popups().contains(QStringLiteral("File has been exported.")));
        QCOMPARE(document->GetDocumentState(), 3);
        QCOMPARE(document->GetDocumentName(), QStringLiteral("a.png"));
        QCOMPARE(f.Stored(document), f.File("a.png"));
        QCOMPARE(f.StoredSettings(document), QByteArray("kept"));
        QCOMPARE(QDir(VNApplication::GetPathExport()).absolutePath(), f.File("exports"));
    }

    // The format's group is found in any case; without one nothing shows.
    void exportFormats_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("filter");
        QTest::newRow("JPG") << "JPG" << kSaveJPEG;
        QTest::newRow("tiff") << "tiff" << kSaveTIFF;
        QTest::newRow("only in the native group") << "varnx" << QString();
        QTest::newRow("BMP, written by none") << "BMP" << QString();
    }
    void exportFormats()
    {
        QFETCH(QString, format);
        QFETCH(QString, filter);
        SaveAreaFixture f;
        f.Add(QStringLiteral("a.png"), f.File("a.png"));
        SaveChooseExport("m_pExportFileFormat", format, format);
        SaveDialogAnswerer dialogs({{QString(), QString()}});
        f.tool->OnExport();
        QCOMPARE(dialogs.filters, filter.isEmpty() ? QStringList() : QStringList{filter});
        QVERIFY(f.writers.writes.isEmpty());
    }

    // The export's messages name the export.
    void exportStatuses_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("box");
        QTest::newRow("1 locked") << 1 << "Warning|File \"%1\" cannot be exported. File is locked.";
        QTest::newRow("2 write error") << 2 << "Warning|File \"%1\" cannot be exported. Unexpected write error.";
        QTest::newRow("4 cancelled") << 4 << QString();
        QTest::newRow("7 other") << 7 << "Warning|File \"%1\" cannot be exported. Unexpected write error.";
    }
    void exportStatuses()
    {
        QFETCH(int, status);
        QFETCH(QString, box);
        SaveAreaFixture f;
        KLDocumentInterface* document = f.Add(QStringLiteral("a.png"), f.File("a.png"));
        f.writers.statuses.insert(QStringLiteral("copy.jpg"), status);
        SaveDialogAnswerer dialogs({{f.File("copy.jpg"), QString()}});
        ButtonAnswerer boxes;
        f.tool->OnExport();
        QCOMPARE(boxes.boxes, box.isEmpty() ? QStringList() : QStringList{box.arg(f.File("copy.jpg"))});
        QVERIFY(!f.Popups().contains(QStringLiteral("File has been exported.")));
        QCOMPARE(document->GetDocumentState(), 3);
        QCOMPARE(f.writers.alive, 0);
    }

    // A name whose suffix no format writes is told, and nothing is written.
    void exportWithoutWriter()
    {
        SaveAreaFixture f;
        KLDocumentInterface* document = f.Add(QStringLiteral("a.png"), f.File("a.png"), "kept");
        SaveDialogAnswerer dialogs({{f.File("v1.final"), QString()}});
        ButtonAnswerer boxes;
        VarnexTestLog logged;
        f.tool->OnExport();
        QCOMPARE(boxes.boxes, QStringList{"Warning|File \"" + f.File("v1.final")
                                          + "\" cannot be exported. Unsupported file format \".final\"."});
        QCOMPARE(boxes.parents.first(), static_cast<QWidget*>(f.View(0)));
        QVERIFY(logged.Messages().contains(QStringLiteral("Fatal error.")));
        QCOMPARE(dialogs.shown.size(), 1);
        QVERIFY(f.writers.writes.isEmpty());
        QCOMPARE(document->GetDocumentState(), 3);
        QCOMPARE(f.Stored(document), f.File("a.png"));
    }

    // A name typed without suffix gets the suffix of the export's format
    // (the one that is written, also when the format is a second suffix of
    // its group); when that file exists the replace question comes, and No
    // asks again.
    void exportCompletesTheName_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("written");
        QTest::addColumn<int>("questions");
        QTest::newRow("jpg") << "jpg" << "copy" << false << "copy.jpg" << 0;
        QTest::newRow("JPEG in upper case") << "JPEG" << "copy" << false << "copy.jpeg" << 0;
        QTest::newRow("tif") << "tif" << "copy" << false << "copy.tif" << 0;
        QTest::newRow("typed with its suffix") << "jpg" << "copy.jpg" << true << "copy.jpg" << 0;
        QTest::newRow("completed name exists, No") << "jpg" << "copy" << true << "other.jpg" << 1;
    }
    void exportCompletesTheName()
    {
        QFETCH(QString, format);
        QFETCH(QString, typed);
        QFETCH(bool, exists);
        QFETCH(QString, written);
        QFETCH(int, questions);
        SaveAreaFixture f;
        KLDocumentInterface* document = f.Add(QStringLiteral("a.png"), f.File("a.png"));
        SaveChooseExport("m_pExportFileFormat", format, format);
        if (exists)
            QVERIFY(QFile(f.File("copy.jpg")).open(QIODevice::WriteOnly));
        SaveDialogAnswerer dialogs({{f.File(typed), QString()}, {f.File("other"), QString()}});
        ButtonAnswerer boxes({KLMessageBox::No});
        VarnexTestLog log;
        f.tool->OnExport();
        QCOMPARE(boxes.boxes.size(), questions);
        if (questions)
            QCOMPARE(boxes.boxes.first(), QStringLiteral("Save file|copy.jpg already exists.\nDo you want to replace it?"));
        QCOMPARE(dialogs.shown.size(), questions + 1);
        QCOMPARE(f.writers.writes, QStringList{f.File(written) + "|empty"});
        QVERIFY(!VarnexTestLog::Messages().contains(QStringLiteral("Fatal error.")));
        QVERIFY(f.Popups().contains(QStringLiteral("File has been exported.")));
        QCOMPARE(document->GetDocumentName(), QStringLiteral("a.png"));
    }
};

VARNEX_TEST_MAIN(tst_DocumentSave)
#include "tst_documentsave.moc"
