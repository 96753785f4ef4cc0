/*
 * Runs the strokes of the brush-driven tools and looks after their brushes, presets, cursor and
 * undo steps. strokeState is 0 when idle, 1 while the mouse draws and 2 once the stroke has ended
 * and the painter is still working; StrokePath goes straight from 0 to 2. The painter's
 * PaintFinished leads to OnPaintComplete, which commits or drops the result and returns to 0.
 * Document, view and layer are noted when a stroke begins and used until it ends. Subclasses
 * supply the painting through PrepareStroke and CreateTraceProcessor, and must call ReleasePainter
 * in their destructor.
 */
#include "VNBrushToolGeneral.h"

#include "CommandHandOver.h"
#include "IBrush.h"
#include "IBrushFactory.h"
#include "IPixmapBrush.h"
#include "KLConvertImage.h"
#include "KLBrushSettings.h"
#include "KLDocumentInterface.h"
#include "KLDocumentLockers.h"
#include "KLDocumentModel.h"
#include "KLLog.h"
#include "KLMdiArea.h"
#include "KLMessageBox.h"
#include "KLSelectionMaskHelper.h"
#include "KLShortcut.h"
#include "KeloAppKeyHook.h"
#include "KeloUndoStack.h"
#include "LayerMaskPaintCommand.h"
#include "LayerMaskPaintCommandData.h"
#include "LayerPaintCommand.h"
#include "LayerPaintCommandData.h"
#include "LayersWidget.h"
#include "OToolBoxButton.h"
#include "SelectBrushWidget.h"
#include "VNApplication.h"
#include "VNBrushPainter.h"
#include "VNBrushPanel.h"
#include "VNBrushPresetFile.h"
#include "VNBrushPresetManager.h"
#include "VNBrushToolbarWidget.h"
#include "VNBrushTraceProcessor.h"
#include "VNDocumentView.h"
#include "VNIconHelper.h"
#include "VNPixelRatioRound.h"
#include "VNToolBarManager.h"
#include "VNToolWidgetManager.h"
#include "private/VNBrushImport.h"
#include "private/VNBrushOutlineCursor.h"
#include "private/VNStrokeCommit.h"

#include <QtConcurrent/QtConcurrent>
#include <QtCore/QFutureWatcher>
#include <QtCore/QItemSelectionModel>
#include <QtCore/QMimeData>
#include <QtCore/QTimer>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QScrollBar>

#include <cmath>
#include <exception>

namespace
{
const char* const BrushToolLogPath = "src\\VNBrushToolGeneral";
} // namespace

VNBrushToolGeneral::VNBrushToolGeneral(const QString& uid, const QString& name, const QString& iconPath,
                                       const QString& caption, const QString& presetFileName)
    : VNUserInteractionTool(uid, name, 1)
    , caption(caption)
    , iconPath(iconPath)
    , presetFileName(presetFileName)
    , targetCursor(VNBrushOutlineCursor::MakeTargetCursor())
    , smallCursor(VNBrushOutlineCursor::MakeSmallCursor())
{
    // The pointer is taken out of its unique_ptr, so from here on the destructor's delete is what
    // frees the store.
    presetManager = VNBrushPresetFile::Load(VNApplication::GetUserDataFolder(), VNApplication::GetResourcePath(),
                                            presetFileName)
                        .release();
    cursorWatcher = new QFutureWatcher<QCursor>(this);
    connect(cursorWatcher, &QFutureWatcher<QCursor>::resultReadyAt, this, &VNBrushToolGeneral::OnCursorReady);
    connect(cursorWatcher, &QFutureWatcher<QCursor>::finished, this, &VNBrushToolGeneral::OnCursorFinished);
    if (QScreen* screen = QGuiApplication::primaryScreen())
    {
        const QSize available = screen->availableGeometry().size();
        // Twice the usable screen in each direction: 1920 x 1040 allows an outline of 3840 x 2080.
        maxCursorSize = QSize(int(std::lround(available.width() * 2.0)), int(std::lround(available.height() * 2.0)));
    }
    CreatePainter(nullptr);
}

VNBrushToolGeneral::~VNBrushToolGeneral()
{
    // A subclass has released its painter already; the base's own goes here.
    if (painter)
    {
        painter->WaitForFinished();
        delete painter;
        painter = nullptr;
    }
    delete airbrushTimer;
    delete toolbar;
    delete presetManager;
    // Cleared before the wait, so that a finished signal arriving late does not start another
    // cursor job. The wait itself is needed because MakeCursor runs on this object in a pool
    // thread and reads its cursors.
    cursorOutdated = false;
    cursorWatcher->waitForFinished();
    delete cursorWatcher;
    delete brushPopup;
    delete brushPanel;
    ReleaseBrushShortcuts();
    // The widgets that showed the working brushes are gone.
    if (IBrushFactory* factory = VNApplication::GetBrushFactory())
        for (IBrush* brush : brushes)
            factory->ReleaseBrush(brush);
}

void VNBrushToolGeneral::CreatePainter(QObject* parent)
{
    // The signals are connected here because they belong to one painter object. OnErrorPaint
    // replaces the painter, and without these connections the new one's strokes would never be
    // completed.
    painter = new VNBrushPainter(parent);
    connect(painter, &VNBrushPainter::PaintFinished, this, &VNBrushToolGeneral::OnPaintComplete);
    connect(painter, &VNBrushPainter::ErrorPaint, this, &VNBrushToolGeneral::OnErrorPaint);
}

// Does what the constructor cannot: GetShortcut, CreateToolbar, CreateBrushPanel and
// CreateTraceProcessor are virtual, and a call from the base constructor would reach the empty
// versions here instead of the subclass's. Toolbar, popup and painter are relied on afterwards, so
// this has to run before the tool is used.
void VNBrushToolGeneral::Initialize()
{
    VNUserInteractionTool::Initialize();
    toolAction = new QAction(caption, this);
    toolAction->setIcon(VNIconHelper::DisabledIcon(QPixmap(iconPath)));
    toolAction->setCheckable(true);
    if (OToolBoxButton* button = GetToolButton())
    {
        button->setDefaultAction(toolAction);
        button->setChecked(false);
        if (!GetShortcut().isEmpty())
            button->SetShortcut(GetShortcut());
    }
    brushPopup = new SelectBrushWidget(nullptr);
    toolbar = CreateToolbar();
    brushPanel = CreateBrushPanel();
    if (toolbar)
    {
        VNToolBarManager::Add(toolbar, tr("%1 toolbar").arg(caption));
        KLBrushSettings* s = toolbar->GetBrushes();
        SelectBrushWidget* p = brushPopup;
        connect(s, &KLBrushSettings::CurrentBrushChanged, this, &VNBrushToolGeneral::OnCurrentBrushChanged);
        connect(s, &KLBrushSettings::BrushParameterChanged, this, &VNBrushToolGeneral::OnCurrentBrushChanged);
        // The tool bar's settings and the popup are wired in both directions, so a brush picked or
        // altered in one shows in the other. The brush panel below is tied in the same way for
        // spacing and opacity.
        connect(s, &KLBrushSettings::CurrentBrushChanged, p, &SelectBrushWidget::SetCurrentBrush);
        connect(p, &SelectBrushWidget::BrushChanged, s, &KLBrushSettings::SetCurrentBrush);
        connect(p, &SelectBrushWidget::BrushChangeParams, s, &KLBrushSettings::BrushParamsChanged);
        connect(s, &KLBrushSettings::BrushParameterChanged, p, &SelectBrushWidget::UpdateCurrentBrush);
        connect(p, &SelectBrushWidget::BrushChangeParams, this, &VNBrushToolGeneral::OnCurrentBrushChanged);
        if (auto* panel = qobject_cast<VNBrushPanel*>(brushPanel))
        {
            panel->setWindowTitle(caption);
            connect(s, &KLBrushSettings::CurrentBrushChanged, panel, &VNBrushPanel::SetBrush);
            connect(s, &KLBrushSettings::BrushParameterChanged, panel, &VNBrushPanel::SetBrush);
            connect(s, &KLBrushSettings::SpacingChanged, panel, &VNBrushPanel::SetSpacing);
            connect(panel, &VNBrushPanel::SpacingChanged, s, &KLBrushSettings::SetSpacing);
            connect(toolbar, &VNBrushToolbarWidget::OpacityChanged, panel, &VNBrushPanel::SetOpacity);
            connect(panel, &VNBrushPanel::OpacityChanged, toolbar, &VNBrushToolbarWidget::SetOpacity);
            VNToolWidgetManager::Add(panel, panel->windowTitle());
        }
        connect(s, &KLBrushSettings::NewBrush, this, &VNBrushToolGeneral::OnNewBrush);
        connect(s, &KLBrushSettings::SavePreset, this, &VNBrushToolGeneral::OnSavePreset);
        connect(s, &KLBrushSettings::ImportFromFile, this, &VNBrushToolGeneral::OnImportBrushFromFile);
        connect(s, &KLBrushSettings::ImportFromClipboard, this, &VNBrushToolGeneral::OnImportBrushFromClipboard);
        connect(s, &KLBrushSettings::ImportFromDocument, this, &VNBrushToolGeneral::OnImportBrushFromDocument);
        connect(s, &KLBrushSettings::DeletePreset, this, &VNBrushToolGeneral::OnDeleteBrush);
        s->EnableImportFromClipboard(false);
    }
    // Comes after the connections, so that the popup, the panel and the cursor are already
    // listening when the first brush is made current.
    FillBrushList();
    if (VNBrushTraceProcessor* processor = CreateTraceProcessor())
        painter->SetTraceProcessor(processor);
}

void VNBrushToolGeneral::FillBrushList()
{
    IBrushFactory* factory = VNApplication::GetBrushFactory();
    if (!factory || !presetManager)
        return;
    KLBrushSettings* s = toolbar ? toolbar->GetBrushes() : nullptr;
    if (s)
        s->Clear();
    brushPopup->Clear();
    // brushes and presetIds run in parallel: position k in one belongs to position k in the other,
    // and OnDeleteBrush relies on it. A failed brush is therefore left out of both lists.
    const auto add = [&](IBrush* brush, const QUuid& id) {
        if (!brush)
            return;
        brushes << brush;
        presetIds << id;
        if (s)
            s->AddBrush(brush);
        brushPopup->AddBrush(brush);
    };
    const std::vector<QUuid> ids = presetManager->GetPresetIds();
    if (ids.empty())
    {
        // An empty store is filled with one brush of each type the factory knows. The created
        // brush becomes the working one and the store keeps its own copy.
        for (const QString& kind : factory->GetBrushTypes())
        {
            IBrush* brush = factory->CreateBrush(kind);
            if (!brush)
                continue;
            const QUuid id = presetManager->AddPreset(brush);
            add(brush, id);
        }
    }
    else
    {
        // The widgets get clones, so changes the user makes to a brush do not reach the stored
        // preset.
        for (const QUuid& id : ids)
            if (IBrush* preset = presetManager->GetPreset(id))
                add(factory->CloneBrush(preset), id);
    }
    if (s)
    {
        s->EnableSave(false);
        if (!brushes.isEmpty())
            s->SetCurrentBrush(brushes.first());
    }
}

bool VNBrushToolGeneral::CanActivate()
{
    return strokeState == 0;
}

KLDocumentInterface* VNBrushToolGeneral::CurrentDocument() const
{
    VNDocumentView* view = GetView();
    KLDocumentModel* model = view ? view->GetModel() : nullptr;
    return model ? model->GetDocument() : nullptr;
}

KLDocumentInterface* VNBrushToolGeneral::StrokeDocument() const
{
    // While a stroke runs, the answer is the document it began on, even if another view has become
    // current since. Otherwise the commit and its undo step could land in the wrong document.
    return strokeState != 0 ? stroke.document.data() : CurrentDocument();
}

VNDocumentView* VNBrushToolGeneral::StrokeView() const
{
    return strokeState != 0 ? stroke.view.data() : GetView();
}

bool VNBrushToolGeneral::MaskSelectedAt(VNDocumentView* view, int layerIndex) const
{
    KLDocumentModel* model = view ? view->GetModel() : nullptr;
    // Layers are numbered from 1 here, with 0 for the composite, while the model counts from 0:
    // layer 3 is asked for as 2. The composite is ruled out before the subtraction.
    return model && layerIndex > 0 && model->GetMaskSelected(uint(layerIndex - 1));
}

bool VNBrushToolGeneral::IsMaskSelected() const
{
    return MaskSelectedAt(GetView(), GetSelectedLayerIndex());
}

bool VNBrushToolGeneral::CanPaint()
{
    const int i = GetSelectedLayerIndex();
    VNDocumentView* view = GetView();
    KLDocumentModel* model = view ? view->GetModel() : nullptr;
    KLDocumentInterface* document = model ? model->GetDocument() : nullptr;
    if (i == -1 || !document)
        return false;
    const uint flags = model->GetLockFlags(uint(i - 1));
    // Either of these two bits forbids painting, on the layer as well as on its mask: flags of 6
    // refuse, flags of 5 pass this test.
    if (flags & 8 || flags & 2)
        return false;
    // A layer of another type can still be painted on when its mask is selected, as the stroke
    // then goes to the mask.
    return document->GetLayerType(uint(i)) == KLDocumentInterface::RasterLayer || MaskSelectedAt(view, i);
}

void VNBrushToolGeneral::UpdateCursor(const QPointF&)
{
    // CanPaint is asked again each time, so the forbidden sign comes and goes with locks and
    // selection without a new outline having to be made.
    if (VNDocumentView* view = GetView())
        view->SetOverrideCursor(CanPaint() ? brushCursor : QCursor(Qt::ForbiddenCursor));
}

void VNBrushToolGeneral::OnActivationChanged(bool activated)
{
    if (!activated)
        return;
    VNToolWidgetManager::Activate(brushPanel);
    VNToolBarManager::Activate(toolbar);
}

void VNBrushToolGeneral::BeginStroke(KLDocumentInterface* document, int layerIndex, bool toMask)
{
    // Starts from a blank record so that nothing of the last stroke, such as its abandoned mark,
    // carries over. The document must not be null, and the caller sets strokeState afterwards.
    stroke = Stroke();
    stroke.document = document;
    stroke.view = GetView();
    stroke.layer = layerIndex;
    stroke.toMask = toMask;
    // A document that closes under a stroke gets nothing committed.
    stroke.closing = connect(document, &KLDocumentInterface::AboutToClose, this, [this](KLDocumentInterface* d) {
        if (strokeState != 0 && stroke.document == d)
            FinishRunningStroke(false);
    });
    if (LayersWidget* layers = LayersWidget::GetInstance())
        layers->OnBlockStylization(true);
    // Balanced by EndModification in OnPaintComplete, on the committing path and on the abandoning
    // one.
    document->BeginModification();
    IBrush* brush = toolbar ? toolbar->GetBrushes()->GetCurrentBrush() : brushPopup->CurrentBrush();
    painter->SetBrush(brush);
    painter->Begin();
}

void VNBrushToolGeneral::MousePress(const QPointF& scenePos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    // Both tests on the buttons are needed: the left button must be the one just pressed, and no
    // other may be held with it.
    if (strokeState != 0 || button != Qt::LeftButton || buttons != Qt::LeftButton || !painter || !CanPaint())
        return;
    KLDocumentInterface* document = CurrentDocument();
    const int i = GetSelectedLayerIndex();
    const bool toMask = i != -1 && MaskSelectedAt(GetView(), i);
    if (toMask)
        document->EmitAboutRequesAdditionalMask(uint(i));
    else
        document->EmitAboutRequesAdditionalLayer(uint(i));
    // The painter and PrepareStroke work in the mapped coordinates, so the scene position is
    // converted once, and q is used from here on.
    const QPointF q = VNPixelRatioRound::MapFromCanvas(scenePos);
    if (!PrepareStroke(q))
        return;
    // A stroke paints only a document it holds. One that another operation
    // holds (a layer being added as its dialog closes) may have its layers
    // change under the stroke, which addresses its layer by index: its dabs
    // would stay on the picture with no step to take them back.
    if (!document->Lock())
        return;
    BeginStroke(document, i, toMask);
    // Has to follow BeginStroke, which resets the whole record. OnPaintComplete gives the lock
    // back only if this is set.
    stroke.locked = true;
    painter->MoveTo(q);
    // A tiny segment right after the MoveTo, so that a press without any movement still gives the
    // painter a line to stroke.
    painter->LineTo(q + QPointF(0.01, 0.01));
    IBrush* brush = toolbar ? toolbar->GetBrushes()->GetCurrentBrush() : brushPopup->CurrentBrush();
    if (brush && brush->GetUseAirbrush() && brush->GetAirbrushIntensity() != 1.0)
    {
        airbrushTimer = new QTimer;
        connect(airbrushTimer, &QTimer::timeout, this, &VNBrushToolGeneral::OnAirbrush);
        lastPoint = q;
        // Every 100 ms without movement OnAirbrush adds another tiny segment at lastPoint, so
        // paint builds up while the pointer rests.
        airbrushTimer->start(100);
    }
    strokeState = 1;
    // Off for as long as the stroke lasts; OnPaintComplete turns the shortcuts on again.
    if (KeloAppKeyHook* hook = KeloAppKeyHook::instance())
        hook->DisableAllRegisteredShortcuts();
}

void VNBrushToolGeneral::MouseMove(const QPointF& scenePos, const QPointF&, Qt::MouseButtons)
{
    if (strokeState != 1)
        return;
    const QPointF q = VNPixelRatioRound::MapFromCanvas(scenePos);
    painter->LineTo(q);
    if (airbrushTimer)
    {
        lastPoint = q;
        // Starting a running QTimer resets its interval, so the airbrush does not fire until the
        // pointer has rested for a full 100 ms. With a move every 20 ms it stays silent.
        airbrushTimer->start(100);
    }
}

void VNBrushToolGeneral::OnAirbrush()
{
    if (strokeState != 1 || !painter)
        return;
    // MoveTo begins a new piece at the resting point, and the short line that follows gives it
    // some length, just as for the first press.
    painter->MoveTo(lastPoint);
    painter->LineTo(lastPoint + QPointF(0.01, 0.01));
}

void VNBrushToolGeneral::StopAirbrush()
{
    // Deleting a null pointer does nothing, so the stroke's endings can call this whether or not
    // an airbrush was running.
    delete airbrushTimer;
    airbrushTimer = nullptr;
}

void VNBrushToolGeneral::MouseRelease(const QPointF& scenePos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    // The brush popup opens just between strokes and when no other button is still held.
    if (strokeState == 0 && buttons == Qt::NoButton && button == Qt::RightButton)
    {
        if (VNDocumentView* view = GetView())
            brushPopup->Popup(view->viewport()->mapToGlobal(view->mapFromScene(scenePos)));
        return;
    }
    if (strokeState != 1 || button != Qt::LeftButton)
        return;
    StopAirbrush();
    painter->LineTo(VNPixelRatioRound::MapFromCanvas(scenePos));
    painter->End();
    // The painter may still have dabs to lay, so nothing is committed yet. State 2 keeps further
    // presses and moves out until PaintFinished arrives, and OnPaintComplete takes the wait cursor
    // off again.
    strokeState = 2;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

void VNBrushToolGeneral::MouseDoubleClick(const QPointF&, Qt::MouseButton, Qt::MouseButtons)
{
}

void VNBrushToolGeneral::StrokePath(const QPainterPath& path)
{
    if (strokeState != 0 || !painter || !CanPaint())
        return;
    KLDocumentInterface* document = CurrentDocument();
    const int i = GetSelectedLayerIndex();
    // The path's start is passed on unconverted, so the path must already be in the painter's
    // coordinates, unlike the scene positions the mouse handlers get.
    if (!PrepareStroke(path.pointAtPercent(0)))
        return;
    // No lock is taken for a stroked path. stroke.locked stays false, and OnPaintComplete then
    // leaves the document's lock alone.
    BeginStroke(document, i, MaskSelectedAt(GetView(), i));
    painter->Path(path);
    painter->End();
    strokeState = 2;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

void VNBrushToolGeneral::FinishRunningStroke(bool commit)
{
    if (strokeState == 0 || !painter)
        return;
    StopAirbrush();
    // Set before the wait, because OnPaintComplete runs inside it and reads this mark to choose
    // between committing and removing the result.
    stroke.abandoned = !commit;
    // In state 2 the painter has been ended and the wait cursor set already. Setting it a second
    // time would leave one on the stack, as OnPaintComplete restores a single one.
    if (strokeState == 1)
    {
        painter->End();
        strokeState = 2;
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    // Delivers PaintFinished, and so OnPaintComplete, before it returns.
    painter->WaitForFinished();
}

void VNBrushToolGeneral::OnPaintComplete()
{
    // Ignores a completion when no stroke is running, which would otherwise pop somebody else's
    // override cursor.
    if (strokeState == 0)
        return;
    QGuiApplication::restoreOverrideCursor();
    KLDocumentInterface* document = stroke.document;
    if (document && !stroke.abandoned)
    {
        // The dabs are already in the document when the command is pushed, hence false: the first
        // redo does not have to apply them again.
        CommitStroke(stroke.toMask, stroke.layer, false);
        document->EndModification();
        if (stroke.view && stroke.view->GetModel())
            stroke.view->GetModel()->UpdateDocumentPreview();
    }
    else if (document)
    {
        // An abandoned stroke loses its tool layer and leaves no undo step. The modification still
        // has to be ended.
        VNStrokeCommit::RemoveToolLayer(document, stroke.toMask, stroke.layer);
        document->EndModification();
    }
    // The record is copied and cleared before the calls below, so that whatever they set off finds
    // the tool idle. The lock is given back from the copy, after the commit and the subclass's
    // clean-up, so the document is held until then.
    const Stroke ended = stroke;
    disconnect(stroke.closing);
    stroke = Stroke();
    strokeState = 0;
    OnStrokeFinished();
    if (ended.document && ended.locked)
        ended.document->Unlock();
    if (LayersWidget* layers = LayersWidget::GetInstance())
        layers->OnBlockStylization(false);
    if (KeloAppKeyHook* hook = KeloAppKeyHook::instance())
        hook->EnableAllRegisteredShortcuts();
}

void VNBrushToolGeneral::ShowPaintingError(const QString& reason)
{
    const QWidgetList tops = QApplication::topLevelWidgets();
    KLMessageBox::Critical(tops.isEmpty() ? nullptr : tops.first(), tr("Operation error."),
                           tr("Cannot complete the operation. Reason: '%1'").arg(reason), KLMessageBox::Close,
                           KLMessageBox::Close);
}

void VNBrushToolGeneral::OnErrorPaint(QString reason)
{
    ShowPaintingError(reason);
    if (painter)
    {
        StopAirbrush();
        // The order matters: the painter is ended, waited for and deleted before
        // ReleasePaintFunction frees what its processor paints with. A new painter then needs a
        // new processor, since the old one referred to the freed function.
        painter->End();
        painter->WaitForFinished();
        delete painter;
        painter = nullptr;
        ReleasePaintFunction();
        CreatePainter(this);
        if (VNBrushTraceProcessor* processor = CreateTraceProcessor())
            painter->SetTraceProcessor(processor);
    }
    OnStrokeFinished();
    if (LayersWidget* layers = LayersWidget::GetInstance())
        layers->OnBlockStylization(false);
}

void VNBrushToolGeneral::CommitStroke(bool toMask, int layerIndex, bool applyOnFirstRedo)
{
    KLDocumentInterface* document = StrokeDocument();
    if (!document)
        return;
    VNStrokeCommit::Change change;
    // This runs from a signal handler, and Qt does not support exceptions passing through signal
    // delivery, so a failure has to be dealt with here.
    try
    {
        change = VNStrokeCommit::Commit(document, toMask, layerIndex, GetDirtyRect());
    }
    catch (const std::exception& e)
    {
        // The tile store refused: the layer stays as it was.
        KL_LOG_EXCEPTION(BrushToolLogPath, e);
        VNStrokeCommit::RemoveToolLayer(document, toMask, layerIndex);
        ShowPaintingError(QString::fromLocal8Bit(e.what()));
        return;
    }
    // With nothing committed there is nothing to undo, and the history gets no empty step.
    if (!change.committed)
        return;
    if (toMask)
        PushMaskPaintCommand(change.redoGeometry, change.undoGeometry, change.undoImage, change.undoImageRect,
                             change.redoImage, change.redoImageRect, layerIndex, applyOnFirstRedo);
    else
        PushPaintCommand(change.redoGeometry, change.undoGeometry, change.undoImage, change.undoImageRect,
                         change.redoImage, change.redoImageRect, layerIndex, applyOnFirstRedo);
}

// One body for painting on a layer and on its mask. Data and Command have to be a matching pair.
// Geometry and pixels are stored separately for undo and redo, as the layer's rectangle may differ
// before and after the stroke.
template <class Data, class Command>
void VNBrushToolGeneral::PushCommand(const QString& text, const QRect& redoGeometry, const QRect& undoGeometry,
                                     const Image& undoImage, const QRect& undoImageRect, const Image& redoImage,
                                     const QRect& redoImageRect, int layerIndex, bool applyOnFirstRedo)
{
    VNDocumentView* view = StrokeView();
    KeloUndoStack* history = view ? view->GetHistory() : nullptr;
    KLDocumentInterface* document = StrokeDocument();
    if (!history || !document)
        return;
    auto* data = new Data;
    data->SetLayerID(uint(layerIndex));
    data->SetRedoGeometry(redoGeometry);
    data->SetUndoGeometry(undoGeometry);
    data->SetUndoImage(undoImage, undoImageRect);
    data->SetRedoImage(redoImage, redoImageRect);
    // Built on the stroke's document and not the current one, so the step goes with the pixels it
    // describes.
    std::unique_ptr<KeloCommand> command = std::make_unique<Command>(document, applyOnFirstRedo);
    command->SetCommandData(data);
    command->setText(text);
    HandOverCommand(history, command, data);
}

void VNBrushToolGeneral::PushPaintCommand(const QRect& redoGeometry, const QRect& undoGeometry, const Image& undoImage,
                                          const QRect& undoImageRect, const Image& redoImage,
                                          const QRect& redoImageRect, int layerIndex, bool applyOnFirstRedo)
{
    PushCommand<LayerPaintCommandData, LayerPaintCommand>(tr("Painting"), redoGeometry, undoGeometry, undoImage,
                                                          undoImageRect, redoImage, redoImageRect, layerIndex,
                                                          applyOnFirstRedo);
}

void VNBrushToolGeneral::PushMaskPaintCommand(const QRect& redoGeometry, const QRect& undoGeometry,
                                              const Image& undoImage, const QRect& undoImageRect,
                                              const Image& redoImage, const QRect& redoImageRect, int layerIndex,
                                              bool applyOnFirstRedo)
{
    PushCommand<LayerMaskPaintCommandData, LayerMaskPaintCommand>(tr("Painting mask"), redoGeometry, undoGeometry,
                                                                  undoImage, undoImageRect, redoImage, redoImageRect,
                                                                  layerIndex, applyOnFirstRedo);
}

void VNBrushToolGeneral::OnViewAttached(VNDocumentView* view)
{
    if (view)
    {
        // Each connection made here has its counterpart in OnViewDetached. One added in just one
        // of the two places would go on calling the tool for a view it has left, or be made twice
        // when the view returns.
        connect(view, &VNDocumentView::ScaleChanged, this, &VNBrushToolGeneral::OnViewScale);
        if (KLDocumentModel* model = view->GetModel())
        {
            if (KLDocumentInterface* document = model->GetDocument())
                connect(document, &KLDocumentInterface::LocksChanged, this, &VNBrushToolGeneral::OnLocksChanged);
            connect(model, &KLDocumentModel::MaskSelectedChanged, this, &VNBrushToolGeneral::OnMaskSelected);
            connect(model, &KLDocumentModel::LayerSelectedChanged, this, &VNBrushToolGeneral::OnLayerSelected);
        }
        if (QItemSelectionModel* selection = view->GetLayerSelection())
            connect(selection, &QItemSelectionModel::selectionChanged, this,
                    &VNBrushToolGeneral::OnLayerSelectionChanged);
        // The outline depends on the view's scale, so it is made again for the new view.
        UpdateBrushCursor();
        if (view->GetLayerSelection() && toolbar)
            toolbar->GetBrushes()->EnableImportFromDocument(true);
    }
    if (toolbar)
        toolbar->CreateShortcuts();
    CreateBrushShortcuts();
}

void VNBrushToolGeneral::OnViewDetached(VNDocumentView* view)
{
    // The stroke ends on the view it began on.
    FinishRunningStroke(true);
    if (view)
    {
        disconnect(view, &VNDocumentView::ScaleChanged, this, &VNBrushToolGeneral::OnViewScale);
        if (KLDocumentModel* model = view->GetModel())
        {
            if (KLDocumentInterface* document = model->GetDocument())
                disconnect(document, &KLDocumentInterface::LocksChanged, this, &VNBrushToolGeneral::OnLocksChanged);
            disconnect(model, &KLDocumentModel::MaskSelectedChanged, this, &VNBrushToolGeneral::OnMaskSelected);
            disconnect(model, &KLDocumentModel::LayerSelectedChanged, this, &VNBrushToolGeneral::OnLayerSelected);
        }
        if (QItemSelectionModel* selection = view->GetLayerSelection())
            disconnect(selection, &QItemSelectionModel::selectionChanged, this,
                       &VNBrushToolGeneral::OnLayerSelectionChanged);
    }
    if (toolbar)
    {
        toolbar->ReleaseShortcuts();
        toolbar->GetBrushes()->EnableImportFromDocument(false);
    }
    ReleaseBrushShortcuts();
}

void VNBrushToolGeneral::CreateBrushShortcuts()
{
    // Frees the previous set first, since the loop below overwrites the pointers and attaching a
    // second view would otherwise leave the old shortcuts alive beside the new ones.
    ReleaseBrushShortcuts();
    QWidget* window = KLMdiArea::MainWindow();
    if (!window || !toolbar)
        return;
    KLBrushSettings* s = toolbar->GetBrushes();
    using Slot = void (KLBrushSettings::*)();
    const std::array<std::pair<QKeySequence, Slot>, 8> keys = {{
        {QKeySequence(Qt::Key_Period), &KLBrushSettings::NextBrush},
        {QKeySequence(Qt::Key_Comma), &KLBrushSettings::PreviousBrush},
        {QKeySequence(Qt::SHIFT + Qt::Key_Period), &KLBrushSettings::LastBrush},
        {QKeySequence(Qt::SHIFT + Qt::Key_Comma), &KLBrushSettings::FirstBrush},
        {QKeySequence(Qt::Key_BracketRight), &KLBrushSettings::IncreaseBrush},
        {QKeySequence(Qt::Key_BracketLeft), &KLBrushSettings::ShrinkBrush},
        {QKeySequence(Qt::SHIFT + Qt::Key_BracketRight), &KLBrushSettings::Increase25Brush},
        {QKeySequence(Qt::SHIFT + Qt::Key_BracketLeft), &KLBrushSettings::Shrink25Brush},
    }};
    // The loop runs over keys, so brushShortcuts must have room for as many entries as are listed
    // above.
    for (size_t k = 0; k < keys.size(); ++k)
    {
        brushShortcuts[k] = new KLShortcut(window, keys[k].first);
        connect(brushShortcuts[k], &KLShortcut::Activated, s, keys[k].second);
    }
}

void VNBrushToolGeneral::ReleaseBrushShortcuts()
{
    for (KLShortcut*& shortcut : brushShortcuts)
    {
        delete shortcut;
        // The loop variable is a reference, so the array entry itself becomes null and a second
        // call finds nothing to delete.
        shortcut = nullptr;
    }
}

QPixmap VNBrushToolGeneral::GetIcon()
{
    return QPixmap();
}

VNBrushToolbarWidget* VNBrushToolGeneral::CreateToolbar()
{
    return nullptr;
}

QWidget* VNBrushToolGeneral::CreateBrushPanel()
{
    return new VNBrushPanel(nullptr, Qt::WindowFlags());
}

QKeySequence VNBrushToolGeneral::GetShortcut()
{
    return QKeySequence();
}

QCursor VNBrushToolGeneral::MakeCursor(const QPainterPath& shape, double scale, const QSize& maxSize)
{
    // Runs in a pool thread, started by UpdateBrushCursor, so it must not touch widgets or the
    // current brush. The scale is divided by the pixel ratio: a scale of 3 at a ratio of 1.5 draws
    // the outline at 2.
    return VNBrushOutlineCursor::Make(shape, scale / VNPixelRatioRound::GetPixelRatio(), maxSize, smallCursor,
                                      targetCursor);
}

void VNBrushToolGeneral::OnBrushChanged(IBrush*)
{
}

bool VNBrushToolGeneral::PrepareStroke(const QPointF&)
{
    return true;
}

void VNBrushToolGeneral::OnStrokeFinished()
{
}

VNBrushTraceProcessor* VNBrushToolGeneral::CreateTraceProcessor()
{
    return nullptr;
}

void VNBrushToolGeneral::ReleasePaintFunction()
{
}

QRect VNBrushToolGeneral::GetDirtyRect()
{
    return QRect(0, 0, -1, -1);
}

QString VNBrushToolGeneral::GetCaption() const
{
    return caption;
}

VNBrushToolbarWidget* VNBrushToolGeneral::GetToolbar() const
{
    return toolbar;
}

QWidget* VNBrushToolGeneral::GetBrushPanel() const
{
    return brushPanel;
}

int VNBrushToolGeneral::GetCurrentBrushIndex() const
{
    IBrush* current = toolbar ? toolbar->GetBrushes()->GetCurrentBrush()
                              : (brushPopup ? brushPopup->CurrentBrush() : nullptr);
    // -1 stands for no current brush as well as for one that is not in the list.
    return current ? brushes.indexOf(current) : -1;
}

void VNBrushToolGeneral::SelectBrushByIndex(int index)
{
    // Index 0 needs no action, because FillBrushList has already made the first brush current. A
    // saved -1, or an index from a longer list than today's, also leaves the selection as it is.
    if (index < 1 || index >= brushes.size())
        return;
    if (toolbar)
        toolbar->GetBrushes()->SetCurrentBrush(brushes.at(index));
    else if (brushPopup)
        brushPopup->SetCurrentBrush(brushes.at(index));
}

void VNBrushToolGeneral::ReleasePainter()
{
    if (!painter)
        return;
    // Waiting comes first because the painter may still be using the paint function, which is
    // freed last. Once painter is null, a second call returns at the top, and the base destructor
    // skips its own clean-up.
    painter->WaitForFinished();
    delete painter;
    painter = nullptr;
    ReleasePaintFunction();
}

// The outline cursor comes with its own change; until then the arrow.
void VNBrushToolGeneral::UpdateBrushCursor()
{
    VNDocumentView* view = GetView();
    if (!view || cursorJobRunning)
    {
        // One job at a time; the last request is served when it ends.
        cursorOutdated = true;
        return;
    }
    if (IBrush* brush = toolbar ? toolbar->GetBrushes()->GetCurrentBrush() : nullptr)
    {
        // The shape and scale are read here, on the GUI thread, and QtConcurrent copies its
        // arguments. The job can therefore go on while the user changes the brush or the view
        // closes.
        cursorWatcher->setFuture(
            QtConcurrent::run(this, &VNBrushToolGeneral::MakeCursor, brush->GetShape(), view->GetScale(), maxCursorSize));
        cursorJobRunning = true;
    }
    cursorOutdated = false;
    // The plain arrow serves until OnCursorReady brings the finished outline.
    brushCursor = QCursor();
}

void VNBrushToolGeneral::OnCursorReady(int index)
{
    brushCursor = cursorWatcher->resultAt(index);
    if (GetView())
        UpdateCursor(QPointF());
}

void VNBrushToolGeneral::OnCursorFinished()
{
    // Cleared before the call below, which would otherwise see a running job and just mark the
    // cursor outdated again. Ten changes during one job lead to a single further job with the
    // latest values.
    cursorJobRunning = false;
    if (cursorOutdated)
        UpdateBrushCursor();
}

void VNBrushToolGeneral::OnCurrentBrushChanged(IBrush* brush)
{
    UpdateBrushCursor();
    OnBrushChanged(brush);
}

void VNBrushToolGeneral::OnViewScale(double)
{
    UpdateBrushCursor();
}

void VNBrushToolGeneral::OnLocksChanged(uint, uint)
{
    // A lock, mask or selection change affects whether painting is allowed and not the outline's
    // shape, so this handler and the ones below choose the cursor again without computing it.
    UpdateCursor(QPointF());
}

void VNBrushToolGeneral::OnMaskSelected(bool)
{
    UpdateCursor(QPointF());
}

void VNBrushToolGeneral::OnLayerSelected(bool)
{
    UpdateCursor(QPointF());
}

void VNBrushToolGeneral::OnLayerSelectionChanged(const QItemSelection&, const QItemSelection&)
{
    UpdateCursor(QPointF());
}

void VNBrushToolGeneral::OnSavePreset()
{
    // What gets written is the store, not the working clones, so changes made to a listed brush
    // are not in the file. If the save fails, the save command is left as it was.
    if (VNBrushPresetFile::Save(presetManager, VNApplication::GetUserDataFolder(), presetFileName) && toolbar)
        toolbar->GetBrushes()->EnableSave(false);
}

void VNBrushToolGeneral::OnImportBrushFromFile(QString path)
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    MakeBrushFromImage(VNBrushImport::ReadPicture(path));
    QGuiApplication::restoreOverrideCursor();
}

// The caller keeps the brush; the list gets a clone of the stored preset.
// The preset file is written only when the user saves.
void VNBrushToolGeneral::OnNewBrush(const IBrush* brush)
{
    if (!brush || !presetManager)
        return;
    const QUuid id = presetManager->AddPreset(brush);
    IBrush* preset = id.isNull() ? nullptr : presetManager->GetPreset(id);
    IBrushFactory* factory = VNApplication::GetBrushFactory();
    // A second copy, so that the stored preset keeps its values while the user alters the brush in
    // the list.
    IBrush* working = preset && factory ? factory->CloneBrush(preset) : nullptr;
    if (!working)
        return;
    brushes << working;
    presetIds << id;
    if (toolbar)
        toolbar->GetBrushes()->AddBrush(working);
    brushPopup->AddBrush(working);
    // The popup's BrushChanged signal is connected to the settings, so the new brush can become
    // current in the tool bar as well.
    brushPopup->SetCurrentBrush(working);
}

void VNBrushToolGeneral::OnImportBrushFromDocument()
{
    KLDocumentInterface* document = CurrentDocument();
    if (!document)
        return;
    const bool selection = document->HasSelection();
    const QRect area = selection ? document->GetSelectionBoundingRect() : QRect(QPoint(0, 0), document->GetSize());
    // The longer side decides, and it is tested before any pixels are fetched, so an oversized
    // area costs no copying.
    if (qMax(area.width(), area.height()) > VNBrushImport::MaxSide)
    {
        KLMessageBox::Warning(KLMdiArea::MainWindow(), QStringLiteral("Varnex"),
                              tr("Cannot open this brush! It is too big."), KLMessageBox::Close, KLMessageBox::Close);
        return;
    }
    Image picture;
    if (selection)
        picture = KLSelectionMaskHelper(document).GetSelectionRGBA32iImage(0);
    else
    {
        // The read lock lasts for this block alone: the composite is copied under it, and the
        // slower conversion and brush making run after it is released.
        KLDocumentLayerLockerForRead locker(document, 0);
        if (const Image* composite = document->GetLayerImage(0))
            picture = *composite;
    }
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    MakeBrushFromImage(ConvertImage<Image, QImage>(picture));
    QGuiApplication::restoreOverrideCursor();
}

void VNBrushToolGeneral::OnImportBrushFromClipboard()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const QMimeData* data = clipboard->mimeData();
    // A clipboard without a picture leaves the brushes alone, and the wait cursor is still taken
    // off below.
    if (data && data->hasImage())
        MakeBrushFromImage(qvariant_cast<QPixmap>(data->imageData()).toImage());
    QGuiApplication::restoreOverrideCursor();
}

void VNBrushToolGeneral::OnDeleteBrush()
{
    if (!toolbar)
        return;
    KLBrushSettings* s = toolbar->GetBrushes();
    // Looked up before the question is asked, so the answer applies to the brush that was current
    // at that moment. A brush that is not in the list gives -1, which the test after the question
    // turns away.
    const int k = brushes.indexOf(s->GetCurrentBrush());
    // The settings are a pop-up: it stays open under the question.
    QEvent blocked(QEvent::WindowBlocked);
    QCoreApplication::sendEvent(s, &blocked);
    const KLMessageBox::StandardButton answer =
        KLMessageBox::Question(s, QStringLiteral("Varnex"),
                               tr("Current brush will be removed. Would you like to proceed?"),
                               KLMessageBox::Yes | KLMessageBox::No, KLMessageBox::No);
    QEvent unblocked(QEvent::WindowUnblocked);
    QCoreApplication::sendEvent(s, &unblocked);
    s->activateWindow();
    s->setFocus(Qt::OtherFocusReason);
    if (answer != KLMessageBox::Yes || k < 0)
        return;
    IBrush* brush = brushes.at(k);
    // Both widgets let go of the brush before the factory releases it, as they would otherwise
    // hold a pointer to a freed object.
    s->RemoveBrush(brush);
    brushPopup->RemoveBrush(brush);
    if (IBrushFactory* factory = VNApplication::GetBrushFactory())
        factory->ReleaseBrush(brush);
    brushes.removeAt(k);
    // Uses the same k as the brush list; the two entries must go together or the later brushes
    // would be paired with the wrong presets.
    presetManager->RemovePreset(presetIds.at(k));
    presetIds.removeAt(k);
    // The brush before the deleted one is selected: deleting 3 selects 2, and deleting 0 selects
    // the new first one. When the last brush is gone the size test fails and nothing is selected.
    const int next = qMax(k - 1, 0);
    if (next < brushes.size())
        brushPopup->SetCurrentBrush(brushes.at(next));
}

void VNBrushToolGeneral::MakeBrushFromImage(const QImage& image)
{
    IBrushFactory* factory = VNApplication::GetBrushFactory();
    if (image.isNull() || !factory)
        return;
    IBrush* brush = factory->CreateBrush(QStringLiteral("{00000000-0000-0000-0000-000000000002}"));
    if (!brush)
        return;
    // The pixmap brush fits and converts the picture itself.
    if (IPixmapBrush* pixmap = factory->ToPixmapBrush(brush))
    {
        pixmap->SetImage(image);
        // OnNewBrush makes copies of its own, so this brush is a temporary one and is released
        // below whether or not it could be used.
        OnNewBrush(brush);
    }
    factory->ReleaseBrush(brush);
}
