#pragma once
// The clipboard: Copy, Copy Merged and Cut store the selected pixels as an
// item of a list of clipboard pictures and put the picture on the system
// clipboard; pictures that other programs put there join the list. The list
// is a model that the layers panel shows with four of the tool's actions;
// the current item is pasted into the current layer, its mask, a new layer
// or a new image, each change of a document one undo step.

#include "ClipboardItem.h"
#include "IClipboardInterface.h"
#include "IDocumentState.h"
#include "IDocumentViewTool.h"
#include "IMainMenuActionList.h"

#include <QtCore/QModelIndex>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QVector>

#include <functional>
#include <set>

class KLDocumentInterface;
class KLShortcut;
class QActionGroup;
class QMenu;
class QMimeData;
class VNDocumentView;

class ClipboardTool : public QObject,
                      public IMainMenuActionList,
                      public IClipboardInterface,
                      public IDocumentState,
                      public IDocumentViewTool
{
    Q_OBJECT
    Q_INTERFACES(IMainMenuActionList IClipboardInterface IDocumentState IDocumentViewTool)
public:
    using Image = ClipboardItem::Image;

    ClipboardTool();
    ~ClipboardTool() override;

    QList<QMenu*> GetMenus() override;
    QList<int> GetMenuIds() override;
    std::set<MainMenuItem> GetMenuItems() override;

    void SetModel(QStandardItemModel* model, QItemSelectionModel* selectionModel) override;
    QList<QAction*> GetActions() override;

    quint64 GetDocumentStateFlags() override;
    void DocumentStateChanged(quint64 oldState, quint64 newState) override;

    bool SetDocumentView(IDocumentView* documentView) override;

    // The stored pictures in storing order and the index of the one that
    // pastes use (-1 for none).
    const QVector<ClipboardItem>& GetItems() const { return m_items; }
    int GetCurrentItem() const { return m_currentItem; }

    virtual void StartOperationTimer(int interval);
    virtual void RestartOperationTimer(int interval);
    virtual void StopOperationTimer();

protected:
    void timerEvent(QTimerEvent* event) override;

private slots:
    void StartCopy();
    void StartCopyMerged();
    void StartCut();
    void Copy();
    void Cut();
    void Paste();
    void PasteAsNew();
    void PasteAsNewLayer();
    void Delete();
    void DataChanged();
    void CurrentRowChanged(const QModelIndex& current, const QModelIndex& previous);
    void OnCopyToSystemClipboard();
    void SelectionChanged();
    void PasteAsMenuAboutToShow();
    void CurrentLayerChanged(const QModelIndex& current, const QModelIndex& previous);
    void DocumentLocked();
    void DocumentUnlocked();
    void OnMaskSelectionChanged(bool selected);
    void OnLayerSelectionChanged(bool selected);

private:
    Q_DISABLE_COPY(ClipboardTool)

    void CreateActions();
    void ConnectDocument(bool connectIt);
    int GetCurrentLayerIndex() const;
    void UpdatePasteActions(bool hasItems);
    // Stores the picture unless an equal one is stored; the preview is the
    // row's icon picture (at most 32 x 32).
    void StoreItem(const Image& picture, const QImage& preview);
    // Runs the pending copy or cut now, on the document it was asked for.
    void RunPendingOperation();
    // Runs one clipboard operation: a std::exception is logged and ends it,
    // anything else is logged and thrown on; the wait cursor goes back.
    void RunGuarded(const std::function<void()>& operation);
    void SetWaitCursor();
    void RestoreCursor();
    // Writes the picture to the system clipboard, marking the write as ours.
    void WriteSystemClipboard(const QImage& picture);
    // Pastes P into the mask of layer a.
    void PasteIntoMask(unsigned layer, const Image& picture);
    // Warns and answers false when the layer's locks refuse a change of its pixels.
    bool LayerAcceptsChange(unsigned layer);

    QList<QMenu*> m_menus;
    std::set<MainMenuItem> m_menuItems;
    QList<QAction*> m_panelActions;
    QList<int> m_menuIds;
    QVector<ClipboardItem> m_items;
    QStandardItemModel* m_model = nullptr;
    QItemSelectionModel* m_selectionModel = nullptr;
    // What the tool made itself, deleted with it (a model given by SetModel is not).
    QStandardItemModel* m_ownModel = nullptr;
    QItemSelectionModel* m_ownSelectionModel = nullptr;
    int m_currentItem = -1;
    bool m_ignoreRowChange = false;
    bool m_cutMarker = false;
    bool m_mergedMarker = false;
    bool m_ownClipboardWrite = false;
    // The system clipboard holds the picture the tool wrote last.
    bool m_holdsSystemClipboard = false;
    const QMimeData* m_writtenMimeData = nullptr;
    QAction* m_copy = nullptr;
    QAction* m_copyMerged = nullptr;
    QAction* m_cut = nullptr;
    QAction* m_paste = nullptr;
    QAction* m_pasteAsNewImage = nullptr;
    QAction* m_copyToSystemClipboard = nullptr;
    QAction* m_deleteFromClipboard = nullptr;
    QMenu* m_pasteAsMenu = nullptr;
    QAction* m_newImage = nullptr;
    QAction* m_newLayer = nullptr;
    QActionGroup* m_separatorGroup = nullptr;
    IDocumentView* m_view = nullptr;
    QPointer<KLDocumentInterface> m_document;
    QPointer<VNDocumentView> m_documentView;
    QPointer<QItemSelectionModel> m_layerSelection;
    QPointer<QObject> m_connectedModel;
    int m_operationTimerId = -1;
    bool m_operationPending = false;
    KLShortcut* m_copyShortcut = nullptr;
    KLShortcut* m_pasteShortcut = nullptr;
    bool m_waitCursor = false;
};
