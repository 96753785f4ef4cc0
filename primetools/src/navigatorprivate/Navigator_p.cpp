/*
 * Keeps the panel's displays in step with the current document view and turns its zoom controls
 * into view changes. DocumentViewChangedSlot moves the signal connections from the old view to the
 * new one and hands the document to the displays. The zoom spin box is the hub: slider, buttons
 * and the view's own scale changes set its value, and its valueChanged signal runs
 * ScaleSpnValueChanged, which scales and recentres the view. The echoes end because a spin box
 * sends no signal when its value stays the same. The widgets are null until CreateToolWidget runs,
 * hence the tests in the slots.
 */
#include "Navigator_p.h"

#include "CameraView.h"
#include "HistogramWidget.h"
#include "IDocumentView.h"
#include "KLDocumentInterface.h"
#include "KLDocumentModel.h"
#include "KLMdiArea.h"
#include "KLScenePixel.h"
#include "NavigatorWidget.h"
#include "VNDocumentView.h"
#include "ui_NavigatorWidget.h"

#include <QtWidgets/QAction>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMainWindow>

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{
const int kNavigatorModuleMenu = 7;
const int kNavigatorMenuKey = 2;
// StepZoom falls back on these two limits when no preset lies beyond the current value.
const double kNavigatorMinPercent = 5;
const double kNavigatorMaxPercent = 4000;

// Histogram channels by the index of the channel box; the last for any other.
int NavigatorChannel(int index)
{
    // The order is that of the box, not of the channel numbers: index 4 gives 4 but index 5 gives
    // 3. An index of -1, which a combo box reports when nothing is chosen, gives 6.
    static const int channels[] = {7, 0, 1, 2, 4, 3, 5};
    return index >= 0 && index < 7 ? channels[index] : 6;
}

// A number of that many digits, each the widest digit of the font.
QString NavigatorWidestNumber(const QFontMetrics& metrics, int digits)
{
    QChar widest = QLatin1Char('0');
    for (char digit = '1'; digit <= '9'; ++digit)
    {
        // In a proportional font the digits can differ in width, so they are measured one by one;
        // on a tie the earlier digit stays.
        if (metrics.horizontalAdvance(QLatin1Char(digit)) > metrics.horizontalAdvance(widest))
            widest = QLatin1Char(digit);
    }
    return QString(digits, widest);
}

// Sets a minimum width that holds the widest text plus the space around it. The label's margin()
// applies on both sides and so counts twice, while the contents margins are given per side.
void NavigatorReserveWidth(QLabel* label, const QString& widest)
{
    // Polishing applies the style's font first; without it the width could be measured in the
    // wrong font.
    label->ensurePolished();
    const QMargins margins = label->contentsMargins();
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(widest) + 2 * label->margin() + margins.left()
                           + margins.right());
}

// The view centre as the handle gives it: the middle of its rectangle.
QPoint NavigatorViewCentre(IDocumentView* handle)
{
    // QRect::right() is left + width - 1, so a view 100 wide starting at 0 has its centre at (0 +
    // 99) / 2 = 49.
    const QRect rect = handle->GetRect();
    return QPoint((rect.left() + rect.right()) / 2, (rect.top() + rect.bottom()) / 2);
}
} // namespace

// A tool window of the editor's window: a window manager keeps it above that
// window, and the editor places it over its document area.
NavigatorToolWidget::NavigatorToolWidget(QWidget* parent)
    : KLWidget(parent, Qt::Tool)
{
    // Opened from the menu, it leaves the keyboard focus with the document.
    setAttribute(Qt::WA_ShowWithoutActivating);
}

// The base class announces view changes, the main widget and mouse moves as signals, and this
// object answers them in its own slots.
NavigatorPrivate::NavigatorPrivate(QObject* parent)
    : KLViewToolBase(parent, true)
    , m_presets{5, 25, 50, 100, 200, 400, 600, 800, 1000, 1600, 3200, 4000}
{
    connect(this, &KLViewToolBase::OnDocumentViewChanged, this, &NavigatorPrivate::DocumentViewChangedSlot);
    connect(this, &KLViewToolBase::OnSetMainWidget, this, &NavigatorPrivate::SetMainWidget);
    connect(this, &KLViewToolBase::OnMouseMove, this, &NavigatorPrivate::MouseMove);
}

NavigatorPrivate::~NavigatorPrivate()
{
    // The filters go first, so that hiding or destroying the picture and the loupe no longer
    // reaches eventFilter while the members are being torn down.
    if (m_picture)
        m_picture->removeEventFilter(this);
    if (m_camera)
        m_camera->removeEventFilter(this);
    // The panel is a child of the main window, but it must go together with this tool. Deleting it
    // also deletes the displays laid out inside it, and their QPointers become null.
    delete m_toolWidget;
    qDeleteAll(m_actions);
    m_presets.clear();
    m_menuItems.clear();
    m_menuIds.clear();
    m_actions.clear();
}

NavigatorToolWidget* NavigatorPrivate::GetPanel() const
{
    return m_toolWidget;
}

// Menus and widgets ----------------------------------------------------------

QList<QMenu*> NavigatorPrivate::GetMenus()
{
    return {};
}

QList<int> NavigatorPrivate::GetMenuIds()
{
    return m_menuIds;
}

std::set<MainMenuItem> NavigatorPrivate::GetMenuItems()
{
    return m_menuItems;
}

int NavigatorPrivate::GetToolButtonPosition()
{
    return -1;
}

int NavigatorPrivate::ToolButtonPosition()
{
    return GetToolButtonPosition();
}

void NavigatorPrivate::CreateToolBar()
{
}

QCursor NavigatorPrivate::GetToolCursor()
{
    return QCursor();
}

void NavigatorPrivate::CreateToolButton()
{
    // The menu ids and the keys of the menu item must name the same place, so both are built from
    // the same two constants.
    m_menuIds << kNavigatorModuleMenu << kNavigatorMenuKey;
    auto* action = new QAction(tr("Navigator"), parent());
    // eventFilter and SetMainWidget take the first action of this list as the panel's check mark.
    m_actions.append(action);
    m_menuItems.insert(MainMenuItem(action, {kNavigatorModuleMenu, kNavigatorMenuKey}));
    action->setCheckable(true);
    action->setShortcut(QKeySequence(Qt::SHIFT + Qt::Key_F2));
    // An application-wide shortcut also works while the floating panel, a window of its own, has
    // the keyboard focus.
    action->setShortcutContext(Qt::ApplicationShortcut);
    connect(action, &QAction::toggled, this, &NavigatorPrivate::ShowNavigator);
}

// Builds the panel once. Adding each display to a layout of its frame makes it a child of that
// frame, so the panel owns it and no separate delete is needed.
void NavigatorPrivate::CreateToolWidget()
{
    m_toolWidget = new NavigatorToolWidget(KLMdiArea::MainWindow());
    m_form.reset(new Ui::NavigatorWidget);
    m_form->setupUi(m_toolWidget->Content());
    m_picture = new NavigatorWidget;
    (new QGridLayout(m_form->m_pNavigatorFrame))->addWidget(m_picture);
    m_camera = new CameraView;
    (new QGridLayout(m_form->m_pZoomFrame))->addWidget(m_camera);
    m_camera->SetScaleFactor(2);
    m_histogram = new HistogramWidget;
    (new QGridLayout(m_form->m_pHistogramFrame))->addWidget(m_histogram);

    // The histogram reports its figures by signal, and the slots only write them into labels.
    connect(m_histogram, &HistogramWidget::CountChanged, this, &NavigatorPrivate::HistogramCountChanged);
    connect(m_histogram, &HistogramWidget::CurrentLevelRangeChanged, this,
            &NavigatorPrivate::HistogramLevelRangeChanged);
    connect(m_histogram, &HistogramWidget::StatsChanged, this, &NavigatorPrivate::HistogramStatsChanged);
    connect(m_histogram, &HistogramWidget::StatsNoInfo, this, &NavigatorPrivate::HistogramStatsNoInfo);
    connect(m_form->m_pZoomSldr, &QSlider::valueChanged, this, &NavigatorPrivate::ScaleSldValueChanged);
    connect(m_form->m_pZoomSpn, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            &NavigatorPrivate::ScaleSpnValueChanged);
    connect(m_form->m_pZoomIn, &QToolButton::clicked, this, &NavigatorPrivate::ZoomInClicked);
    connect(m_form->m_pZoomOut, &QToolButton::clicked, this, &NavigatorPrivate::ZoomOutClicked);
    connect(m_picture, &NavigatorWidget::ViewRectPosChanged, this, &NavigatorPrivate::ViewRectPosChanged);
    connect(m_form->m_pGridTypeCmb, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &NavigatorPrivate::GridTypeChanged);
    connect(m_form->m_pColorChannelCmb, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &NavigatorPrivate::HistogramChannelChanged);
    // There is nothing to drag yet; DocumentViewChangedSlot enables the picture when a document
    // arrives.
    m_picture->setEnabled(false);
    m_picture->installEventFilter(this);
    m_camera->installEventFilter(this);
    // The widths are reserved once here; the filter on the labels repeats this whenever one of
    // their fonts changes.
    ReserveHistogramValueWidths();
    for (QLabel* label : {m_form->m_pRangeLbl, m_form->m_pPixelsLbl, m_form->m_pLevelLbl, m_form->m_pCountLbl})
        label->installEventFilter(this);
    m_toolWidget->resize(400, 300);
}

void NavigatorPrivate::ReserveHistogramValueWidths()
{
    // Levels go up to 255; counts up to the largest pixel count, ten digits.
    const QFontMetrics range = m_form->m_pRangeLbl->fontMetrics();
    // The separator is translated with the same context and text as in HistogramLevelRangeChanged.
    // If the two differed, the reserved width would no longer match the text shown, such as "128
    // to 255".
    NavigatorReserveWidth(m_form->m_pRangeLbl, NavigatorWidestNumber(range, 3)
                                                   + QCoreApplication::translate("NavigatorWidget", " to ")
                                                   + NavigatorWidestNumber(range, 3));
    NavigatorReserveWidth(m_form->m_pLevelLbl, NavigatorWidestNumber(m_form->m_pLevelLbl->fontMetrics(), 3));
    // The largest int, 2147483647, has ten digits.
    NavigatorReserveWidth(m_form->m_pPixelsLbl, NavigatorWidestNumber(m_form->m_pPixelsLbl->fontMetrics(), 10));
    NavigatorReserveWidth(m_form->m_pCountLbl, NavigatorWidestNumber(m_form->m_pCountLbl->fontMetrics(), 10));
}

// Watches the widgets for three things: the picture being shown or hidden, the loupe being shown,
// and a label changing its font. The event is then passed to the base class, so nothing is
// swallowed here.
bool NavigatorPrivate::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (m_picture && watched == m_picture && (type == QEvent::Show || type == QEvent::Hide) && !m_actions.isEmpty())
    {
        QAction* action = m_actions.first();
        // Without the blocker, setChecked would emit toggled and call ShowNavigator from inside
        // the very show or hide it is reporting.
        const QSignalBlocker blocker(action);
        action->setChecked(type == QEvent::Show);
    }
    else if (m_camera && watched == m_camera && type == QEvent::Show)
    {
        // The loupe gets a starting point here, as MouseMove does not update it while it is
        // hidden.
        SetCameraViewWidgetVisible(true);
    }
    else if (type == QEvent::FontChange && m_form && qobject_cast<QLabel*>(watched))
    {
        ReserveHistogramValueWidths();
    }
    return KLViewToolBase::eventFilter(watched, event);
}

// Showing the panel ----------------------------------------------------------

void NavigatorPrivate::ShowNavigator(bool on)
{
    if (m_toolWidget)
        m_toolWidget->setVisible(on);
}

// Applies the action's check state to the panel again when the main widget is set.
void NavigatorPrivate::SetMainWidget()
{
    if (m_toolWidget && !m_actions.isEmpty())
        m_toolWidget->setVisible(m_actions.first()->isChecked());
}

// Following the view ---------------------------------------------------------

QRectF NavigatorPrivate::VisibleRect() const
{
    // Without a view the result is an empty rectangle.
    IDocumentView* handle = GetDocumentView();
    return handle ? handle->MapToScene(handle->GetRect()) : QRectF();
}

// Releases the old view and document before taking up the new ones; otherwise a background
// document would go on moving the zoom box and rebuilding the displays. A null new view empties
// the three displays and ends there.
void NavigatorPrivate::DocumentViewChangedSlot(IDocumentView* oldDocumentView, IDocumentView* newDocumentView)
{
    if (VNDocumentView* oldView = oldDocumentView ? oldDocumentView->GetView() : nullptr)
    {
        // ViewScaleChanged is overloaded, so qOverload must name the same version here as in the
        // connect, or the connection would stay.
        disconnect(oldView, &VNDocumentView::ScaleChanged, this,
                   qOverload<double>(&NavigatorPrivate::ViewScaleChanged));
        disconnect(oldView, &VNDocumentView::SceneAreaChanged, this, &NavigatorPrivate::ViewRectChanged);
        if (KLDocumentInterface* oldDocument = oldDocumentView->GetDocument())
        {
            disconnect(oldDocument, &KLDocumentInterface::CompositionChanged, this,
                       &NavigatorPrivate::OnCompositionChanged);
            disconnect(oldDocument, &KLDocumentInterface::StyleStateChanged, this,
                       &NavigatorPrivate::OnStyleStateChanged);
        }
    }
    if (!newDocumentView)
    {
        if (m_histogram)
            m_histogram->SetDocument(nullptr);
        if (m_camera)
            m_camera->SetDocument(nullptr, 0);
        if (m_picture)
            m_picture->SetDocument(nullptr, nullptr);
        return;
    }
    VNDocumentView* view = newDocumentView->GetView();
    if (view)
    {
        // The unique connection keeps a repeated announcement of the same view from making each
        // slot run twice.
        connect(view, &VNDocumentView::ScaleChanged, this, qOverload<double>(&NavigatorPrivate::ViewScaleChanged),
                Qt::UniqueConnection);
        connect(view, &VNDocumentView::SceneAreaChanged, this, &NavigatorPrivate::ViewRectChanged,
                Qt::UniqueConnection);
    }
    KLDocumentInterface* document = newDocumentView->GetDocument();
    if (!document)
        return;
    connect(document, &KLDocumentInterface::CompositionChanged, this, &NavigatorPrivate::OnCompositionChanged,
            Qt::UniqueConnection);
    connect(document, &KLDocumentInterface::StyleStateChanged, this, &NavigatorPrivate::OnStyleStateChanged,
            Qt::UniqueConnection);
    if (m_picture)
    {
        m_picture->setEnabled(true);
        m_picture->SetViewRect(VisibleRect());
        KLDocumentModel* model = view ? view->GetModel() : nullptr;
        // The picture needs the view's colour transform along with the document, so without a
        // model it is emptied instead.
        if (model)
            m_picture->SetDocument(model->GetDocument(), view->GetColorTransform());
        else
            m_picture->SetDocument(nullptr, nullptr);
    }
    if (m_histogram)
        m_histogram->SetDocument(document);
    if (m_camera)
    {
        // The loupe takes its document from the tool's own GetView(), not from the view passed in.
        VNDocumentView* cached = GetView();
        KLDocumentModel* model = cached ? cached->GetModel() : nullptr;
        m_camera->SetDocument(model ? model->GetDocument() : nullptr, 0);
    }
    // The view's scale is a factor and the box shows percent: 0.5 becomes 50. If that changes the
    // box, ScaleSpnValueChanged runs as well.
    SetSpinValue(newDocumentView->GetScale() * 100);
}

// The common way into the zoom: a changed value emits valueChanged, and that signal does the
// scaling. Setting the value already shown does nothing, which is what ends the loops between box,
// slider and view.
void NavigatorPrivate::SetSpinValue(double value)
{
    if (m_form)
        m_form->m_pZoomSpn->setValue(value);
}

// Zooming --------------------------------------------------------------------

void NavigatorPrivate::ScaleSldValueChanged(int value)
{
    // The slider counts hundredths of a percent: 12550 stands for 125.5.
    SetSpinValue(value / 100.0);
}

// Scales the view to the given percentage and keeps its centre. Scale takes a factor relative to
// the present scale: going from 50 to 200 percent passes 2 / 0.5 = 4.
void NavigatorPrivate::ScaleSpnValueChanged(double percent)
{
    // Rounds to the nearest slider step: 66.67 gives 6667. The slider answers with 6667 / 100 =
    // 66.67, which the box already shows, so the exchange stops.
    if (m_form)
        m_form->m_pZoomSldr->setValue(int(std::floor(percent * 100 + 0.5)));
    VNDocumentView* view = GetView();
    IDocumentView* handle = GetDocumentView();
    if (!view || !handle)
        return;
    // The centre is taken before scaling, since the mapping from view to scene changes with the
    // scale. It is then moved to the middle of its pixel, the point centred on at the end.
    const QPoint centre = NavigatorViewCentre(handle);
    const QPointF sceneCentre = handle->MapToScene(centre);
    const QPointF pixelCentre = KLScenePixel::PixelCentre(KLScenePixel::ToPixel(sceneCentre));
    // The view keeps a scene point in place; the centring below decides.
    view->Scale((percent / 100) / view->GetScale(), sceneCentre);
    // Reads back the scale the view really has, so that the box does not show a value the view did
    // not take.
    SetSpinValue(view->GetScale() * 100);
    if (m_picture)
        m_picture->SetViewRect(VisibleRect());
    handle->CenterOn(pixelCentre);
}

// Looks for the nearest preset strictly beyond the current value: from 120 a step in gives 200 and
// a step out gives 100, and from 100 a step in gives 200, not 100 again. At 4000 a step in finds
// no preset and stays at 4000.
void NavigatorPrivate::StepZoom(bool in)
{
    if (!m_form)
        return;
    const double value = m_form->m_pZoomSpn->value();
    // Sorting a copy leaves m_presets as it is, and the search does not depend on the order of
    // that list.
    QList<double> presets = m_presets;
    double next = in ? kNavigatorMaxPercent : kNavigatorMinPercent;
    if (in)
    {
        std::sort(presets.begin(), presets.end());
        const auto found = std::find_if(presets.begin(), presets.end(), [value](double p) { return p > value; });
        if (found != presets.end())
            next = *found;
    }
    else
    {
        std::sort(presets.begin(), presets.end(), std::greater<double>());
        const auto found = std::find_if(presets.begin(), presets.end(), [value](double p) { return p < value; });
        if (found != presets.end())
            next = *found;
    }
    // This call does the zooming, through the box's valueChanged signal; the lines after it only
    // bring the box and the mark up to date.
    SetSpinValue(next);
    VNDocumentView* view = GetView();
    if (view && GetDocumentView())
    {
        SetSpinValue(view->GetScale() * 100);
        if (m_picture)
            m_picture->SetViewRect(VisibleRect());
    }
}

void NavigatorPrivate::ZoomInClicked()
{
    StepZoom(true);
}

void NavigatorPrivate::ZoomOutClicked()
{
    StepZoom(false);
}

// Follows zooming done outside the panel. When the box changes, its signal leads back into
// ScaleSpnValueChanged with the new percentage.
void NavigatorPrivate::ViewScaleChanged(double scale)
{
    if (GetView())
        SetSpinValue(scale * 100);
}

void NavigatorPrivate::ViewScaleChanged()
{
    if (VNDocumentView* view = GetView())
        SetSpinValue(view->GetScale() * 100);
}

void NavigatorPrivate::ViewRectChanged()
{
    if (GetDocumentView() && m_picture)
        m_picture->SetViewRect(VisibleRect());
}

// Scrolls the view after the mark was dragged. Only the top left corner of the mark is used; the
// size comes from the viewport, so rounding in the reduced picture cannot alter it.
void NavigatorPrivate::ViewRectPosChanged(QRectF rect)
{
    IDocumentView* handle = GetDocumentView();
    VNDocumentView* view = handle ? handle->GetView() : nullptr;
    if (!view)
        return;
    const QRectF shown = view->mapToScene(view->viewport()->rect()).boundingRect();
    // The rectangle is as large as the visible area, so bringing it fully into view puts its
    // corner at the view's corner. The zero margins matter: the defaults of ensureVisible would
    // scroll further.
    view->ensureVisible(QRectF(rect.topLeft(), shown.size()), 0, 0);
}

// Rebuilding the displays ----------------------------------------------------

void NavigatorPrivate::CompositionChanged()
{
    if (m_picture)
        m_picture->RebuildView();
    if (m_histogram)
        m_histogram->RebuildHistogramm();
    if (m_camera)
        m_camera->RebuildView();
}

// The changed area is ignored, as the displays are rebuilt whole. Changes reported while the
// document is still being modified are skipped, which spares a rebuild for each intermediate
// state.
void NavigatorPrivate::OnCompositionChanged(QRect)
{
    KLDocumentInterface* document = GetDocument();
    if (!document || document->IsInModification())
        return;
    CompositionChanged();
}

// Unlike OnCompositionChanged, this rebuilds at once, whether or not a modification is running.
void NavigatorPrivate::OnStyleStateChanged(bool)
{
    if (m_histogram)
        m_histogram->RebuildHistogramm();
    if (m_picture)
        m_picture->RebuildView();
    if (m_camera)
        m_camera->RebuildView();
}

// Loupe and histogram --------------------------------------------------------

void NavigatorPrivate::SetCameraViewWidgetVisible(bool on)
{
    IDocumentView* handle = GetDocumentView();
    if (!on || !handle || !m_camera)
        return;
    m_camera->SetLookPoint(KLScenePixel::ToPixel(handle->MapToScene(NavigatorViewCentre(handle))));
}

// The position is already in scene coordinates, so it goes to ToPixel without MapToScene.
void NavigatorPrivate::MouseMove(QPointF pos, Qt::MouseButtons)
{
    if (m_camera && m_camera->isVisible())
        m_camera->SetLookPoint(KLScenePixel::ToPixel(pos));
}

void NavigatorPrivate::GridTypeChanged(int index)
{
    // The range is checked before the cast, because a combo box reports -1 when it has no current
    // entry.
    if (m_camera && index >= 0 && index <= 3)
        m_camera->SetGridType(CameraView::GridType(index));
}

void NavigatorPrivate::HistogramChannelChanged(int index)
{
    // The box index is not a channel number and must go through NavigatorChannel.
    if (m_histogram && m_histogram->isVisible())
        m_histogram->SetChannel(NavigatorChannel(index));
}

void NavigatorPrivate::HistogramLevelRangeChanged(int minLevel, int maxLevel)
{
    if (m_form)
        m_form->m_pRangeLbl->setText(QString::number(minLevel) + QCoreApplication::translate("NavigatorWidget", " to ") + QString::number(maxLevel));
}

void NavigatorPrivate::HistogramCountChanged(int count)
{
    if (m_form)
        m_form->m_pPixelsLbl->setText(QString::number(count));
}

void NavigatorPrivate::HistogramStatsChanged(int level, int count)
{
    if (!m_form)
        return;
    m_form->m_pCountLbl->setText(QString::number(count));
    m_form->m_pLevelLbl->setText(QString::number(level));
}

// Empties the two labels where HistogramStatsChanged would show figures; their reserved minimum
// widths keep the layout still.
void NavigatorPrivate::HistogramStatsNoInfo()
{
    if (!m_form)
        return;
    m_form->m_pCountLbl->clear();
    m_form->m_pLevelLbl->clear();
}
