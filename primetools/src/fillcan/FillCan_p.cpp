/*
 * Runs the fill can from activation to the end of a job. A left press passes CheckFillTarget, is
 * turned into a FillJobData by ReadSettings and the brush choice, and StartJob sends it to the
 * thread pool. The watcher's signals go through OnJobReady and OnJobFinished to m_job, which reads
 * the result with JobStep and calls EndJob. StartJob and EndJob form a pair: the wait cursor, the
 * delay timer, the document lock and the disabled shortcuts taken by the first are given back by
 * the second. m_progressTimer tells whether timerEvent or EndJob restores the cursor.
 */
#include "FillCan_p.h"

#include "IDocumentView.h"
#include "KLDocumentInterface.h"
#include "KLDocumentModel.h"
#include "KLMessageBox.h"
#include "OToolBoxButton.h"
#include "PatternSelectWidget.h"
#include "VNActivateAction.h"
#include "VNApplication.h"
#include "VNDocumentView.h"
#include "ui_FillCanToolBar.h"
#include "ui_FillCanToolWidget.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtGui/QGuiApplication>
#include <QtGui/QPixmap>
#include <QtWidgets/QMenu>

#include <cmath>

namespace
{
const char* const kFillToolLogPath = "src\\fillcan\\FillCan_p";
const char* const kFillActiveKey = "FillCanTool/Active";
constexpr int kFillProgressDelay = 1000;
constexpr uint kFillLockImagePixels = 0x2;
constexpr uint kFillLockAll = 0x8;
} // namespace

// m_jobWatcher is declared before m_job in the class, so it is set when m_job receives it;
// swapping the declarations would pass an unset pointer.
FillCanPrivate::FillCanPrivate(QObject* parent)
    : KLViewToolBase(parent, false)
    , m_jobWatcher(new QFutureWatcher<FillJobResult>(this))
    , m_job(m_jobWatcher, &FillCanPrivate::JobStep, JobTexts(), [this] { EndJob(); })
{
    connect(this, &KLViewToolBase::OnActivate, this, &FillCanPrivate::ActivateSlot);
    connect(this, &KLViewToolBase::OnDocumentViewChanged, this, &FillCanPrivate::DocumentViewChangedSlot);
    connect(this, qOverload<QPointF, Qt::MouseButtons>(&KLViewToolBase::OnMousePress), this,
            &FillCanPrivate::OnMousePressSlot);
    connect(m_jobWatcher, &QFutureWatcher<FillJobResult>::resultReadyAt, this, &FillCanPrivate::OnJobReady);
    connect(m_jobWatcher, &QFutureWatcher<FillJobResult>::finished, this, &FillCanPrivate::OnJobFinished);
}

FillCanPrivate::~FillCanPrivate()
{
    // A running job still reads its document: it ends here, and its step is
    // recorded, so neither a lock nor the change is lost with the tool.
    m_job.Finish(true);
    // The watcher is a child of this object and is deleted only in the QObject destructor, after
    // the members here are gone, so its signals are cut first.
    m_jobWatcher->disconnect(this);
    if (m_progress)
    {
        m_progress->close();
        m_progress->deleteLater();
        m_progress = nullptr;
    }
    RemoveShortcuts();
    delete m_toolWidget;
    // The list's own end must not reach the filter of a tool half gone.
    if (m_patternList)
        m_patternList->removeEventFilter(this);
    delete m_patternList;
    delete m_toolBar;
    delete m_toolButton;
    qDeleteAll(m_menus);
    m_menus.clear();
    m_menuIds.clear();
    m_menuItems.clear();
}

// Stored state and menus ------------------------------------------------------

void FillCanPrivate::SaveSettings()
{
    if (VNActivateAction* action = GetActivateAction())
        VNApplication::SetUserValue(QLatin1String(kFillActiveKey), action->IsChecked());
}

void FillCanPrivate::LoadSettings()
{
    VNActivateAction* action = GetActivateAction();
    if (!action)
        return;
    const bool on = VNApplication::GetUserValue(QLatin1String(kFillActiveKey), false).toBool();
    action->SetChecked(on);
    if (m_toolButton)
        m_toolButton->setChecked(on);
}

QList<QMenu*> FillCanPrivate::GetMenus()
{
    return {};
}

QList<int> FillCanPrivate::GetMenuIds()
{
    return m_menuIds;
}

std::set<MainMenuItem> FillCanPrivate::GetMenuItems()
{
    return m_menuItems;
}

QWidget* FillCanPrivate::GetToolWidget()
{
    return m_toolWidget;
}

QWidget* FillCanPrivate::GetToolBar()
{
    return m_toolBar;
}

OToolBoxButton* FillCanPrivate::GetToolButton()
{
    return m_toolButton;
}

int FillCanPrivate::GetToolButtonPosition()
{
    return 7;
}

// Cursor and target ------------------------------------------------------------

QCursor FillCanPrivate::GetToolCursor()
{
    // Any code other than 0 forbids, also -1 for no single target, where a press stays silent.
    if (CheckFillTarget() != 0)
        return QCursor(Qt::ForbiddenCursor);
    const QPixmap bucket(QStringLiteral("theme:bucket_cursor.png"));
    // Without the theme's picture the cross stands in.
    if (bucket.isNull())
        return QCursor(Qt::CrossCursor);
    // The hot spot, 3 pixels from the left and 17 from the top, is the point a click counts for.
    return QCursor(bucket, 3, 17);
}

void FillCanPrivate::EnterEvent(QEvent*)
{
    if (IDocumentView* handle = GetDocumentView())
        handle->SetCursor(GetToolCursor());
}

void FillCanPrivate::OnCurrentLayerSelChanged(const QItemSelection&, const QItemSelection&)
{
    IDocumentView* handle = GetDocumentView();
    if (!handle || !IsActivated())
        return;
    // Over the view the cursor is refreshed at once, since a change of layer brings no enter
    // event; elsewhere the next enter sets it.
    if (handle->GetRect().contains(handle->MapFromGlobal(QCursor::pos())))
        EnterEvent(nullptr);
}

// Document indices of fillable layers start at 1 while the model counts rows from 0, so index 3 is
// row 2. Index 0, which the job samples for all layers, is refused as a target.
int FillCanPrivate::CheckFillTarget()
{
    const int index = GetSelectedLayerIndex();
    if (index < 0)
        return -1;
    KLDocumentInterface* document = GetDocument();
    VNDocumentView* view = GetView();
    KLDocumentModel* model = view ? view->GetModel() : nullptr;
    if (!document || !model || index < 1 || index >= int(document->GetLayersCount()))
        return -1;
    const uint flags = document->GetLockFlags(uint(index));
    // A selected mask is checked first and ignores the layer's type and pixel lock: flags 0x2 give
    // 0 for the mask but 10 for the layer itself.
    if (model->GetMaskSelected(uint(index - 1)))
        return (flags & kFillLockAll) ? 10 : 0;
    // The type is tested before the locks, so a locked layer of another type reports 20 and not
    // 10.
    if (document->GetLayerType(uint(index)) != 0)
        return 20;
    return (flags & (kFillLockImagePixels | kFillLockAll)) ? 10 : 0;
}

// Activation and view ---------------------------------------------------------

void FillCanPrivate::ActivateSlot(bool on)
{
    // Removing first keeps a repeated activation from creating the shortcuts twice.
    RemoveShortcuts();
    if (on)
        CreateShortcuts();
}

void FillCanPrivate::DocumentViewChangedSlot(IDocumentView* oldDocumentView, IDocumentView* newDocumentView)
{
    // The container re-targets one handle, so the old handle may already
    // show the new view: the tool forgets the selection model it followed.
    Q_UNUSED(oldDocumentView)
    if (m_layerSelection)
        disconnect(m_layerSelection, &QItemSelectionModel::selectionChanged, this,
                   &FillCanPrivate::OnCurrentLayerSelChanged);
    VNDocumentView* view = newDocumentView ? newDocumentView->GetView() : nullptr;
    m_layerSelection = view ? view->GetLayerSelection() : nullptr;
    if (m_layerSelection)
        connect(m_layerSelection, &QItemSelectionModel::selectionChanged, this,
                &FillCanPrivate::OnCurrentLayerSelChanged);
}

// The press -------------------------------------------------------------------

FillJobData FillCanPrivate::ReadSettings() const
{
    FillJobData data;
    if (!m_widget)
        return data;
    data.antialiasing = m_widget->m_pAntialiasingChb->isChecked();
    data.allLayers = m_widget->m_pAllLayersChb->isChecked();
    data.contiguous = m_widget->m_pContiguousChb->isChecked();
    data.ignoreTransparency = m_widget->m_pIgnoreChb->isChecked();
    data.blendIndex = m_widget->m_pBlendCombo->currentIndex();
    // Percent to a fraction: 35 becomes 0.35.
    data.opacity = m_widget->m_pOpacitySpn->value() / 100.0;
    data.tolerance = m_widget->m_pToleranceSpn->value();
    return data;
}

void FillCanPrivate::OnMousePressSlot(QPointF pos, Qt::MouseButtons buttons)
{
    // The whole button set is compared, so a left press with another button held is ignored.
    if (buttons != Qt::LeftButton)
        return;
    const QSize size = GetDocumentSize();
    if (pos.x() < 0 || pos.y() < 0 || pos.x() > size.width() || pos.y() > size.height())
        return;
    const int code = CheckFillTarget();
    if (code == 10 || code == 20)
    {
        IDocumentView* handle = GetDocumentView();
        const QString text =
            code == 10 ? tr("Cannot fill. Layer is locked.") : tr("Cannot rasterize. Pixel data are not editable.");
        KLMessageBox::Warning(handle ? handle->GetView() : nullptr, tr("Varnex"), text, KLMessageBox::Close,
                              KLMessageBox::Close);
        return;
    }
    if (code != 0)
        return;
    IDocumentView* handle = GetDocumentView();
    VNDocumentView* view = GetView();
    KLDocumentModel* model = view ? view->GetModel() : nullptr;
    KLDocumentInterface* document = model ? model->GetDocument() : nullptr;
    const int index = GetSelectedLayerIndex();
    if (!handle || !document || index < 1)
        return;
    FillJobData data = ReadSettings();
    data.seed = QPoint(int(std::floor(pos.x())), int(std::floor(pos.y())));
    data.layerIndex = index;
    data.document = document;
    const bool mask = model->GetMaskSelected(uint(index - 1));
    if (!mask && !model->GetLayerSelected(uint(index - 1)))
        return;
    data.brush = QBrush(mask ? VNApplication::GetMaskForeground() : VNApplication::GetForeground(), Qt::SolidPattern);
    // Entry 1 of the fill mode list is the pattern. A missing list or a null pattern image ends
    // the press here, before any running job is waited for.
    const bool pattern = m_widget && m_widget->m_pFillModeCmb->currentIndex() == 1;
    if (pattern)
    {
        const QImage image = m_patternList ? handle->ConvertImage(m_patternList->GetPattern()) : QImage();
        if (image.isNull())
            return;
        // An image brush: the pool thread paints with it, and pixmaps belong
        // to the GUI thread.
        data.brush = QBrush(image);
    }
    if (mask)
        document->GetMaskType(uint(index), data.maskType);
    // Waits for an earlier job and commits it. It has to come before StartJob, because that one
    // overwrites m_progressTimer and pushes another wait cursor, which EndJob could then no longer
    // match.
    m_job.Finish(false);
    StartJob(data, mask);
}

void FillCanPrivate::StartJob(const FillJobData& data, bool mask)
{
    VNDocumentView* view = GetView();
    // The settings are copied into the task, but the job is a member called on this object, so the
    // tool must outlive it; the wait in the destructor ensures that. Document and history are
    // those of the press.
    m_job.Start(QtConcurrent::run(this, mask ? &FillCanPrivate::FillMaskJob : &FillCanPrivate::FillLayerJob, data),
                data.document, view ? view->GetHistory() : nullptr, view);
    // Override cursors stack, so this needs exactly one restore: in timerEvent when the delay runs
    // out, otherwise in EndJob.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    m_progressTimer = startTimer(kFillProgressDelay, Qt::CoarseTimer);
    LockDocument();
    DisableShortcuts();
}

// The job's end ---------------------------------------------------------------

void FillCanPrivate::OnJobReady(int index)
{
    m_job.OnReady(index);
}

void FillCanPrivate::OnJobFinished()
{
    m_job.OnFinished();
}

PaintJobStep FillCanPrivate::JobStep(const FillJobResult& result)
{
    return {result.undoImage,         result.redoImage, result.undoGeometry, result.redoGeometry,
            uint(result.layerIndex), result.isMask,    result.error};
}

PaintJobTexts FillCanPrivate::JobTexts()
{
    return {kFillToolLogPath,
            QStringLiteral("Fill job failed."),
            tr("Operation error"),
            tr("Cannot fill. Unexpected error occurred."),
            QStringLiteral("The filled document or its history is gone."),
            tr("Fill"),
            tr("Fill with mask")};
}

void FillCanPrivate::EndJob()
{
    // A live timer means the job ended before the delay ran out and the wait cursor is still up.
    // Once timerEvent has run, the cursor is already restored, and a second restore would remove
    // one set by other code.
    if (m_progressTimer != -1)
    {
        killTimer(m_progressTimer);
        m_progressTimer = -1;
        QGuiApplication::restoreOverrideCursor();
    }
    if (m_progress)
        m_progress->close();
    UnlockDocument();
    EnableShortcuts();
}

// Progress --------------------------------------------------------------------

void FillCanPrivate::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_progressTimer)
        return;
    killTimer(m_progressTimer);
    // Cleared before the dialog opens, so that an EndJob from then on leaves the cursor alone.
    m_progressTimer = -1;
    QGuiApplication::restoreOverrideCursor();
    RunPaintJobProgress(this, m_progress, new FillCanProgress);
}
