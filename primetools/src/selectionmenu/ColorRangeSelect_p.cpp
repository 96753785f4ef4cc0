/*
 * Lets the user build a selection from sampled colors: samples come from clicks and drags in the
 * document view or from a color dialog, and appear as a row of swatches. A color picked in the
 * view is converted in the background before AddSample stores it, and each change of the samples
 * or the tolerance restarts a background preview on a reduced copy of the image. Accepting the
 * dialog matches the full composite and records one selection command. The lists m_swatches and
 * m_colors run in parallel and must change together, while m_busyFlags lets each kind of
 * background work have one running job and one waiting request.
 */
#include "ColorRangeSelect_p.h"

#include "IDocumentView.h"
#include "KLColorDlg.h"
#include "KLColorInfoHelper.h"
#include "KLColorTransformBase.h"
#include "KLDialog.h"
#include "KLDocumentInterface.h"
#include "KLDocumentLockers.h"
#include "KLImage"
#include "KLLog.h"
#include "KLMdiArea.h"
#include "KLMessageBox.h"
#include "KLRecordCommand.h"
#include "KLResource.h"
#include "KLSelectionMaskHelper.h"
#include "KLTransformImage.h"
#include "KeloAppKeyHook.h"
#include "MWSelectionCommand.h"
#include "MWSelectionCommandData.h"
#include "VNActivateAction.h"
#include "VNDocumentView.h"
#include "ui_SelectColorRangeDlg.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSpacerItem>

#include <exception>

namespace
{
const char* const kColorRangeLogPath = "src/selectionmenu/ColorRangeSelect_p";
const int kColorRangeMaxSamples = 256;
const int kColorRangeMenuRole = 4;

// Bits of m_busyFlags, so the states combine: a running conversion with another pick waiting while
// a preview runs is 1 + 4 + 2 = 7. A pending bit is set only while the matching running bit is
// set.
enum ColorRangeBusy
{
    ColorRangeConverting = 1,
    ColorRangePreviewing = 2,
    ColorRangeConversionPending = 4,
    ColorRangePreviewPending = 8
};

// The selection operation of each mode box item.
const SelectionCommandData::LogicalOp kColorRangeOpOfMode[4] = {
    SelectionCommandData::Replace, SelectionCommandData::Add, SelectionCommandData::Subtract,
    SelectionCommandData::Intersect};

// Reads a theme value and uses the fallback when the theme has none or holds a type that cannot be
// converted to T.
template <class T>
T ColorRangeThemeValue(KLResource::ConstRole role, const T& fallback)
{
    const QVariant value = KLResource::GetData(role);
    return value.canConvert<T>() && value.isValid() ? value.value<T>() : fallback;
}
} // namespace

ColorRangeSelectPrivate::ColorRangeSelectPrivate(QObject* parent)
    : KLDialogViewToolBase(parent)
    , m_form(new Ui::SelectColorRangeDlg)
{
    m_dialog = new KLDialog(nullptr, Qt::WindowFlags());
    m_form->setupUi(m_dialog->Content());
    connect(m_form->buttonBox, &QDialogButtonBox::accepted, m_dialog, &KLDialog::Accept);
    connect(m_form->buttonBox, &QDialogButtonBox::rejected, m_dialog, &KLDialog::Reject);
    m_dialog->resize(m_dialog->sizeHint());
    m_dialog->setMinimumSize(m_dialog->size());
    m_dialog->setMaximumSize(m_dialog->size());

    m_form->m_pToleranceSpin->setValue(32);
    m_form->m_pRemoveColor->setEnabled(false);
    m_form->m_pRemoveAllColors->setEnabled(false);

    auto* areaLayout = new QGridLayout(m_form->m_pColorArea);
    m_swatchFrame = new QFrame;
    areaLayout->addWidget(m_swatchFrame, 0, 0);
    areaLayout->addItem(new QSpacerItem(0, 0), 0, 1);
    m_swatchGrid = new QGridLayout(m_swatchFrame);
    // Swatches use columns 0 to 255, so column 256 stays empty; as the only stretching column it
    // takes the spare width and keeps the swatches packed to the left.
    m_swatchGrid->setColumnStretch(kColorRangeMaxSamples, 10);
    m_form->m_pColorArea->setWidget(m_swatchFrame);
    m_swatchFrame->installEventFilter(this);

    m_previewImage = new Image;

    connect(KeloAppKeyHook::instance(), &KeloAppKeyHook::KeyPressed, this, &ColorRangeSelectPrivate::OnKeyPress);
    connect(m_form->m_pRemoveColor, &QPushButton::clicked, this, &ColorRangeSelectPrivate::OnRemoveCurrentColor);
    connect(this, &KLViewToolBase::OnDocumentViewChanged, this, &ColorRangeSelectPrivate::OnDocumentViewChangedSlot);
    connect(this, qOverload<QPointF, Qt::MouseButton>(&KLViewToolBase::OnMousePress), this,
            &ColorRangeSelectPrivate::OnMousePressSlot);
    connect(this, &KLViewToolBase::OnMouseMove, this, &ColorRangeSelectPrivate::OnMouseMoveSlot);
    connect(&m_conversionWatcher, &QFutureWatcherBase::finished, this,
            &ColorRangeSelectPrivate::OnConversionFinishedSlot);
    connect(&m_conversionWatcher, &QFutureWatcherBase::resultReadyAt, this,
            &ColorRangeSelectPrivate::OnConversionRadyAt);
    // Sender and receiver are the same object, so the slot runs directly: after an emit of
    // SelectColor, m_currentIndex, the labels and the remove button are already up to date.
    connect(this, &ColorRangeSelectPrivate::SelectColor, this, &ColorRangeSelectPrivate::OnSelectColor);
    connect(m_form->m_pToleranceSpin, qOverload<int>(&QSpinBox::valueChanged), this,
            &ColorRangeSelectPrivate::OnToleranceChanged);
    connect(&m_previewWatcher, &QFutureWatcherBase::resultReadyAt, this, &ColorRangeSelectPrivate::OnSelectionRadyAt);
    connect(&m_previewWatcher, &QFutureWatcherBase::finished, this, &ColorRangeSelectPrivate::OnSelectionFinishedSlot);
    connect(m_form->m_pRemoveAllColors, &QPushButton::clicked, this, &ColorRangeSelectPrivate::OnClearColors);
    connect(m_form->m_pChooseColor, &QPushButton::clicked, this, &ColorRangeSelectPrivate::OnChooseColor);
}

ColorRangeSelectPrivate::~ColorRangeSelectPrivate()
{
    // The background work holds copies only; it ends before its watchers go.
    m_conversionWatcher.disconnect(this);
    m_previewWatcher.disconnect(this);
    m_conversionWatcher.waitForFinished();
    m_previewWatcher.waitForFinished();
    // Has to come before the dialog is deleted, because the swatch frame sits in the dialog's
    // scroll area and is deleted with it.
    m_swatchFrame->removeEventFilter(this);
    delete m_previewImage;
    delete m_dialog;
    // The menu items refer to the actions, so they are dropped before the actions are deleted.
    m_menuItems.clear();
    qDeleteAll(m_actions);
}

QList<QMenu*> ColorRangeSelectPrivate::GetMenus()
{
    return {};
}

QList<int> ColorRangeSelectPrivate::GetMenuIds()
{
    return m_menuIds;
}

std::set<MainMenuItem> ColorRangeSelectPrivate::GetMenuItems()
{
    return m_menuItems;
}

void ColorRangeSelectPrivate::CreateToolBar()
{
}

void ColorRangeSelectPrivate::CreateToolButton()
{
    m_menuIds = {kColorRangeMenuRole, 10};
    auto* action = new QAction(tr("Color range"), this);
    m_actions << action;
    m_menuItems.insert(MainMenuItem(action, {kColorRangeMenuRole, 11}));
    // Stays disabled until DocumentUnlocked finds a document that is not locked.
    action->setEnabled(false);
    connect(action, &QAction::triggered, this, &ColorRangeSelectPrivate::onActivate);
}

void ColorRangeSelectPrivate::CreateToolWidget()
{
}

QCursor ColorRangeSelectPrivate::GetToolCursor()
{
    // The hot spot is 2 pixels from the left and 14 from the top of the pixmap; it is the point
    // that picks.
    return QCursor(QPixmap(QStringLiteral("theme:picker_cursor.png")), 2, 14);
}

QWidget* ColorRangeSelectPrivate::GetDialog()
{
    return m_dialog;
}

void ColorRangeSelectPrivate::onActivate()
{
    OpenDialog();
}

// Document binding -----------------------------------------------------------

void ColorRangeSelectPrivate::OnDocumentViewChangedSlot(IDocumentView*, IDocumentView* newView)
{
    // Drops every connection from the previous document to this tool, so its lock signals no
    // longer switch the actions.
    if (m_connectedDocument)
        disconnect(m_connectedDocument, nullptr, this, nullptr);
    m_connectedDocument = newView ? newView->GetDocument() : nullptr;
    if (m_connectedDocument)
    {
        connect(m_connectedDocument, &KLDocumentInterface::Locked, this, &ColorRangeSelectPrivate::DocumentLocked);
        connect(m_connectedDocument, &KLDocumentInterface::Unlocked, this,
                &ColorRangeSelectPrivate::DocumentUnlocked);
    }
    // Called for its check rather than for an unlock: the new document may be locked or absent,
    // and the actions must match that at once.
    DocumentUnlocked();
}

void ColorRangeSelectPrivate::DocumentLocked()
{
    for (QAction* action : qAsConst(m_actions))
        action->setEnabled(false);
}

// Sets the actions from the present state instead of relying on the signal, so it also serves a
// change of view. Without a document, or with one still locked, they are disabled.
void ColorRangeSelectPrivate::DocumentUnlocked()
{
    KLDocumentInterface* document = GetDocument();
    const bool usable = document && !document->GetLockState();
    for (QAction* action : qAsConst(m_actions))
        action->setEnabled(usable);
}

// Opening and closing ----------------------------------------------------------

void ColorRangeSelectPrivate::OnDialogOpened()
{
    KLDocumentInterface* document = GetDocument();
    if (!document)
        return;
    QLabel* label = m_form->m_pPreview;
    {
        // The read lock covers just this block; it is released before the preview is requested.
        KLDocumentLayerLockerForRead locker(document, 0);
        const KLDocumentInterface* reader = document;
        const QSize size = document->GetSize();
        const Image* composite = reader->GetLayerImage(0);
        if (composite && !size.isEmpty())
        {
            // The smaller ratio keeps the proportions, and the limit of 1.0 keeps small images
            // from being enlarged. A 1000 x 500 document in a 200 x 200 label gives min(0.2, 0.4)
            // = 0.2 and so a 200 x 100 preview image.
            const double scale = qMin(1.0, qMin(double(label->width()) / size.width(),
                                                double(label->height()) / size.height()));
            *m_previewImage = Image(unsigned(size.width() * scale), unsigned(size.height() * scale));
            TransformImage(*composite, QTransform::fromScale(scale, scale), *m_previewImage, QRect());
        }
        else
        {
            *m_previewImage = Image();
        }
    }
    // The preview arrives later from the background, so the label is blanked first; otherwise the
    // picture of the previous opening would stay until then.
    QPixmap blank(label->size());
    blank.fill(Qt::transparent);
    label->setPixmap(blank);
    OnProcessColorSlot();
}

// Waits for running background work, so the dialog does not close with a conversion or a preview
// still computing. Requests that were only waiting are dropped instead of run.
void ColorRangeSelectPrivate::OnDialogClosed()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    if (m_busyFlags & ColorRangeConverting)
    {
        m_busyFlags &= ~ColorRangeConversionPending;
        m_conversionWatcher.waitForFinished();
    }
    if (m_busyFlags & ColorRangePreviewing)
    {
        m_busyFlags &= ~ColorRangePreviewPending;
        m_previewWatcher.waitForFinished();
    }
    // The watchers deliver their finished signals later, from the event loop. With all bits
    // cleared the finished slots then find nothing pending and start no further work.
    m_busyFlags = 0;
    QGuiApplication::restoreOverrideCursor();
}

void ColorRangeSelectPrivate::OnDialogAccepted()
{
    KLDocumentInterface* document = GetDocument();
    if (!document)
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Override cursors form a stack in Qt. The flag makes sure that this one is popped once,
    // either by the failure path before its box or by the normal path below.
    m_waitCursor = true;
    const bool hadSelection = document->HasSelection();
    ApplyColorRange();
    RestoreWaitCursor();
    // The warning is for a selection that was there and is now gone, for example after
    // intersecting it with a color that matches no pixel inside it. With no selection beforehand
    // an empty result passes silently.
    if (hadSelection && !document->HasSelection())
        KLMessageBox::Warning(KLMdiArea::MainWindow(), tr("Varnex"), tr("Warning. No pixels selected."),
                              KLMessageBox::Close, KLMessageBox::Close);
}

void ColorRangeSelectPrivate::OnDialogRejected()
{
}

void ColorRangeSelectPrivate::RestoreWaitCursor()
{
    if (m_waitCursor)
        QGuiApplication::restoreOverrideCursor();
    m_waitCursor = false;
}

// Builds the mask at full document size under a read lock, crops it to the matched pixels and
// records it as a selection command with the old selection as its undo state. A standard exception
// is logged and shown; any other is also passed on to the caller.
void ColorRangeSelectPrivate::ApplyColorRange()
{
    KLDocumentInterface* document = GetDocument();
    // The wait cursor goes before the box opens, so the user does not answer it under a busy
    // cursor.
    auto fail = [this](const QString& text) {
        RestoreWaitCursor();
        KLMessageBox::Warning(KLMdiArea::MainWindow(), tr("Operation error"), text, KLMessageBox::Close,
                              KLMessageBox::Close);
    };
    const QString failure = tr("Cannot select the color range. Unexpected error occurred.");
    try
    {
        const int tolerance = m_form->m_pToleranceSlider->value();
        Image mask;
        {
            // Held only while the composite is read and matched; the command that changes the
            // selection is built and recorded after the lock has gone.
            KLDocumentLayerLockerForRead locker(document, 0);
            const KLDocumentInterface* reader = document;
            const QSize size = document->GetSize();
            const Image* composite = reader->GetLayerImage(0);
            mask = composite ? MatchMask(m_colors, tolerance, *composite)
                             : Image(unsigned(size.width()), unsigned(size.height()));
        }
        // Nothing matched gives an empty mask at (0, 0): a copy of an empty
        // rectangle would be the whole image.
        const QRect bound = KLSelectionMaskHelper::GetSelectionBoundRect(mask);
        // Cropping keeps the command's mask small, and its position is passed separately as the
        // bound's top left corner. Matches covering x 10 to 29 and y 20 to 39 leave a 20 x 20 mask
        // placed at (10, 20). A bound as large as the mask needs no copy.
        if (bound.isEmpty())
            mask = Image();
        else if (bound != mask.GetRect())
            mask = mask.Copy(bound);
        const bool hasSelection = document->HasSelection();
        auto data = std::make_unique<MWSelectionCommandData>();
        // Tells the data that there was no selection before, which an empty undo mask alone would
        // not say clearly.
        data->SetNoUndoSelection(!hasSelection);
        if (hasSelection)
            data->SetUndoSel(document->GetSelectionGeometry().topLeft(), document->GetSelectionMask());
        else
            data->SetUndoSel(QPoint(0, 0), Image());
        // A combo box without a current item reports -1, which becomes 0 and so Replace; the upper
        // limit keeps the index inside the four table entries.
        const int mode = qBound(0, m_form->m_pModeCombo->currentIndex(), 3);
        // Without an existing selection there is nothing to add to, subtract from or intersect
        // with, so the chosen mode is ignored and the mask simply becomes the selection.
        data->SetRedoSel(bound.isEmpty() ? QPoint(0, 0) : bound.topLeft(), mask,
                         hasSelection ? kColorRangeOpOfMode[mode] : SelectionCommandData::Replace);
        auto command = std::make_unique<MWSelectionCommand>(document, true);
        command->setText(tr("Color range selection"));
        // Taken before release empties the unique_ptr, because KLRecordCommand is given the data
        // as well as the command.
        KeloCommandData* raw = data.get();
        command->SetCommandData(data.release());
        KLRecordCommand(GetHistory(), std::move(command), raw);
    }
    catch (const std::exception& e)
    {
        KL_LOG_EXCEPTION(kColorRangeLogPath, e);
        fail(failure);
    }
    catch (...)
    {
        KL_LOG_UNKNOWN_EXCEPTION(kColorRangeLogPath);
        fail(failure + QStringLiteral("\n") + tr("Application will stop!"));
        throw;
    }
}

// The keys come from an application-wide hook, so Escape and Enter can end the dialog while the
// user is picking in the document view. With the dialog hidden or itself focused the hook does
// nothing.
void ColorRangeSelectPrivate::OnKeyPress(int key)
{
    if (!m_dialog->isVisible() || m_dialog->hasFocus())
        return;
    if (key == Qt::Key_Escape)
        m_dialog->Reject();
    else if (key == Qt::Key_Return || key == Qt::Key_Enter)
        m_dialog->Accept();
}

// Picking ------------------------------------------------------------------------

void ColorRangeSelectPrivate::OnMousePressSlot(QPointF scenePos, Qt::MouseButton button)
{
    if (button == Qt::LeftButton)
        OnProcessPointSlot(scenePos);
}

void ColorRangeSelectPrivate::OnMouseMoveSlot(QPointF scenePos, Qt::MouseButtons buttons)
{
    if (buttons & Qt::LeftButton)
        OnProcessPointSlot(scenePos);
}

void ColorRangeSelectPrivate::OnProcessPointSlot(QPointF scenePos)
{
    KLDocumentInterface* document = GetDocument();
    IDocumentView* handle = GetDocumentView();
    if (!document || !handle)
        return;
    // The picked point is mapped from the scene through the view and the screen into the dialog,
    // so that a point covered by the dialog is not taken as a pick.
    const QPoint inDialog = m_dialog->mapFromGlobal(handle->MapToGlobal(handle->MapFromScene(scenePos)));
    const QPoint point = scenePos.toPoint();
    // Scene coordinates are rounded to the nearest pixel before the test: in a document 100 pixels
    // wide, x = 99.4 gives pixel 99 and is accepted, while 99.6 gives 100 and is ignored.
    if (!QRect(QPoint(0, 0), document->GetSize()).contains(point) || m_dialog->rect().contains(inDialog))
        return;
    const QColor color = KLColorInfoHelper::AverageColor(document, 0, point, 0);
    // One conversion runs at a time and only the newest waiting color is kept. If a drag passes A,
    // B and C while A is being converted, A and C become samples and B is skipped.
    if (m_busyFlags & ColorRangeConverting)
    {
        m_pendingColor = color;
        m_busyFlags |= ColorRangeConversionPending;
        return;
    }
    StartConversion(color);
}

void ColorRangeSelectPrivate::StartConversion(const QColor& color)
{
    // Set before the future is handed over, so a pick that follows is queued instead of replacing
    // the running conversion.
    m_busyFlags |= ColorRangeConverting;
    VNDocumentView* view = GetView();
    // The view hands out a new transform each time; the work owns it.
    std::shared_ptr<KLColorTransformBase> transform(view ? view->GetColorTransform() : nullptr);
    m_conversionWatcher.setFuture(
        QtConcurrent::run([transform, color] { return ConvertColor(transform.get(), color); }));
}

void ColorRangeSelectPrivate::OnConversionRadyAt(int index)
{
    const ConvertResult result = m_conversionWatcher.resultAt(index);
    QColor display = result.display;
    // A fully transparent display color would leave the swatch invisible, so it is shown as white;
    // the picked color stored beside it is not changed.
    if (display.alpha() == 0)
        display = QColor(Qt::white);
    // The limit is tested when the result arrives, since other samples may have been added while
    // the conversion ran.
    if (m_colors.size() >= kColorRangeMaxSamples)
        return;
    AddSample(display, result.picked);
    OnProcessColorSlot();
    UpdateRemoveAll();
}

void ColorRangeSelectPrivate::OnConversionFinishedSlot()
{
    // The running bit is cleared before the pending one is looked at; StartConversion sets it
    // again for the waiting color.
    m_busyFlags &= ~ColorRangeConverting;
    if (m_busyFlags & ColorRangeConversionPending)
    {
        m_busyFlags &= ~ColorRangeConversionPending;
        StartConversion(m_pendingColor);
    }
}

void ColorRangeSelectPrivate::OnChooseColor()
{
    KLColorDlg chooser(m_dialog);
    chooser.setWindowTitle(tr("Choose a color"));
    // The color dialog runs its own event loop, so the document and the number of samples are
    // checked after it returns, not before it opens.
    if (chooser.Exec() != 1 || !GetDocument() || m_colors.size() >= kColorRangeMaxSamples)
        return;
    const QColor chosen = chooser.CurrentColor();
    // A color chosen here is used both for display and for the document, without the conversion
    // that a picked color goes through.
    AddSample(chosen, chosen);
    OnProcessColorSlot();
    UpdateRemoveAll();
}

// Appends a sample and selects it. Returns false and leaves the lists alone if the same pair is
// already there; two samples that look alike but differ in their document color are both kept.
bool ColorRangeSelectPrivate::AddSample(const QColor& display, const QColor& document)
{
    const QPair<QColor, QColor> pair(display, document);
    if (m_colors.contains(pair))
        return false;
    auto* swatch = new QLabel(m_swatchFrame);
    swatch->setFixedSize(16, 16);
    PaintSwatch(swatch, display);
    // The size before the append is the new index, so the third swatch goes into column 2;
    // elsewhere the column is taken to equal the index.
    m_swatchGrid->addWidget(swatch, 0, m_swatches.size());
    swatch->show();
    // In the lists before the events run: a removal handled meanwhile sees
    // the new sample like every other.
    m_swatches << swatch;
    m_colors << pair;
    // Lets the pending layout of the grid run, so that OnSelectColor gets the real cell position
    // of the new swatch when it scrolls to it.
    QCoreApplication::processEvents();
    // The index is computed after the events have run; if they emptied the list it is -1, which
    // means no selection.
    emit SelectColor(m_colors.size() - 1);
    return true;
}

void ColorRangeSelectPrivate::UpdateRemoveAll()
{
    m_form->m_pRemoveAllColors->setEnabled(!m_colors.isEmpty());
}

// Swatches ------------------------------------------------------------------------

bool ColorRangeSelectPrivate::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_swatchFrame)
    {
        if (event->type() == QEvent::MouseButtonPress)
        {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton)
            {
                const int index = SwatchIndexAt(mouse->pos());
                // A click between or beside the swatches gives -1 and leaves the current selection
                // as it is.
                if (index != -1)
                    emit SelectColor(index);
            }
        }
        // The press is only observed; the frame still gets all of its events.
        return false;
    }
    return KLDialogViewToolBase::eventFilter(watched, event);
}

int ColorRangeSelectPrivate::SwatchIndexAt(const QPoint& point) const
{
    for (int i = 0; i < m_swatches.size(); ++i)
    {
        // The labels are children of the frame, so their geometry and the mouse position share the
        // same coordinates.
        if (m_swatches.at(i)->geometry().contains(point))
            return i;
    }
    return -1;
}

void ColorRangeSelectPrivate::PaintSwatch(QLabel* label, const QColor& color)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(color);
    label->setPixmap(pixmap);
}

void ColorRangeSelectPrivate::PaintSelectedSwatch(QLabel* label, const QColor& color)
{
    const int outerWidth = ColorRangeThemeValue(KLResource::ColorRangeSelectedItemOuterWidth, 1);
    const QColor outerColor = ColorRangeThemeValue(KLResource::ColorRangeSelectedItemOuterColor, QColor(0, 0, 0));
    const int innerWidth = ColorRangeThemeValue(KLResource::ColorRangeSelectedItemInnerWidth, 1);
    const QColor innerColor =
        ColorRangeThemeValue(KLResource::ColorRangeSelectedItemInnerColor, QColor(255, 255, 255));
    QPixmap pixmap(16, 16);
    pixmap.fill(color);
    QPainter painter(&pixmap);
    // The rectangle is 15 x 15 because drawRect with a one-pixel pen covers one pixel more each
    // way: the outer line lies on pixels 0 and 15 and fills the 16 x 16 swatch to its edge. The
    // inner line is moved in by the outer width.
    const QRect frame(QPoint(0, 0), QPoint(14, 14));
    painter.setPen(QPen(outerColor, outerWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawRect(frame);
    painter.setPen(QPen(innerColor, innerWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawRect(frame.adjusted(outerWidth, outerWidth, -outerWidth, -outerWidth));
    painter.end();
    label->setPixmap(pixmap);
}

void ColorRangeSelectPrivate::OnSelectColor(int index)
{
    // Any index outside the list counts as no selection.
    if (index < -1 || index >= m_swatches.size())
        index = -1;
    if (index != m_currentIndex)
    {
        // The old swatch loses its frame first. Callers that have removed swatches set
        // m_currentIndex to -1 beforehand, so that a stale index does not repaint the wrong one.
        if (m_currentIndex >= 0 && m_currentIndex < m_swatches.size())
            PaintSwatch(m_swatches.at(m_currentIndex), m_colors.at(m_currentIndex).first);
        if (index != -1)
        {
            QScrollBar* bar = m_form->m_pColorArea->horizontalScrollBar();
            // The 32 extra pixels keep some room to the right of the swatch. With a right edge at
            // 300, a viewport of 200 and the bar at 0, 332 is beyond 200 and the bar moves to 132.
            // A negative target is clamped by the scroll bar to its minimum.
            const int right = m_swatchGrid->cellRect(0, index).right() + 32;
            const int width = m_form->m_pColorArea->viewport()->width();
            if (right > bar->value() + width || right < bar->value())
                bar->setValue(right - width);
            PaintSelectedSwatch(m_swatches.at(index), m_colors.at(index).first);
        }
        m_currentIndex = index;
    }
    // Done even when the index has not changed, because after a removal or a clear the button and
    // the labels still have to be refreshed.
    m_form->m_pRemoveColor->setEnabled(m_currentIndex != -1);
    const QColor shown = m_currentIndex == -1 ? QColor() : m_colors.at(m_currentIndex).first;
    m_form->m_pRValLbl->setText(m_currentIndex == -1 ? QString() : QString::number(shown.red()));
    m_form->m_pGValLbl->setText(m_currentIndex == -1 ? QString() : QString::number(shown.green()));
    m_form->m_pBValLbl->setText(m_currentIndex == -1 ? QString() : QString::number(shown.blue()));
}

void ColorRangeSelectPrivate::OnRemoveCurrentColor()
{
    const int k = m_currentIndex;
    if (k >= 0 && k < m_swatches.size())
    {
        QLabel* removed = m_swatches.takeAt(k);
        m_swatchGrid->removeWidget(removed);
        removed->hide();
        // Deleted from the event loop rather than here, in case an event for the label is still
        // being handled; hiding it makes it vanish at once.
        removed->deleteLater();
        m_colors.removeAt(k);
        // The swatches after the gap move one column to the left, so that column and index agree
        // again.
        for (int i = k; i < m_swatches.size(); ++i)
        {
            m_swatchGrid->removeWidget(m_swatches.at(i));
            m_swatchGrid->addWidget(m_swatches.at(i), 0, i);
        }
        // The selection stays at the same position, which now holds the following sample. Removing
        // index 2 of 5 selects index 2 again; removing the last, index 4, selects 3; removing the
        // only one gives -1.
        const int next = m_colors.isEmpty() ? -1 : (k >= m_colors.size() ? k - 1 : k);
        // Without this reset, OnSelectColor would take an equal index for no change and leave the
        // new current swatch without its frame.
        m_currentIndex = -1;
        emit SelectColor(next);
        OnProcessColorSlot();
    }
    UpdateRemoveAll();
}

void ColorRangeSelectPrivate::OnClearColors()
{
    for (QLabel* swatch : qAsConst(m_swatches))
    {
        m_swatchGrid->removeWidget(swatch);
        swatch->hide();
        swatch->deleteLater();
    }
    m_swatches.clear();
    m_colors.clear();
    m_currentIndex = -1;
    // The current index is already -1, so this only disables the remove button and empties the
    // color labels.
    emit SelectColor(-1);
    OnProcessColorSlot();
    m_form->m_pRemoveAllColors->setEnabled(false);
}

// Preview -------------------------------------------------------------------------

void ColorRangeSelectPrivate::OnToleranceChanged(int)
{
    OnProcessColorSlot();
}

// Requests a preview and merges requests that come too fast: however many tolerance changes arrive
// during a run, one more run follows, and it reads the values valid when it starts.
void ColorRangeSelectPrivate::OnProcessColorSlot()
{
    if (!GetDocument())
        return;
    if (m_busyFlags & ColorRangePreviewing)
    {
        m_busyFlags |= ColorRangePreviewPending;
        return;
    }
    StartPreview();
}

void ColorRangeSelectPrivate::StartPreview()
{
    m_busyFlags |= ColorRangePreviewing;
    // The samples and the reduced image are passed by value, so the user can go on editing them
    // while the work runs.
    m_previewWatcher.setFuture(QtConcurrent::run(&ColorRangeSelectPrivate::ComputePreview, m_colors,
                                                 unsigned(m_form->m_pToleranceSpin->value()),
                                                 m_form->m_pPreview->rect(), *m_previewImage));
}

void ColorRangeSelectPrivate::OnSelectionRadyAt(int index)
{
    // The conversion to a pixmap is done in this slot, as pixmaps belong to the GUI thread; the
    // background work returns a plain image.
    m_form->m_pPreview->setPixmap(QPixmap::fromImage(m_previewWatcher.resultAt(index).preview, Qt::NoOpaqueDetection));
}

void ColorRangeSelectPrivate::OnSelectionFinishedSlot()
{
    m_busyFlags &= ~ColorRangePreviewing;
    if (m_busyFlags & ColorRangePreviewPending)
    {
        m_busyFlags &= ~ColorRangePreviewPending;
        StartPreview();
    }
}
