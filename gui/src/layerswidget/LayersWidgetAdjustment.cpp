// The adjustment panel of the layers panel, in which the settings widget of
// the selected adjustment layer is edited, and the document style row with
// its warning icon.
#include "LayersWidget.h"

#include "AdjustmentChangeCommand.h"
#include "AdjustmentChangeCommandData.h"
#include "CommandHandOver.h"
#include "KLDocumentInterface.h"
#include "KLDocumentModel.h"
#include "KLLayersListView.h"
#include "KLStyleProxy.h"
#include "KLWidget.h"
#include "KeloUndoStack.h"
#include "VNAdjustment.h"
#include "VNAdjustmentWidget.h"
#include "VNDocumentView.h"
#include "ui_LayersWidget.h"

#include <QtCore/QTimerEvent>
#include <QtGui/QPixmap>
#include <QtWidgets/QAction>
#include <QtWidgets/QGridLayout>

#include <memory>

namespace
{
// Value of m_delayedCommandKind while an adjustment change is the pending undo step. It counts
// only together with m_delayedCommandLayer, so a change on another layer starts a step of its own.
constexpr int LayersAdjustmentKind = 40;
// Milliseconds between ticks of the warning timer. State changes that arrive within one interval
// collapse into a single update of the icon, and the last one wins.
constexpr int LayersWarningInterval = 300;
} // namespace

// Null when there is no view, the view has no model, or the model has no document.
KLDocumentInterface* LayersWidget::ShownDocument() const
{
    KLDocumentModel* model = m_pDocumentView ? m_pDocumentView->GetModel() : nullptr;
    return model ? model->GetDocument() : nullptr;
}

// QList::value(0) yields an invalid index for an empty list, so "nothing selected" needs no
// special case here: ReadAdjustment rejects invalid indexes.
QModelIndex LayersWidget::FirstSelectedLayer() const
{
    QItemSelectionModel* selection = m_pLayersList->selectionModel();
    const QModelIndexList indexes = selection ? selection->selectedIndexes() : QModelIndexList();
    return indexes.value(0);
}

// List rows count from 0 and the document's layers from 1, so row 0 is read as layer 1. The chain
// stops at the first failure, which can leave adjustment set but session empty; use both outputs
// only after a true result.
bool LayersWidget::ReadAdjustment(const QModelIndex& index, VNAdjustment*& adjustment, QString& session) const
{
    KLDocumentInterface* document = ShownDocument();
    return document && index.isValid() && document->GetAdjustment(uint(index.row() + 1), adjustment) && adjustment &&
           document->GetAdjustmentUID(uint(index.row() + 1), session);
}

// A widget that already exists for the session is reused, and one is created only when there is
// none. If the layer cannot be read, the widget shown before stays installed.
void LayersWidget::InstallAdjustmentOf(const QModelIndex& index)
{
    VNAdjustment* adjustment = nullptr;
    QString session;
    if (!ReadAdjustment(index, adjustment, session))
        return;
    VNAdjustmentWidget* widget = adjustment->GetSessionWidget(session);
    SetAdjustmentWidget(widget ? widget : adjustment->CreateSessionWidget(session));
}

void LayersWidget::ShowAdjustmentPanelForWidget()
{
    if (m_pAdjustmentWidget)
    {
        m_pAdjustmentPanel->show();
        m_pVisibilityAction->setEnabled(true);
        // Comes after show() and moves the panel only while it still sits at the screen's origin.
        CenterAdjustmentPanel();
    }
    else
    {
        m_pAdjustmentPanel->hide();
        m_pVisibilityAction->setEnabled(false);
    }
}

// Checks that exactly one layer is selected and that it is an adjustment layer. OnEditAdjustment
// tests neither, so callers unsure of the selection go through here.
void LayersWidget::EditAdjustment()
{
    KLDocumentInterface* document = ShownDocument();
    QItemSelectionModel* selection = m_pLayersList->selectionModel();
    const QModelIndexList indexes = selection ? selection->selectedIndexes() : QModelIndexList();
    if (document && indexes.size() == 1 && indexes.first().isValid() &&
        document->GetLayerType(uint(indexes.first().row() + 1)) == KLDocumentInterface::AdjustmentLayer)
        OnEditAdjustment();
}

void LayersWidget::OnEditAdjustment()
{
    if (m_pAdjustmentPanel->isVisible())
        return;
    InstallAdjustmentOf(FirstSelectedLayer());
    ShowAdjustmentPanelForWidget();
    m_adjustmentPanelKeptOpen = true;
}

// Keeps the panel in step with the given layer. Any other kind of layer hides the panel but leaves
// its widget installed, while an adjustment that cannot be read leaves the panel as it is.
void LayersWidget::FollowAdjustmentLayer(const QModelIndex& index)
{
    KLDocumentInterface* document = ShownDocument();
    if (!document || !index.isValid() || document->GetLayerType(uint(index.row() + 1)) != KLDocumentInterface::AdjustmentLayer)
    {
        m_pAdjustmentPanel->hide();
        return;
    }
    VNAdjustment* adjustment = nullptr;
    QString session;
    // InstallAdjustmentOf returns silently on failure, and ShowAdjustmentPanelForWidget would then
    // show the previous layer's widget. Reading the adjustment here first prevents that.
    if (!ReadAdjustment(index, adjustment, session))
        return;
    InstallAdjustmentOf(index);
    ShowAdjustmentPanelForWidget();
}

// Unlike a plain hide, this also gives the widget back, so the next opening has to install one
// again.
void LayersWidget::HideAdjustmentPanelKeepingOpen()
{
    if (!m_pAdjustmentPanel->isVisible())
        return;
    m_pAdjustmentPanel->hide();
    ReleaseAdjustmentWidget();
    m_adjustmentPanelKeptOpen = true;
}

void LayersWidget::SetAdjustmentWidget(VNAdjustmentWidget* widget)
{
    // Installing the same widget twice would connect its signals twice, and each change would then
    // be reported twice.
    if (widget == m_pAdjustmentWidget)
        return;
    // Must run before the member is overwritten, because it detaches whatever m_pAdjustmentWidget
    // points to. A null widget therefore just empties the panel.
    ReleaseAdjustmentWidget();
    m_pAdjustmentWidget = widget;
    if (!widget)
        return;
    connect(widget, &VNAdjustmentWidget::AboutUserParamsChanged, this, &LayersWidget::OnAdjustmentAboutParamChanged);
    connect(widget, &QObject::destroyed, this, &LayersWidget::OnDeleteAdjustmentWidget);
    m_pAdjustmentPanel->setWindowTitle(widget->windowTitle());
    m_pAdjustmentPanelLayout->addWidget(widget, 0, 0);
    // A reused widget was hidden explicitly by ReleaseAdjustmentWidget and stays hidden inside the
    // layout until it is shown again.
    widget->show();
    m_pAdjustmentPanelLayout->invalidate();
    m_pAdjustmentPanelLayout->activate();
}

// Detaches the widget without deleting it. Clearing its parent ends the panel's ownership, so the
// widget outlives the panel and can be fetched again through its session.
void LayersWidget::ReleaseAdjustmentWidget()
{
    VNAdjustmentWidget* widget = m_pAdjustmentWidget;
    if (!widget)
        return;
    disconnect(widget, &VNAdjustmentWidget::AboutUserParamsChanged, this, &LayersWidget::OnAdjustmentAboutParamChanged);
    // Without this, the later destruction of a released widget would clear m_pAdjustmentWidget
    // while it points to a different, living one.
    disconnect(widget, &QObject::destroyed, this, &LayersWidget::OnDeleteAdjustmentWidget);
    widget->hide();
    m_pAdjustmentPanelLayout->removeWidget(widget);
    widget->setParent(nullptr);
    m_pAdjustmentWidget = nullptr;
    m_pAdjustmentPanelLayout->invalidate();
    m_pAdjustmentPanelLayout->activate();
}

// Runs from the widget's destructor, so the pointer is only forgotten and no call is made on the
// widget.
void LayersWidget::OnDeleteAdjustmentWidget()
{
    m_pAdjustmentWidget = nullptr;
}

void LayersWidget::CenterAdjustmentPanel()
{
    if (!m_pDocumentView || m_pAdjustmentPanel->mapToGlobal(QPoint(0, 0)) != QPoint(0, 0))
        return;
    const QPoint centre = m_pDocumentView->mapToGlobal(m_pDocumentView->rect().center());
    // With the view's centre at (800, 500) and a panel of 300 by 200, the corner is (650, 400).
    // move() expects parent coordinates for a child widget, hence the mapping below when the panel
    // is not a window.
    const QPoint corner(centre.x() - m_pAdjustmentPanel->width() / 2, centre.y() - m_pAdjustmentPanel->height() / 2);
    QWidget* parent = m_pAdjustmentPanel->parentWidget();
    m_pAdjustmentPanel->move(parent && !m_pAdjustmentPanel->isWindow() ? parent->mapFromGlobal(corner) : corner);
}

// Reacts to the announcement of a change, while the session still holds the old parameters, and
// stores these as the state to return to on undo.
void LayersWidget::OnAdjustmentAboutParamChanged()
{
    const QModelIndex index = FirstSelectedLayer();
    VNAdjustment* adjustment = nullptr;
    QString session;
    if (!ReadAdjustment(index, adjustment, session))
        return;
    const uint layer = uint(index.row() + 1);
    KeloUndoStack* stack = m_pDocumentView ? m_pDocumentView->GetHistory() : nullptr;
    // While a step for this layer is pending, further announcements are ignored. A run of changes
    // thus keeps the parameters from before the first one and becomes a single undo step.
    if (!stack || (m_delayedCommandKind == LayersAdjustmentKind && m_delayedCommandLayer == layer))
        return;
    auto* data = new AdjustmentChangeCommandData;
    data->SetLayerID(layer);
    data->SetPrevParams(adjustment->GetSessionData(session));
    std::unique_ptr<KeloCommand> command = std::make_unique<AdjustmentChangeCommand>(ShownDocument());
    command->SetCommandData(data);
    command->setText(tr("Change adjustment"));
    // Handing over pushes the older pending step; when that throws, nothing
    // is pending any more.
    m_delayedCommandKind = -1;
    HandOverDelayedCommand(*stack, command);
    m_delayedCommandKind = LayersAdjustmentKind;
    m_delayedCommandLayer = layer;
}

void LayersWidget::HideDocumentStyle()
{
    m_pForm->m_pStyleEnable->hide();
    m_pForm->m_pStyledThumbnail->hide();
    m_pForm->m_pStyleName->hide();
    m_pForm->m_pStyleTopLabel->hide();
}

void LayersWidget::ShowDocumentStyle()
{
    HideDocumentStyle();
    KLDocumentInterface* document = ShownDocument();
    KLStyleProxy* proxy = document ? document->GetStyleProxy() : nullptr;
    if (!proxy)
        return;
    m_pForm->m_pStyleName->setText(proxy->GetStyleName());
    m_pForm->m_pStyleName->show();
    {
        // The box only mirrors the document's state here, so its signals are blocked and the
        // update is not taken for a switch by the user.
        const QSignalBlocker blocker(m_pForm->m_pStyleEnable);
        m_pForm->m_pStyleEnable->setChecked(document->GetStyleState());
    }
    m_pForm->m_pStyleEnable->show();
    m_pForm->m_pStyleTopLabel->show();
    ShowStyledThumbnail();
    m_pForm->m_pStyledThumbnail->show();
}

void LayersWidget::ShowStyledThumbnail()
{
    KLDocumentModel* model = m_pDocumentView ? m_pDocumentView->GetModel() : nullptr;
    const QImage image = model ? model->GetStyledThumbnail() : QImage();
    QPixmap pixmap;
    // A null image leaves the pixmap empty, which clears the old thumbnail. Otherwise the image is
    // fitted into the label's maximum size: 400 by 200 in a label of 100 by 100 becomes 100 by 50.
    if (!image.isNull())
        pixmap = QPixmap::fromImage(image, Qt::NoOpaqueDetection)
                     .scaled(m_pForm->m_pStyledThumbnail->maximumSize(), Qt::KeepAspectRatio, Qt::FastTransformation);
    m_pForm->m_pStyledThumbnail->setPixmap(pixmap);
}

void LayersWidget::OnStyledThumbnailChanged()
{
    if (m_pDocumentView && m_pDocumentView->GetModel())
        ShowStyledThumbnail();
}

void LayersWidget::OnStyleNameChanged(const QString& name)
{
    m_pForm->m_pStyleName->setText(name);
}

void LayersWidget::OnStyleToggled(bool on)
{
    KLDocumentInterface* document = ShownDocument();
    // Returning when the state already matches keeps the document's state number from rising
    // without a real change.
    if (!m_stylizationAllowed || !document || document->GetStyleState() == on)
        return;
    document->EnableStyle(on);
    document->SetDocumentState(document->GetDocumentState() + 1);
    m_pForm->m_pBlendingState->setVisible(on ? document->IsStylizing() : document->IsInBlending());
}

// Makes OnStyleToggled ignore the check box but, unlike OnBlockStylization, leaves the document
// untouched.
void LayersWidget::HoldStyleSwitch(bool hold)
{
    m_stylizationAllowed = !hold;
}

void LayersWidget::OnBlockStylization(bool block)
{
    m_stylizationAllowed = !block;
    KLDocumentInterface* document = ShownDocument();
    if (!document)
        return;
    if (block)
    {
        // Only the document's style is switched off. The check box keeps its mark, from which the
        // branch below restores the style after lifting the block.
        document->EnableStyle(false);
        document->BlockStylization(true);
    }
    else
    {
        document->BlockStylization(false);
        document->EnableStyle(m_pForm->m_pStyleEnable->isChecked());
    }
    m_pForm->m_pBlendingState->setVisible(block ? document->IsStylizing() : document->IsInBlending());
}

void LayersWidget::StartWarningTimer()
{
    // An id of -1 means that no timer runs, so both kinds of change share one timer.
    if (m_warningTimer == -1)
        m_warningTimer = startTimer(LayersWarningInterval, Qt::CoarseTimer);
}

void LayersWidget::OnInBlending(bool blending)
{
    m_blending = blending;
    m_blendingChanged = true;
    StartWarningTimer();
}

void LayersWidget::OnStylizing(bool stylizing)
{
    m_stylizing = stylizing;
    m_stylizingChanged = true;
    StartWarningTimer();
}

void LayersWidget::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_warningTimer || m_warningTimer == -1)
    {
        QWidget::timerEvent(event);
        return;
    }
    // The first tick without news stops the timer. After a single change, the tick at about 300 ms
    // updates the icon and the one at about 600 ms ends the timer.
    if (!m_blendingChanged && !m_stylizingChanged)
    {
        killTimer(m_warningTimer);
        m_warningTimer = -1;
        return;
    }
    // Both written rules are kept: the icon follows composing while the style
    // is on and stylizing while it is off.
    if (m_pForm->m_pStyleEnable->isChecked() && m_blendingChanged)
        m_pForm->m_pBlendingState->setVisible(m_blending);
    if (!m_pForm->m_pStyleEnable->isChecked() && m_stylizingChanged)
        m_pForm->m_pBlendingState->setVisible(m_stylizing);
    // Both marks are cleared, even for a state the icon did not follow on this tick; that change
    // is not applied later.
    m_blendingChanged = false;
    m_stylizingChanged = false;
}
