/*
 * Reads the colour under the cursor in the active document view, shows it with its position in the
 * toolbar, and sets the foreground or background colour while the left button is held. Mouse,
 * enter and style events go through SampleAtScenePoint to RequestColor, which averages the pixels
 * and starts a job; ColorComplete shows the result and ColorConvertFinished allows the next
 * request. One job runs at a time: m_ready guards it, and m_pending with m_pendingPoint keep the
 * newest point that came in meanwhile. A loupe in the tool widget follows the same point and
 * layer. ActivateSlot and DocumentViewChangedSlot set the document and its size, on which sampling
 * depends.
 */
#include "ColorPicker_p.h"

#include "CameraView.h"
#include "IDocumentView.h"
#include "KLColorInfoHelper.h"
#include "KLColorTransformBase.h"
#include "KLScenePixel.h"
#include "VNActivateAction.h"
#include "VNApplication.h"
#include "VNDocumentView.h"
#include "VNIconHelper.h"
#include "VNToolBarManager.h"
#include "VNToolWidgetManager.h"
#include "ui_ColorPickerToolBar.h"
#include "ui_ColorPickerToolWidget.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtGui/QGuiApplication>
#include <QtGui/QPixmap>
#include <QtWidgets/QAction>
#include <QtWidgets/QActionGroup>
#include <QtWidgets/QGraphicsSceneMouseEvent>
#include <QtWidgets/QMenu>

#include <memory>

namespace
{
const char* const kPickerActiveKey = "ColorPickerTool/Active";
// "All layers" in the "Sample:" box.
const int kPickerAllLayers = 1;
} // namespace

ColorPickerPrivate::ColorPickerPrivate(QObject* parent)
    : KLViewToolBase(parent, false)
    , m_watcher(new QFutureWatcher<ComputeResult>(this))
{
    connect(this, &KLViewToolBase::OnActivate, this, &ColorPickerPrivate::ActivateSlot);
    connect(this, &KLViewToolBase::OnDocumentViewChanged, this, &ColorPickerPrivate::DocumentViewChangedSlot);
    // Both watcher signals are connected before RequestColor sets a future, so no result goes
    // unseen. A result is reported before the end of its job, so the readout is filled before a
    // waiting point is taken up.
    connect(m_watcher, &QFutureWatcher<ComputeResult>::resultReadyAt, this, &ColorPickerPrivate::ColorComplete);
    connect(m_watcher, &QFutureWatcher<ComputeResult>::finished, this, &ColorPickerPrivate::ColorConvertFinished);
}

ColorPickerPrivate::~ColorPickerPrivate()
{
    // The job touches nothing of the tool, but its watcher must not outlive
    // the future it watches unfinished.
    m_watcher->disconnect(this);
    // With the signals cut first, a job that ends during this wait can no longer reach the widgets
    // deleted below.
    m_watcher->waitForFinished();
    // The menu takes its action group and actions with it, and the tool widget takes the loupe, so
    // none of these is deleted separately.
    delete m_sampleSizeMenu;
    delete m_toolWidget;
    delete m_toolBar;
}

// Settings and widgets -------------------------------------------------------

void ColorPickerPrivate::SaveSettings()
{
    if (VNActivateAction* action = GetActivateAction())
        VNApplication::SetUserValue(QLatin1String(kPickerActiveKey), action->IsChecked());
}

void ColorPickerPrivate::LoadSettings()
{
    // Without a stored value the tool starts unchecked.
    if (VNActivateAction* action = GetActivateAction())
        action->SetChecked(VNApplication::GetUserValue(QLatin1String(kPickerActiveKey), false).toBool());
}

QWidget* ColorPickerPrivate::GetToolWidget()
{
    return m_toolWidget;
}

QWidget* ColorPickerPrivate::GetToolBar()
{
    return m_toolBar;
}

OToolBoxButton* ColorPickerPrivate::GetToolButton()
{
    // No tool box button is offered; CreateToolButton builds the sample size menu for the right
    // mouse button instead.
    return nullptr;
}

int ColorPickerPrivate::GetToolButtonPosition()
{
    return -1;
}

QIcon ColorPickerPrivate::GetIcon()
{
    return VNIconHelper::DisabledIcon(QPixmap(QStringLiteral("theme:picker.png")));
}

QString ColorPickerPrivate::GetName()
{
    return tr("Color picker tool");
}

QCursor ColorPickerPrivate::GetToolCursor()
{
    // The hot spot lies 2 pixels from the left and 14 from the top of the picture; a new picture
    // needs its own values.
    return QCursor(QPixmap(QStringLiteral("theme:picker_cursor.png")), 2, 14);
}

void ColorPickerPrivate::CreateToolWidget()
{
    m_toolWidget = new QWidget;
    m_widget.reset(new Ui::ColorPickerToolWidget);
    m_widget->setupUi(m_toolWidget);
    m_camera = new CameraView(m_widget->m_pWorkAreaWidget);
    m_widget->m_pWorkAreaLayout->addWidget(m_camera);
    // Loupe and slider both get the scale 2 before they are connected below, so they start equal
    // and neither calls a slot yet.
    m_camera->SetScaleFactor(2);
    m_widget->m_pZoomSldr->setValue(2);
    for (QWidget* control : {static_cast<QWidget*>(m_widget->m_pZoomLbl), static_cast<QWidget*>(m_widget->m_pZoomSldr),
                             static_cast<QWidget*>(m_widget->m_pZoomSpn), static_cast<QWidget*>(m_widget->m_pGridTypeLbl),
                             static_cast<QWidget*>(m_widget->m_pGridTypeCmb),
                             static_cast<QWidget*>(m_widget->m_pOptionsLine),
                             static_cast<QWidget*>(m_widget->m_pCameraPreviewLine), m_widget->m_pWorkAreaWidget,
                             static_cast<QWidget*>(m_camera)})
        control->setVisible(true);
    connect(m_widget->m_pZoomSldr, &QSlider::valueChanged, this, &ColorPickerPrivate::SetScale);
    connect(m_camera, &CameraView::ScaleChanged, this, &ColorPickerPrivate::ScaleFactorChanged);
    connect(m_widget->m_pGridTypeCmb, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &ColorPickerPrivate::GridTypeChanged);
    m_toolWidget->setWindowTitle(tr("Color picker"));
    VNToolWidgetManager::Add(m_toolWidget, m_toolWidget->windowTitle());
}

void ColorPickerPrivate::CreateToolBar()
{
    m_toolBar = new QWidget;
    m_bar.reset(new Ui::ColorPickerToolBar);
    m_bar->setupUi(m_toolBar);
    m_toolBar->setWindowTitle(tr("Color picker toolbar"));
    connect(m_bar->m_pSampleModeCmb, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &ColorPickerPrivate::SampleModeChanged);
    // The separators stay hidden until ColorComplete has values to put between them.
    SetCaptionsVisible(false);
    VNToolBarManager::Add(m_toolBar, m_toolBar->windowTitle());
}

// Builds the menu of sample sizes and ties it to the toolbar's size box. CreateToolBar has to run
// first, because the box is connected here just when the toolbar exists; without it the menu has
// nothing to set.
void ColorPickerPrivate::CreateToolButton()
{
    m_sampleSizeMenu = new QMenu;
    auto* group = new QActionGroup(m_sampleSizeMenu);
    group->setExclusive(true);
    const QStringList texts{tr("Point sample"), tr("3x3 average"), tr("5x5 average"), tr("7x7 average")};
    // Texts, slots and the entries of the size box share one order: entry 2 is the 5x5 average in
    // the menu, calls Average5x5Trigger and selects index 2 in the box. A new size must be added
    // at the same place in each.
    void (ColorPickerPrivate::*const triggers[])(bool) = {
        &ColorPickerPrivate::PointSampleTrigger, &ColorPickerPrivate::Average3x3Trigger,
        &ColorPickerPrivate::Average5x5Trigger, &ColorPickerPrivate::Average7x7Trigger};
    for (int i = 0; i < texts.size(); ++i)
    {
        auto* action = new QAction(texts.at(i), group);
        action->setCheckable(true);
        // Checked before the connection is made, so the starting choice calls no slot.
        action->setChecked(i == 0);
        m_sampleSizeMenu->addAction(action);
        m_sampleSizeActions.append(action);
        connect(action, &QAction::toggled, this, triggers[i]);
    }
    if (m_toolBar)
        connect(m_bar->m_pSampleSizeCmb, qOverload<int>(&QComboBox::currentIndexChanged), this,
                &ColorPickerPrivate::SampleChanged);
}

// Readout --------------------------------------------------------------------

void ColorPickerPrivate::SetCaptionsVisible(bool visible)
{
    if (!m_toolBar)
        return;
    for (QWidget* caption : {m_bar->m_pDelimXYLbl0, m_bar->m_pDelimXYLbl1, m_bar->m_pDelimRGBLbl0,
                             m_bar->m_pDelimRGBLbl1, m_bar->m_pDelimRGBLbl2, m_bar->m_pDelimRGBLbl3})
        caption->setVisible(visible);
}

void ColorPickerPrivate::ClearReadout()
{
    if (!m_toolBar)
        return;
    for (QLabel* label : {m_bar->m_pXPosLbl, m_bar->m_pYPosLbl, m_bar->m_pRLbl, m_bar->m_pGLbl, m_bar->m_pBLbl,
                          m_bar->m_pOLbl})
        label->clear();
    // A new pixmap has undefined contents, so it is filled with full transparency before it is
    // shown.
    QPixmap swatch(m_bar->m_pColorLbl->size());
    swatch.fill(QColor(0, 0, 0, 0));
    m_bar->m_pColorLbl->setPixmap(swatch);
}

// Sampling -------------------------------------------------------------------

bool ColorPickerPrivate::OnDocument(const QPoint& pixel) const
{
    // The size is the one stored at activation or at the last change of view, not asked from the
    // document here.
    return KLScenePixel::IsOnDocument(pixel, QSize(m_documentWidth, m_documentHeight));
}

// Samples the pixel under a scene point, moves the loupe there and answers whether the point lies
// on the document. True does not mean that a colour was read: the request may be waiting or may
// have found no layer.
bool ColorPickerPrivate::SampleAtScenePoint(const QPointF& scenePoint)
{
    const QPoint pixel = KLScenePixel::ToPixel(scenePoint);
    if (OnDocument(pixel))
    {
        RequestColor(pixel);
        if (m_camera)
            m_camera->SetLookPoint(pixel);
        return true;
    }
    // The running job will still fill the readout. Keeping the outside point as the pending one
    // lets ColorConvertFinished clear the readout afterwards, and it also replaces an older point
    // that no longer matters.
    if (!m_ready)
    {
        m_pendingPoint = pixel;
        m_pending = true;
        return false;
    }
    ClearReadout();
    SetCaptionsVisible(false);
    return false;
}

// Answers 0 for all layers, the row of the first selected layer plus 1 for a single layer, and -1
// when there is no view or no selection. Row 0 is therefore layer 1, which keeps 0 free for the
// whole picture.
int ColorPickerPrivate::SourceLayer() const
{
    if (!m_toolBar || m_bar->m_pSampleModeCmb->currentIndex() == kPickerAllLayers)
        return 0;
    VNDocumentView* view = GetView();
    QItemSelectionModel* selection = view ? view->GetLayerSelection() : nullptr;
    const QModelIndexList indexes = selection ? selection->selection().indexes() : QModelIndexList();
    return indexes.isEmpty() ? -1 : indexes.first().row() + 1;
}

void ColorPickerPrivate::RequestColor(const QPoint& pixel)
{
    // A later point overwrites an earlier one: if the mouse passes A, B and C during one job, C
    // alone is sampled after it.
    if (!m_ready)
    {
        m_pendingPoint = pixel;
        m_pending = true;
        return;
    }
    VNDocumentView* view = GetView();
    if (!view || !m_document)
        return;
    // The view hands over the transform, which is deleted at the end of this call; when it gives
    // none, the colour is averaged without one.
    const std::unique_ptr<KLColorTransformBase> transform(view->GetColorTransform());
    const int layer = SourceLayer();
    if (layer < 0)
        return;
    // The box index serves as the radius: index 0 is the single pixel, index 2 reaches two pixels
    // to either side and gives 5x5.
    const int radius = m_toolBar ? m_bar->m_pSampleSizeCmb->currentIndex() : 0;
    const QColor colour = transform
                              ? KLColorInfoHelper::AverageColor(m_document, unsigned(layer), pixel, radius, *transform)
                              : KLColorInfoHelper::AverageColor(m_document, unsigned(layer), pixel, radius);
    // The document is read above, on the calling thread; the job gets copies of a colour and a
    // point, so it can outlast a change of document. The watcher reports through the event loop,
    // so m_ready is false before ColorConvertFinished can set it again.
    m_watcher->setFuture(QtConcurrent::run(&ColorPickerPrivate::ComputeColor, colour, pixel));
    m_ready = false;
}

ColorPickerPrivate::ComputeResult ColorPickerPrivate::ComputeColor(const QColor& color, const QPoint& point)
{
    // Brings the colour to plain RGB with 8 bits a channel. fromRgb makes it opaque, so the alpha
    // is put back afterwards.
    QColor opaque = QColor::fromRgb(color.rgb());
    opaque.setAlpha(color.alpha());
    return {opaque, point};
}

// Shows a finished sample and, with the left button down, takes it as the foreground or background
// colour. Without a toolbar the result is dropped, the picking included.
void ColorPickerPrivate::ColorComplete(int index)
{
    const ComputeResult result = m_watcher->future().resultAt(index);
    if (!m_toolBar)
        return;
    m_bar->m_pXPosLbl->setText(QStringLiteral("%1").arg(result.point.x()));
    m_bar->m_pYPosLbl->setText(QStringLiteral("%1").arg(result.point.y()));
    const int alpha = result.color.alpha();
    const QColor opaque = QColor::fromRgb(result.color.rgb());
    if (alpha != 0)
    {
        m_bar->m_pRLbl->setText(QStringLiteral("%1").arg(result.color.red()));
        m_bar->m_pGLbl->setText(QStringLiteral("%1").arg(result.color.green()));
        m_bar->m_pBLbl->setText(QStringLiteral("%1").arg(result.color.blue()));
        // Whole-number division rounds down: alpha 128 gives 12800 / 255 = 50%, 254 gives 99%, and
        // 1 gives 0% although the pixel is not fully transparent.
        m_bar->m_pOLbl->setText(QStringLiteral("%1%").arg(alpha * 100 / 255));
        QPixmap swatch(m_bar->m_pColorLbl->size());
        swatch.fill(opaque);
        m_bar->m_pColorLbl->setPixmap(swatch);
    }
    else
    {
        // A fully transparent pixel has no meaningful colour, so its values stay blank while the
        // position remains shown.
        for (QLabel* label : {m_bar->m_pRLbl, m_bar->m_pGLbl, m_bar->m_pBLbl, m_bar->m_pOLbl})
            label->clear();
        m_bar->m_pColorLbl->setPixmap(QPixmap());
    }
    SetCaptionsVisible(true);
    // Button and keys are read when the result arrives, so dragging with the button held keeps
    // setting the colour. Any further button, or a modifier other than Alt alone, sets nothing.
    if (QGuiApplication::mouseButtons() != Qt::LeftButton || alpha == 0)
        return;
    const Qt::KeyboardModifiers modifiers = QGuiApplication::keyboardModifiers();
    if (modifiers == Qt::NoModifier)
        VNApplication::SetForeground(opaque);
    else if (modifiers == Qt::AltModifier)
        VNApplication::SetBackground(opaque);
}

void ColorPickerPrivate::ColorConvertFinished()
{
    m_watcher->waitForFinished();
    // Both flags must change before RequestColor is called: with m_ready still false it would just
    // store the point again, and m_pending left set would repeat the sample after the next job.
    m_ready = true;
    if (m_pending)
    {
        m_pending = false;
        // Checked again because SampleAtScenePoint also stores points outside the document, and
        // the size may have changed while the job ran.
        if (OnDocument(m_pendingPoint))
        {
            RequestColor(m_pendingPoint);
        }
        else
        {
            ClearReadout();
            SetCaptionsVisible(false);
        }
    }
}

// Events ---------------------------------------------------------------------

void ColorPickerPrivate::EnterEvent(QEvent*)
{
    IDocumentView* handle = GetDocumentView();
    if (!handle || !handle->GetView())
        return;
    // An enter event is handled without its own position, so the cursor's is taken from the screen
    // through the view into the scene.
    SampleAtScenePoint(handle->MapToScene(handle->MapFromGlobal(QCursor::pos())));
}

void ColorPickerPrivate::LeaveEvent(QEvent*)
{
    ClearReadout();
    SetCaptionsVisible(false);
}

void ColorPickerPrivate::MouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (event)
        SampleAtScenePoint(event->scenePos());
}

void ColorPickerPrivate::MousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (!event)
        return;
    const Qt::MouseButtons buttons = event->buttons();
    // Compares the whole set of buttons: left alone samples, right alone opens the menu, and
    // combinations do nothing.
    if (buttons == Qt::LeftButton)
    {
        SampleAtScenePoint(event->scenePos());
        return;
    }
    IDocumentView* handle = GetDocumentView();
    if (buttons == Qt::RightButton && m_sampleSizeMenu && handle && handle->GetView())
        m_sampleSizeMenu->popup(handle->MapToGlobal(handle->MapFromScene(event->scenePos())));
}

// Loupe and sample size ------------------------------------------------------

void ColorPickerPrivate::ApplyLoupeSource()
{
    if (!m_camera)
        return;
    // Follows the same choice as SourceLayer, so that loupe and readout show one source; with no
    // layer to show the loupe is emptied.
    if (!m_toolBar || m_bar->m_pSampleModeCmb->currentIndex() == kPickerAllLayers)
    {
        m_camera->SetDocument(m_document, 0);
        return;
    }
    const int layer = GetView() ? SourceLayer() : -1;
    if (layer < 0)
        m_camera->SetDocument(nullptr, 0);
    else
        m_camera->SetDocument(m_document, unsigned(layer));
}

void ColorPickerPrivate::SelectSampleSize(int index)
{
    if (!m_toolBar)
        return;
    // Keeps the box from reporting this change back to SampleChanged, which would check the menu
    // action that has just been chosen.
    const QSignalBlocker blocker(m_bar->m_pSampleSizeCmb);
    m_bar->m_pSampleSizeCmb->setCurrentIndex(index);
}

void ColorPickerPrivate::PointSampleTrigger(bool on)
{
    // The group is exclusive, so a new choice also sends toggled(false) for the old action; that
    // one must not touch the box.
    if (on)
        SelectSampleSize(0);
}

void ColorPickerPrivate::Average3x3Trigger(bool on)
{
    if (on)
        SelectSampleSize(1);
}

void ColorPickerPrivate::Average5x5Trigger(bool on)
{
    if (on)
        SelectSampleSize(2);
}

void ColorPickerPrivate::Average7x7Trigger(bool on)
{
    if (on)
        SelectSampleSize(3);
}

void ColorPickerPrivate::SampleChanged(int index)
{
    // Checking the action unchecks the previous one and leads back to SelectSampleSize with the
    // index the box already has, where the exchange ends.
    if (index >= 0 && index < m_sampleSizeActions.size())
        m_sampleSizeActions.at(index)->setChecked(true);
}

void ColorPickerPrivate::SampleModeChanged(int)
{
    ApplyLoupeSource();
}

void ColorPickerPrivate::SetScale(int scale)
{
    if (m_camera)
        m_camera->SetScaleFactor(scale);
}

void ColorPickerPrivate::ScaleFactorChanged(qreal scale)
{
    // The fraction is dropped, so 2.5 shows as 2. Setting a value the slider already has emits
    // nothing, which stops slider and loupe from calling each other endlessly.
    if (m_toolWidget)
        m_widget->m_pZoomSldr->setValue(int(scale));
}

void ColorPickerPrivate::GridTypeChanged(int index)
{
    // An index outside 0 to 3, such as the -1 of a box without a selection, falls back to grid
    // type 0.
    if (m_camera)
        m_camera->SetGridType(CameraView::GridType(index >= 0 && index <= 3 ? index : 0));
}

void ColorPickerPrivate::SelectionLayerChanged(const QItemSelection& selected, const QItemSelection&)
{
    // Just the loupe needs this signal; the readout asks SourceLayer anew with its next sample.
    if (!IsActivated() || !m_camera || !m_toolBar || m_bar->m_pSampleModeCmb->currentIndex() == kPickerAllLayers)
        return;
    const QModelIndexList indexes = selected.indexes();
    if (indexes.isEmpty())
        m_camera->SetDocument(nullptr, 0);
    else
        m_camera->SetDocument(m_document, unsigned(indexes.first().row() + 1));
}

// A style change can alter the colour under a resting mouse, so the pixel there is sampled again
// if the cursor is over the view.
void ColorPickerPrivate::OnStyleStateChanged(bool)
{
    VNDocumentView* view = GetView();
    if (!view)
        return;
    const QPoint local = view->mapFromGlobal(QCursor::pos());
    if (view->rect().contains(local))
        SampleAtScenePoint(view->mapToScene(local));
}

// Following the view ---------------------------------------------------------

void ColorPickerPrivate::ConnectViewSignals(IDocumentView* handle)
{
    KLDocumentInterface* document = handle ? handle->GetDocument() : nullptr;
    if (!document)
        return;
    // The view is used without a check, so a handle that has a document must have a view as well.
    // Unique connections keep a slot from running twice when activation and a change of view both
    // connect the same view.
    if (QItemSelectionModel* selection = handle->GetView()->GetLayerSelection())
        connect(selection, &QItemSelectionModel::selectionChanged, this, &ColorPickerPrivate::SelectionLayerChanged,
                Qt::UniqueConnection);
    connect(document, &KLDocumentInterface::StyleStateChanged, this, &ColorPickerPrivate::OnStyleStateChanged,
            Qt::UniqueConnection);
}

void ColorPickerPrivate::DisconnectViewSignals(IDocumentView* handle)
{
    KLDocumentInterface* document = handle ? handle->GetDocument() : nullptr;
    if (!document)
        return;
    if (QItemSelectionModel* selection = handle->GetView()->GetLayerSelection())
        disconnect(selection, &QItemSelectionModel::selectionChanged, this,
                   &ColorPickerPrivate::SelectionLayerChanged);
    disconnect(document, &KLDocumentInterface::StyleStateChanged, this, &ColorPickerPrivate::OnStyleStateChanged);
}

void ColorPickerPrivate::ActivateSlot(bool on)
{
    if (on)
    {
        ConnectViewSignals(GetDocumentView());
        // Set before ApplyLoupeSource, which passes m_document on to the loupe.
        m_document = GetDocument();
        ApplyLoupeSource();
    }
    else
    {
        DisconnectViewSignals(GetDocumentView());
        // The loupe lets go of the document before the tool forgets it.
        if (m_camera)
            m_camera->SetDocument(nullptr, 0);
        m_document = nullptr;
    }
    const QSize size = GetDocumentSize();
    m_documentWidth = size.width();
    m_documentHeight = size.height();
}

void ColorPickerPrivate::DocumentViewChangedSlot(IDocumentView* oldDocumentView, IDocumentView* newDocumentView)
{
    // The size is refreshed even while the tool is inactive; the rest is left to ActivateSlot in
    // that case.
    const QSize size = GetDocumentSize();
    m_documentWidth = size.width();
    m_documentHeight = size.height();
    if (!IsActivated() || !m_camera)
        return;
    // The old view is disconnected first, so its layer selection can no longer steer the loupe
    // once m_document is the new document.
    DisconnectViewSignals(oldDocumentView);
    m_document = GetDocument();
    ApplyLoupeSource();
    ConnectViewSignals(newDocumentView);
}
