#pragma once
// The layer list of the layers panel: the layers model of the bound document
// view, one row per layer painted by KLLayerDelegate, row 0 the topmost
// layer. It owns the layer commands of its context menu, of the main menu
// "&Layer" and of its shortcuts, and a state machine (Locked, Unlocked with
// NoRows, OneRow and SeveralRows) keeps their enabled states and texts in line
// with the selection and the document lock.

#include "gui_export.h"

#include <QtCore/QItemSelection>
#include <QtCore/QPointer>
#include <QtWidgets/QListView>

#include <memory>

class KLDocumentInterface;
class KLDocumentModel;
class KLLayerDelegate;
class KLShortcut;
class KeloCommand;
class KeloCommandData;
class KeloAppKeyHook;
class KeloUndoStack;
class QAction;
class QMenu;
class QMimeData;
class QStateMachine;
class VNDocumentView;

class GUI_EXPORT KLLayersListView : public QListView
{
    Q_OBJECT
public:
    // The mask kinds of a new layer mask.
    enum MaskType
    {
        RevealAll = 1,
        HideAll = 2,
        FromTransparency = 3,
        FromSource = 4,
        RevealSelection = 5,
        HideSelection = 6
    };

    explicit KLLayersListView(QWidget* parent = nullptr);
    ~KLLayersListView() override;

    QMenu* GetFiltersMenu();
    QAction* GetInvertMaskAction();
    bool GetMetaDataDropState();
    // Binds the list to a view (its layers model, selection and undo stack),
    // or to none with null.
    void SetDocumentView(VNDocumentView* view);

    void setSelectionModel(QItemSelectionModel* selectionModel) override;

signals:
    void MakeSelectionFromLayerTransparency(uint layer);
    void MakeSelectionFromLayerMask(uint layer);
    void SelectedZero();
    void SelectedOne();
    void Selected2Above();
    void DocumentLocked();
    void DocumentUnlocked();
    void EditAdjustment();
    void LayerFocusChanged(bool focused);
    void LoadImageToLayer(uint layer);
    void LoadImageToMask(uint layer);
    void DropFiles(QStringList fileNames);

public slots:
    void OnSetCanvasSize(QSize size);
    void OnCreateMask();
    void OnCreateRevealMask();
    void OnCreateMask(KLLayersListView::MaskType type);
    void OnCreateSelectionFromMask();
    void OnCreateHideMask();
    void OnMakeMaskFromTransparency();
    void OnMakeMaskFromSource();
    void OnCreateRevealSelectionMask();
    void OnCreateHideSelectionMask();
    void OnRemoveMask();
    void OnAddLayer();
    void OnAddLayerSilent();
    void OnBlockChange(bool val);
    void OnLayerMaskDisable();
    void OnLayerMaskEnable();
    void OnDeleteLayer();
    void OnConvertTextToImage();
    void OnMergeDown();
    void OnMergeLayers();
    void OnMergeVisible();
    void OnFlattenImage();
    void OnDuplicateLayer();
    void OnDuplicateLayerSilent();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;

protected slots:
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private slots:
    void OnNoThumbnail(bool checked);
    void OnSmallThumbnail(bool checked);
    void OnMediumThumbnail(bool checked);
    void OnLargeThumbnail(bool checked);
    void OnCustomContextMenuRequested(QPoint pos);
    void OnKeyPressed(int key);
    void OnKeyReleased(int key);
    void OnCheckSubstateZero();
    void OnCheckSubstateOne();
    void OnCheckSubstate2Above();
    void OnMaskEnabled(uint layer, bool enabled);
    void OnMaskCreated(uint layer, bool maskType);
    void OnMaskDeleted(uint layer);
    void OnVisibilityChanged(uint layer, bool visible);
    void OnLocksChanged(uint layerID, uint locks);
    void OnCheckVisibleLayers(uint layer);
    void OnRowsInserted(QModelIndex parent, int start, int end);
    void OnRowsRemoved(QModelIndex parent, int start, int end);
    void OnMakeSelectionFromLayerMask(uint layer);
    void OnMakeSelectionFromLayerTransparency(uint layer);
    void OnDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column, QModelIndex parent);
    void OnBringToFront();
    void OnBringForward();
    void OnSendToBack();
    void OnSendBackward();
    void OnReverse();
    void OnNewTextLayer();
    void OnDocumentLocked();
    void OnDocumentUnlocked();
    void OnCheckDocumentUnlockSubstate();
    void OnLowestLayerSelect();
    void OnTopmostLayerSelect();
    void OnNextLayerSelect();
    void OnPreviousLayerSelect();
    void OnSelectionChanged();
    void OnLoadImageToLayer();
    void OnLoadImageToMask();
    void OnDocumentChanged();
    void OnViewAboutDestroy(VNDocumentView* view);

private:
    void BuildShortcuts();
    void BuildThumbnailMenu();
    void BuildContextMenu();
    void BuildStateMachine();
    void BuildMainMenu();
    void ReplaceDelegate(double ratio, int type);
    void ConnectDocument(bool connect);
    void ApplyMergeVisibleRule();
    void EmitSelectionCount();
    void EmitLockState();
    int SelectedCount() const;
    void SelectRow(int row);
    bool IsSelectionHotSpot() const;
    KLDocumentModel* LayersModel() const;
    KLDocumentInterface* Document() const;
    KeloUndoStack* History() const;

    // Pushes command with data attached on the bound view's undo stack, or
    // runs its redo once and deletes it without a stack.
    void PushCommand(KeloCommand* command, KeloCommandData* data);
    // Commits the undo stack and flushes the plug-ins' pending data, so that
    // the layers read next are complete.
    void CommitAndFlush();
    int FirstSelectedRow() const;
    QList<int> SelectedRowList() const;
    // Clears the selection and makes row the selected current row.
    void SelectCurrentRow(int row);
    // The topmost selected row, else the current one, else the top row;
    // invalid without a document.
    QModelIndex FindTargetRow() const;
    // prefix followed by the first number no layer's name takes.
    QString MakeLayerName(const QString& prefix) const;
    void MakeLayer(int row, int type, const QString& name, unsigned int blendMode, double opacity);
    void RunMerge(const QList<unsigned int>& indexes);
    void PushSequence(const QList<unsigned int>& order, const QList<int>& rows, bool layerFocus, const QString& text);
    void MoveRows(const QList<int>& rows, int target, bool over);
    void MoveRowsOver(const QList<int>& rows, int target);
    void MoveRowsUnder(const QList<int>& rows, int target);
    void PushMaskEnable(bool enable, uint layer);
    void MakeSelectionFromLayer(uint layer, bool fromMask);
    void AnnounceOneOrTwoRows();
    int ZoneAt(const QModelIndex& index, const QPoint& point) const;
    void SetMouseTracking(bool on);
    void ClickSelect(const QModelIndex& index, Qt::KeyboardModifiers modifiers);
    QStringList LocalFiles(const QMimeData* data) const;

    KLLayerDelegate* m_pDelegate = nullptr;
    QMenu* m_pThumbnailMenu = nullptr;
    QMenu* m_pContextMenu = nullptr;
    QMenu* m_pFiltersMenu = nullptr;
    // The context menu.
    QAction* m_pNewLayer = nullptr;
    QAction* m_pLoadImageToLayer = nullptr;
    QAction* m_pDuplicateLayer = nullptr;
    QAction* m_pDeleteLayer = nullptr;
    QAction* m_pConvertTextLayer = nullptr;
    QAction* m_pCreateMask = nullptr;
    QAction* m_pLoadImageToMask = nullptr;
    QAction* m_pEnableMask = nullptr;
    QAction* m_pSelectionFromMask = nullptr;
    QAction* m_pMergePrevious = nullptr;
    QAction* m_pEditAdjustment = nullptr;
    // The main menu "&Layer", when this list made it (the menu bar only shows
    // it), and its entries.
    std::unique_ptr<QMenu> m_pLayerMenu;
    QMenu* m_pCreateMaskMenu = nullptr;
    QMenu* m_pLayerMaskMenu = nullptr;
    QMenu* m_pArrangeMenu = nullptr;
    QAction* m_pMenuNewLayer = nullptr;
    QAction* m_pMenuDeleteLayer = nullptr;
    QAction* m_pMenuDuplicateLayer = nullptr;
    QAction* m_pMenuConvertTextLayer = nullptr;
    QAction* m_pMenuFlattenImage = nullptr;
    QAction* m_pMenuMergeVisible = nullptr;
    QAction* m_pMenuMergeDown = nullptr;
    QAction* m_pMenuRevealAll = nullptr;
    QAction* m_pMenuHideAll = nullptr;
    QAction* m_pMenuFromTransparency = nullptr;
    QAction* m_pMenuFromSource = nullptr;
    QAction* m_pMenuRevealSelection = nullptr;
    QAction* m_pMenuHideSelection = nullptr;
    QAction* m_pMenuRemoveMask = nullptr;
    QAction* m_pMenuEnableMask = nullptr;
    QAction* m_pMenuInvertMask = nullptr;
    QAction* m_pMenuCreateSelection = nullptr;
    QAction* m_pMenuBringToFront = nullptr;
    QAction* m_pMenuBringForward = nullptr;
    QAction* m_pMenuSendToBack = nullptr;
    QAction* m_pMenuSendBackward = nullptr;
    QAction* m_pMenuReverse = nullptr;
    // A bound view that is destroyed (or replaces its document) is forgotten.
    QPointer<VNDocumentView> m_pDocumentView;
    QPointer<KLDocumentInterface> m_pBoundDocument;
    KeloAppKeyHook* m_pKeyHook = nullptr;
    KLShortcut* m_pSilentNewLayer = nullptr;
    KLShortcut* m_pLowestLayer = nullptr;
    KLShortcut* m_pTopmostLayer = nullptr;
    KLShortcut* m_pPreviousLayer = nullptr;
    KLShortcut* m_pNextLayer = nullptr;
    bool m_blockChange = false;
    Qt::MouseButtons m_lastButtons = Qt::NoButton;
    bool m_mouseInside = false;
    bool m_pressedOnEmpty = false;
    bool m_drop = false;
    QStateMachine* m_pMachine = nullptr;
};
