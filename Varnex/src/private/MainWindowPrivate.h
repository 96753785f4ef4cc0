#pragma once
// The main window's members: its widgets, actions and panels, the records of
// the open documents and batches, and the few flags of its lifetime.

#include "KLMessageBox.h"
#include "VNMenuManager.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QMetaObject>
#include <QtCore/QPoint>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QVector>
#include <QtWidgets/QDockWidget>

class KLDialog;

class KLApplicationDocumentManager;
class KLBatchDocument;
class KLColorControl;
class KLDockWidget;
class KLDocumentArea;
class KLDocumentInterface;
class KLDocumentsComboBox;
class KLMainToolBarManager;
class KLMdiArea;
class KLMdiAreaWidget;
class KLMdiSubWindow;
class KLShortcut;
class KLToolBar;
class KeloUndoStack;
class LayersWidget;
class MainWindow;
class MainWindowInputFocus;
class OToolBoxWidget;
class QAction;
class QMenu;
class QMenuBar;
class QShortcut;
class QToolButton;
class VNDocumentWidget;

// What the main window keeps of an open document; the document belongs to the
// document factory.
struct KLDocumentRecord
{
    KLDocumentInterface* document = nullptr;
    QString path;
    QByteArray readerSettings;
};

struct KLBatchRecord
{
    KLBatchDocument* batch = nullptr;
    QString path;
};

class MainWindowPrivate
{
public:
    explicit MainWindowPrivate(MainWindow* owner);

    // The document list of the main tool bar, null before it is made.
    KLDocumentsComboBox* DocumentList() const;
    // The document widget of a sub-window, null for any other content.
    static VNDocumentWidget* DocumentWidgetOf(KLMdiSubWindow* subWindow);
    static KLDocumentInterface* DocumentOf(VNDocumentWidget* widget);
    // A modal warning parented to the main window whose buttons carry texts of
    // their own; returns the role of the button pressed, 0 when closed.
    int AskWarning(const QString& title, const QString& text,
                   const QList<QPair<QString, KLMessageBox::StandardButton>>& buttons,
                   KLMessageBox::StandardButton defaultButton);
    // While the document area is blocked: the drop refused with the text;
    // true when refused.
    bool RefuseDrop(const QString& text) const;
    // The right-button drop menu: 1 new document, 2 new layer, 0 nothing.
    int AskDropKind() const;
    // Reads a picture from a file the user chooses into the layer's raster
    // or mask of the current document, as one undo step.
    void LoadImageInto(uint layer, bool mask);
    // The bar's top-level menu of the role, made by the menu registry and
    // owned by the main window: it goes with the window, with the entries the
    // plug-ins placed in it.
    void MakeTopMenu(VNMenuManager::MenuRole role, const QString& title);
    // One extra key sequence that triggers the action everywhere.
    QShortcut* MakeExtraShortcut(const QKeySequence& key, QAction* action);
    // A tool bar button for an action, placed in a container of the main
    // tool bar, its visibility read from the user value.
    QToolButton* MakeToolBarButton(QWidget* parent, QAction* action, bool exportContainer, int order,
                                   const QString& key, bool visibleByDefault);

    MainWindow* q;
    QMenuBar* m_pMenuBar = nullptr;
    KLDocumentArea* m_pArea = nullptr;
    KLMdiAreaWidget* m_pAreaWidget = nullptr;
    KLMdiSubWindow* m_pCurrentSubWindow = nullptr;
    KLApplicationDocumentManager* m_pDocumentManager = nullptr;
    KLMdiArea* m_pMdiArea = nullptr;

    KLToolBar* m_pToolOptionBar = nullptr;
    KLMainToolBarManager* m_pMainToolBar = nullptr;
    QAction* m_pMainToolBarAction = nullptr;
    KLDockWidget* m_pToolBoxDock = nullptr;
    OToolBoxWidget* m_pToolBox = nullptr;
    KLDockWidget* m_pToolPropertyDock = nullptr;
    KLDockWidget* m_pStyleDock = nullptr;
    KLDockWidget* m_pLayersDock = nullptr;
    LayersWidget* m_pLayersWidget = nullptr;
    KLColorControl* m_pColorControl = nullptr;
    KLShortcut* m_pResetColorsShortcut = nullptr;
    QAction* m_pShowAllPanels = nullptr;
    QAction* m_pShowPanels = nullptr;

    // Menu entries.
    QAction* m_pNewFile = nullptr;
    QAction* m_pRevert = nullptr;
    QAction* m_pFileProperties = nullptr;
    QAction* m_pClose = nullptr;
    QAction* m_pCloseAll = nullptr;
    QAction* m_pExit = nullptr;
    QAction* m_pUndo = nullptr;
    QAction* m_pRedo = nullptr;
    QAction* m_pDuplicate = nullptr;
    QAction* m_pBatch = nullptr;
    QAction* m_pHelp = nullptr;
    QAction* m_pInfo = nullptr;
    QAction* m_pCheckForUpdate = nullptr;
    QAction* m_pSendReport = nullptr;
    QAction* m_pAbout = nullptr;
    QAction* m_pPreferences = nullptr;
    QAction* m_pToolPropertyEntry = nullptr;
    QAction* m_pExportFacebook = nullptr;
    QAction* m_pExportTwitter = nullptr;
    QAction* m_pExportFlickr = nullptr;
    QMenu* m_pRecentMenu = nullptr;
    QShortcut* m_pCloseExtra = nullptr;
    QShortcut* m_pCloseAllExtra = nullptr;
    QShortcut* m_pExitExtra = nullptr;

    // The main tool bar's buttons in the order their user values are written.
    QToolButton* m_pNewFileButton = nullptr;
    QToolButton* m_pNewBatchButton = nullptr;
    QToolButton* m_pFacebookButton = nullptr;
    QToolButton* m_pTwitterButton = nullptr;
    QToolButton* m_pFlickrButton = nullptr;

    // The stack whose signals drive Undo and Redo; a stack destroyed while
    // watched is forgotten, so a new one at the same address is connected.
    QPointer<KeloUndoStack> m_pWatchedStack;
    // The coupling of the "Tool property panel" entry and its dock.
    QMetaObject::Connection m_dockToEntry;
    QMetaObject::Connection m_entryToDock;

    unsigned int m_panelState = 0x3F;
    // Floating panels asked to show before the editor's window was shown.
    QList<QPointer<QDockWidget>> m_heldPanels;
    // A floating window that the document area, too small for the moment,
    // pushed away from where it stood: that place, and the one it was pushed
    // to. While it stays there, it goes back as soon as the area holds it.
    struct PushedPanel
    {
        QPoint left;
        QPoint pushed;
    };
    QHash<QWidget*, PushedPanel> m_pushedPanels;
    // The floating windows placed in this run, each by itself (a window made
    // where one that is gone stood is another).
    QHash<QWidget*, QPointer<QWidget>> m_placedPanels;
    // The places the program gave a floating window since the window system
    // last said where it stands, oldest first, starting with that place
    // (where its frame's top-left corner stands); and the size of its inside
    // the program last gave it.
    struct GivenPlaces
    {
        QPointer<QWidget> window;
        QVector<QPoint> places;
        QSize size;
    };
    QHash<QWidget*, GivenPlaces> m_givenPlaces;
    int m_startupTimer = -1;
    // The notice that the start-up timer or Help > Info has up: closing the
    // editor's window ends it, since its own event loop would otherwise keep
    // the program running without a window behind it.
    QPointer<KLDialog> m_notice;
    bool m_quitAccepted = false;
    bool m_closingAll = false;
    bool m_skipCloseQuestions = false;
    bool m_stateSaved = false;
    // The keyboard focus waits for the editor's window to be on the screen.
    bool m_focusPending = false;
    // The X server's focus events to the editor's window.
    MainWindowInputFocus* m_pInputFocus = nullptr;
    // A close held until a locked document is unlocked.
    QMetaObject::Connection m_closeOnUnlock;

    QHash<QObject*, KLDocumentRecord*> m_documents;
    QHash<QObject*, KLBatchRecord> m_batches;
    QSet<QObject*> m_documentWidgets;
    // Documents whose blending error box is shown now: a further failure of
    // one of them is only logged.
    QSet<QObject*> m_blendingBoxes;
};
