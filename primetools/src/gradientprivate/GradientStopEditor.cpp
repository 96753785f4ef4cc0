// The stop editor of the gradient dialog: the bar of the current gradient
// with one node per stop, selecting, moving, adding and removing stops, the
// colour channels and colour sources of the selected stop, and the dialog's
// events. Every edit rewrites the current gradient at once and repaints the
// bar and the previews.
#include "GradientTool_p.h"

#include "ControlNode.h"
#include "GradientDialogWidget.h"
#include "GradientPictures.h"
#include "IDocumentView.h"
#include "KLColorComboBox.h"
#include "KLColorInfoHelper.h"
#include "KeloPopupDialog.h"
#include "PolylineItem.h"
#include "VNApplication.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsSceneMouseEvent>
#include <QtWidgets/QGraphicsView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QTabWidget>

#include <algorithm>

namespace
{
// "#AARRGGBB".
QString GradientColorText(const QColor& color)
{
    return QString::asprintf("%s%02X%02X%02X%02X", "#", color.alpha(), color.red(), color.green(), color.blue());
}

// Works on its own copy of the list. The sort is stable, so nodes at the same x keep the order
// they were given in.
QList<ControlNode*> GradientNodesByX(QList<ControlNode*> nodes)
{
    std::stable_sort(nodes.begin(), nodes.end(),
                     [](const ControlNode* a, const ControlNode* b) { return a->pos().x() < b->pos().x(); });
    return nodes;
}
} // namespace

// The bar ------------------------------------------------------------------------

int GradientPrivate::EditorBarWidth() const
{
    // This width is the scale between stop positions and node x: position 0.25 on a bar 400 wide
    // lies at x 100. It is 0 without a form, so callers check it before dividing.
    return m_dialogForm ? m_dialogForm->m_pEditTabGraphicsView->viewport()->width() : 0;
}

QGraphicsScene* GradientPrivate::EditorScene() const
{
    return m_dialogForm ? m_dialogForm->m_pEditTabGraphicsView->scene() : nullptr;
}

// Redraws the bar's background from the current gradient, then the previews. The scene is made on
// the first call, so dialogTabChanged calls this before it asks for the scene.
void GradientPrivate::UpdateEditorPreview()
{
    const Gradient* gradient = CurrentGradient();
    if (!m_dialogForm || !gradient)
        return;
    QGraphicsView* view = m_dialogForm->m_pEditTabGraphicsView;
    if (!view->scene())
    {
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* scene = new QGraphicsScene(view);
        view->setScene(scene);
        scene->installEventFilter(this);
        view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        view->setTransformationAnchor(QGraphicsView::NoAnchor);
    }
    UpdateEditorBrush();
    view->scene()->setBackgroundBrush(GradientPicture(
        *gradient, QSize(EditorBarWidth(), view->height() - 20), m_editorTransparencyBrush));
    UpdatePreviews();
}

void GradientPrivate::ClearStopEditor()
{
    QGraphicsScene* scene = EditorScene();
    PolylineItem* line = scene ? FindStopLine(scene) : nullptr;
    if (!line)
        return;
    // The nodes go with the line.
    m_selectedStopNode = nullptr;
    scene->removeItem(line);
    for (ControlNode* node : line->controlNodes())
        node->setData(0, 0);
    line->deleteLater();
}

// Data key 0 of a node holds the index of its stop in the gradient, the one link between the two.
// After a stop comes or goes, the numbers are given again from left to right.
void GradientPrivate::RenumberNodes(QList<ControlNode*> nodes)
{
    nodes = GradientNodesByX(nodes);
    for (int i = 0; i < nodes.size(); ++i)
        nodes.at(i)->setData(0, i);
}

ControlNode* GradientPrivate::AddStopNode(PolylineItem* line, const QPointF& point, int index)
{
    // The index is set before the signals are connected, since both slots look up the stop by it.
    ControlNode* node = line->addPoint(point);
    node->setData(0, index);
    connect(node, &ControlNode::itemSelectionChange, this, &GradientPrivate::controlNodeSelected);
    connect(node, &ControlNode::positionChanged, this, &GradientPrivate::controlNodePosChanged);
    node->setHoverCursor(QCursor(QPixmap(QStringLiteral("theme:finger_cur.png")), 1, 0));
    node->setFlag(QGraphicsItem::ItemIsSelectable, true);
    node->setVisible(true);
    return node;
}

void GradientPrivate::SelectStopNode(ControlNode* node)
{
    // One node is selected at a time, so the others unsink.
    if (QGraphicsScene* scene = node->scene())
        scene->clearSelection();
    node->setSelected(true);
}

// Builds the bar anew for the current gradient: one line with a node per stop, the first one
// selected. An index below 1 is not the stop editor's tab and does nothing.
void GradientPrivate::dialogTabChanged(int index)
{
    const Gradient* gradient = CurrentGradient();
    if (index < 1 || !m_dialogForm || !gradient)
        return;
    UpdateEditorPreview();
    ClearStopEditor();
    QGraphicsScene* scene = EditorScene();
    auto* line = static_cast<PolylineItem*>(GeometryItem::ItemFactory.Create(4));
    scene->addItem(line);
    line->setPen(Qt::NoPen);
    line->setFlag(QGraphicsItem::ItemIsSelectable, false);
    line->editActivate(true);
    const int width = EditorBarWidth();
    QRectF extent;
    for (int i = 0; i < gradient->size(); ++i)
    {
        const int x = int(width * gradient->at(i).position);
        ControlNode* node = AddStopNode(line, QPointF(x, 1), i);
        if (i == 0)
        {
            // While no node is selected, SelectedStopIndex gives -1 and ChangeStopChannel ignores
            // slider changes. Otherwise showing a colour could write it back, clearing the stop's
            // flags and rounding its alpha: 128 shows as 50 percent and would return as 127.
            m_selectedStopNode = nullptr;
            ShowStopChannels(gradient->at(i).EffectiveColor());
            m_selectedStopNode = node;
            SelectStopNode(node);
        }
        extent |= QRectF(x, 1, 1, 1);
    }
    const QList<ControlNode*> nodes = GradientNodesByX(line->controlNodes());
    for (int i = 0; i < nodes.size(); ++i)
        nodes.at(i)->setFlag(QGraphicsItem::ItemIsMovable, i > 0 && i < nodes.size() - 1);
    // Each node adds a rectangle one unit wide, so stops at 0 and 1 on a bar 300 wide give an
    // extent of 301. Taking one off makes the scene as wide as the bar.
    m_dialogForm->m_pEditTabGraphicsView->setSceneRect(extent.adjusted(0, 0, -1, 0));
}

// Selecting and moving ----------------------------------------------------------

int GradientPrivate::SelectedStopIndex()
{
    const Gradient* gradient = CurrentGradient();
    if (!m_selectedStopNode || !gradient)
        return -1;
    // A node may hold an index the gradient does not have; that counts as no selection. A result
    // from 0 up therefore also tells callers that there is a current gradient.
    const int index = m_selectedStopNode->data(0).toInt();
    return index >= 0 && index < gradient->size() ? index : -1;
}

void GradientPrivate::ShowStopChannels(const QColor& color)
{
    if (!m_dialogForm)
        return;
    m_dialogForm->m_pEditTabBlueSlider->setValue(color.blue());
    m_dialogForm->m_pEditTabGreenSlider->setValue(color.green());
    m_dialogForm->m_pEditTabRedSlider->setValue(color.red());
    m_dialogForm->m_pEditTabOpacitySlider->setValue(color.alpha() * 100 / 255);
}

void GradientPrivate::controlNodeSelected(ControlNode* node, bool selected)
{
    // m_selectedStopNode is left alone here, so the channel sliders go on editing the last
    // selected stop while nothing is selected.
    if (!selected)
    {
        node->setSunken(false);
        return;
    }
    const Gradient* gradient = CurrentGradient();
    const int index = node->data(0).toInt();
    if (gradient && m_dialogForm && index >= 0 && index < gradient->size())
    {
        const QColor color = gradient->at(index).EffectiveColor().toRgb();
        m_selectedStopNode = nullptr;
        ShowStopChannels(color);
        m_selectedStopNode = node;
        m_dialogForm->m_pEditTabColorIndLabel->setText(GradientColorText(color));
        const int count = gradient->size();
        m_dialogForm->m_pEditTabRemoveBtn->setEnabled(index > 0 && index < count - 1);
        m_dialogForm->m_pEditTabDeleteBtn->setEnabled(count > 2);
    }
    node->setSunken(true);
}

// Keeps a node on the bar and writes its place into the gradient. Inner nodes slide along y = 1;
// the first and the last are put back at their ends, with positions 0 and 1.
void GradientPrivate::controlNodePosChanged(ControlNode* node, QPointF position)
{
    Gradient* gradient = CurrentGradient();
    const int index = node->data(0).toInt();
    if (!gradient || !m_dialogForm || index < 0 || index >= gradient->size())
        return;
    const int last = gradient->size() - 1;
    const int width = EditorBarWidth();
    double stopPosition = 0.0;
    if (index > 0 && index < last)
    {
        // Each setPos that moves the node may enter this method again; the corrected place passes
        // these tests, so the nesting ends.
        if (qAbs(position.y() - 1) > 0.1)
            node->setPos(position.x(), 1);
        if (position.x() < 0)
            node->setPos(0, 1);
        else if (position.x() > width)
            node->setPos(width, 1);
        // Read from the node, not from the argument, because the node may have been moved above: x
        // 330 on a bar 300 wide was set to 300 and gives 1.0.
        stopPosition = width > 0 ? qBound(0.0, node->pos().x() / width, 1.0) : 0.0;
    }
    else if (index == 0)
    {
        node->setPos(0, 1);
    }
    else
    {
        node->setPos(m_dialogForm->m_pEditTabGraphicsView->mapToScene(QPoint(width, 1)));
        stopPosition = 1.0;
    }
    // The node's own moves above run this again; the stop may have moved on.
    gradient = CurrentGradient();
    if (!gradient || index >= gradient->size())
        return;
    ReplaceStop(index, GradientStop(stopPosition, gradient->at(index).EffectiveColor()));
    UpdateEditorPreview();
}

// Keeps the number and order of the stops, so the nodes' indices stay valid. The index must be in
// range, and stop must not refer into the list, which changes before stop is inserted.
void GradientPrivate::ReplaceStop(int index, const GradientStop& stop)
{
    Gradient* gradient = CurrentGradient();
    gradient->remove(index);
    gradient->insert(index, stop);
}

// Colours ----------------------------------------------------------------------

void GradientPrivate::ChangeStopChannel(int value, void (*change)(QColor& color, int value))
{
    const int index = SelectedStopIndex();
    if (index < 0)
        return;
    // This refers into the list, so it must not be read again once ReplaceStop has run.
    const GradientStop& old = CurrentGradient()->at(index);
    QColor color = old.EffectiveColor().toRgb();
    change(color, value);
    // The new stop has no flags: editing a channel turns a stop that followed the application's
    // colours into one with a fixed colour, starting from the colour shown.
    ReplaceStop(index, GradientStop(old.position, color));
    m_dialogForm->m_pEditTabColorIndLabel->setText(GradientColorText(color));
    UpdateEditorPreview();
}

void GradientPrivate::redColorChanged(int value)
{
    ChangeStopChannel(value, [](QColor& color, int red) { color.setRed(red); });
}

void GradientPrivate::greenColorChanged(int value)
{
    ChangeStopChannel(value, [](QColor& color, int green) { color.setGreen(green); });
}

void GradientPrivate::blueColorChanged(int value)
{
    ChangeStopChannel(value, [](QColor& color, int blue) { color.setBlue(blue); });
}

void GradientPrivate::opacityChanged(int value)
{
    // Percent back to 0 to 255, rounded down: 100 gives 255 and 50 gives 127.
    ChangeStopChannel(value, [](QColor& color, int opacity) { color.setAlpha(opacity * 255 / 100); });
}

// The common way for a whole colour to reach the selected stop, which keeps its position. The
// flags tell whether the stop goes on following an application colour. An invalid colour or no
// selected stop changes nothing.
void GradientPrivate::GiveStopColor(const QColor& source, bool background, bool foreground)
{
    const int index = SelectedStopIndex();
    if (index < 0 || !m_dialogForm || !source.isValid())
        return;
    const QColor color = source.toRgb();
    const GradientStop stop(CurrentGradient()->at(index).position, color, background, foreground, false);
    // The node is set aside while the sliders move, as in dialogTabChanged; otherwise each channel
    // could replace the stop in turn.
    ControlNode* node = m_selectedStopNode;
    m_selectedStopNode = nullptr;
    ShowStopChannels(color);
    m_selectedStopNode = node;
    m_dialogForm->m_pEditTabColorIndLabel->setText(GradientColorText(stop.EffectiveColor().toRgb()));
    ReplaceStop(index, stop);
    UpdateEditorPreview();
}

void GradientPrivate::BgColorBtnClicked()
{
    GiveStopColor(VNApplication::GetBackground(), true, false);
}

void GradientPrivate::FgColorBtnClicked()
{
    GiveStopColor(VNApplication::GetForeground(), false, true);
}

void GradientPrivate::OnUserColorActivated(int)
{
    if (m_dialogForm)
        GiveStopColor(m_dialogForm->m_pCustomColor->GetCurrentColor(), false, false);
}

void GradientPrivate::SetStopColor(const QColor& color)
{
    GiveStopColor(color, false, false);
}

// Removing and adding stops ------------------------------------------------------

void GradientPrivate::removeStop()
{
    const int index = SelectedStopIndex();
    Gradient* gradient = CurrentGradient();
    // The only stop stays: a gradient needs one to show anything.
    if (index < 0 || gradient->size() < 2)
        return;
    gradient->remove(index);
    ControlNode* removed = m_selectedStopNode;
    m_selectedStopNode = nullptr;
    removed->setData(0, 0);
    QGraphicsScene* scene = EditorScene();
    PolylineItem* line = scene ? FindStopLine(scene) : nullptr;
    if (line && line->removePoint(removed))
    {
        const QList<ControlNode*> nodes = GradientNodesByX(line->controlNodes());
        RenumberNodes(nodes);
        if (!nodes.isEmpty())
        {
            // The node that moved into the freed place is selected, or the last one when the end
            // was removed: of stops 0 to 3, removing 1 selects the former 2, and so does removing
            // 3.
            m_selectedStopNode = index < nodes.size() ? nodes.at(index) : nodes.last();
            SelectStopNode(m_selectedStopNode);
        }
    }
    UpdateEditorPreview();
}

// Strips the gradient down to its two end stops; the gradient itself stays in the list.
void GradientPrivate::deleteGradient()
{
    QGraphicsScene* scene = EditorScene();
    PolylineItem* line = scene ? FindStopLine(scene) : nullptr;
    if (!line || line->controlNodes().size() <= 2)
        return;
    const QList<ControlNode*> nodes = GradientNodesByX(line->controlNodes());
    RenumberNodes(nodes);
    // removeStop selects the node that takes the freed place, so index 1 is selected again after
    // each pass: five stops shrink to four, three and then two.
    m_selectedStopNode = nodes.at(1);
    for (int count = line->controlNodes().size(); count > 2; count = line->controlNodes().size())
    {
        removeStop();
        // No node went away, so further passes could repeat without end.
        if (line->controlNodes().size() >= count)
            break;
    }
}

void GradientPrivate::AddStopAt(QGraphicsScene* scene, const QPointF& click)
{
    PolylineItem* line = FindStopLine(scene);
    Gradient* gradient = CurrentGradient();
    if (!line || !gradient || !m_dialogForm)
        return;
    line->setFlag(QGraphicsItem::ItemIsSelectable, false);
    line->editActivate(true);
    const QList<ControlNode*> nodes = GradientNodesByX(line->controlNodes());
    // Counts the nodes at or left of the click: with nodes at 0, 150 and 300, a click at 200 gives
    // index 2 and, on a bar 300 wide, position 0.67.
    int index = 0;
    while (index < nodes.size() && !(nodes.at(index)->pos().x() > click.x()))
        ++index;
    const int width = EditorBarWidth();
    const double position = width > 0 ? qBound(0.0, click.x() / width, 1.0) : 0.0;
    gradient->insert(qMin(index, gradient->size()), GradientStop(position, QColor(255, 255, 255, 255)));
    ControlNode* node = AddStopNode(line, QPointF(width * position, 1), index);
    // Until this runs, a node added between others shares its index with its right neighbour.
    // Selecting reads the index, so it comes afterwards.
    RenumberNodes(line->controlNodes());
    SelectStopNode(node);
    UpdateEditorPreview();
}

// The dialog's events -------------------------------------------------------------

bool GradientPrivate::DialogEventFilter(QObject* watched, QEvent* event)
{
    if (m_dialogForm && watched == EditorScene())
    {
        if (event->type() == QEvent::GraphicsSceneMouseDoubleClick)
            AddStopAt(EditorScene(), static_cast<QGraphicsSceneMouseEvent*>(event)->scenePos());
        return false;
    }
    if (!m_gradientDialog || watched != m_gradientDialog || !m_dialogForm)
        return false;
    switch (event->type())
    {
    case QEvent::Hide:
        UpdateCursor();
        m_dialogForm->m_pEditTabPickUpBtn->setChecked(false);
        m_pickUpMode = false;
        ClearStopEditor();
        return false;
    case QEvent::Show:
        UpdateCursor();
        // Showing the dialog does not change the tab, so the bar that Hide removed is rebuilt
        // here.
        if (m_dialogForm->m_pTabWidget->currentIndex() == 1)
            dialogTabChanged(1);
        else
            m_dialogForm->m_pGradientListView->setFocus();
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // A press inside the dialog ends here; one outside it is used up only if the canvas took
        // it for a colour, and otherwise goes on to the dialog.
        if (m_gradientDialog->rect().contains(mouse->pos()))
            return true;
        return PickCanvasColor(mouse->globalPos());
    }
    default:
        return false;
    }
}

// Gives the selected stop the colour of the current layer under the point, converted from screen
// to view to scene coordinates. False outside pick-up mode, outside the view or without a layer.
// The mode stays on, so several colours can be picked in a row.
bool GradientPrivate::PickCanvasColor(const QPoint& globalPoint)
{
    if (!m_canvasScene || !m_pickUpMode || !m_view || !m_view->GetView() || !m_view->GetDocument())
        return false;
    const QPoint viewPoint = m_view->MapFromGlobal(globalPoint);
    if (!m_view->GetRect().contains(viewPoint))
        return false;
    const int layer = GetLayerIndex();
    if (layer == -1)
        return false;
    const QPointF scenePoint = m_view->MapToScene(viewPoint);
    SetStopColor(KLColorInfoHelper::AverageColor(m_view->GetDocument(), unsigned(layer),
                                                 QPoint(int(scenePoint.x()), int(scenePoint.y())), 0));
    return true;
}
