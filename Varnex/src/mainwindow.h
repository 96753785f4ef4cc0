#pragma once
// The editor's main window inside the frameless top-level window: the
// document area in the middle, the tool box, tool property, layers and image
// style panels, the main tool bar and the tool option bar around it. It keeps
// a record per open document and batch, and carries the slots behind the
// menu commands and the document events.

#include "VNCMSProfile.h"

#include <QtCore/QByteArray>
#include <QtCore/QItemSelection>
#include <QtCore/QSize>
#include <QtCore/QStringList>
#include <QtGui/QImage>
#include <QtGui/QKeySequence>
#include <QtWidgets/QMainWindow>

class KLBatchDocument;
class KLBatchView;
class KLDocumentInterface;
class KLMdiSubWindow;
class MainWindowPrivate;
class QCloseEvent;
class QMenuBar;
class VNDocumentWidget;

class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    // The panel state bits: a set bit means the panel is wanted visible.
    enum PanelBit : unsigned int
    {
        ToolBoxPanel = 0x01,
        ToolPropertyPanel = 0x02,
        LayersPanel = 0x04,
        ImageStylePanel = 0x08,
        MainToolBarPanel = 0x10,
        ToolOptionBarPanel = 0x20,
        AllPanels = 0x3F
    };

    explicit MainWindow(QMenuBar* menuBar);
    ~MainWindow() override;

    // The deferred construction, run once before the plug-ins are loaded.
    void CompleteConstruction();
    bool eventFilter(QObject* watched, QEvent* event) override;
    QMenu* createPopupMenu() override;

    // Documents and batches.
    bool AddDocument(KLDocumentInterface* document, const QString& path, const QByteArray& readerSettings);
    bool AddBatchDocument(KLBatchDocument* batch, const QString& path);
    bool GetDocumentPath(QObject* document, QString& path, QByteArray& readerSettings) const;
    bool GetBatchDocumentPath(QObject* batch, QString& path) const;
    bool SetDocumentPath(QObject* document, const QString& path, const QByteArray& readerSettings);
    bool SetBatchDocumentPath(QObject* batch, const QString& path);
    KLDocumentInterface* GetCurrentDocument() const;
    KLBatchDocument* GetCurrentBatchDocument() const;
    KLMdiSubWindow* FindDocumentSubWindow(KLDocumentInterface* document) const;
    KLMdiSubWindow* FindBatchSubWindow(KLBatchDocument* batch) const;
    bool CanRevertCurrentDocument() const;
    VNCMSProfile GetWorkingProfile() const;
    void OpenFiles(const QStringList& paths);

    // Names and the title.
    QString MakeNewDocumentName() const;
    QString MakeNewBatchName() const;
    QString MakeWindowTitle() const;
    void UpdateWindowTitle();
    QString AskImageFileToLoad();
    QString NewLayerName(KLDocumentInterface* document) const;

    // The main tool bar.
    void SaveToolbarButtons();
    void UpdateDocumentInfo(int index, KLDocumentInterface* document);

    // Closing and quitting.
    bool AskCloseDocument(VNDocumentWidget* widget);
    bool AskCloseBatch(KLBatchView* view);
    bool CloseAllWithPrompts();
    // A close refused by a locked document is made again once it is unlocked.
    void CloseOnceUnlocked();
    bool CloseDocumentsForQuit();
    bool PrepareQuit(QCloseEvent* event);
    // From here on closing asks nothing: unsaved documents and batches close
    // unsaved and a running batch is stopped.
    void SkipCloseQuestions();

    // Window and panel state.
    void RestoreWindowState();
    unsigned int GetPanelState() const;
    void StartStartupTimer();
    void AttachHistory(VNDocumentWidget* widget, bool attach);
    // Gives the editor's window the keyboard focus, at once when it is on the
    // screen, else as soon as it is: without a window manager nobody else
    // does, and the shortcuts would wait for a click.
    void TakeKeyboardFocus();

    // The start-up reminder and the manual check's answers.
    void RemindAboutUpdate();
    void ShowNewVersionInfo(const QString& version, const QString& link, const QString& notesLink, bool remindButton);
    void ShowUpdateResult(int state);

signals:
    void CurrentDocumentChanged();

public slots:
    void showHelp();
    void showAboutDlg();
    void showPreferences();
    // Files and pictures dropped on the top-level window or the area.
    void OnDropFiles(QStringList fileNames);
    void OnDropImage(QImage image);

protected:
    void timerEvent(QTimerEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private slots:
    // Menu commands.
    void exitProgramm();
    void Close();
    void CloseAll();
    void ShowFileInfo();
    void UndoTriggered(bool checked);
    void RedoTriggered(bool checked);
    void CanUndoChanged(bool enabled);
    void CanRedoChanged(bool enabled);
    void UndoTextChanged(const QString& text);
    void RedoTextChanged(const QString& text);
    void BlockHisotyActions(bool block);
    void OnRecentListChanged();
    void OnRecentFile();
    void OnDocumentRevert();
    void OnCheckForUpdate();
    void OnSendReport();
    void OnShowInfo();
    void onDuplicateDocument();
    void onRevertStateChanged(bool enabled);
    void currentSelectionLayerChanged(const QItemSelection& selected, const QItemSelection& deselected);

    // Documents, batches and the document list.
    void OnFileNew();
    void OnBatchNew();
    void OnDocumentListIndexChanged(int index);
    void OnDocumentListInserted(int index);
    void OnDocumentListRemoved(int index);
    void OnDocumentNameChanged(const QString& name);
    void OnBatchDocumentNameChanged(const QString& name);
    void OnDocumentSizeChanged(QSize size);
    void OnDocumentStyleStateChanged(bool styled);
    void OnDocumentThumbnailChanged();
    void OnStyledThumbnailChanged();
    void OnDocumentDestroyed(QObject* object);
    void OnBatchDestroyed(QObject* object);
    void onDocumentFromSetDestroyed(QObject* object);
    void OnSubWindowActivated(KLMdiSubWindow* subWindow);
    void OnSubWindowAboutClose(KLMdiSubWindow* subWindow);
    void OnDocumentLocked();
    void OnDocumentUnlocked();
    void OnDocumentStateChanged(int state);
    void OnUnregisteredActivated(QKeySequence sequence, int shortcutID);
    void OnUnregisteredActivatedAmbiguously(QKeySequence sequence, int shortcutID);
    void OnIncomingFileNames(QStringList fileNames);
    void OnBlendingError(QString message);

    // Drops and images into layers and masks.
    void OnDropFiles(QStringList fileNames, int mouseButtons);
    void OnDropImage(QImage image, int mouseButtons);
    void OnDropLayerFiles(QStringList fileNames);
    void OnDropLayerImage(QImage image);
    void OnLoadImageToLayer(uint layer);
    void OnLoadImageToMask(uint layer);

    // Colours.
    void BackgroundChanged();
    void ForegroundChanged();
    void MaskModeBackgroundChanged();
    void MaskModeForegroundChanged();
    void BackgroundChangedFromBFWidget();
    void ForegroundChangedFromBFWidget();
    void LayerFocusChanged(bool layer);
    void OnResetGlobalColors();

    // Panels.
    void ToolBoxLocationChanged(bool floating);
    void OnToolBoxVisibilityTriggered(bool on);
    void OnToolWidgetVisibilityTriggered(bool on);
    void OnToolPropertyVisibilityTriggered(bool on);
    void OnLayersVisibilityTriggered(bool on);
    void OnImageStyleVisibilityTriggered(bool on);
    void OnMainToolBarVisibilityTriggered(bool on);
    void OnToolBarVisibilityTriggered(bool on);
    void OnShowToolBox(bool show);
    void OnLayerWidgetShow(bool show);
    void OnShowAllPanels(bool show);
    void OnShowPanels(bool show);
    void OnToolBarContentChanged();
    void OnToolWidgetContentChanged();

private:
    friend class MainWindowPrivate;
    void CreateDocumentArea();
    void CreatePanels();
    // Moves the visible floating windows over the document area, clear of
    // each other, when they lie outside it or over another one, and raises
    // them above the editor's window, and the dialogs above them.
    void PlaceFloatingPanels();
    void RaiseDialogsOverPanels();
    // Where a floating window stands and how large it is, as far as its
    // placing goes: a busy window manager answers late, and may say the
    // window is where and as large as it was before the program moved it
    // (as it was mapped, say). Such an answer is no move of the user's: the
    // place and size last given stand. The geometry is the top-left corner
    // of the window's frame and the size of its inside.
    void NoteFloatingPanelGeometry(QWidget* panel, QEvent::Type type, bool reported);
    QRect FloatingPanelGeometry(QWidget* panel) const;
    // Floating panels are windows of their own: shown before the editor's
    // window is on the screen they would stand alone there, or under it.
    // Until it is on the screen they are hidden and kept, and then shown.
    void HoldFloatingPanels();
    void ShowHeldPanels();
    // After a dialog or a floating window of the editor went away, the
    // editor's window takes the focus back unless another of its windows has it.
    void RegainKeyboardFocus();
    // The editor's window counts as the active one while the X server sends
    // it the keys and no other window of the editor is active.
    void FollowInputFocus();
    void CreateMenus();
    void CreateFileMenu();
    void CreateEditMenu();
    void CreateWindowMenu();
    void CreateHelpMenu();
    void CreateToolBarExtras();
    void UpdateRecentMenu();
    void CoupleToolPropertyEntry(bool couple);
    void SetPanelBit(unsigned int bit, bool on);
    void ShowMarkedPanels(bool show, bool withToolBox);
    void ConnectColorRelays();
    void SetColorModeFromSelection(VNDocumentWidget* widget);
    void ClearLayersPanel();
    void RaiseListEntry(int index);
    void RemoveListEntry(int index);
    void LeaveSubWindow(KLMdiSubWindow* subWindow);

    MainWindowPrivate* d;
};
