#pragma once
// The application-wide layers panel docked beside the document area, with
// four tabs: the layer list with its blend mode, opacity, lock and style
// controls, the channel list, the path list and the clipboard list. It always
// shows the document of one document view, the one handed to it last.

#include "gui_export.h"

#include "KLPixelTypes.h"

#include <QtCore/QItemSelection>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <memory>

class KLChannelsListView;
class KLDocumentInterface;
class KLDocumentModel;
class KeloCommand;
class KeloCommandData;
class KLLayersListView;
class KLPathsListModel;
class KLShortcut;
class KLWidget;
class KeloUndoStack;
class PathListView;
class QAction;
class QGridLayout;
class QItemSelectionModel;
class QMenu;
class QStandardItemModel;
class VNAdjustment;
class VNAdjustmentWidget;
class VNDocumentView;
namespace Ui
{
class LayersWidget;
}

class GUI_EXPORT LayersWidget : public QWidget
{
    Q_OBJECT
public:
    // Pixel operations of the selection modifiers: each changes only the
    // pixel's alpha a by the selection value s, the product formed first and
    // divided by 255 with the fraction dropped.
    // The selected part of a layer: a := s * a / 255.
    struct SelectedLayerPixels
    {
        void operator()(KLRGBA32i& pixel, const KLRGBA32i& selection) const
        {
            pixel.a = quint8((unsigned(selection.a) * pixel.a) / 255u);
        }
    };
    // Deleting the selection from a layer: a := (255 - s) * a / 255.
    struct DeleteLayerPixel
    {
        void operator()(KLRGBA32i& pixel, const KLRGBA32i& selection, int, int) const
        {
            pixel.a = quint8((unsigned(255u - selection.a) * pixel.a) / 255u);
        }
    };
    // Deleting the selection from a mask, whose value is its alpha.
    struct DeleteMaskPixel
    {
        void operator()(KLRGBA32i& pixel, const KLRGBA32i& selection, int, int) const
        {
            pixel.a = quint8((unsigned(255u - selection.a) * pixel.a) / 255u);
        }
    };

    static void InitInstance(QWidget* parent);
    static LayersWidget* GetInstance();
    static void ReleaseInstance();

    explicit LayersWidget(QWidget* parent = nullptr);
    ~LayersWidget() override;

    void setDocumentView(VNDocumentView* view);
    void setPathsModel(QAbstractItemModel* model, QItemSelectionModel* selectionModel);
    void setClipboardModel(QStandardItemModel* model, QItemSelectionModel* selectionModel, QList<QAction*> actions);
    QAction* GetVisibilityAction();
    void SetStyleVisibilityAction(QAction* action);
    QMenu* GetFiltersMenu();
    QAction* GetInvertMaskAction() const;
    bool GetMetaDataDropState() const;
    bool DeleteSelection(const QString& text);
    void EditAdjustment();

    void BlockLayerOrderOperations(bool block);
    void BlockPathOrderOperations(bool block);
    void BlockStylization(bool block);
    // Forbids (hold) or allows switching the document's style from the panel,
    // leaving the style on and computed: a preview shows the picture with the
    // style, as the result will be.
    void HoldStyleSwitch(bool hold);

signals:
    void LayerFocusChanged(bool focused);
    void LoadImageToLayer(uint layer);
    void LoadImageToMask(uint layer);
    void DropLayerFiles(QStringList fileNames);
    void DisableAllLayerAction(bool disable);
    void DisableCreateMaskAction(bool disable);

public slots:
    void OnBlockStylization(bool block);
    void OnNewLayerBySelection();

protected:
    bool eventFilter(QObject* object, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private slots:
    void DocumentViewDestroyed(QObject* view);
    void OnHistoryIndexChanged(int index);
    void OnStyleVisibilityActionDestroyed();
    // Selection and lock states.
    void OnSelectedZero();
    void OnSelectedOne();
    void OnSelected2Above();
    void LayerCurrentIndexChanged(const QModelIndex& index);
    void SetToInitState();
    void OnMaskSelected(bool selected);
    void OnMaskExist(uint layer);
    void OnMaskEmpty(uint layer);
    void OnDocumentLocked();
    void OnDocumentUnlocked();
    void OnBlockHistoryOperations(bool block);
    // Property controls.
    void ConnectLayerWidgetParamethers(bool connect);
    void layerBlendingModeChanged(int mode);
    void opacityChanged(int value);
    void updateCurrentBlendingMode(int mode);
    void updateCurrentOpacity(double opacity);
    void OnOpacityChanged(uint layer, qreal opacity);
    void OnBlendModeChanged(uint layer, uint mode);
    void LockAll(bool on);
    void LockImagePixels(bool on);
    void LockPosition(bool on);
    void LockTransparent(bool on);
    void CycleBlendModeForward();
    void CycleBlendModeBackward();
    void SetBlendMode(int index);
    void MakeBlendShortcuts();
    void OnShortcutActivated(const QKeySequence& key, int id);
    void OnDelete();
    void ConvertTextLayer();
    // Adjustment panel and document style.
    void OnEditAdjustment();
    void SetAdjustmentWidget(VNAdjustmentWidget* widget);
    void ReleaseAdjustmentWidget();
    void OnDeleteAdjustmentWidget();
    void CenterAdjustmentPanel();
    void OnAdjustmentAboutParamChanged();
    void ShowDocumentStyle();
    void HideDocumentStyle();
    void OnStyleToggled(bool on);
    void OnStyleNameChanged(const QString& name);
    void OnStyledThumbnailChanged();
    void OnInBlending(bool blending);
    void OnStylizing(bool stylizing);
    // Paths.
    void NewPath();
    void DuplicatePath();
    void DeleteCurrentPath();
    void MakeSelectionFromPath();
    void StrokePath();
    void OnStrokeWithBrush();
    void FillPath();
    void FillPathWithForeground();
    void PathSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void OnViewAboutDestroy(VNDocumentView* view);

private:
    bool DeleteSelectionFromLayer(KLDocumentInterface* document, unsigned int index, const QString& text);
    bool DeleteSelectionFromMask(KLDocumentInterface* document, unsigned int index, const QString& text);
    // Pushes the command with its data on the view's undo stack, or without
    // a stack runs its redo once; the command is the stack's or deleted.
    void PushOrRun(std::unique_ptr<KeloCommand> command, std::unique_ptr<KeloCommandData> data);
    // The path list's paths model and the row of its current path; false
    // without a paths model, a selection model or a valid current index.
    bool CurrentPath(KLPathsListModel*& model, int& row) const;
    // Makes the last path the only selected and current one.
    void SelectLastPath();
    // Fills the current path's shape into the selected layer or its mask,
    // with the fill options dialog's choices or with the foreground colour.
    void FillCurrentPath(bool askOptions);
    void MakePathListElementMenu();
    int NotAdjustmentCount();
    void ConnectView(bool connect);
    // Runs the handler for the number of selected layers, if the list has a
    // selection model.
    void DispatchSelectionCount();
    void SelectedNoneOrSeveral();
    bool SelectedLayerRow(int& row) const;
    bool IsShownLayer(uint layer) const;
    // The opacity the row's layer ends with, what the panel shows and a step
    // starts from: the row holds the document's last report, which can lag
    // behind what was asked.
    static double RequestedOpacity(const KLDocumentModel& model, uint row);
    void RaiseDocumentState();
    // Pushes a delayed property step unless one of that kind for that layer is
    // pending; without an undo stack nothing is recorded.
    void PushDelayed(KeloCommand* command, KeloCommandData* data, int kind, uint layer);
    void ChangeLock(uint bit, bool on);
    KLDocumentInterface* ShownDocument() const;
    QModelIndex FirstSelectedLayer() const;
    bool ReadAdjustment(const QModelIndex& index, VNAdjustment*& adjustment, QString& session) const;
    void InstallAdjustmentOf(const QModelIndex& index);
    void ShowAdjustmentPanelForWidget();
    void FollowAdjustmentLayer(const QModelIndex& index);
    void HideAdjustmentPanelKeepingOpen();
    void ShowStyledThumbnail();
    void StartWarningTimer();

    Ui::LayersWidget* m_pForm;
    KLLayersListView* m_pLayersList = nullptr;
    PathListView* m_pPathList = nullptr;
    KLChannelsListView* m_pChannelsList = nullptr;
    QMenu* m_pPathMenu = nullptr;
    QList<QAction*> m_pathMenuActions;
    KLWidget* m_pAdjustmentPanel = nullptr;
    QGridLayout* m_pAdjustmentPanelLayout = nullptr;
    VNAdjustmentWidget* m_pAdjustmentWidget = nullptr;
    bool m_adjustmentPanelKeptOpen = false;
    QAction* m_pVisibilityAction = nullptr;
    QAction* m_pStyleVisibilityAction = nullptr;
    QAction* m_pDeleteAction = nullptr;
    int m_delayedCommandKind = -1;
    // The layer the pending delayed command changes.
    uint m_delayedCommandLayer = 0;
    QList<KLShortcut*> m_blendShortcuts;
    bool m_stylizationAllowed = true;
    int m_warningTimer = -1;
    bool m_blendingChanged = false;
    bool m_blending = false;
    bool m_stylizingChanged = false;
    bool m_stylizing = false;
    KLShortcut* m_pBackspaceShortcut = nullptr;
    QAction* m_pNewLayerBySelection = nullptr;
    // A destroyed view clears itself; its stack is forgotten with it.
    QPointer<VNDocumentView> m_pDocumentView;
    QPointer<KeloUndoStack> m_pHistory;
    QPointer<KLDocumentInterface> m_pDocument;

    static LayersWidget* m_pInstance;
};
