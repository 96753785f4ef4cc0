/*
 * Lets the user put sample points on a document, drag them, and read their colours in a list, with
 * a marker in the scene for each sample while the tool is active. Adding, moving, removing and
 * clearing go through PushCommand as undoable commands; the model's signals then create, place,
 * recolour and delete the markers. m_markers is indexed by model row, so both must change in step.
 * Activation and view changes attach the tool to one model at a time with FollowModel. A drag
 * writes straight to the model for preview and becomes one command on release; m_dragRow is -1
 * when no drag is running.
 */
#include "ColorSampler_p.h"

#include "CommandHandOver.h"
#include "ColorSamplesCommand.h"
#include "ColorSamplesCommandData.h"
#include "ControlNode.h"
#include "IDocumentView.h"
#include "KLColorSampleDelegate.h"
#include "KLColorSampleModel.h"
#include "KLDocumentInterface.h"
#include "KLScenePixel.h"
#include "KeloUndoStack.h"
#include "VNActivateAction.h"
#include "VNApplication.h"
#include "VNDocumentView.h"
#include "VNIconHelper.h"
#include "VNToolBarManager.h"
#include "VNToolWidgetManager.h"
#include "ui_ColorSamplerToolBar.h"
#include "ui_ColorSamplerToolWidget.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPixmap>
#include <QtGui/QResizeEvent>
#include <QtWidgets/QAction>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsSceneMouseEvent>
#include <QtWidgets/QMenu>

#include <vector>

namespace
{
const char* const kSamplerActiveKey = "ColorSamplerTool/Active";

// A marker's position as a pixel: each coordinate truncated toward zero.
QPoint SamplerTruncated(const QPointF& position)
{
    // 12.9 becomes 12 and -0.4 becomes 0.
    return QPoint(int(position.x()), int(position.y()));
}
} // namespace

ColorSamplerPrivate::ColorSamplerPrivate(QObject* parent)
    : KLViewToolBase(parent, false)
{
    // The base class reports activation and view changes as signals. The two view signals get
    // separate slots: one puts a dragged sample back through the old view, the other moves the
    // tool over to the new view.
    connect(this, &KLViewToolBase::OnActivate, this, &ColorSamplerPrivate::ActivateSlot);
    connect(this, &KLViewToolBase::OnDocumentViewChanged, this, &ColorSamplerPrivate::DocumentViewChangedSlot);
    connect(this, &KLViewToolBase::OnDocumentViewChange, this, &ColorSamplerPrivate::DocumentViewChangeSlot);
}

ColorSamplerPrivate::~ColorSamplerPrivate()
{
    // The drag ends first, while its row still counts, so that the sample returns to its start and
    // the document lock and the shortcuts are released.
    CancelDrag(Samples());
    RemoveNodes();
    // The menu was created without a parent, so it has to be deleted here; its actions go with it.
    delete m_sampleMenu;
    // Deleting the list can still send events to its viewport, so the filter comes off before the
    // widgets go.
    if (m_listViewport)
        m_listViewport->removeEventFilter(this);
    delete m_toolWidget;
    delete m_toolBar;
}

// Settings and widgets -------------------------------------------------------

void ColorSamplerPrivate::SaveSettings()
{
    if (VNActivateAction* action = GetActivateAction())
        VNApplication::SetUserValue(QLatin1String(kSamplerActiveKey), action->IsChecked());
}

void ColorSamplerPrivate::LoadSettings()
{
    // With no stored value the tool starts unchecked.
    if (VNActivateAction* action = GetActivateAction())
        action->SetChecked(VNApplication::GetUserValue(QLatin1String(kSamplerActiveKey), false).toBool());
}

QWidget* ColorSamplerPrivate::GetToolWidget()
{
    return m_toolWidget;
}

QWidget* ColorSamplerPrivate::GetToolBar()
{
    return m_toolBar;
}

OToolBoxButton* ColorSamplerPrivate::GetToolButton()
{
    // The tool offers no button of its own; CreateToolButton only builds the sample menu.
    return nullptr;
}

int ColorSamplerPrivate::GetToolButtonPosition()
{
    return -1;
}

QIcon ColorSamplerPrivate::GetIcon()
{
    return VNIconHelper::DisabledIcon(QPixmap(QStringLiteral("theme:sampler.png")));
}

QString ColorSamplerPrivate::GetName()
{
    return tr("Color sampler tool");
}

QCursor ColorSamplerPrivate::GetToolCursor()
{
    // 8, 7 is the hot spot, the point of the pixmap that counts as the pointer position.
    return QCursor(QPixmap(QStringLiteral("theme:sampler_cursor.png")), 8, 7);
}

void ColorSamplerPrivate::CreateToolWidget()
{
    m_toolWidget = new QWidget;
    m_widget.reset(new Ui::ColorSamplerToolWidget);
    m_widget->setupUi(m_toolWidget);
    m_delegate = new KLColorSampleDelegate(m_widget->m_pSampleListView);
    m_widget->m_pSampleListView->setItemDelegate(m_delegate);
    // An item view receives its mouse and resize events on the viewport, not on the view itself,
    // so the filter that feeds ListEvent is installed there.
    m_listViewport = m_widget->m_pSampleListView->viewport();
    m_listViewport->installEventFilter(this);
    m_toolWidget->setWindowTitle(tr("Color sampler"));
    VNToolWidgetManager::Add(m_toolWidget, m_toolWidget->windowTitle());
}

void ColorSamplerPrivate::CreateToolBar()
{
    m_toolBar = new QWidget;
    m_bar.reset(new Ui::ColorSamplerToolBar);
    m_bar->setupUi(m_toolBar);
    m_toolBar->setWindowTitle(tr("Color sampler toolbar"));
    connect(m_bar->m_pClearBtn, &QToolButton::clicked, this, &ColorSamplerPrivate::ClearPoints);
    connect(m_bar->m_pSampleSizeCmb, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &ColorSamplerPrivate::SampleRadiusChanged);
    VNToolBarManager::Add(m_toolBar, m_toolBar->windowTitle());
}

void ColorSamplerPrivate::CreateToolButton()
{
    m_sampleMenu = new QMenu;
    // Texts and handlers are paired by index, and ShowSampleMenu addresses RGB as action 1 and
    // CMYK as action 2. A new entry must keep all three in agreement.
    const QStringList texts{tr("Delete sample"), tr("RGB"), tr("CMYK")};
    void (ColorSamplerPrivate::*const handlers[])() = {&ColorSamplerPrivate::DeleteFromMenu,
                                                    &ColorSamplerPrivate::RGBFromMenu,
                                                    &ColorSamplerPrivate::CMYKFromMenu};
    for (int i = 0; i < texts.size(); ++i)
    {
        QAction* action = m_sampleMenu->addAction(texts.at(i));
        m_sampleMenuActions.append(action);
        connect(action, &QAction::triggered, this, handlers[i]);
    }
}

// Helpers --------------------------------------------------------------------

KLColorSampleModel* ColorSamplerPrivate::Samples(IDocumentView* handle) const
{
    // Null when there is no view, no document or no sample model; callers test the result instead
    // of checking each step.
    KLDocumentInterface* document = handle ? handle->GetDocument() : nullptr;
    return document ? document->GetColorSamples() : nullptr;
}

KLColorSampleModel* ColorSamplerPrivate::Samples() const
{
    return Samples(GetDocumentView());
}

// Takes ownership of data on every path. Works on the document of the current view, so callers
// must not have switched views since they collected the row and point in data.
void ColorSamplerPrivate::PushCommand(const QString& text, KeloCommandData* data)
{
    IDocumentView* handle = GetDocumentView();
    KLDocumentInterface* document = handle ? handle->GetDocument() : nullptr;
    if (!document)
    {
        // No command will take the data, so it is freed here.
        delete data;
        return;
    }
    std::unique_ptr<KeloCommand> command = std::make_unique<ColorSamplesCommand>(document);
    command->setText(text);
    command->SetCommandData(data);
    // With a history, the command and its data are handed to the stack. Without one, the command
    // is run once below and destroyed on return, so the change happens but cannot be undone.
    if (KeloUndoStack* stack = handle->GetHistory())
    {
        HandOverCommand(stack, command, data);
        return;
    }
    command->redo();
}

// Finds the model row of a marker by comparing pointers, or gives -1 for a node that is not one of
// this tool's markers.
int ColorSamplerPrivate::RowOf(ControlNode* node) const
{
    for (int row = 0; row < m_markers.size(); ++row)
    {
        // A marker deleted elsewhere leaves a null entry, so a null node must not be allowed to
        // match it.
        if (node && m_markers.at(row) == node)
            return row;
    }
    return -1;
}

void ColorSamplerPrivate::SetClearEnabled(bool enabled)
{
    // m_bar holds plain pointers into the toolbar, so the toolbar is tested before anything is
    // reached through it.
    if (m_toolBar)
        m_bar->m_pClearBtn->setEnabled(enabled);
}

// Connects or disconnects the four signals that keep the markers in step. Both halves must list
// the same signals, or a model left behind would go on changing the markers of another document.
void ColorSamplerPrivate::FollowModel(KLColorSampleModel* model, bool on)
{
    if (!model)
        return;
    if (on)
    {
        // A unique connection makes a repeated call for the same model harmless; a doubled one
        // would insert two markers for each new sample.
        connect(model, &KLColorSampleModel::SampleInserted, this, &ColorSamplerPrivate::SampleInserted,
                Qt::UniqueConnection);
        connect(model, &KLColorSampleModel::SampleRemoved, this, &ColorSamplerPrivate::SampleRemoved,
                Qt::UniqueConnection);
        connect(model, &KLColorSampleModel::SamplePosChanged, this, &ColorSamplerPrivate::SamplePosChanged,
                Qt::UniqueConnection);
        connect(model, &KLColorSampleModel::SampleColorChanged, this, &ColorSamplerPrivate::SampleColorChanged,
                Qt::UniqueConnection);
        return;
    }
    disconnect(model, &KLColorSampleModel::SampleInserted, this, &ColorSamplerPrivate::SampleInserted);
    disconnect(model, &KLColorSampleModel::SampleRemoved, this, &ColorSamplerPrivate::SampleRemoved);
    disconnect(model, &KLColorSampleModel::SamplePosChanged, this, &ColorSamplerPrivate::SamplePosChanged);
    disconnect(model, &KLColorSampleModel::SampleColorChanged, this, &ColorSamplerPrivate::SampleColorChanged);
}

// Builds the marker around its own origin, so the item's position is the sampled spot: a circle of
// radius 5, a unit square in the middle and four ticks reaching from 5 out to 7.
QPainterPath ColorSamplerPrivate::MakeNodeShape()
{
    QPainterPath shape;
    shape.addEllipse(QRectF(-5, -5, 10, 10));
    shape.addRect(QRectF(-0.5, -0.5, 1, 1));
    for (const QLineF& tick : {QLineF(5, 0, 7, 0), QLineF(-5, 0, -7, 0), QLineF(0, -5, 0, -7), QLineF(0, 5, 0, 7)})
    {
        // Moving first starts a new subpath; otherwise the ticks would be joined to each other by
        // lines.
        shape.moveTo(tick.p1());
        shape.lineTo(tick.p2());
    }
    return shape;
}

// Commands -------------------------------------------------------------------

void ColorSamplerPrivate::AddSample(const QPoint& pixel)
{
    IDocumentView* handle = GetDocumentView();
    KLDocumentInterface* document = handle && handle->GetView() ? handle->GetDocument() : nullptr;
    // A press beside the document is ignored. No marker is made here: it follows from the model's
    // SampleInserted signal, which also covers samples that reappear through undo.
    if (!document || !KLScenePixel::IsOnDocument(pixel, document->GetSize()))
        return;
    auto* data = new ColorSamplesCommandDataAdd;
    data->SetSamplePoint(pixel);
    PushCommand(tr("Add sample point"), data);
}

void ColorSamplerPrivate::RemoveSample(int row)
{
    KLColorSampleModel* model = GetView() ? Samples() : nullptr;
    QPoint point;
    // The point is read before the removal and stored with the row, since the command needs both
    // to describe the sample it takes away.
    if (!model || !model->GetPoint(row, point))
        return;
    auto* data = new ColorSamplesCommandDataRemove;
    data->SetSamplePoint(row, point);
    PushCommand(tr("Remove sample point"), data);
}

void ColorSamplerPrivate::ClearPoints()
{
    KLColorSampleModel* model = GetView() ? Samples() : nullptr;
    if (!model)
        return;
    // The points are collected in row order before the command runs, because afterwards the model
    // no longer has them.
    std::vector<QPoint> points;
    for (int row = 0; row < model->rowCount(); ++row)
    {
        QPoint point;
        if (model->GetPoint(row, point))
            points.push_back(point);
    }
    auto* data = new ColorSamplesCommandDataClear;
    data->SetData(points);
    PushCommand(tr("Clear color samples"), data);
    // The markers are dropped in one go. If SampleRemoved has already taken them, the list is
    // empty and this does nothing.
    RemoveNodes();
    SetClearEnabled(false);
}

// Markers --------------------------------------------------------------------

void ColorSamplerPrivate::SampleInserted(int row)
{
    IDocumentView* handle = GetDocumentView();
    KLColorSampleModel* model = Samples();
    QGraphicsScene* scene = handle ? handle->GetScene() : nullptr;
    QPoint point;
    if (!IsActivated() || !handle || !handle->GetView() || !scene || !model || !model->GetPoint(row, point)
        || row > m_markers.size())
        return;
    // The index of the size box itself is the radius, so a new sample gets the size now chosen, or
    // 0 without a toolbar.
    model->SetSampleRadius(row, m_toolBar ? m_bar->m_pSampleSizeCmb->currentIndex() : 0);
    auto* node = new ControlNode(nullptr);
    scene->addItem(node);
    node->setPos(KLScenePixel::PixelCentre(point));
    node->useInverseColor(true);
    node->setShape(MakeNodeShape());
    // The marker must be in the list before it is coloured, as UpdateNodeColors looks it up by
    // row.
    m_markers.insert(row, node);
    UpdateNodeColors(row);
    // Connected only after the marker has been placed, so that setting its first position is not
    // written back to the model as a move.
    connect(node, &ControlNode::positionChanged, this, &ColorSamplerPrivate::NodePositionChanged);
    connect(node, qOverload<ControlNode*>(&ControlNode::mousePressed), this, &ColorSamplerPrivate::NodePressed);
    connect(node, qOverload<ControlNode*>(&ControlNode::mouseReleased), this, &ColorSamplerPrivate::NodeReleased);
    SetClearEnabled(true);
}

void ColorSamplerPrivate::SamplePosChanged(int row)
{
    KLColorSampleModel* model = Samples();
    QPoint point;
    if (!IsActivated() || !GetView() || !model || row < 0 || row >= m_markers.size() || !m_markers.at(row)
        || !model->GetPoint(row, point))
        return;
    ControlNode* node = m_markers.at(row);
    // The model is the source of this move. With the connection left on, setPos would report the
    // position back to the model through NodePositionChanged and the two would call each other.
    disconnect(node, &ControlNode::positionChanged, this, &ColorSamplerPrivate::NodePositionChanged);
    node->setPos(KLScenePixel::PixelCentre(point));
    connect(node, &ControlNode::positionChanged, this, &ColorSamplerPrivate::NodePositionChanged);
}

void ColorSamplerPrivate::SampleRemoved(int row)
{
    if (!IsActivated() || !GetView() || row < 0 || row >= m_markers.size())
        return;
    // Removing the dragged sample ends the drag; removing an earlier one shifts it up, so with row
    // 3 dragged and row 1 removed the drag goes on as row 2. Without a drag m_dragRow is -1 and
    // neither branch applies.
    if (row == m_dragRow)
        EndDrag();
    else if (row < m_dragRow)
        --m_dragRow;
    const QPointer<ControlNode> node = m_markers.takeAt(row);
    if (node)
    {
        if (node->scene())
            node->scene()->removeItem(node);
        // Deletion is deferred because the removal can come from this marker's own release, when
        // it is dropped off the document, and its handler is still running.
        node->deleteLater();
    }
    if (m_markers.isEmpty())
        SetClearEnabled(false);
}

void ColorSamplerPrivate::SampleColorChanged(int row)
{
    if (IsActivated())
        UpdateNodeColors(row);
}

void ColorSamplerPrivate::UpdateNodeColors(int row)
{
    KLColorSampleModel* model = Samples();
    QColor colour;
    if (!model || row < 0 || row >= m_markers.size() || !m_markers.at(row) || !model->GetColor(row, colour))
        return;
    colour.setAlpha(255);
    // The marker is white only when all three channels are below 100: (99, 99, 99) gives white,
    // (100, 0, 0) gives black.
    if (colour.red() < 100 && colour.green() < 100 && colour.blue() < 100)
        m_markers.at(row)->setColor(Qt::white, Qt::lightGray);
    else
        m_markers.at(row)->setColor(Qt::black, Qt::darkGray);
}

void ColorSamplerPrivate::CreateNodes()
{
    KLColorSampleModel* model = GetView() ? Samples() : nullptr;
    if (!model)
        return;
    // Ascending order matters: SampleInserted accepts a row only up to the current marker count,
    // so row 0 must be in before row 1. The marker list is expected to be empty here.
    for (int row = 0; row < model->rowCount(); ++row)
        SampleInserted(row);
}

void ColorSamplerPrivate::RemoveNodes()
{
    for (const QPointer<ControlNode>& node : qAsConst(m_markers))
    {
        if (!node)
            continue;
        // Cutting the signals first keeps the marker from reporting to this tool between now and
        // its deferred deletion.
        node->disconnect(this);
        if (node->scene())
            node->scene()->removeItem(node);
        node->deleteLater();
    }
    m_markers.clear();
}

void ColorSamplerPrivate::SinkNode(int row)
{
    if (row >= 0 && row < m_markers.size() && m_markers.at(row))
        m_markers.at(row)->setSunken(true);
}

void ColorSamplerPrivate::RaiseNode(int row)
{
    if (row >= 0 && row < m_markers.size() && m_markers.at(row))
        m_markers.at(row)->setSunken(false);
}

void ColorSamplerPrivate::PickSampleColor(int row)
{
    KLColorSampleModel* model = Samples();
    QColor colour;
    // A fully transparent sample has no colour worth picking, so the foreground stays as it is.
    // Any other is made opaque before it is set.
    if (row < 0 || !model || !model->GetColor(row, colour) || colour.alpha() == 0)
        return;
    colour.setAlpha(255);
    VNApplication::SetForeground(colour);
}

// Dragging a marker ----------------------------------------------------------

void ColorSamplerPrivate::NodePressed(ControlNode* node)
{
    const int row = RowOf(node);
    if (row < 0)
        return;
    // The starting pixel is what NodeReleased and CancelDrag return the sample to.
    m_dragStart = SamplerTruncated(node->scenePos());
    if (!GetView())
        return;
    if (m_toolWidget)
    {
        QListView* list = m_widget->m_pSampleListView;
        if (QAbstractItemModel* model = list->model())
        {
            const QModelIndex index = model->index(row, 0);
            if (list->selectionModel())
                list->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
            list->scrollTo(index);
        }
    }
    // The lock and the disabled shortcuts last until EndDrag. m_dragRow is set along with them,
    // since CancelDrag relies on it to know that there is something to release.
    LockDocument();
    DisableShortcuts();
    m_dragRow = row;
}

void ColorSamplerPrivate::NodePositionChanged(ControlNode* node, QPointF position)
{
    const int row = RowOf(node);
    KLColorSampleModel* model = Samples();
    if (row < 0 || !model)
        return;
    // Previews the drag by writing to the model without a command, so the list follows the pointer
    // and the history gets no entry for each step.
    model->SetPoint(row, SamplerTruncated(position));
}

// Turns the finished drag into one command: a move when the marker lands on the document, a
// removal when it lands outside. A press without a change of pixel leaves no entry in the history.
void ColorSamplerPrivate::NodeReleased(ControlNode* node)
{
    const int row = RowOf(node);
    IDocumentView* handle = GetDocumentView();
    if (row < 0 || !handle || !handle->GetView())
    {
        CancelDrag(Samples());
        return;
    }
    const QPoint pixel = SamplerTruncated(node->scenePos());
    KLColorSampleModel* model = Samples();
    KLDocumentInterface* document = handle->GetDocument();
    if (pixel != m_dragStart && model && document)
    {
        // The preview is undone before the command is made. The move carries only an offset, so
        // from (10, 20) to (14, 18) it is (4, -2) and must start from the old point; the removal
        // reads its point from the model and so records the old one too.
        model->SetPoint(row, m_dragStart);
        if (KLScenePixel::IsOnDocument(pixel, document->GetSize()))
        {
            auto* data = new ColorSamplesCommandDataMove;
            data->SetData(row, pixel - m_dragStart);
            PushCommand(tr("Move sample point"), data);
        }
        else
        {
            RemoveSample(row);
        }
    }
    EndDrag();
}

void ColorSamplerPrivate::EndDrag()
{
    m_dragRow = -1;
    UnlockDocument();
    EnableShortcuts();
}

// Ends a drag without a command and puts the sample back. A null model leaves the samples alone
// and only releases the lock and shortcuts; without a drag nothing happens, so it can be called at
// any time.
void ColorSamplerPrivate::CancelDrag(KLColorSampleModel* model)
{
    if (m_dragRow < 0)
        return;
    QPoint point;
    if (model && model->GetPoint(m_dragRow, point) && point != m_dragStart)
        model->SetPoint(m_dragRow, m_dragStart);
    EndDrag();
}

// Activation and views -------------------------------------------------------

void ColorSamplerPrivate::ActivateSlot(bool on)
{
    IDocumentView* handle = GetDocumentView();
    KLColorSampleModel* model = handle && handle->GetView() ? Samples() : nullptr;
    if (on)
    {
        if (!handle || !handle->GetView() || !handle->GetDocument())
            return;
        if (m_toolWidget)
            m_widget->m_pSampleListView->setModel(model);
        // The samples already present send no signal, so CreateNodes adds their markers. It works
        // through SampleInserted, which needs IsActivated() to be true by now.
        FollowModel(model, true);
        CreateNodes();
        return;
    }
    // The drag is cancelled while the model is still followed and the markers exist, so the
    // marker's row is still valid when the sample goes back.
    CancelDrag(model);
    RemoveNodes();
    FollowModel(model, false);
}

void ColorSamplerPrivate::DocumentViewChangeSlot(IDocumentView* oldDocumentView, IDocumentView*)
{
    // The samples are taken from the old view explicitly, because the dragged row belongs to its
    // model and not to that of the view taking over.
    CancelDrag(Samples(oldDocumentView));
}

void ColorSamplerPrivate::DocumentViewChangedSlot(IDocumentView* oldDocumentView, IDocumentView* newDocumentView)
{
    // The current model may already be the new view's, where the row would mean a different
    // sample, so a drag still open here is ended without moving anything.
    CancelDrag(nullptr);
    if (!IsActivated())
    {
        SetClearEnabled(false);
        return;
    }
    RemoveNodes();
    if (oldDocumentView && oldDocumentView->GetDocument())
    {
        // The list lets go of the old model even when no new document follows.
        if (m_toolWidget)
            m_widget->m_pSampleListView->setModel(nullptr);
        FollowModel(Samples(oldDocumentView), false);
    }
    if (newDocumentView && newDocumentView->GetDocument())
    {
        KLColorSampleModel* model = Samples(newDocumentView);
        if (m_toolWidget)
            m_widget->m_pSampleListView->setModel(model);
        FollowModel(model, true);
        CreateNodes();
    }
}

void ColorSamplerPrivate::SampleRadiusChanged(int)
{
    KLColorSampleModel* model = Samples();
    if (!IsActivated() || !GetView() || !model || !m_toolBar)
        return;
    // The chosen size applies to all samples of the document, not just the selected one; later
    // samples receive it in SampleInserted.
    for (int row = 0; row < model->rowCount(); ++row)
        model->SetSampleRadius(row, m_bar->m_pSampleSizeCmb->currentIndex());
}

// The sample menu ------------------------------------------------------------

void ColorSamplerPrivate::ShowSampleMenu(int row, const QPoint& globalPosition)
{
    KLColorSampleModel* model = Samples();
    if (row < 0 || !GetView() || !m_sampleMenu || !model)
        return;
    KLColorSampleModel::SampleFormat format = KLColorSampleModel::SampleRGB;
    if (model->GetDisplayFormat(row, format))
    {
        // The format already in use is greyed out. If it cannot be read, the entries keep their
        // previous state.
        m_sampleMenuActions.at(1)->setEnabled(format != KLColorSampleModel::SampleRGB);
        m_sampleMenuActions.at(2)->setEnabled(format != KLColorSampleModel::SampleCMYK);
    }
    // popup returns at once, so the row is stored before the user can choose an entry.
    m_sampleMenu->popup(globalPosition);
    m_menuRow = row;
}

void ColorSamplerPrivate::DeleteFromMenu()
{
    // The markers may have changed while the menu was open, so the row is checked again. It is
    // reset after use so that it serves for one choice only.
    if (m_menuRow < 0 || m_menuRow >= m_markers.size())
        return;
    RemoveSample(m_menuRow);
    m_menuRow = -1;
}

void ColorSamplerPrivate::RGBFromMenu()
{
    if (m_menuRow < 0 || m_menuRow >= m_markers.size())
        return;
    KLColorSampleModel* model = Samples();
    if (GetView() && model)
        model->SetDisplayFormat(m_menuRow, KLColorSampleModel::SampleRGB);
    m_menuRow = -1;
}

void ColorSamplerPrivate::CMYKFromMenu()
{
    if (m_menuRow < 0 || m_menuRow >= m_markers.size())
        return;
    KLColorSampleModel* model = Samples();
    if (GetView() && model)
        model->SetDisplayFormat(m_menuRow, KLColorSampleModel::SampleCMYK);
    m_menuRow = -1;
}

// Events ---------------------------------------------------------------------

void ColorSamplerPrivate::MousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // Compares the whole set of held buttons, so a left press while another button is down adds
    // nothing.
    if (event && event->buttons() == Qt::LeftButton)
        AddSample(KLScenePixel::ToPixel(event->scenePos()));
}

// Handles the list's viewport events without consuming them, so the list's own selection and
// scrolling still work.
void ColorSamplerPrivate::ListEvent(QEvent* event)
{
    if (!m_toolWidget)
        return;
    QListView* list = m_widget->m_pSampleListView;
    switch (event->type())
    {
    case QEvent::Resize:
        if (m_delegate)
            m_delegate->SetWidth(static_cast<QResizeEvent*>(event)->size().width() - 2);
        break;
    case QEvent::MouseButtonPress:
    {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        const QModelIndex index = list->indexAt(mouse->pos());
        // A press on empty space gives -1, which SinkNode and PickSampleColor both ignore.
        m_pressedRow = index.isValid() ? index.row() : -1;
        SinkNode(m_pressedRow);
        PickSampleColor(m_pressedRow);
        break;
    }
    case QEvent::MouseButtonRelease:
    {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton)
        {
            // Raises the marker that was pressed, not the one under the pointer now, so a release
            // elsewhere in the list leaves no marker sunken.
            RaiseNode(m_pressedRow);
            m_pressedRow = -1;
        }
        else if (mouse->button() == Qt::RightButton)
        {
            const QModelIndex index = list->indexAt(mouse->pos());
            ShowSampleMenu(index.isValid() ? index.row() : -1, mouse->globalPos());
        }
        break;
    }
    default:
        break;
    }
}

// Returns -1 when no item lies under the press, 0 when the item should receive the press itself,
// and 1 when the sample menu was opened. The caller must have checked that there is a document
// view.
int ColorSamplerPrivate::ScenePressOnItem(QGraphicsSceneMouseEvent* event)
{
    IDocumentView* handle = GetDocumentView();
    const QPoint viewPoint = handle->MapFromScene(event->scenePos());
    QGraphicsItem* item = handle->ItemAt(viewPoint);
    if (!item)
        return -1;
    if (event->button() != Qt::RightButton)
        return 0;
    if (item->type() == ControlNode::Type)
    {
        // Other control nodes can share the scene; RowOf gives -1 for them and their press passes
        // through as 0.
        const int row = RowOf(static_cast<ControlNode*>(item));
        if (row >= 0)
        {
            ShowSampleMenu(row, handle->MapToGlobal(viewPoint));
            return 1;
        }
    }
    return 0;
}

bool ColorSamplerPrivate::eventFilter(QObject* watched, QEvent* event)
{
    if (m_listViewport && watched == m_listViewport)
        ListEvent(event);
    IDocumentView* handle = GetDocumentView();
    if (handle && watched == handle->GetScene() && event->type() == QEvent::GraphicsSceneMousePress)
    {
        const int onItem = ScenePressOnItem(static_cast<QGraphicsSceneMouseEvent*>(event));
        // 1 consumes the press. 0 returns false without asking the base class, so the scene
        // delivers it to the item and a press on a marker can start a drag. Only a press on empty
        // canvas goes on to the base class.
        if (onItem >= 0)
            return onItem == 1;
    }
    return KLViewToolBase::eventFilter(watched, event);
}
