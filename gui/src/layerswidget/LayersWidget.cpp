/*
 * Builds and drives the layers panel, one shared widget that binds the layer, channel and path
 * lists to whichever document view is current. The constructor sets up the controls, shortcuts and
 * path menu once; setDocumentView then swaps what depends on the document, calling
 * ConnectView(false) while the old view is still held and ConnectView(true) once the new one is
 * stored. The connected document and undo stack are kept in members, because the view may return
 * different ones by the time they have to be disconnected. Path and clipboard models arrive
 * separately, through setPathsModel and setClipboardModel.
 */
#include "LayersWidget.h"

#include "KLChannelModel.h"
#include "KLChannelsListView.h"
#include "KLDocumentInterface.h"
#include "KLDocumentModel.h"
#include "KLElidedTextLabel.h"
#include "KLLayersListView.h"
#include "KLMdiArea.h"
#include "KLPathsListModel.h"
#include "KLShortcut.h"
#include "KLWidget.h"
#include "KeloAppKeyHook.h"
#include "KeloUndoStack.h"
#include "PathListView.h"
#include "VNApplication.h"
#include "VNDocumentView.h"
#include "VNGUI.h"
#include "ui_LayersWidget.h"

#include <QtGui/QContextMenuEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QAction>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>

#include <cmath>

LayersWidget* LayersWidget::m_pInstance = nullptr;

// A second call keeps the existing panel and ignores its parent argument.
void LayersWidget::InitInstance(QWidget* parent)
{
    if (!m_pInstance)
        m_pInstance = new LayersWidget(parent);
}

// Returns null before InitInstance has run and again once the panel is gone, whether
// ReleaseInstance or its Qt parent deleted it.
LayersWidget* LayersWidget::GetInstance()
{
    return m_pInstance;
}

void LayersWidget::ReleaseInstance()
{
    // Deleting a null pointer does nothing, so this may be called without a panel or twice.
    delete m_pInstance;
    m_pInstance = nullptr;
}

// The order inside matters: setupUi must run before any use of the form's widgets, and the lists
// must exist before the buttons are connected to them.
LayersWidget::LayersWidget(QWidget* parent)
    : QWidget(parent)
    , m_pForm(new Ui::LayersWidget)
{
    m_pVisibilityAction = new QAction(tr("Layers panel"), this);
    m_pVisibilityAction->setShortcut(QKeySequence(Qt::Key_F7));

    // Qt::Window makes this a separate top-level window although the panel stays its parent and
    // owner.
    m_pAdjustmentPanel = new KLWidget(this, Qt::Window);
    m_pAdjustmentPanel->hide();
    const QRect geometry = VNApplication::GetUserValue(QStringLiteral("LayersWidget/AdjustmentPanelGeometry"), QRect()).toRect();
    // A missing setting yields QRect(), whose right edge is -1 and left edge 0, so the test fails
    // and the default geometry stays. A rectangle one pixel wide has equal edges and passes.
    if (geometry.right() >= geometry.left() && geometry.bottom() >= geometry.top())
        m_pAdjustmentPanel->setGeometry(geometry);
    m_pAdjustmentPanelLayout = new QGridLayout(m_pAdjustmentPanel->Content());

    m_pForm->setupUi(this);
    m_pForm->m_pBlendingState->hide();

    // The opacity caption gives way to the controls when the panel is narrow.
    QLabel* oldOpacityLabel = m_pForm->m_pOpacityLabel;
    auto* opacityLabel = new KLElidedTextLabel(m_pForm->m_pOpacityLabelFrame);
    opacityLabel->setObjectName(QStringLiteral("m_pOpacityLabel"));
    opacityLabel->SetFullText(oldOpacityLabel->text());
    opacityLabel->setText(oldOpacityLabel->text());
    opacityLabel->setToolTip(oldOpacityLabel->toolTip());
    opacityLabel->setStatusTip(oldOpacityLabel->statusTip());
    opacityLabel->setAlignment(oldOpacityLabel->alignment());
    // replaceWidget returns the layout item that held the old label and leaves it to the caller,
    // so this frees the item and not the label itself.
    delete m_pForm->m_pOpacityLabelLayout->replaceWidget(oldOpacityLabel, opacityLabel);
    // The old label lives on until the event loop handles deleteLater; clearing its name leaves
    // the replacement as the one object found under m_pOpacityLabel.
    oldOpacityLabel->setObjectName(QString());
    oldOpacityLabel->hide();
    oldOpacityLabel->deleteLater();
    m_pForm->m_pOpacityLabel = opacityLabel;

    m_pForm->m_pTabWidget->installEventFilter(this);

    // Deleting the generated list also takes it out of its layout, so the replacement can go in at
    // position 0. The form's pointer dangles until it is reassigned below; nothing in between may
    // use it.
    delete m_pForm->m_pPathList;
    m_pPathList = new PathListView(m_pForm->m_pPathsWidget);
    m_pPathList->setObjectName(QStringLiteral("m_pPathList"));
    m_pPathList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_pPathList->setFocusPolicy(Qt::NoFocus);
    m_pForm->m_pPathLayout->insertWidget(0, m_pPathList);
    m_pForm->m_pPathList = m_pPathList;

    m_pForm->m_pLockTransparent->setShortcut(QKeySequence(Qt::Key_Slash));

    auto* itemsGrid = new QGridLayout(m_pForm->m_pItemsViewAreaWidget);
    itemsGrid->setSpacing(0);
    itemsGrid->setContentsMargins(0, 0, 0, 0);
    auto* channelsGrid = new QGridLayout(m_pForm->m_pChannelsViewAreaWidget);
    channelsGrid->setSpacing(0);
    channelsGrid->setContentsMargins(0, 0, 0, 0);

    m_pLayersList = new KLLayersListView(m_pForm->m_pItemsViewAreaWidget);
    m_pLayersList->setDragEnabled(true);
    m_pLayersList->setAcceptDrops(true);
    m_pLayersList->setDropIndicatorShown(true);
    // Without a focus policy, here and on the path, channel and clipboard lists, a click in a list
    // leaves the keyboard focus where it was.
    m_pLayersList->setFocusPolicy(Qt::NoFocus);
    // Queued, so the files are loaded from the event loop after the list's drop handling has
    // returned, not in the middle of it.
    connect(m_pLayersList, &KLLayersListView::DropFiles, this, &LayersWidget::DropLayerFiles, Qt::QueuedConnection);
    connect(m_pLayersList, &KLLayersListView::SelectedZero, this, &LayersWidget::OnSelectedZero);
    connect(m_pLayersList, &KLLayersListView::SelectedOne, this, &LayersWidget::OnSelectedOne);
    connect(m_pLayersList, &KLLayersListView::Selected2Above, this, &LayersWidget::OnSelected2Above);
    connect(m_pLayersList, &KLLayersListView::LayerFocusChanged, this, &LayersWidget::LayerFocusChanged);
    connect(m_pLayersList, &KLLayersListView::EditAdjustment, this, &LayersWidget::OnEditAdjustment);
    connect(m_pLayersList, &KLLayersListView::LoadImageToLayer, this, &LayersWidget::LoadImageToLayer);
    connect(m_pLayersList, &KLLayersListView::LoadImageToMask, this, &LayersWidget::LoadImageToMask);
    setAcceptDrops(true);

    connect(m_pForm->m_pNewLayer, &QToolButton::clicked, m_pLayersList, &KLLayersListView::OnAddLayer);
    // OnCreateMask is overloaded; qOverload<> picks the version without arguments, and the checked
    // flag of clicked is dropped.
    connect(m_pForm->m_pCreateMask, &QToolButton::clicked, m_pLayersList, qOverload<>(&KLLayersListView::OnCreateMask));
    connect(m_pForm->m_pDeleteLayer, &QToolButton::clicked, m_pLayersList, &KLLayersListView::OnDeleteLayer);
    connect(m_pForm->m_pLoadMaskAsSelection, &QToolButton::clicked, m_pLayersList,
            &KLLayersListView::OnCreateSelectionFromMask);

    m_pChannelsList = new KLChannelsListView(m_pForm->m_pChannelsViewAreaWidget);
    m_pChannelsList->setFocusPolicy(Qt::NoFocus);

    // The rows must follow the numbering of the blending modes, since updateCurrentBlendingMode
    // uses the mode number directly as the combo index.
    for (const QString& mode : VNGUI::GetSupportedBlendingModes())
        m_pForm->m_pBlendCombo->addItem(mode);

    itemsGrid->addWidget(m_pLayersList, 0, 0);
    channelsGrid->addWidget(m_pChannelsList, 0, 0);

    connect(m_pForm->m_pDeletePath, &QToolButton::clicked, this, &LayersWidget::DeleteCurrentPath);
    connect(m_pForm->m_pMakeNewPath, &QToolButton::clicked, this, &LayersWidget::NewPath);
    connect(m_pForm->m_pStrokeWithBrush, &QToolButton::clicked, this, &LayersWidget::OnStrokeWithBrush);
    connect(m_pForm->m_pLoadAsSelection, &QToolButton::clicked, this, &LayersWidget::MakeSelectionFromPath);
    connect(m_pForm->m_pFillWithForeground, &QToolButton::clicked, this, &LayersWidget::FillPathWithForeground);
    connect(m_pForm->m_pNewChannel, &QToolButton::clicked, m_pChannelsList, &KLChannelsListView::OnNewChannel);
    connect(m_pForm->m_pDeleteCurrentChannel, &QToolButton::clicked, m_pChannelsList,
            &KLChannelsListView::OnDeleteCurrentChannel);
    connect(m_pForm->m_pSaveSelectionAsChannel, &QToolButton::clicked, m_pChannelsList,
            &KLChannelsListView::OnSaveSelectionAsChannel);
    connect(m_pForm->m_pLoadChannelAsSelection, &QToolButton::clicked, m_pChannelsList,
            &KLChannelsListView::OnLoadChannelAsSelection);
    // From here the channel list itself decides which of its four buttons are enabled, by signals
    // carrying the new state.
    connect(m_pChannelsList, &KLChannelsListView::NewLayerAllow, m_pForm->m_pNewChannel, &QWidget::setEnabled);
    connect(m_pChannelsList, &KLChannelsListView::DeleteAllow, m_pForm->m_pDeleteCurrentChannel, &QWidget::setEnabled);
    connect(m_pChannelsList, &KLChannelsListView::SaveAsChannelAllow, m_pForm->m_pSaveSelectionAsChannel,
            &QWidget::setEnabled);
    connect(m_pChannelsList, &KLChannelsListView::LoadAsSelectionAllow, m_pForm->m_pLoadChannelAsSelection,
            &QWidget::setEnabled);

    MakePathListElementMenu();
    m_pPathList->installEventFilter(this);

    LayerCurrentIndexChanged(QModelIndex());
    MakeBlendShortcuts();
    // The filter watches for the Close event, which tells the user closing the panel apart from
    // SetToInitState hiding it.
    m_pAdjustmentPanel->installEventFilter(this);

    m_pForm->m_pClipboardList->setFocusPolicy(Qt::NoFocus);
    m_pForm->m_pClipboardList->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_pForm->m_pClipboardList->setColumnWidth(0, 10);
    m_pForm->m_pClipboardList->setColumnWidth(1, 10);

    // The style controls start hidden, and setDocumentView hides the same four again when it is
    // given no view.
    m_pForm->m_pStyleEnable->hide();
    m_pForm->m_pStyledThumbnail->hide();
    m_pForm->m_pStyleName->hide();
    m_pForm->m_pStyleTopLabel->hide();
    connect(m_pForm->m_pStyleEnable, &QCheckBox::toggled, this, &LayersWidget::OnStyleToggled);
    m_pForm->m_pStyleName->installEventFilter(this);
    m_pForm->m_pStyledThumbnail->installEventFilter(this);
}

LayersWidget::~LayersWidget()
{
    // Deleted with its parent, the panel must not stay the instance.
    if (m_pInstance == this)
        m_pInstance = nullptr;
    // The widget belongs to its adjustment's session, not to the panel it sits in.
    ReleaseAdjustmentWidget();
    delete m_pBackspaceShortcut;
    // Saved under the key the constructor reads, so the adjustment panel reopens at the same
    // place.
    const QRect geometry = m_pAdjustmentPanel->geometry();
    VNApplication::SetUserValue(QStringLiteral("LayersWidget/AdjustmentPanelGeometry"), geometry);
    // The adjustment panel is a child and outlives this body, so it must stop sending events to a
    // filter that reads m_pForm, deleted below.
    m_pAdjustmentPanel->removeEventFilter(this);
    delete m_pPathMenu;
    // Frees just the struct of pointers; the widgets they point to are children of the panel and
    // go with it.
    delete m_pForm;
    m_pathMenuActions.clear();
}

// Connects to or disconnects from the view in m_pDocumentView and its document, model and undo
// stack. Disconnecting copes with a null view, but connecting requires one. Each connect must be
// preceded by a disconnect of the earlier binding, or slots would run twice for one signal.
void LayersWidget::ConnectView(bool connectIt)
{
    VNDocumentView* view = m_pDocumentView;
    KLDocumentModel* model = view ? view->GetModel() : nullptr;
    KLDocumentInterface* document = model ? model->GetDocument() : nullptr;
    KeloUndoStack* stack = view ? view->GetHistory() : nullptr;
    if (!connectIt)
    {
        // The document connected last, which the view may have replaced since.
        document = m_pDocument;
        // Cleared before the view is checked, so the stored document is forgotten even when the
        // view is already gone.
        m_pDocument = nullptr;
        if (view)
        {
            view->removeAction(m_pDeleteAction);
            disconnect(view, &QObject::destroyed, this, &LayersWidget::DocumentViewDestroyed);
            disconnect(view, &VNDocumentView::AboutDestroy, this, &LayersWidget::OnViewAboutDestroy);
            // DocumentChanged is connected to a lambda, which disconnect cannot name. The string
            // form with a null slot removes whatever this object has connected to that signal.
            disconnect(view, SIGNAL(DocumentChanged()), this, nullptr);
        }
        if (document)
        {
            disconnect(document, &KLDocumentInterface::LayerMaskCreated, this, &LayersWidget::OnMaskExist);
            disconnect(document, &KLDocumentInterface::LayerMaskDeleted, this, &LayersWidget::OnMaskEmpty);
            disconnect(document, &KLDocumentInterface::Locked, this, &LayersWidget::OnDocumentLocked);
            disconnect(document, &KLDocumentInterface::Unlocked, this, &LayersWidget::OnDocumentUnlocked);
            disconnect(document, &KLDocumentInterface::SizeChanged, m_pChannelsList, &KLChannelsListView::OnSetCanvasSize);
            disconnect(document, &KLDocumentInterface::OpacityChanged, this, &LayersWidget::OnOpacityChanged);
            disconnect(document, &KLDocumentInterface::BlendModeChanged, this, &LayersWidget::OnBlendModeChanged);
            disconnect(document, &KLDocumentInterface::InBlending, this, &LayersWidget::OnInBlending);
            disconnect(document, &KLDocumentInterface::Stylizing, this, &LayersWidget::OnStylizing);
        }
        if (m_pHistory)
            disconnect(m_pHistory, &KeloUndoStack::indexChanged, this, &LayersWidget::OnHistoryIndexChanged);
        if (model)
        {
            disconnect(model, &KLDocumentModel::MaskSelectedChanged, this, &LayersWidget::OnMaskSelected);
            disconnect(model, &KLDocumentModel::StyledThumbnailChanged, this, &LayersWidget::OnStyledThumbnailChanged);
        }
        m_pForm->m_pNewLayer->setEnabled(false);
        m_pChannelsList->setModel(nullptr);
        m_pChannelsList->SetHistory(nullptr);
        m_pHistory = nullptr;
        return;
    }
    m_pForm->m_pNewLayer->setEnabled(true);
    connect(view, &QObject::destroyed, this, &LayersWidget::DocumentViewDestroyed);
    connect(view, &VNDocumentView::AboutDestroy, this, &LayersWidget::OnViewAboutDestroy);
    // A view that replaces its document deletes its undo stack: bind again.
    connect(view, &VNDocumentView::DocumentChanged, this, [this] {
        VNDocumentView* same = m_pDocumentView;
        // This drops the very connection the lambda is running on. Qt keeps the functor alive
        // until the call returns, and ConnectView(true) makes a new connection for the next
        // replacement.
        ConnectView(false);
        ConnectView(true);
        m_pLayersList->SetDocumentView(same);
    });
    // After setModel(nullptr) the view holds a selection model of its own with no item model
    // behind it. The setModel call below installs another without deleting this one, so it is
    // released here.
    if (m_pChannelsList->selectionModel() && !m_pChannelsList->model())
        m_pChannelsList->selectionModel()->deleteLater();
    m_pChannelsList->setModel(document ? document->GetChannelModel() : nullptr);
    m_pChannelsList->SetHistory(stack);
    m_pHistory = stack;
    if (stack)
        connect(stack, &KeloUndoStack::indexChanged, this, &LayersWidget::OnHistoryIndexChanged);
    // The delete action has a widget-with-children context, so the view needs it too for the
    // Delete key to work while the focus is there.
    view->addAction(m_pDeleteAction);
    m_pDocument = document;
    if (document)
    {
        connect(document, &KLDocumentInterface::LayerMaskCreated, this, &LayersWidget::OnMaskExist);
        connect(document, &KLDocumentInterface::LayerMaskDeleted, this, &LayersWidget::OnMaskEmpty);
        connect(document, &KLDocumentInterface::Locked, this, &LayersWidget::OnDocumentLocked);
        connect(document, &KLDocumentInterface::Unlocked, this, &LayersWidget::OnDocumentUnlocked);
        connect(document, &KLDocumentInterface::SizeChanged, m_pChannelsList, &KLChannelsListView::OnSetCanvasSize);
        connect(document, &KLDocumentInterface::OpacityChanged, this, &LayersWidget::OnOpacityChanged);
        connect(document, &KLDocumentInterface::BlendModeChanged, this, &LayersWidget::OnBlendModeChanged);
        connect(document, &KLDocumentInterface::InBlending, this, &LayersWidget::OnInBlending);
        connect(document, &KLDocumentInterface::Stylizing, this, &LayersWidget::OnStylizing);
        // SizeChanged reports later changes; the size the document has now must be handed over
        // once by hand.
        m_pChannelsList->OnSetCanvasSize(document->GetSize());
    }
    if (model)
    {
        connect(model, &KLDocumentModel::MaskSelectedChanged, this, &LayersWidget::OnMaskSelected);
        connect(model, &KLDocumentModel::StyledThumbnailChanged, this, &LayersWidget::OnStyledThumbnailChanged);
    }
    ShowDocumentStyle();
    // An operation may already be running when the view becomes current, so the indicator is set
    // from the present state: stylizing when the document's style state is on, blending otherwise.
    if (document)
        m_pForm->m_pBlendingState->setVisible(document->GetStyleState() ? document->IsStylizing()
                                                                         : document->IsInBlending());
    ShowDocumentStyle();
}

// Setting the view already held does nothing. Otherwise the old view is disconnected before the
// member changes, because ConnectView reads the member, and the layer list gets the new view last,
// when the rest is bound.
void LayersWidget::setDocumentView(VNDocumentView* view)
{
    if (view == m_pDocumentView)
        return;
    m_delayedCommandKind = -1;
    ConnectView(false);
    m_pDocumentView = view;
    if (view)
    {
        ConnectView(true);
    }
    else
    {
        SetToInitState();
        m_pForm->m_pStyleEnable->hide();
        m_pForm->m_pStyledThumbnail->hide();
        m_pForm->m_pStyleName->hide();
        m_pForm->m_pStyleTopLabel->hide();
    }
    m_pLayersList->SetDocumentView(view);
}

// When destroyed is emitted the view's own part no longer exists, so the pointer is dropped
// without touching the object. m_pDocument stays, letting the next ConnectView(false) disconnect
// from the document.
void LayersWidget::DocumentViewDestroyed(QObject*)
{
    m_pDocumentView = nullptr;
}

void LayersWidget::OnViewAboutDestroy(VNDocumentView* view)
{
    // The view deletes its undo stack and gives its document away next: the
    // channel list must not push onto that stack.
    if (view != m_pDocumentView)
        return;
    m_pChannelsList->SetHistory(nullptr);
    // With this null, a later ConnectView(false) skips disconnecting from a stack the view has
    // deleted meanwhile.
    m_pHistory = nullptr;
    m_pDocumentView = nullptr;
}

// A push, undo or redo that moves the stack's index resets the delayed command kind, just as a
// change of view does.
void LayersWidget::OnHistoryIndexChanged(int)
{
    m_delayedCommandKind = -1;
}

QAction* LayersWidget::GetVisibilityAction()
{
    return m_pVisibilityAction;
}

// The action belongs to someone else, and null is allowed. Its destroyed signal clears the
// pointer, so that a click handled in eventFilter cannot trigger a deleted action.
void LayersWidget::SetStyleVisibilityAction(QAction* action)
{
    if (action == m_pStyleVisibilityAction)
        return;
    // Without this, the old action's later destruction would clear the pointer to its replacement.
    if (m_pStyleVisibilityAction)
        disconnect(m_pStyleVisibilityAction, &QObject::destroyed, this, &LayersWidget::OnStyleVisibilityActionDestroyed);
    m_pStyleVisibilityAction = action;
    if (action)
        connect(action, &QObject::destroyed, this, &LayersWidget::OnStyleVisibilityActionDestroyed);
}

void LayersWidget::OnStyleVisibilityActionDestroyed()
{
    m_pStyleVisibilityAction = nullptr;
}

QMenu* LayersWidget::GetFiltersMenu()
{
    return m_pLayersList->GetFiltersMenu();
}

QAction* LayersWidget::GetInvertMaskAction() const
{
    return m_pLayersList->GetInvertMaskAction();
}

bool LayersWidget::GetMetaDataDropState() const
{
    return m_pLayersList->GetMetaDataDropState();
}

void LayersWidget::BlockLayerOrderOperations(bool block)
{
    m_pLayersList->OnBlockChange(block);
}

void LayersWidget::BlockPathOrderOperations(bool block)
{
    m_pPathList->OnBlockOrderOperations(block);
}

void LayersWidget::BlockStylization(bool block)
{
    OnBlockStylization(block);
}

// Watches the path list, the tab widget, the adjustment panel and the two style widgets. Returning
// false lets the event go on to its widget; the Tab key on the tab widget is the one event stopped
// here.
bool LayersWidget::eventFilter(QObject* object, QEvent* event)
{
    if (object == m_pPathList)
    {
        if (event->type() == QEvent::ContextMenu && qobject_cast<KLPathsListModel*>(m_pPathList->model()) &&
            m_pPathList->selectionModel())
        {
            auto* menuEvent = static_cast<QContextMenuEvent*>(event);
            // The event position is relative to the list, while indexAt expects viewport
            // coordinates, hence the mapping. With no path under the pointer, no menu opens.
            if (m_pPathList->indexAt(m_pPathList->viewport()->mapFrom(m_pPathList, menuEvent->pos())).isValid())
                m_pPathMenu->popup(menuEvent->globalPos());
        }
        return false;
    }
    if (object == m_pForm->m_pTabWidget)
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab)
        {
            // Returning true keeps the tab widget from using Tab to move the focus, and the
            // ignored event is then offered to its parent widget.
            event->ignore();
            return true;
        }
        return false;
    }
    if (object == m_pAdjustmentPanel)
    {
        // A close by the user means the panel should not count as kept open. hide() sends no Close
        // event, so the flag set in SetToInitState survives.
        if (event->type() == QEvent::Close)
            m_adjustmentPanelKeptOpen = false;
        return false;
    }
    // A left press on the name or the thumbnail triggers the style action, but both depend on the
    // thumbnail being enabled. The press still reaches the widget afterwards.
    if (object == m_pForm->m_pStyleName || object == m_pForm->m_pStyledThumbnail)
    {
        if (event->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && m_pStyleVisibilityAction &&
            m_pForm->m_pStyledThumbnail->isEnabled())
            m_pStyleVisibilityAction->trigger();
    }
    return false;
}

void LayersWidget::showEvent(QShowEvent* event)
{
    const QSignalBlocker blocker(m_pVisibilityAction);
    m_pVisibilityAction->setChecked(true);
    event->accept();
}

void LayersWidget::hideEvent(QHideEvent* event)
{
    const QSignalBlocker blocker(m_pVisibilityAction);
    m_pVisibilityAction->setChecked(false);
    event->accept();
}

// Shows the opacity, blending mode and locks of the layer at index. An invalid index puts the
// opacity at its maximum and selects the first mode, then stops.
void LayersWidget::LayerCurrentIndexChanged(const QModelIndex& index)
{
    if (!index.isValid())
    {
        m_pForm->m_pOpacitySpin->setValue(m_pForm->m_pOpacitySpin->maximum());
        m_pForm->m_pBlendCombo->setCurrentIndex(0);
    }
    auto* model = m_pDocumentView ? m_pDocumentView->GetModel() : nullptr;
    // The row is used to address a layer of the current document, so an index from another model
    // must not get past this point.
    if (!model || !index.isValid() || index.model() != model)
        return;
    const uint row = uint(index.row());
    updateCurrentOpacity(RequestedOpacity(*model, row));
    updateCurrentBlendingMode(int(model->GetBlendingMode(row)));
    const uint flags = model->GetLockFlags(row);
    const auto check = [](QAbstractButton* button, bool on) {
        if (!on)
            return;
        // Blocked so that showing a stored lock is not taken for the user switching it.
        const QSignalBlocker blocker(button);
        button->setChecked(true);
    };
    // Each lock is one bit: flags of 0x5 check the transparency and position buttons and leave the
    // image button alone.
    check(m_pForm->m_pLockTransparent, flags & 0x1);
    check(m_pForm->m_pLockImage, flags & 0x2);
    check(m_pForm->m_pLockPosition, flags & 0x4);
    // The full lock disables the other controls but not its own button, so it can still be
    // released. The opacity and mode shown above are then replaced by the maximum and the first
    // entry.
    if (flags & 0x8)
    {
        check(m_pForm->m_pLockAll, true);
        for (QWidget* widget : {static_cast<QWidget*>(m_pForm->m_pLockImage), static_cast<QWidget*>(m_pForm->m_pLockPosition),
                                static_cast<QWidget*>(m_pForm->m_pLockTransparent), static_cast<QWidget*>(m_pForm->m_pOpacitySpin),
                                static_cast<QWidget*>(m_pForm->m_pOpacitySlider), static_cast<QWidget*>(m_pForm->m_pBlendCombo)})
            widget->setEnabled(false);
        m_pForm->m_pOpacitySpin->setValue(m_pForm->m_pOpacitySpin->maximum());
        m_pForm->m_pBlendCombo->setCurrentIndex(0);
    }
}

void LayersWidget::SetToInitState()
{
    m_pForm->m_pBlendingState->hide();
    m_pForm->m_pOpacitySlider->setEnabled(false);
    m_pForm->m_pOpacitySpin->setEnabled(false);
    m_pForm->m_pOpacitySpin->setValue(m_pForm->m_pOpacitySpin->maximum());
    m_pForm->m_pBlendCombo->setCurrentIndex(0);
    m_pForm->m_pBlendCombo->setEnabled(false);
    for (QWidget* widget : {m_pForm->m_pLockAll, m_pForm->m_pLockImage, m_pForm->m_pLockPosition,
                            m_pForm->m_pLockTransparent, m_pForm->m_pStrokeWithBrush, m_pForm->m_pFillWithForeground})
        widget->setEnabled(false);
    // Positions 3 and 4 are "Fill path" and "Stroke path" in the order MakePathListElementMenu
    // adds them, so that function must have run first.
    m_pathMenuActions.at(3)->setEnabled(false);
    m_pathMenuActions.at(4)->setEnabled(false);
    // A visible adjustment panel is hidden, gives up its widget, and is remembered as kept open;
    // one that was not visible leaves the flag as it is.
    if (m_pAdjustmentPanel->isVisible())
    {
        m_pAdjustmentPanel->hide();
        ReleaseAdjustmentWidget();
        m_adjustmentPanelKeptOpen = true;
    }
}

void LayersWidget::updateCurrentBlendingMode(int mode)
{
    const QSignalBlocker blocker(m_pForm->m_pBlendCombo);
    m_pForm->m_pBlendCombo->setCurrentIndex(mode);
}

// Takes the opacity as a fraction and scales it to the spin box's maximum. Rounding matters: with
// a maximum of 100, 0.29 multiplies to slightly under 29, which truncation would show as 28.
void LayersWidget::updateCurrentOpacity(double opacity)
{
    const int value = int(std::lround(m_pForm->m_pOpacitySpin->maximum() * opacity));
    {
        // Both controls are set with signals blocked, so neither passes the value on to the other
        // or reports it as an edit.
        const QSignalBlocker blocker(m_pForm->m_pOpacitySpin);
        m_pForm->m_pOpacitySpin->setValue(value);
    }
    const QSignalBlocker blocker(m_pForm->m_pOpacitySlider);
    m_pForm->m_pOpacitySlider->setValue(value);
}

void LayersWidget::MakeBlendShortcuts()
{
    const QList<QKeySequence> keys{
        QKeySequence(Qt::SHIFT + Qt::Key_Plus),        QKeySequence(Qt::SHIFT + Qt::Key_Minus),
        QKeySequence(Qt::SHIFT + Qt::ALT + Qt::Key_N), QKeySequence(Qt::SHIFT + Qt::ALT + Qt::Key_M),
        QKeySequence(Qt::SHIFT + Qt::ALT + Qt::Key_S), QKeySequence(Qt::SHIFT + Qt::ALT + Qt::Key_O),
        QKeySequence(Qt::SHIFT + Qt::ALT + Qt::Key_E), QKeySequence(Qt::SHIFT + Qt::ALT + Qt::Key_X),
        QKeySequence(Qt::SHIFT + Qt::ALT + Qt::Key_G), QKeySequence(Qt::SHIFT + Qt::ALT + Qt::Key_K),
        QKeySequence(Qt::SHIFT + Qt::ALT + Qt::Key_F), QKeySequence(Qt::SHIFT + Qt::ALT + Qt::Key_H),
        QKeySequence(Qt::SHIFT + Qt::ALT + Qt::Key_D), QKeySequence(Qt::SHIFT + Qt::ALT + Qt::Key_B)};
    for (const QKeySequence& key : keys)
    {
        // No shortcut is connected individually here; activations reach OnShortcutActivated
        // through the KeloAppKeyHook connection at the end.
        auto* shortcut = new KLShortcut(this, QKeySequence());
        shortcut->SetKey(key);
        m_blendShortcuts.append(shortcut);
    }

    // One action serves the panel, the main window and the current view, to which ConnectView adds
    // it. It must therefore exist before the first setDocumentView call.
    m_pDeleteAction = new QAction(this);
    m_pDeleteAction->setShortcut(QKeySequence::Delete);
    m_pDeleteAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(m_pDeleteAction);
    connect(m_pDeleteAction, &QAction::triggered, this, &LayersWidget::OnDelete);

    m_pBackspaceShortcut = new KLShortcut(this, QKeySequence(Qt::Key_Backspace));
    m_pBackspaceShortcut->SetShortcutContext(Qt::WidgetWithChildrenShortcut);
    // Backspace goes through the action instead of calling OnDelete, so disabling the action
    // switches off both keys.
    connect(m_pBackspaceShortcut, &KLShortcut::Activated, m_pDeleteAction, &QAction::trigger);

    // Without a main window the panel keeps the action itself.
    QMainWindow* mainWindow = KLMdiArea::MainWindow();
    m_pNewLayerBySelection = new QAction(mainWindow ? static_cast<QObject*>(mainWindow) : this);
    m_pNewLayerBySelection->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_J));
    // Application-wide, so Ctrl+J works whichever of the program's windows is active.
    m_pNewLayerBySelection->setShortcutContext(Qt::ApplicationShortcut);
    addAction(m_pNewLayerBySelection);
    connect(m_pNewLayerBySelection, &QAction::triggered, this, &LayersWidget::OnNewLayerBySelection);
    if (mainWindow)
    {
        mainWindow->addAction(m_pDeleteAction);
        mainWindow->addAction(m_pNewLayerBySelection);
    }
    connect(KeloAppKeyHook::instance(), &KeloAppKeyHook::ShortcutActivated, this, &LayersWidget::OnShortcutActivated);
}

// The order of the add calls is relied on elsewhere: SetToInitState finds the fill and stroke
// actions by position, so an action inserted before them would shift those indexes.
void LayersWidget::MakePathListElementMenu()
{
    m_pPathMenu = new QMenu(this);
    m_pathMenuActions.clear();
    const auto add = [this](const QString& text, void (LayersWidget::*slot)()) {
        QAction* action = m_pPathMenu->addAction(text);
        connect(action, &QAction::triggered, this, slot);
        m_pathMenuActions.append(action);
    };
    add(tr("Duplicate path"), &LayersWidget::DuplicatePath);
    add(tr("Delete path"), &LayersWidget::DeleteCurrentPath);
    add(tr("Make selection"), &LayersWidget::MakeSelectionFromPath);
    add(tr("Fill path"), &LayersWidget::FillPath);
    add(tr("Stroke path"), &LayersWidget::StrokePath);
}

// Gives the path list its model and, optionally, a shared selection model. Qt's views do not
// delete a selection model they stop using, so the ones left over are disposed of here.
void LayersWidget::setPathsModel(QAbstractItemModel* model, QItemSelectionModel* selectionModel)
{
    if (QItemSelectionModel* old = m_pPathList->selectionModel())
    {
        disconnect(old, &QItemSelectionModel::selectionChanged, this, &LayersWidget::PathSelectionChanged);
        // A selection model without an item model is an empty one the view made for itself; one
        // that has a model is left to its owner.
        if (!m_pPathList->model())
            old->deleteLater();
    }
    // Must come before setSelectionModel, which Qt refuses when the selection model works on a
    // different item model than the view.
    m_pPathList->setModel(model);
    if (selectionModel)
    {
        if (QItemSelectionModel* held = m_pPathList->selectionModel())
        {
            disconnect(held, &QItemSelectionModel::selectionChanged, this, &LayersWidget::PathSelectionChanged);
            // setModel gives the view a default selection model of its own, which the supplied one
            // is about to replace.
            if (held != selectionModel)
                held->deleteLater();
        }
        m_pPathList->setSelectionModel(selectionModel);
        connect(selectionModel, &QItemSelectionModel::selectionChanged, this, &LayersWidget::PathSelectionChanged);
        // Installing a selection model emits no selectionChanged, so the slot is called once with
        // empty selections to bring the path controls up to date.
        PathSelectionChanged(QItemSelection(), QItemSelection());
    }
    m_pForm->m_pMakeNewPath->setEnabled(model != nullptr);
}

void LayersWidget::setClipboardModel(QStandardItemModel* model, QItemSelectionModel* selectionModel,
                                     QList<QAction*> actions)
{
    m_pForm->m_pClipboardList->setModel(model);
    if (selectionModel)
        m_pForm->m_pClipboardList->setSelectionModel(selectionModel);
    // The clipboard tool hands over its four actions together or none.
    if (actions.size() < 4)
        return;
    // The buttons take the actions by position, so the caller's order counts. A shorter list has
    // already returned, leaving the buttons as they were.
    m_pForm->m_pPasteToActiveBtn->setDefaultAction(actions.at(0));
    // Set after setDefaultAction, which copies the action's own tooltip onto the button and would
    // overwrite this one.
    m_pForm->m_pPasteToActiveBtn->setToolTip(tr("Paste as new layer"));
    m_pForm->m_pPasteToNewBtn->setDefaultAction(actions.at(1));
    m_pForm->m_pDeleteBufferBtn->setDefaultAction(actions.at(2));
    m_pForm->m_pCopyToSystemClipboard->setDefaultAction(actions.at(3));
}
