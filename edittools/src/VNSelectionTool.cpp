/*
 * Runs the selection tool as a state machine: a press starts a shape or a move of the selection,
 * moves change it, and a release, double click, timer or key ends it. StartShape locks the
 * document and puts an animated item in the scene; EndShape turns that item into a path, has a
 * worker thread fill and feather a mask behind a progress dialog, and records the mask as an
 * undoable command. The dialog and the warnings run event loops of their own, so m_applying and
 * the Busy state keep new input from starting or ending a shape meanwhile. The option bar, the
 * widget and the tool button menu are kept in step through signals.
 */
#include "VNSelectionTool.h"

#include "ControlNode.h"
#include "KLDocumentInterface.h"
#include "KLDocumentModel.h"
#include "KLLog.h"
#include "KLMdiArea.h"
#include "KLMdiSubWindow.h"
#include "KLMessageBox.h"
#include "KLOperationProgressDlg.h"
#include "KeloAppKeyHook.h"
#include "KeloUndoStack.h"
#include "MWSelectionCommand.h"
#include "MWSelectionCommandData.h"
#include "MoveCommand.h"
#include "MoveCommandData.h"
#include "OToolBoxButton.h"
#include "PolylineItem.h"
#include "RectangleItem.h"
#include "VNActivateAction.h"
#include "VNApplication.h"
#include "VNDocumentView.h"
#include "VNDocumentWidget.h"
#include "VNIconHelper.h"
#include "VNPixelRatioRound.h"
#include "VNRoundedOutline.h"
#include "VNSelectionMaskBuilder.h"
#include "VNSelectionOptions.h"
#include "VNSelectionPainter.h"
#include "VNSelectionWidget.h"
#include "VNStringHelper.h"
#include "VNToolBarManager.h"
#include "VNToolWidgetManager.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QFutureWatcher>
#include <QtCore/QLineF>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QPen>
#include <QtWidgets/QAction>
#include <QtWidgets/QActionGroup>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>

#include <cmath>

namespace
{
const char* const kSelectionToolPath = "edittools\\src\\VNSelectionTool.cpp";

QCursor SelectionCursor(const char* image, int x, int y)
{
    return QCursor(QPixmap(VNStringHelper::DPIAdjustImageName(QString::fromLatin1(image))), x, y);
}

// A point inside the document rectangle, edges included.
QPointF SelectionClamp(KLDocumentInterface* document, const QPointF& point)
{
    // In a document of 800 x 600 the point (-5, 700) becomes (0, 600). The upper bound is the
    // width or height itself, not the last pixel, so that a shape can cover the last column and
    // row.
    return QPointF(qBound(0.0, point.x(), double(document->GetWidth())),
                   qBound(0.0, point.y(), double(document->GetHeight())));
}

// The combine operation of the selection command for an option bar state.
SelectionCommandData::LogicalOp SelectionOperation(int state)
{
    switch (state)
    {
    case VNSelectionOptions::Unite:
        return SelectionCommandData::Add;
    case VNSelectionOptions::Intersect:
        return SelectionCommandData::Intersect;
    case VNSelectionOptions::Subtract:
        return SelectionCommandData::Subtract;
    // Any state without a case of its own also replaces the selection.
    default:
        return SelectionCommandData::Replace;
    }
}

// The polygon's vertices without a vertex equal to the one before it (the
// closing vertex repeats the first): a corner between two equal points
// cannot be rounded.
QList<QPointF> SelectionDistinctVertices(const QList<QPointF>& points)
{
    QList<QPointF> distinct;
    for (const QPointF& point : points)
    {
        if (distinct.isEmpty() || distinct.last() != point)
            distinct << point;
    }
    // A, B, B, C, A comes out of the loop above as A, B, C, A, and this one drops the closing A.
    // The size test keeps one vertex when all are equal.
    while (distinct.size() > 1 && distinct.last() == distinct.first())
        distinct.removeLast();
    return distinct;
}

// Pushes a command on the view's undo stack, which applies it; without a
// stack the command runs once and is dropped. A command whose push threw is
// not on the stack and stays the caller's.
void SelectionPushCommand(VNDocumentView* view, KeloCommand*& command)
{
    if (KeloUndoStack* history = view->GetHistory())
    {
        history->push(command);
        // Cleared only once the push has returned. The callers delete the pointer in their catch
        // blocks, which is harmless when it is null and frees the command when the push threw.
        command = nullptr;
        return;
    }
    // When redo throws, the delete is not reached and the pointer stays set, so the caller frees
    // the command here too.
    command->redo();
    delete command;
    command = nullptr;
}

// Clears a flag when the scope ends, however it ends.
struct SelectionApplyingScope
{
    explicit SelectionApplyingScope(bool& flag)
        : m_flag(flag)
    {
        m_flag = true;
    }
    ~SelectionApplyingScope() { m_flag = false; }
    // A copy would clear the flag when it dies, while the first scope is still running.
    SelectionApplyingScope(const SelectionApplyingScope&) = delete;
    SelectionApplyingScope& operator=(const SelectionApplyingScope&) = delete;
    bool& m_flag;
};
} // namespace

VNSelectionTool::VNSelectionTool()
    : VNUserInteractionTool(QStringLiteral("{00000000-0000-0000-0000-000000000004}"), QStringLiteral("Selection Tool"),
                            1)
    , m_clickTimer(new QTimer(this))
    , m_replaceCursor(SelectionCursor("theme:replace_sel_cursor.png", 8, 7))
    , m_uniteCursor(SelectionCursor("theme:unite_sel_cursor.png", 8, 7))
    , m_subtractCursor(SelectionCursor("theme:subtract_sel_cursor.png", 8, 7))
    , m_intersectCursor(SelectionCursor("theme:intersect_sel_cursor.png", 8, 7))
    , m_closePolygonCursor(SelectionCursor("theme:close_polygon_cursor.png", 7, 7))
{
    // A column or row ended by a single click has to wait this long, since a second click may
    // still turn it into a double click.
    m_clickTimer->setInterval(QApplication::doubleClickInterval());
    connect(m_clickTimer, &QTimer::timeout, this, &VNSelectionTool::OnClickTimeout);
}

VNSelectionTool::~VNSelectionTool()
{
    // The options and the widget are created without a parent in Initialize. Deleting a null
    // pointer does nothing, so a tool that was never initialized can be destroyed as well.
    delete m_options.data();
    delete m_widget.data();
    delete m_item.data();
}

void VNSelectionTool::Initialize()
{
    VNUserInteractionTool::Initialize();

    if (OToolBoxButton* button = GetToolButton())
    {
        auto* menu = new QMenu(button);
        button->setMenu(menu);
        // The button takes over the entry that was triggered last, so that it shows the shape in
        // use. OnSelectionType relies on this when the type is changed from the widget.
        connect(menu, &QMenu::triggered, button, &QToolButton::setDefaultAction);
        auto* group = new QActionGroup(menu);
        group->setExclusive(true);
        const auto entry = [this, menu, group](const QString& text, const char* image, void (VNSelectionTool::*slot)(bool)) {
            auto* action = new QAction(VNIconHelper::DisabledIcon(QString::fromLatin1(image)), text, this);
            action->setCheckable(true);
            action->setIconVisibleInMenu(true);
            menu->addAction(action);
            group->addAction(action);
            // The signal also comes with false, for the entry that loses its check mark; the slots
            // ignore that call.
            connect(action, &QAction::toggled, this, slot);
            return action;
        };
        m_rectAction = entry(tr("Rectangle selection tool"), "theme:rect_sel.png", &VNSelectionTool::OnRect);
        button->setDefaultAction(m_rectAction);
        button->setChecked(false);
        m_ellipseAction = entry(tr("Ellipse selection tool"), "theme:ellipse_sel.png", &VNSelectionTool::OnEllipse);
        m_lassoAction = entry(tr("Lasso selection tool"), "theme:lasso_sel.png", &VNSelectionTool::OnLasso);
        m_polygonAction = entry(tr("Polygon selection tool"), "theme:polygon_sel.png", &VNSelectionTool::OnPolygon);
        m_verticalAction =
            entry(tr("Vertical selection tool"), "theme:vertical_line_sel.png", &VNSelectionTool::OnVertical);
        m_horizontalAction =
            entry(tr("Horizontal selection tool"), "theme:horizontal_line_sel.png", &VNSelectionTool::OnHorizontal);

        button->SetShortcut(QKeySequence(Qt::Key_L));
        button->SetAlternateShortcut(QKeySequence(Qt::Key_M));
        button->SetCycleShortcut(QKeySequence(Qt::SHIFT + Qt::Key_L));
        button->SetAlternateCycleShortcut(QKeySequence(Qt::SHIFT + Qt::Key_M));
        connect(button, &OToolBoxButton::AltenativeTrigger, this, &VNSelectionTool::OnRectangeEnable);
    }

    m_widget = new VNSelectionWidget(nullptr);
    // Set before the signals are connected, so that this first choice does not come back through
    // OnSelectionType.
    m_widget->SelectRect();
    connect(m_widget, &VNSelectionWidget::TypeChanged, this, &VNSelectionTool::OnSelectionType);
    connect(m_widget, &VNSelectionWidget::ModeChanged, this, &VNSelectionTool::OnSelectionMode);

    m_options = new VNSelectionOptions(nullptr);
    m_options->setWindowTitle(tr("Selection toolbar"));
    VNToolBarManager::Add(m_options, m_options->windowTitle());
    VNToolWidgetManager::Add(m_widget, m_widget->windowTitle());
    // Also set before its signal is connected: OnSelectionOptions is not called for the starting
    // state.
    m_options->SetState(VNSelectionOptions::Replace);
    connect(m_options, &VNSelectionOptions::StateChanged, this, &VNSelectionTool::OnSelectionOptions);
    // The feather radius can be changed in the option bar and in the widget, and each passes its
    // change on to the other.
    connect(m_options, &VNSelectionOptions::FeatherChanged, m_widget, &VNSelectionWidget::SetFeather);
    connect(m_widget, &VNSelectionWidget::FeatherChanged, m_options, &VNSelectionOptions::SetFeather);
}

void VNSelectionTool::SaveSettings()
{
    // Both are created in Initialize; without them there is nothing to read the values from.
    if (!m_options || !m_widget)
        return;
    // The spaces are taken out to form the settings group: a tool named "Selection Tool" stores
    // its mode under "SelectionTool/Mode". LoadSettings has to build its keys the same way.
    const QString group = GetName().remove(QLatin1Char(' '));
    const auto key = [&group](const char* name) { return group + QLatin1Char('/') + QLatin1String(name); };
    VNApplication::SetUserValue(key("Active"), GetAction() && GetAction()->IsChecked());
    // The clicked mode, never one that held keys produce.
    VNApplication::SetUserValue(key("Mode"), int(m_options->GetClearState()));
    VNApplication::SetUserValue(key("Feather"), m_options->GetFeather());
    VNApplication::SetUserValue(key("Type"), m_widget->GetSelectionType());
    VNApplication::SetUserValue(key("Style"), int(m_widget->GetStyleType()));
    VNApplication::SetUserValue(key("CornerRadius"), m_widget->GetCornerRadius());
    VNApplication::SetUserValue(key("FixedSize"), m_widget->GetFixedSize());
    VNApplication::SetUserValue(key("ProportionalSize"), m_widget->GetProportionalSize());
    VNApplication::SetUserValue(key("Autoscroll"), m_widget->GetAutoscrolling());
}

void VNSelectionTool::LoadSettings()
{
    if (!m_options || !m_widget)
        return;
    const QString group = GetName().remove(QLatin1Char(' '));
    const auto value = [&group](const char* name, const QVariant& fallback) {
        return VNApplication::GetUserValue(group + QLatin1Char('/') + QLatin1String(name), fallback);
    };
    // Held as a state, which counts from 1, unlike the index that the widget's mode signal
    // carries.
    m_options->SetState(VNSelectionOptions::State(value("Mode", 1).toInt()));
    m_options->SetFeather(value("Feather", 0).toInt());
    switch (value("Type", 1).toInt())
    {
    // A stored 0 and a missing value both lead to the rectangle. The numbers 1 to 6 are the ones
    // MousePress hands to StartShape, and any other number leaves the widget's type as it is.
    case 0:
    case 1:
        m_widget->SelectRect();
        break;
    case 2:
        m_widget->SelectEllipse();
        break;
    case 3:
        m_widget->SelectLasso();
        break;
    case 4:
        m_widget->SelectPolygon();
        break;
    case 5:
        m_widget->SelectVertical();
        break;
    case 6:
        m_widget->SelectHorizontal();
        break;
    default:
        break;
    }
    m_widget->SetStyleType(VNSelectionWidget::StyleType(value("Style", 0).toInt()));
    m_widget->SetCornerRadius(value("CornerRadius", 0).toInt());
    m_widget->SetFixedSize(value("FixedSize", QSize(1, 1)).toSize());
    m_widget->SetProportionalSize(value("ProportionalSize", QSize(1, 1)).toSize());
    // The settings file gives booleans back as "true" and "false".
    m_widget->SetAutoscrolling(value("Autoscroll", m_widget->GetAutoscrolling()).toBool());
    // Comes last, so that the stored mode, shape and sizes are in place before the tool is
    // switched on. Without a stored value the tool stays off.
    const bool active = value("Active", 0).toBool();
    if (GetAction())
        GetAction()->SetChecked(active);
    if (GetToolButton())
        GetToolButton()->setChecked(active);
}

bool VNSelectionTool::CanActivate()
{
    // False while a shape is drawn, a selection is moved or a warning is shown.
    return m_state == Idle;
}

int VNSelectionTool::GetToolBoxIndex()
{
    return 0;
}

VNSelectionOptions* VNSelectionTool::GetOptions() const
{
    return m_options;
}

VNSelectionWidget* VNSelectionTool::GetWidget() const
{
    return m_widget;
}

int VNSelectionTool::GetState() const
{
    return m_state;
}

int VNSelectionTool::GetCursorKind() const
{
    return m_cursorKind;
}

VNDocumentView* VNSelectionTool::ActiveView() const
{
    // Null when no sub window is open or when it holds something other than a document widget, so
    // the callers have to test the result.
    KLMdiSubWindow* subWindow = GetSubWindow();
    auto* widget = subWindow ? qobject_cast<VNDocumentWidget*>(subWindow->GetWidget()) : nullptr;
    return widget ? widget->GetView() : nullptr;
}

KLDocumentInterface* VNSelectionTool::DocumentOf(VNDocumentView* view)
{
    // Accepts a null view and gives null for it, which lets callers pass the result of ActiveView
    // straight in.
    KLDocumentModel* model = view ? view->GetModel() : nullptr;
    return model ? model->GetDocument() : nullptr;
}

QPointF VNSelectionTool::SceneCursorPos(VNDocumentView* view) const
{
    // Dereferences the view without a test: callers make sure that there is one.
    return view->mapToScene(view->mapFromGlobal(QCursor::pos()));
}

bool VNSelectionTool::OverStrongSelection(KLDocumentInterface* document, const QPointF& scenePos) const
{
    if (!document || !document->HasSelection())
        return false;
    // Rounds to the nearest pixel: with the selection geometry starting at (8, 2), the scene point
    // (10.6, 4.4) becomes (11, 4) and is looked up in the mask at (3, 2).
    const QPoint point = scenePos.toPoint();
    const QRect geometry = document->GetSelectionGeometry();
    if (!geometry.contains(point))
        return false;
    // The mask is read only between lock and unlock, and nothing returns in between; a new early
    // return here would leave the mask locked.
    document->LockSelectionMaskForRead();
    const Mask& mask = document->GetSelectionMask();
    const QPoint inMask = point - geometry.topLeft();
    // The mask's own rectangle is tested as well, so that no pixel outside it is read. Alpha runs
    // up to 255, so above 127 means more than half selected, the same limit WarnAfterApply uses.
    const bool strong = mask.GetRect().contains(inMask) && mask.GetColor(inMask).a > 127;
    document->UnlockSelectionMask();
    return strong;
}

void VNSelectionTool::MousePress(const QPointF& scenePos, Qt::MouseButton button, Qt::MouseButtons)
{
    if (button != Qt::LeftButton || m_state != Idle || !m_options || !m_widget)
        return;
    VNDocumentView* view = ActiveView();
    KLDocumentInterface* document = DocumentOf(view);
    if (!document)
        return;
    // The fixed point for a move: DragSelection and CommitMove measure the distance from here
    // rather than from the last mouse position, so rounding does not add up.
    m_pressPos = scenePos;
    // Only Replace lets a press grab the selection. In the other modes the same press starts a new
    // shape to combine with it.
    if (m_options->GetState() == VNSelectionOptions::Replace && OverStrongSelection(document, scenePos))
    {
        m_selectionOrigin = document->GetSelectionGeometry().topLeft();
        m_state = MovingSelection;
        return;
    }
    const int type = m_widget->GetSelectionType();
    if (type < 1 || type > 6)
        return;
    StartShape(view, document, type, scenePos);
    // Bit 1 lets MoveLine change the line and OnClickTimeout end it; bit 4 waits for the release,
    // which swaps it for bit 8. A single click thus goes from 5 to 9 and, at the timeout, to 0. A
    // double click overwrites the flags with 2.
    if ((type == 5 || type == 6) && m_clickFlags == 0)
        m_clickFlags = 5;
}

void VNSelectionTool::StartShape(VNDocumentView* view, KLDocumentInterface* document, int type, const QPointF& at)
{
    QGraphicsScene* scene = view->scene();
    // Held for as long as the shape is drawn; EndShape or CancelOn gives it back.
    document->Lock();
    view->EnableAutoscroll(m_widget->GetAutoscrolling());
    // Types 3 and 4 need a polyline item and the rest a rectangle or an item usable as one. The
    // static casts in this class depend on this mapping, because nothing checks the item's type
    // later.
    const int itemType = type == 2 ? 3 : (type == 3 || type == 4 ? 4 : 2);
    GeometryItem* item = GeometryItem::ItemFactory.Create(itemType);
    m_item = item;
    scene->addItem(item);
    item->setPen(QPen(QBrush(Qt::black, Qt::SolidPattern), 1, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
    // The scene must not drag or select the outline by itself, as the tool alone places it.
    item->setFlag(QGraphicsItem::ItemIsMovable, false);
    item->setFlag(QGraphicsItem::ItemIsSelectable, false);
    item->setAnimated(40, 6, new VNSelectionPainter(item));
    item->startAnimate();

    // Lasso and polygon start from the unclamped point instead and may run outside the document;
    // ProcessSelection cuts their mask to the document.
    const QPointF clamped = SelectionClamp(document, at);
    switch (type)
    {
    case 1:
    case 2:
    {
        m_shapeRect = QRectF(clamped.x(), clamped.y(), 0, 0);
        if (m_widget->GetStyleType() == VNSelectionWidget::FixedSize)
        {
            // A fixed size is centred on the press: 40 x 20 at (100, 50) gives a rectangle from
            // (80, 40) to (120, 60).
            const QSize size = m_widget->GetFixedSize();
            m_shapeRect = QRectF(clamped.x() - size.width() / 2.0, clamped.y() - size.height() / 2.0, size.width(),
                                 size.height());
        }
        static_cast<RectangleItem*>(item)->setRect(m_shapeRect);
        m_state = type == 1 ? DrawingRectangle : DrawingEllipse;
        break;
    }
    case 3:
        static_cast<PolylineItem*>(item)->addPoint(item->mapFromScene(at));
        m_state = DrawingLasso;
        break;
    case 4:
    {
        // Two nodes on the same spot: the first stays as the start that closes the polygon, the
        // second follows the mouse as the end of the side being drawn.
        auto* polyline = static_cast<PolylineItem*>(item);
        m_firstNode = polyline->addPoint(item->mapFromScene(at));
        m_movingNode = polyline->addPoint(item->mapFromScene(at));
        m_state = DrawingPolygon;
        break;
    }
    case 5:
        // One pixel wide over the full height, so that a click without a drag already selects a
        // column. The row below does the same across the width.
        m_shapeRect = QRectF(clamped.x(), 0, 1, document->GetHeight());
        static_cast<RectangleItem*>(item)->setRect(m_shapeRect);
        m_state = DrawingColumn;
        break;
    default:
        m_shapeRect = QRectF(0, clamped.y(), document->GetWidth(), 1);
        static_cast<RectangleItem*>(item)->setRect(m_shapeRect);
        m_state = DrawingRow;
        break;
    }
}

void VNSelectionTool::SetItemRect(KLDocumentInterface* document)
{
    // Only the item gets the clamped corners, while m_shapeRect keeps the real ones. In a document
    // 100 wide, a shape from 90 to 120 is shown from 90 to 100 and regains its full width when it
    // is shifted back inside.
    const QPointF origin = SelectionClamp(document, m_shapeRect.topLeft());
    const QPointF far = SelectionClamp(document, m_shapeRect.topLeft() + QPointF(m_shapeRect.width(), m_shapeRect.height()));
    static_cast<RectangleItem*>(m_item.data())->setRect(QRectF(origin, far));
}

void VNSelectionTool::MoveRectangle(KLDocumentInterface* document, const QPointF& at, const QPointF& last)
{
    auto* rectangle = static_cast<RectangleItem*>(m_item.data());
    const QPointF current = SelectionClamp(document, at);
    const QPointF previous = SelectionClamp(document, last);
    const bool fixed = m_widget->GetStyleType() == VNSelectionWidget::FixedSize;
    if (KeloAppKeyHook::instance()->KeyState(Qt::Key_Space))
    {
        // Space shifts the whole shape without changing its size. The unclamped distance is used,
        // so the shape can be pushed partly past the border.
        m_shapeRect.translate(at - last);
    }
    else if (fixed)
    {
        rectangle->setPos(current);
        return;
    }
    else if (m_widget->GetStyleType() == VNSelectionWidget::Proportional)
    {
        const QSize proportion = m_widget->GetProportionalSize();
        // Keeps the height from being a divisor of zero; with a size below 1 the shape stays as it
        // was.
        if (proportion.width() < 1 || proportion.height() < 1)
            return;
        const double ratio = double(proportion.width()) / proportion.height();
        // Node 0 is the corner that stays put and node 2 the one drawn at the last move. The
        // signed distances from node 0 tell how far and to which side the shape is pulled.
        const QPointF n0 = rectangle->getCNodeByIndex(0)->scenePos();
        const QPointF n2 = rectangle->getCNodeByIndex(2)->scenePos();
        double dx = current.x() - n0.x();
        double dy = current.y() - n0.y();
        const auto sign = [](double v) { return v < 0.0 ? -1.0 : 1.0; };
        bool heightDrives;
        // Picks the side that sets the size by comparing the pointer with the last corner. For
        // 4:3, with node 0 at (0, 0), node 2 at (40, 30) and the pointer at (80, 50), the y
        // distance 20 is not above the x distance 40. The second test applies, the height drives,
        // and the shape becomes about 66.7 x 50, which stays within the pointer's reach.
        if (std::fabs(n2.y() - at.y()) > std::fabs(n2.x() - at.x()))
            heightDrives = std::fabs(dx) >= std::fabs(n2.x() - n0.x()) && std::fabs(dy) < std::fabs(n2.y() - n0.y());
        else
            heightDrives = !(std::fabs(dy) >= std::fabs(n2.y() - n0.y()) && std::fabs(dx) < std::fabs(n2.x() - n0.x()));
        // The driven side takes its length from the other one but keeps its own sign, so the shape
        // can be pulled to any side of the fixed corner.
        if (heightDrives)
            dx = sign(dx) * std::fabs(dy) * ratio;
        else
            dy = sign(dy) * std::fabs(dx) / ratio;
        m_shapeRect.setWidth(n0.x() + dx - m_shapeRect.x());
        m_shapeRect.setHeight(n0.y() + dy - m_shapeRect.y());
    }
    else
    {
        // Both positions are clamped before they are subtracted, so that the corner stays under
        // the pointer. In a document 800 wide, going from 790 to 830 adds 10, and coming back to
        // 780 takes away 20.
        m_shapeRect.setWidth(m_shapeRect.width() + current.x() - previous.x());
        m_shapeRect.setHeight(m_shapeRect.height() + current.y() - previous.y());
    }
    SetItemRect(document);
}

void VNSelectionTool::MoveLine(KLDocumentInterface* document, const QPointF& at, const QPointF& last)
{
    // Without bit 1 no click is being tracked for this line, so a drag must not change it.
    if (!(m_clickFlags & 1))
        return;
    const bool space = KeloAppKeyHook::instance()->KeyState(Qt::Key_Space);
    if (m_state == DrawingRow)
    {
        // A row changes only vertically and a column only horizontally, so the other side keeps
        // the full extent set in StartShape. A column of width 1 dragged 10 to the right becomes
        // 11 wide.
        if (space)
            m_shapeRect.translate(0, at.y() - last.y());
        else
            m_shapeRect.setHeight(m_shapeRect.height() + at.y() - last.y());
    }
    else
    {
        if (space)
            m_shapeRect.translate(at.x() - last.x(), 0);
        else
            m_shapeRect.setWidth(m_shapeRect.width() + at.x() - last.x());
    }
    SetItemRect(document);
}

void VNSelectionTool::MouseMove(const QPointF& scenePos, const QPointF& lastScenePos, Qt::MouseButtons buttons)
{
    UpdateCursor(scenePos);
    // Comes before the button test, because the open side of a polygon follows the mouse between
    // clicks with no button held.
    if (m_state == DrawingPolygon && m_movingNode && m_item)
    {
        m_movingNode->setPos(m_item->mapFromScene(scenePos));
        return;
    }
    // Exactly the left button: with a second button down the drag pauses.
    if (buttons != Qt::MouseButtons(Qt::LeftButton))
        return;
    VNDocumentView* view = ActiveView();
    KLDocumentInterface* document = DocumentOf(view);
    if (!document)
        return;
    switch (m_state)
    {
    case DrawingRectangle:
    case DrawingEllipse:
        if (m_item)
            MoveRectangle(document, scenePos, lastScenePos);
        break;
    case DrawingLasso:
        // A move event that reports the same position again would only add a duplicate point to
        // the lasso.
        if (m_item && !(std::fabs(scenePos.x() - lastScenePos.x()) <= 1e-12 &&
                        std::fabs(scenePos.y() - lastScenePos.y()) <= 1e-12))
            static_cast<PolylineItem*>(m_item.data())->addPoint(m_item->mapFromScene(scenePos));
        break;
    case DrawingColumn:
    case DrawingRow:
        if (m_item)
            MoveLine(document, scenePos, lastScenePos);
        break;
    case MovingSelection:
        DragSelection(view, scenePos);
        break;
    default:
        break;
    }
}

bool VNSelectionTool::PolygonClosing(VNDocumentView* view) const
{
    if (!view || !m_firstNode || !m_movingNode)
        return false;
    // Measured in view pixels, so the catch distance is the same at every zoom. An offset of (3,
    // 3) is about 4.2 and closes the polygon, while (3, 4) is exactly 5 and does not.
    const QPoint first = view->mapFromScene(m_firstNode->scenePos());
    const QPoint moving = view->mapFromScene(m_movingNode->scenePos());
    return QLineF(first, moving).length() < 5.0;
}

void VNSelectionTool::ReleasePolygon(VNDocumentView* view, const QPointF& at)
{
    auto* polyline = static_cast<PolylineItem*>(m_item.data());
    if (!polyline)
        return;
    // The release of the starting press comes with two nodes: it fixes the second one and adds a
    // third to follow the mouse. The closing test has to wait until then, because both nodes of a
    // plain click lie on the same spot and would close the polygon at once.
    if (polyline->count() <= 2)
    {
        m_movingNode->setPos(polyline->mapFromScene(at));
        m_movingNode = polyline->addPoint(polyline->mapFromScene(at));
        return;
    }
    if (PolygonClosing(view))
    {
        // Put exactly on the first node, so that the outline has no gap of a few pixels.
        m_movingNode->setPos(m_firstNode->pos());
        EndShape(view);
        return;
    }
    // The node that followed the mouse stays where it is as a vertex, and a new one takes over its
    // part.
    m_movingNode = polyline->addPoint(polyline->mapFromScene(at));
}

void VNSelectionTool::MouseRelease(const QPointF& scenePos, Qt::MouseButton button, Qt::MouseButtons)
{
    if (button != Qt::LeftButton)
        return;
    VNDocumentView* view = ActiveView();
    switch (m_state)
    {
    case DrawingRectangle:
    case DrawingEllipse:
        EndShape(view);
        break;
    case DrawingLasso:
        // With Space held the user is panning, and this release ends only the pan. OnKeyReleased
        // ends the lasso when Space is let go with the left button up.
        if (!(view && view->IsPanningEnabled()))
            EndShape(view);
        break;
    case DrawingPolygon:
        ReleasePolygon(view, scenePos);
        break;
    case DrawingColumn:
    case DrawingRow:
        // The line is not ended yet, since a double click may follow. The flags go from 5 to 9,
        // which removes bit 4, so a further release does not start the timer again.
        if ((m_clickFlags & 1) && (m_clickFlags & 4))
        {
            m_clickFlags = (m_clickFlags & ~4) | 8;
            m_clickTimer->start();
        }
        break;
    case MovingSelection:
        CommitMove(view, scenePos);
        break;
    default:
        break;
    }
    // This is the release that belongs to the double click; the next press can then set the flags
    // again.
    if (m_clickFlags == 2)
        m_clickFlags = 0;
}

void VNSelectionTool::MouseDoubleClick(const QPointF& scenePos, Qt::MouseButton button, Qt::MouseButtons)
{
    if (button != Qt::LeftButton)
        return;
    // Overwrites bits 1 and 8, so a timer tick still to come does not end a shape a second time.
    m_clickFlags = 2;
    VNDocumentView* view = ActiveView();
    if (m_state == DrawingPolygon)
    {
        // The last vertex is set where the double click fell; the polygon need not come near its
        // first node to be finished.
        if (m_movingNode && m_item)
            m_movingNode->setPos(m_item->mapFromScene(scenePos));
        EndShape(view);
    }
    else if (m_state == DrawingColumn || m_state == DrawingRow)
    {
        EndShape(view);
    }
}

void VNSelectionTool::OnClickTimeout()
{
    // The timer repeats: it is stopped and the flags cleared before the shape
    // ends, so that its next tick, while the shape is applied, finds nothing.
    const int flags = m_clickFlags;
    m_clickTimer->stop();
    m_clickFlags = 0;
    if ((flags & 1) && (flags & 8) && (m_state == DrawingColumn || m_state == DrawingRow))
        EndShape(ActiveView());
}

void VNSelectionTool::ForgetShape()
{
    if (m_item)
    {
        // Taking the item out of the scene hides it at once and makes this class responsible for
        // deleting it. The deletion itself waits for the event loop, as the call may come from
        // within an event.
        if (QGraphicsScene* scene = m_item->scene())
            scene->removeItem(m_item);
        m_item->deleteLater();
    }
    m_item = nullptr;
    // The nodes were handed out by the polyline, so their pointers must not outlive it. Clearing
    // them also makes PolygonClosing answer false.
    m_firstNode = nullptr;
    m_movingNode = nullptr;
}

void VNSelectionTool::EndShape(VNDocumentView* view)
{
    // The progress dialog processes events, so a second end can arrive while the first is still at
    // work.
    if (m_applying)
        return;
    // ApplySelection can change the state to Busy, so the shape that is ending is noted first. The
    // state itself stays as it is, because the path and the command text are made from it.
    const int ending = m_state;
    KLDocumentInterface* document = DocumentOf(view);
    {
        SelectionApplyingScope scope(m_applying);
        if (document && m_item)
            ApplySelection(view, document);
        ForgetShape();
    }
    // Returns the lock taken in StartShape, and only after the command has been applied to the
    // document.
    if (document)
        document->Unlock();
    if (view)
    {
        view->EnableAutoscroll(false);
        if ((ending == DrawingLasso || ending == DrawingPolygon) && view->IsPanningEnabled())
            view->EnablePanning(false);
    }
    // Set last, so that no press can start a new shape before the document is unlocked.
    m_state = Idle;
}

void VNSelectionTool::CancelOn(VNDocumentView* view)
{
    // Takes the view as a parameter because on a document switch the shape belongs to the view
    // being left, not to the active one.
    if (m_applying || m_state == Idle || m_state == Busy)
        return;
    KLDocumentInterface* document = DocumentOf(view);
    if (m_state == MovingSelection)
    {
        // Committing at the press position means a distance of zero: the selection goes back to
        // where it started and no undo command is made.
        CommitMove(view, m_pressPos);
    }
    else
    {
        m_state = Idle;
        ForgetShape();
    }
    if (document)
        document->Unlock();
    if (view)
    {
        view->EnableAutoscroll(false);
        if (view->IsPanningEnabled())
            view->EnablePanning(false);
    }
}

void VNSelectionTool::CancelOperation()
{
    CancelOn(ActiveView());
}

void VNSelectionTool::FinishOperation()
{
    if (m_applying)
        return;
    VNDocumentView* view = ActiveView();
    switch (m_state)
    {
    case DrawingRectangle:
    case DrawingEllipse:
    case DrawingLasso:
    case DrawingPolygon:
    case DrawingColumn:
    case DrawingRow:
        EndShape(view);
        break;
    case MovingSelection:
        // No mouse event supplies a position here, so the move ends at the present cursor
        // position.
        if (view)
            CommitMove(view, SceneCursorPos(view));
        else
            m_state = Idle;
        break;
    default:
        break;
    }
}

void VNSelectionTool::SendModifiers()
{
    if (!m_options)
        return;
    // Reads the full key state instead of the key that changed: when Alt is let go while AltGr is
    // still held, the modifier stays set.
    KeloAppKeyHook* hook = KeloAppKeyHook::instance();
    int modifiers = 0;
    if (hook->KeyState(Qt::Key_Alt) || hook->KeyState(Qt::Key_AltGr))
        modifiers |= VNSelectionOptions::AltModifier;
    if (hook->KeyState(Qt::Key_Shift))
        modifiers |= VNSelectionOptions::ShiftModifier;
    if (hook->KeyState(Qt::Key_Control))
        modifiers |= VNSelectionOptions::ControlModifier;
    m_options->SetModifiers(modifiers);
}

void VNSelectionTool::OnKeyPressed(int key)
{
    // Keys that reach the hook while a shape is applied (its progress dialog
    // is up) must not end or cancel it a second time.
    if (m_applying)
        return;
    VNDocumentView* view = ActiveView();
    if (key == Qt::Key_Space && (m_state == DrawingLasso || m_state == DrawingPolygon) && view)
    {
        // Autoscroll is switched off so that it does not scroll the view on its own during the
        // pan; letting go of Space brings it back for a polygon.
        view->EnablePanning(true);
        view->EnableAutoscroll(false);
    }
    else if (key == Qt::Key_Escape && m_state != Idle && m_state != Busy)
    {
        CancelOperation();
    }
    else if (key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_AltGr)
    {
        SendModifiers();
    }
}

void VNSelectionTool::OnKeyReleased(int key)
{
    if (m_applying)
        return;
    VNDocumentView* view = ActiveView();
    if (key == Qt::Key_Space)
    {
        // The button went up during the pan and MouseRelease left the lasso open, so it is
        // finished here. With the button still down, drawing goes on.
        if (m_state == DrawingLasso && !(QGuiApplication::mouseButtons() & Qt::LeftButton))
        {
            EndShape(view);
        }
        else if (m_state == DrawingPolygon && view && view->IsPanningEnabled())
        {
            view->EnablePanning(false);
            view->EnableAutoscroll(m_widget && m_widget->GetAutoscrolling());
        }
    }
    else if (key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_AltGr)
    {
        SendModifiers();
    }
}

void VNSelectionTool::SetCursorKind(VNDocumentView* view, int kind)
{
    // Called for every mouse move, so an unchanged kind returns early. A value of 0, set when the
    // view changes, matches no kind that UpdateCursor asks for and so forces the cursor to be set
    // again.
    if (kind == m_cursorKind)
        return;
    m_cursorKind = kind;
    const QCursor* cursors[] = {&m_replaceCursor, &m_uniteCursor, &m_subtractCursor, &m_intersectCursor,
                                &m_closePolygonCursor};
    // Kind 1 is the default cursor; kinds 2 to 6 pick entries 0 to 4 of the array, so its order
    // must match the kinds.
    view->SetOverrideCursor(kind <= 1 ? QCursor() : *cursors[kind - 2]);
}

void VNSelectionTool::UpdateCursor(const QPointF& scenePos)
{
    VNDocumentView* view = ActiveView();
    if (!view || !m_options)
        return;
    // Stays -1 when no case applies, as in the Busy state, and the cursor is then left alone.
    int kind = -1;
    if (m_state == Idle && m_options->GetState() == VNSelectionOptions::Replace &&
        OverStrongSelection(DocumentOf(view), scenePos))
    {
        kind = 1;
    }
    else if (m_state == MovingSelection)
    {
        kind = 1;
    }
    else if (m_state != Busy)
    {
        const int mode = m_options->GetState();
        // Tested before the mode, so that the closing cursor wins near the first node. Otherwise
        // mode m gives kind m + 1 and with it entry m - 1 of the cursor array.
        if (m_state == DrawingPolygon && PolygonClosing(view))
            kind = 6;
        else if (mode >= VNSelectionOptions::Replace && mode <= VNSelectionOptions::Intersect)
            kind = mode + 1;
    }
    if (kind >= 0)
        SetCursorKind(view, kind);
}

void VNSelectionTool::OnActivationChanged(bool activated)
{
    if (!activated)
        return;
    VNToolWidgetManager::Activate(m_widget);
    VNToolBarManager::Activate(m_options);
}

void VNSelectionTool::OnViewBindingChanged(bool bound)
{
    if (bound)
    {
        SendModifiers();
        return;
    }
    // Key releases may go elsewhere once the view is unbound, so a held modifier is dropped here
    // and the option bar does not stay in its temporary mode.
    if (m_options)
        m_options->SetModifiers(0);
    m_cursorKind = 0;
}

void VNSelectionTool::OnViewDetached(VNDocumentView* view)
{
    // A document switch can come while a shape or a move runs (the document
    // list works even while the area is blocked): it ends there first, as
    // Escape would, so that the first document is not left locked and the
    // shape does not land on the next one.
    if (view && m_state != Idle && m_state != Busy)
        CancelOn(view);
    // The next view has not been given a cursor by this tool yet.
    m_cursorKind = 0;
}

void VNSelectionTool::OnRect(bool checked)
{
    if (checked && m_widget)
        m_widget->SelectRect();
}

void VNSelectionTool::OnEllipse(bool checked)
{
    if (checked && m_widget)
        m_widget->SelectEllipse();
}

void VNSelectionTool::OnLasso(bool checked)
{
    if (checked && m_widget)
        m_widget->SelectLasso();
}

void VNSelectionTool::OnPolygon(bool checked)
{
    if (checked && m_widget)
        m_widget->SelectPolygon();
}

void VNSelectionTool::OnVertical(bool checked)
{
    if (checked && m_widget)
        m_widget->SelectVertical();
}

void VNSelectionTool::OnHorizontal(bool checked)
{
    if (checked && m_widget)
        m_widget->SelectHorizontal();
}

void VNSelectionTool::OnRectangeEnable()
{
    if (m_widget)
        m_widget->SelectRect();
}

void VNSelectionTool::OnSelectionType(int type)
{
    // A shape in progress is completed in its old type before the menu entries change.
    FinishOperation();
    // Entry i stands for type i + 1, so the order must match the widget's type numbers. The
    // entries are null when the tool has no button, since Initialize makes them only for one.
    QAction* entries[] = {m_rectAction, m_ellipseAction, m_lassoAction, m_polygonAction, m_verticalAction,
                          m_horizontalAction};
    for (int i = 0; i < 6; ++i)
    {
        QAction* entry = entries[i];
        if (!entry)
            continue;
        if (i + 1 == type)
        {
            // Read before setChecked changes it. Checking an entry does not emit triggered, so a
            // newly checked one is also activated, which makes it the button's default action. One
            // that was already checked needs no second trigger.
            const bool wasChecked = entry->isChecked();
            entry->setChecked(true);
            if (!wasChecked)
                entry->activate(QAction::Trigger);
        }
        else
        {
            entry->setChecked(false);
        }
    }
}

void VNSelectionTool::OnSelectionMode(int index)
{
    // The widget counts its modes from 0 and the option bar from 1: index 2 is state 3.
    // OnSelectionOptions takes the 1 off again.
    if (m_options)
        m_options->SetState(VNSelectionOptions::State(index + 1));
}

void VNSelectionTool::OnSelectionOptions(int state)
{
    // The state can change through a modifier key while the mouse rests, so the cursor is updated
    // here without waiting for a move.
    if (VNDocumentView* view = GetView())
        UpdateCursor(SceneCursorPos(view));
    if (m_widget)
        m_widget->SetMode(state - 1);
}

QPainterPath VNSelectionTool::BuildSelectionPath() const
{
    GeometryItem* item = m_item;
    const int radius = m_widget ? m_widget->GetCornerRadius() : 0;
    QPainterPath path;
    if (m_state == DrawingRectangle)
    {
        auto* rectangle = static_cast<RectangleItem*>(item);
        const QRectF scene = rectangle->mapRectToScene(rectangle->rect());
        // Rounds the two corners, not the size, so each edge lands on its nearest pixel border. A
        // rectangle at (10.4, 20.6) of 5.3 x 4 has its corners at (10, 21) and (16, 25) and
        // selects 6 x 4 pixels. QRect counts its last pixel as inside, hence the 1 taken off here
        // and added again below.
        const QPoint topLeft = scene.topLeft().toPoint();
        const QPoint bottomRight = (scene.topLeft() + QPointF(scene.width(), scene.height())).toPoint();
        const QRect rect(topLeft, bottomRight - QPoint(1, 1));
        QPainterPath outline;
        if (radius != 0)
        {
            outline = MakeRoundedOutline({QPointF(rect.left(), rect.bottom() + 1), QPointF(rect.left(), rect.top()),
                                          QPointF(rect.right() + 1, rect.top()),
                                          QPointF(rect.right() + 1, rect.bottom() + 1)},
                                         radius);
        }
        else
        {
            outline.addRect(QRectF(rect));
        }
        // Back to item coordinates, since the return statement maps the path of every shape to the
        // scene.
        path = item->mapFromScene(outline);
    }
    else if (m_state == DrawingPolygon && radius != 0)
    {
        QList<QPointF> points;
        for (const QPointF& point : static_cast<PolylineItem*>(item)->getPoints())
            points << item->mapFromScene(point);
        // Clicks leave repeated points, such as the two nodes on the starting spot, which have to
        // go before the corners are rounded.
        path = MakeRoundedOutline(SelectionDistinctVertices(points), radius);
    }
    else
    {
        path = item->geometryPath();
    }
    return item->mapToScene(path);
}

VNSelectionTool::Mask VNSelectionTool::ProcessSelection(ProcessingData data)
{
    // Runs on a worker thread: it works from its copy of the data and a mask of its own, reports
    // through signals, and writes the bounds through a pointer that RunWorker keeps alive until it
    // is done.
    QPainterPath path = data.path;
    if (data.scale != 1.0)
        path = QTransform().scale(data.scale, data.scale).map(path);
    QRect bounds = path.boundingRect().toRect();
    const auto nothing = [&data](const QRect& written) {
        if (data.bounds)
            *data.bounds = written;
        return Mask();
    };
    if (!bounds.isValid())
    {
        // The progress signals are all the dialog hears from the worker, so full progress is
        // reported even when there is nothing to do.
        emit ProcessingRange(0, 1);
        emit ProcessingValue(1);
        return nothing(bounds);
    }
    if (data.feather != 0)
    {
        // Three blurs of the feather radius spread the edge by three times that radius, and one
        // pixel is added: a feather of 5 gives a margin of 16.
        const int margin = std::max(1, 3 * data.feather + 1);
        bounds.adjust(-margin, -margin, margin, margin);
    }
    // Keeps the mask within the document, however far the lasso or the polygon went outside it. A
    // shape wholly outside leaves nothing and returns an empty mask.
    bounds = bounds.intersected(QRect(0, 0, data.width, data.height));
    if (bounds.isEmpty())
    {
        emit ProcessingRange(0, 1);
        emit ProcessingValue(1);
        return nothing(bounds);
    }

    Mask mask(unsigned(bounds.width()), unsigned(bounds.height()));
    mask.Fill(KLRGBA32i());
    // The mask starts at the corner of the bounds, so the path is shifted to match; the bounds
    // carry the position back to the document.
    path.translate(-bounds.left(), -bounds.top());
    VNSelectionMaskBuilder builder(&mask, path, data.feather);
    const int count = builder.GetStepCount();
    emit ProcessingRange(0, count);
    // A mask of 300 x 200 has 3 x 2 tiles, so 6 steps, or 1506 with a feather. The cancel flag is
    // read before each step; a mask left half done is discarded by RunWorker.
    for (int i = 1; i <= count && data.cancel->load() == 0; ++i)
    {
        builder.Step();
        emit ProcessingValue(i);
    }
    if (data.bounds)
        *data.bounds = bounds;
    return mask;
}

bool VNSelectionTool::RunWorker(KLDocumentInterface* document, const QPainterPath& path, Mask& mask, QRect& bounds)
{
    KLOperationProgressDlg dialog(KLMdiArea::MainWindow());
    dialog.SetProgressLabel(tr("Selection processing:"));
    // The signals come from the worker thread, so they are queued and delivered by the dialog's
    // event loop on the thread of the user interface.
    connect(this, &VNSelectionTool::ProcessingRange, &dialog, &KLOperationProgressDlg::SetProgressRange,
            Qt::QueuedConnection);
    connect(this, &VNSelectionTool::ProcessingValue, &dialog, &KLOperationProgressDlg::SetProgressPos,
            Qt::QueuedConnection);

    // Shared with the worker, which reads it between two steps.
    std::atomic<int> cancel(0);
    ProcessingData data(&cancel);
    // All values from the document and the option bar are read here, before the worker starts, so
    // the worker does not touch widgets.
    data.path = path;
    data.scale = VNPixelRatioRound::GetPixelRatio();
    data.feather = m_options->GetFeather();
    data.width = document->GetWidth();
    data.height = document->GetHeight();
    data.bounds = &bounds;

    QFutureWatcher<Mask> watcher;
    watcher.setFuture(QtConcurrent::run(this, &VNSelectionTool::ProcessSelection, data));
    if (dialog.Exec() == 0)
        cancel.store(1);
    // Needed even after a cancel: the worker still uses the cancel flag and the bounds, which live
    // in this function and its caller, until it has returned.
    watcher.waitForFinished();
    if (cancel.load() != 0)
        return false;
    mask = watcher.result();
    return true;
}

void VNSelectionTool::RecordSelection(VNDocumentView* view, KLDocumentInterface* document, const Mask& mask,
                                      const QRect& bounds, int operation)
{
    auto* data = new MWSelectionCommandData;
    KeloCommand* command = nullptr;
    try
    {
        // Taken before the command runs, because pushing it changes the document's selection; the
        // old mask is what undo restores.
        const bool had = document->HasSelection();
        data->SetNoUndoSelection(!had);
        if (had)
            data->SetUndoSel(document->GetSelectionGeometry().topLeft(), document->GetSelectionMask());
        else
            data->SetUndoSel(QPoint(0, 0), Mask());
        // Without a selection there is nothing to combine with, so Add, Subtract and Intersect act
        // as Replace too.
        data->SetRedoSel(bounds.topLeft(), mask,
                         had ? SelectionCommandData::LogicalOp(operation) : SelectionCommandData::Replace);

        static const char* const shapes[] = {"rect ", "ellipse ", "lasso ", "polygon ", "vertical ", "horizontal "};
        static_assert(sizeof(shapes) / sizeof(shapes[0]) == 6, "one name per shape");
        auto* selection = new MWSelectionCommand(document, true);
        command = selection;
        // The index is the distance from the first drawing state, so the names must be in the
        // order of the states, and the state must still be that of the shape.
        const int shape = qBound(0, m_state - DrawingRectangle, 5);
        selection->setText(tr("Apply ") + tr(shapes[shape]) + tr("selection"));
        selection->SetCommandData(data);
        // The command now holds the data, and the catch block must not delete it a second time.
        data = nullptr;
        SelectionPushCommand(view, command);
    }
    catch (...)
    {
        // Not handed on: the command (holding its data) or the data alone.
        delete command;
        delete data;
        throw;
    }
}

void VNSelectionTool::WarnAfterApply(KLDocumentInterface* document)
{
    // Covers the search through the mask, which can take time, and is taken back before the
    // message box opens.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QString warning;
    if (!document->HasSelection())
        warning = tr("Warning. No pixels selected.");
    else if (!document->HasAboveSelected(127))
        warning = tr("Warning. No pixels are more than 50% selected.\nThe selection edges will not be visible.");
    QGuiApplication::restoreOverrideCursor();
    if (warning.isEmpty())
        return;
    // The message box runs an event loop; Busy makes the tool ignore presses and Escape until
    // EndShape sets Idle.
    m_state = Busy;
    KLMessageBox::Warning(KLMdiArea::MainWindow(), tr("Varnex"), warning, KLMessageBox::Close, KLMessageBox::Close);
}

void VNSelectionTool::ApplySelection(VNDocumentView* view, KLDocumentInterface* document)
{
    try
    {
        // Read before the dialog opens, so that modifier keys let go during the processing do not
        // change the operation.
        const SelectionCommandData::LogicalOp operation = SelectionOperation(m_options->GetState());
        const QPainterPath path = BuildSelectionPath();
        if (m_item)
            m_item->deleteLater();
        m_item = nullptr;
        // A click without a drag has an empty path, and replacing no selection with it would
        // change nothing. With a selection present the work goes on, as the empty mask then
        // replaces it.
        if (operation == SelectionCommandData::Replace && path.boundingRect().toRect().isNull() &&
            !document->HasSelection())
            return;
        Mask mask;
        QRect bounds;
        if (!RunWorker(document, path, mask, bounds))
            return;
        RecordSelection(view, document, mask, bounds, operation);
        WarnAfterApply(document);
    }
    catch (const std::exception& e)
    {
        ForgetShape();
        KL_LOG_EXCEPTION(kSelectionToolPath, e);
        m_state = Busy;
        KLMessageBox::Warning(KLMdiArea::MainWindow(), tr("Operation error"),
                              tr("Cannot select pixels. Unexpected error occurred."), KLMessageBox::Close,
                              KLMessageBox::Close);
    }
    catch (...)
    {
        ForgetShape();
        KL_LOG_UNKNOWN_EXCEPTION(kSelectionToolPath);
        m_state = Busy;
        KLMessageBox::Warning(KLMdiArea::MainWindow(), tr("Operation error"),
                              tr("Cannot select pixels. Unexpected error occurred.\nApplication will stop!"),
                              KLMessageBox::Close, KLMessageBox::Close);
        // The exception leaves EndShape before its own unlock, so the lock and autoscroll are
        // released here. The handler above returns normally and leaves both to EndShape.
        document->Unlock();
        view->EnableAutoscroll(false);
        throw;
    }
}

void VNSelectionTool::DragSelection(VNDocumentView* view, const QPointF& at)
{
    // Only shows the move. With the selection at (40, 30), a press at (100, 100) and the pointer
    // at (107.6, 95.2), it goes to (48, 25); the undo command follows in CommitMove.
    if (KLDocumentInterface* document = DocumentOf(view))
        document->MoveToSelection((m_selectionOrigin + (at - m_pressPos)).toPoint());
}

void VNSelectionTool::CommitMove(VNDocumentView* view, const QPointF& at)
{
    KLDocumentInterface* document = DocumentOf(view);
    if (document)
    {
        // The distance is rounded first, so that the selection is placed by the same whole pixels
        // that the command stores.
        const QPoint delta = (at - m_pressPos).toPoint();
        document->MoveToSelection((m_selectionOrigin + QPointF(delta)).toPoint());
        // A press and release on the same pixel leaves no entry on the undo stack.
        if (!delta.isNull())
        {
            auto* data = new MoveCommandData;
            data->SetDelta(delta);
            data->SetLayers(QList<unsigned int>());
            data->SetMasks(QList<unsigned int>());
            auto* move = new MoveCommand(document, false);
            move->setText(tr("Move selection"));
            move->SetCommandData(data);
            KeloCommand* command = move;
            try
            {
                SelectionPushCommand(view, command);
            }
            catch (...)
            {
                delete command;
                throw;
            }
        }
        document->Unlock();
        view->EnableAutoscroll(false);
    }
    m_state = Idle;
}
