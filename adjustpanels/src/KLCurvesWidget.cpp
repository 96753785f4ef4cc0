/*
 * Edits one of four tone curves at a time: points are dragged in a scene, and a two-handled slider
 * moves the first and last. m_params holds the points, and m_nodes holds the matching ControlNode
 * objects of the shown curve in the same order, so one index serves both. Mouse moves and slider
 * changes meet in MovePoint, which checks the neighbours, updates slider, point, node and drawn
 * path, then emits the change signals. Where code sets the slider itself, OnInputChanged is
 * disconnected so that the change doesn't come back as an edit.
 */
#include "KLCurvesWidget.h"

#include "ControlNode.h"
#include "HistogramWidget.h"
#include "KLCurvesTransformation.h"
#include "KLIterativeTransformations.h"
#include "KLToneTable.h"
#include "private/KLAdjustmentPreviewRun.h"
#include "private/KLHistogramSource.h"
#include "ui_CurvesWidget.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainterPathStroker>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsPathItem>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsSceneMouseEvent>

#include <algorithm>

namespace
{
// The slider's handles: the first point's x and the last point's x.
constexpr uint CurvesFirstHandle = 0;
constexpr uint CurvesLastHandle = 1;
// Neighbouring points stay at least this many levels apart in x.
constexpr int CurvesMinimumGap = 4;
// How far from the drawn curve a click still inserts a point.
constexpr qreal CurvesHitWidth = 4;

QBrush CurvesGradient(qreal x2, qreal y2, const QColor& start, const QColor& end)
{
    QLinearGradient gradient(0, 0, x2, y2);
    // In this mode the end point is a fraction of the painted shape: (1, 0) runs from left to
    // right and (0, 1) from top to bottom.
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    gradient.setColorAt(0, start);
    gradient.setColorAt(1, end);
    return QBrush(gradient);
}

// A scene position as a level: rounded and limited to 0..255.
int CurvesLevelOf(qreal coordinate)
{
    // The cast cuts off the fraction, so 0.5 is added first: 12.4 becomes 12 and 12.6 becomes 13.
    return KLTone::ClampByte(int(coordinate + 0.5));
}

// Two points with the same x don't count as rising. A curve of no or one point passes, so the
// caller has to test the size itself.
bool CurvesRising(const QVector<QPoint>& curve)
{
    for (int i = 1; i < curve.size(); ++i)
    {
        if (curve[i].x() <= curve[i - 1].x())
            return false;
    }
    return true;
}

// What the widget can edit of a record.
KLCurvesWidget::Params CurvesInRange(const KLCurvesWidget::Params& params)
{
    KLCurvesWidget::Params result = params;
    // The channel is used unchecked as an index into curves, so a value outside 0..3 must not get
    // through.
    if (result.channel < 0 || result.channel > 3)
        result.channel = 0;
    for (QVector<QPoint>& curve : result.curves)
    {
        // Limiting comes before the test for rising, because it can make x values equal: 250, 260
        // and 300 become 250, 255 and 255, and the curve is then replaced by the default diagonal.
        for (QPoint& point : curve)
            point = QPoint(KLTone::ClampByte(point.x()), KLTone::ClampByte(point.y()));
        // Two points are the least the widget can work with: SetSliderLimits reads curve[1] and
        // curve[n - 2] without a check.
        if (curve.size() < 2 || !CurvesRising(curve))
            curve = KLCurvesWidget::Params().curves[0];
    }
    return result;
}
} // namespace

KLCurvesWidget::KLCurvesWidget(bool dialog, QWidget* parent, Qt::WindowFlags flags)
    : KLAdjustmentWidget(dialog, parent, flags)
    , m_ui(new Ui::CurvesWidget)
{
    m_ui->setupUi(GetUIContent());
    m_histogramSource = std::make_unique<KLHistogramSource>(m_ui->m_pHistogramm);

    KeloCustomSlider* slider = m_ui->m_pInputSlider;
    slider->SetRange(0, 255);
    // The handles are added in the order of CurvesFirstHandle and CurvesLastHandle, the indices by
    // which the rest of the class addresses them.
    slider->AddControl(0, 255, 0);
    slider->SetBrush(CurvesFirstHandle, QBrush(Qt::black, Qt::SolidPattern));
    slider->AddControl(0, 255, 255);
    slider->SetBrush(CurvesLastHandle, QBrush(Qt::white, Qt::SolidPattern));
    m_ui->m_pInputLabel->SetBackgroundBrush(CurvesGradient(1, 0, Qt::black, Qt::white));
    m_ui->m_pOutputLabel->SetBackgroundBrush(CurvesGradient(0, 1, Qt::white, Qt::black));

    connect(this, &KLAdjustmentWidget::SourceChanged, this, &KLCurvesWidget::OnSourceChanged);
    connect(slider, &KeloCustomSlider::NodeReleased, this, &KLCurvesWidget::OnSliderNodeReleased);

    QGraphicsView* view = m_ui->m_pCurveView;
    // One scene unit is one level, so positions convert to curve points without scaling; FitScene
    // does the stretching to the view's size.
    auto* scene = new QGraphicsScene(0, 0, 255, 255, view);
    // A pen of width 0 is cosmetic: the line stays one pixel wide however far the view stretches
    // the scene.
    m_curveItem = scene->addPath(QPainterPath(), QPen(QBrush(Qt::gray, Qt::SolidPattern), 0, Qt::SolidLine),
                                 Qt::NoBrush);
    view->setScene(scene);
    scene->installEventFilter(this);
    view->installEventFilter(this);
    FitScene();

    auto* deleteAction = new QAction(this);
    deleteAction->setShortcut(QKeySequence(QKeySequence::Delete));
    // Limits the shortcut to the time when the view itself has the focus, so Delete in another
    // control doesn't remove a point.
    deleteAction->setShortcutContext(Qt::WidgetShortcut);
    view->addAction(deleteAction);
    connect(deleteAction, &QAction::triggered, this, &KLCurvesWidget::OnDeleteAction);

    // These calls need the scene, and SetChannel also needs the curve item and both slider
    // handles. Connect comes last, so filling the controls is not taken for an edit.
    AddMesh();
    SetChannel(0);
    Connect();
}

KLCurvesWidget::~KLCurvesWidget()
{
    // The source's destructor clears the histogram's image, so it has to run while the histogram
    // widget still exists.
    m_histogramSource.reset();
    // The view and its scene go with the base; their last events must not
    // reach this widget's handlers.
    m_ui->m_pCurveView->removeEventFilter(this);
    if (QGraphicsScene* scene = m_ui->m_pCurveView->scene())
        scene->removeEventFilter(this);
    // eventFilter reads m_ui, which is why the filters are taken off before this.
    delete m_ui;
}

KLCurvesWidget::Params KLCurvesWidget::GetValue() const
{
    return m_params;
}

void KLCurvesWidget::SetValue(const Params& params)
{
    Disconnect();
    // The corrected record is what is kept, so GetValue can differ from what was passed in: a
    // channel of 9 comes back as 0.
    m_params = CurvesInRange(params);
    SetChannel(m_params.channel);
    Connect();
}

void KLCurvesWidget::AttachQImage(KLSharedImage<QImage>* image)
{
    m_histogramSource->Attach(image);
}

void KLCurvesWidget::AttachRGB32iImage(KLSharedImage<Image>* image)
{
    m_histogramSource->Attach(image);
}

void KLCurvesWidget::UpdateHistogramm()
{
    m_histogramSource->Update();
}

void KLCurvesWidget::Reset()
{
    // SetValue emits none of this class's change signals, so they follow separately. The default
    // record also brings the shown channel back to 0.
    SetValue(Params());
    EmitUserChange();
}

void KLCurvesWidget::StartJobWatching(QFutureWatcher<Image>* watcher)
{
    CurvesData data;
    data.params = m_params;
    StartPreview(watcher, &KLCurvesWidget::Process, data);
}

KLCurvesWidget::Image KLCurvesWidget::Process(CurvesData data)
{
    // Built in a statement of its own, so the curves are read before data is given up to
    // RunPreview.
    const KLIterativeCurvesTransformation transformation(data.params.curves);
    return RunPreview(transformation, std::move(data));
}

// Output levels grow upwards and scene coordinates downwards, so y is flipped: (10, 200) becomes
// (10, 55). The flip undoes itself, which is why FromViewPoint has the same formula.
QPoint KLCurvesWidget::ToViewPoint(const QPoint& point)
{
    return QPoint(point.x(), 255 - point.y());
}

QPoint KLCurvesWidget::FromViewPoint(const QPoint& point)
{
    return QPoint(point.x(), 255 - point.y());
}

bool KLCurvesWidget::eventFilter(QObject* watched, QEvent* event)
{
    QGraphicsView* view = m_ui->m_pCurveView;
    if (!view)
        return KLAdjustmentWidget::eventFilter(watched, event);
    if (watched == view->scene())
    {
        switch (event->type())
        {
        case QEvent::KeyPress:
            SceneKeyPressEvent(static_cast<QKeyEvent*>(event));
            break;
        case QEvent::FocusOut:
            SceneFocusOut(static_cast<QFocusEvent*>(event));
            break;
        case QEvent::GraphicsSceneMouseMove:
            SceneMouseMoveEvent(static_cast<QGraphicsSceneMouseEvent*>(event));
            break;
        case QEvent::GraphicsSceneMousePress:
            SceneMousePressEvent(static_cast<QGraphicsSceneMouseEvent*>(event));
            break;
        default:
            break;
        }
        // The filter sees the event before the scene does. Returning false lets the scene handle
        // it afterwards, so a node still gets the press that SceneMousePressEvent has just looked
        // at.
        return false;
    }
    if (watched == view)
    {
        // The fit is worked out from the view's current size and has to be redone when that size
        // changes or the view first appears.
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
            FitScene();
        return false;
    }
    return KLAdjustmentWidget::eventFilter(watched, event);
}

void KLCurvesWidget::FitScene()
{
    QGraphicsView* view = m_ui->m_pCurveView;
    // Each axis is scaled on its own, so the square of levels fills a view of any shape.
    if (view->scene())
        view->fitInView(view->scene()->sceneRect(), Qt::IgnoreAspectRatio);
}

// Expects a channel in 0..3 and the handlers disconnected. SetValue and OnChannelChanged see to
// the latter, and the constructor calls this before Connect.
void KLCurvesWidget::SetChannel(int channel)
{
    m_ui->m_pHistogramm->SetChannel(IndexToHistogrammChannel(channel));
    m_ui->m_pChannel->setCurrentIndex(channel);
    // Has to precede ShownCurve, which picks the curve by this field.
    m_params.channel = channel;
    const QVector<QPoint>& curve = ShownCurve();
    // Set before the handle values, so that the handles are placed under the new curve's limits
    // and not those of the curve shown before.
    SetSliderLimits();
    m_ui->m_pInputSlider->ChangeValue(CurvesFirstHandle, curve.first().x());
    m_ui->m_pInputSlider->ChangeValue(CurvesLastHandle, curve.last().x());
    RebuildCurve();
    MakeControls();
    ShowPoint(curve.first());
}

void KLCurvesWidget::SetSliderLimits()
{
    const QVector<QPoint>& curve = ShownCurve();
    const int n = curve.size();
    KeloCustomSlider* slider = m_ui->m_pInputSlider;
    // disconnect tells whether there was a connection, and only then is it made again. SetValue
    // gets here with the handlers already off; connecting regardless would leave two connections
    // once Connect has run.
    const bool connected = disconnect(slider, &KeloCustomSlider::ValueChanged, this, &KLCurvesWidget::OnInputChanged);
    // With points at x 0, 100 and 255 the first handle may go up to 96 and the last one down to
    // 104. In a curve of two points each end is the other's neighbour.
    slider->SetControlMax(CurvesFirstHandle, curve[1].x() - CurvesMinimumGap);
    slider->SetControlMin(CurvesLastHandle, curve[n - 2].x() + CurvesMinimumGap);
    if (connected)
        connect(slider, &KeloCustomSlider::ValueChanged, this, &KLCurvesWidget::OnInputChanged);
}

// Returns a reference into m_params, so a change made through it is a change to the record itself.
QVector<QPoint>& KLCurvesWidget::ShownCurve()
{
    return m_params.curves[m_params.channel];
}

void KLCurvesWidget::Connect()
{
    connect(m_ui->m_pChannel, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &KLCurvesWidget::OnChannelChanged);
    connect(m_ui->m_pInputSlider, &KeloCustomSlider::ValueChanged, this, &KLCurvesWidget::OnInputChanged);
}

void KLCurvesWidget::Disconnect()
{
    disconnect(m_ui->m_pChannel, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
               &KLCurvesWidget::OnChannelChanged);
    disconnect(m_ui->m_pInputSlider, &KeloCustomSlider::ValueChanged, this, &KLCurvesWidget::OnInputChanged);
}

void KLCurvesWidget::EmitUserChange()
{
    emit AboutUserParamsChanged();
    emit ValueChanged();
    emit DataChanged();
}

// Null clears the selection. The previous node is still called here, so code that deletes a node
// has to clear m_currentNode itself, as RemovePoint and MakeControls do.
void KLCurvesWidget::SetCurrentNode(ControlNode* node)
{
    if (m_currentNode == node)
        return;
    if (m_currentNode)
        m_currentNode->setSunken(false);
    m_currentNode = node;
    if (m_currentNode)
        m_currentNode->setSunken(true);
}

void KLCurvesWidget::ShowPoint(const QPoint& point)
{
    m_ui->m_pInputSpin->setText(QString::number(point.x()));
    m_ui->m_pOutputSpin->setText(QString::number(point.y()));
}

void KLCurvesWidget::AddMesh()
{
    QPainterPath mesh;
    // The quarters of the 0..255 range: 255 / 4 is 63.75, and the other two are its double and
    // triple.
    for (qreal at : {63.75, 127.5, 191.25})
    {
        mesh.moveTo(0, at);
        mesh.lineTo(255, at);
        mesh.moveTo(at, 0);
        mesh.lineTo(at, 255);
    }
    m_ui->m_pCurveView->scene()->addPath(mesh, QPen(QBrush(QColor(128, 128, 128, 80), Qt::SolidPattern), 0),
                                         Qt::NoBrush);
}

void KLCurvesWidget::MakeControls()
{
    if (m_ui->m_pCurveView->scene())
    {
        // Deleting a graphics item also takes it out of its scene, so no removeItem is needed.
        qDeleteAll(m_nodes);
        m_nodes.clear();
        for (int i = 0; i < ShownCurve().size(); ++i)
            InsertNode(i);
    }
    // Cleared directly and not through SetCurrentNode, which would call setSunken on a node that
    // was just deleted.
    m_currentNode = nullptr;
}

void KLCurvesWidget::RebuildCurve()
{
    m_curveItem->setPath(BuildSpline(ShownCurve()));
}

// The point must already be in the curve at this index, since the node takes its position from
// there.
void KLCurvesWidget::InsertNode(int index)
{
    auto* node = new ControlNode(nullptr);
    node->setPos(ToViewPoint(ShownCurve()[index]));
    // Were the scene to drag the node by itself, it would pass the neighbours; SceneMouseMoveEvent
    // moves it through MovePoint, which keeps the gap.
    node->setFlag(QGraphicsItem::ItemIsMovable, false);
    node->setFlag(QGraphicsItem::ItemIsFocusable, true);
    m_ui->m_pCurveView->scene()->addItem(node);
    connect(node, QOverload<ControlNode*, Qt::MouseButton>::of(&ControlNode::mousePressed), this,
            &KLCurvesWidget::OnNodePressed);
    connect(node, QOverload<ControlNode*, Qt::MouseButton>::of(&ControlNode::mouseReleased), this,
            &KLCurvesWidget::OnNodeReleased);
    m_nodes.insert(index, node);
}

bool KLCurvesWidget::InsertPoint(const QPoint& point)
{
    QVector<QPoint>& curve = ShownCurve();
    int index = -1;
    for (int i = 1; i < curve.size(); ++i)
    {
        // Both comparisons are strict: between points at 100 and 110 just x = 105 is accepted, and
        // neighbours nine or fewer levels apart take no new point. As i starts at 1, nothing is
        // inserted before the first point or after the last.
        if (curve[i - 1].x() + CurvesMinimumGap < point.x() && point.x() < curve[i].x() - CurvesMinimumGap)
        {
            index = i;
            break;
        }
    }
    if (index < 0 || point.y() < 0 || point.y() > 255)
        return false;
    // Curve and m_nodes get their new entry at the same index, so the entries to the right shift
    // alike and the two stay in step.
    curve.insert(index, point);
    InsertNode(index);
    SetCurrentNode(m_nodes[index]);
    RebuildCurve();
    // The end points' neighbours may have changed.
    SetSliderLimits();
    return true;
}

// Returns false and changes nothing when the move is refused, so callers update their own display
// just after a true result.
bool KLCurvesWidget::MovePoint(int index, const QPoint& point)
{
    if (index < 0 || index >= m_nodes.size() || !m_nodes[index])
        return false;
    QVector<QPoint>& curve = ShownCurve();
    const int n = curve.size();
    // The slider's limits follow the points, but a record's points may lie
    // closer than the gap: no level outside 0..255 is taken from them.
    if (point.x() < 0 || point.x() > 255)
        return false;
    // Between neighbours at 50 and 100 a point can go from 54 to 96. The ends of the curve have a
    // neighbour on one side, hence the tests of index.
    if (index > 0 && point.x() < curve[index - 1].x() + CurvesMinimumGap)
        return false;
    if (index < n - 1 && point.x() > curve[index + 1].x() - CurvesMinimumGap)
        return false;
    // Mouse moves that stay within one level end here and emit no signals.
    if (point == curve[index])
        return false;

    KeloCustomSlider* slider = m_ui->m_pInputSlider;
    // The slider is about to be changed from code while the curve still holds the old point;
    // OnInputChanged must not call back into this method meanwhile.
    const bool connected = disconnect(slider, &KeloCustomSlider::ValueChanged, this, &KLCurvesWidget::OnInputChanged);
    // Separate tests and no else, because several can hold at once: with two points index 0 is
    // also n - 2, and with three the middle one is both 1 and n - 2. A middle point moved to 120
    // then limits the first handle to 116 and the last to 124.
    if (index == n - 2)
        slider->SetControlMin(CurvesLastHandle, point.x() + CurvesMinimumGap);
    if (index == 1)
        slider->SetControlMax(CurvesFirstHandle, point.x() - CurvesMinimumGap);
    if (index == 0)
        slider->ChangeValue(CurvesFirstHandle, point.x());
    if (index == n - 1)
        slider->ChangeValue(CurvesLastHandle, point.x());
    if (connected)
        connect(slider, &KeloCustomSlider::ValueChanged, this, &KLCurvesWidget::OnInputChanged);

    curve[index] = point;
    m_nodes[index]->setPos(ToViewPoint(point));
    RebuildCurve();
    EmitUserChange();
    return true;
}

void KLCurvesWidget::RemovePoint(int index)
{
    QVector<QPoint>& curve = ShownCurve();
    // The end points stay, since the slider handles stand for them and the curve needs two points.
    // An index of -1 from indexOf is turned away here as well.
    if (index <= 0 || index >= curve.size() - 1 || index >= m_nodes.size())
        return;
    ControlNode* node = m_nodes.takeAt(index);
    // The node has left m_nodes, and m_currentNode is cleared before the delete, so neither can
    // lead to the deleted object.
    if (node == m_currentNode)
        m_currentNode = nullptr;
    delete node;
    curve.remove(index);
    RebuildCurve();
    // The removed point may have been the neighbour that set a handle's limit.
    SetSliderLimits();
    EmitUserChange();
}

bool KLCurvesWidget::HitTestForInsert(const QPoint& point, const QPointF& scenePosition)
{
    // A press exactly on an existing point is meant for its node and adds nothing.
    if (ShownCurve().contains(point) || !m_curveItem)
        return false;
    QPainterPathStroker stroker;
    // The stroke's width is shared between both sides of the line, so a width of 4 reaches 2 scene
    // units each way.
    stroker.setWidth(CurvesHitWidth);
    return stroker.createStroke(m_curveItem->path()).contains(scenePosition);
}

void KLCurvesWidget::SceneMousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF position = event->scenePos();
    // The curve holds output levels upwards, the scene downwards.
    const QPoint point(CurvesLevelOf(position.x()), 255 - CurvesLevelOf(position.y()));
    // On the curve a point is added and selected, unless the gap to a neighbour is too small; then
    // the selection stays as it was. A press away from the curve clears the selection, and one on
    // an existing point leaves the choice to OnNodePressed.
    if (HitTestForInsert(point, position))
        InsertPoint(point);
    else if (!ShownCurve().contains(point))
        SetCurrentNode(nullptr);
}

void KLCurvesWidget::SceneMouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    // A move event has no button of its own, so the held buttons are tested.
    if (!(event->buttons() & Qt::LeftButton) || !m_currentNode)
        return;
    const int index = m_nodes.indexOf(m_currentNode);
    if (index < 0)
        return;
    const QPointF position = event->scenePos();
    const QPoint point(CurvesLevelOf(position.x()), 255 - CurvesLevelOf(position.y()));
    // After a refused move the point stays where it is, and the drag goes on once the mouse is
    // back within the limits.
    if (MovePoint(index, point))
        ShowPoint(point);
}

void KLCurvesWidget::SceneMouseReleaseEvent(QGraphicsSceneMouseEvent*)
{
}

void KLCurvesWidget::SceneKeyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Delete))
        OnDeleteAction();
}

void KLCurvesWidget::SceneFocusOut(QFocusEvent*)
{
    SetCurrentNode(nullptr);
}

QPainterPath KLCurvesWidget::BuildSpline(const QVector<QPoint>& points)
{
    QPainterPath path;
    const int n = points.size();
    if (n < 2)
        return path;
    // Flat left of the first point and right of the last one.
    path.moveTo(0, 255 - points.first().y());
    path.lineTo(points.first().x(), 255 - points.first().y());
    // Two points are joined by a straight line. For (50, 20) and (200, 240) the path goes from (0,
    // 235) to (50, 235), then to (200, 15) and on to (255, 15).
    if (n == 2)
    {
        path.lineTo(ToViewPoint(points.last()));
    }
    else
    {
        QVector<double> cubic;
        QVector<double> quadratic;
        QVector<double> linear;
        KLCurvesTransformation::BuildSplineParts(points, cubic, quadratic, linear);
        for (int x = points.first().x(); x <= points.last().x(); ++x)
        {
            // Between its points a spline can swing beyond the levels of those points, so the
            // value is limited before it is drawn.
            const int value = KLTone::ClampByte(KLCurvesTransformation::SplineValue(x, points, cubic, quadratic, linear));
            path.lineTo(x, 255 - value);
        }
    }
    path.lineTo(255, 255 - points.last().y());
    return path;
}

int KLCurvesWidget::IndexToHistogrammChannel(int index)
{
    return KLHistogramSource::ColorChannelOf(index);
}

void KLCurvesWidget::OnSourceChanged()
{
    m_histogramSource->Show(SourceImage());
}

void KLCurvesWidget::OnChannelChanged(int index)
{
    // SetChannel sets the combo box and the slider, whose signals would otherwise lead back here
    // or into OnInputChanged.
    Disconnect();
    SetChannel(index);
    Connect();
    // DataChanged is not emitted, unlike in EmitUserChange: the switch picks which curve is shown,
    // while Process uses the curves, and these stay the same.
    emit AboutUserParamsChanged();
    emit ValueChanged();
}

void KLCurvesWidget::OnInputChanged(uint index, int value)
{
    const QVector<QPoint>& curve = ShownCurve();
    int point = -1;
    if (index == CurvesFirstHandle)
        point = 0;
    else if (index == CurvesLastHandle)
        point = curve.size() - 1;
    else
        return;
    // A handle sets x alone; the end point keeps its output level.
    const QPoint moved(value, curve[point].y());
    if (!MovePoint(point, moved))
        return;
    ShowPoint(moved);
    SetCurrentNode(m_nodes[point]);
}

void KLCurvesWidget::OnNodePressed(ControlNode* node, Qt::MouseButton button)
{
    const int index = m_nodes.indexOf(node);
    // indexOf gives -1 for a node that is not in m_nodes, and the curve must not be read with
    // that.
    if (button != Qt::LeftButton || index < 0)
        return;
    SetCurrentNode(node);
    ShowPoint(ShownCurve()[index]);
}

void KLCurvesWidget::OnNodeReleased(ControlNode*, Qt::MouseButton)
{
}

void KLCurvesWidget::OnDeleteAction()
{
    if (!m_currentNode || !m_ui->m_pCurveView->scene())
        return;
    const bool dragging = QApplication::mouseButtons() & Qt::LeftButton;
    // While the left button is held and the scene has the focus, a drag may be under way, and the
    // node must not vanish from under it.
    if (dragging && m_ui->m_pCurveView->scene()->hasFocus())
        return;
    RemovePoint(m_nodes.indexOf(m_currentNode));
}

void KLCurvesWidget::OnSliderNodeReleased()
{
    // OnInputChanged selected the end point while its handle moved; letting go of the handle ends
    // that selection.
    SetCurrentNode(nullptr);
}
