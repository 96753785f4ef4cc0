// Filling the current path's shape into the selected layer or its mask: with
// the fill options dialog's contents, blend mode and opacity ("Fill path"),
// or at once with the foreground colour. The target grows to cover the
// shape; inside a selection only the selected part is filled, weighted by it.
#include "LayersWidget.h"

#include "KLDocumentInterface.h"
#include "KLDocumentModel.h"
#include "KLFillOptionsDialog.h"
#include "KLLayerWaitCursor.h"
#include "KLLayersListView.h"
#include "KLMdiArea.h"
#include "KLMessageBox.h"
#include "KLPathFill.h"
#include "KLPathsListModel.h"
#include "KeloCommand.h"
#include "KeloUndoStack.h"
#include "LayersWidgetGuard.h"
#include "VNApplication.h"
#include "VNDocumentView.h"

#include <QtCore/QItemSelectionModel>
#include <QtWidgets/QMainWindow>

void LayersWidget::FillPath()
{
    FillCurrentPath(true);
}

void LayersWidget::FillPathWithForeground()
{
    FillCurrentPath(false);
}

void LayersWidget::FillCurrentPath(bool askOptions)
{
    QItemSelectionModel* layers = m_pLayersList->selectionModel();
    const QModelIndexList selected = layers ? layers->selectedIndexes() : QModelIndexList();
    if (selected.size() != 1 || !selected.first().isValid())
        return;
    const int row = selected.first().row();
    const uint index = uint(row) + 1;
    KLDocumentModel* model = m_pDocumentView ? m_pDocumentView->GetModel() : nullptr;
    KLDocumentInterface* document = model ? model->GetDocument() : nullptr;
    KLPathsListModel* paths = nullptr;
    int path = 0;
    if (!document || !CurrentPath(paths, path))
        return;
    const bool toMask = model->GetMaskSelected(uint(row));

    KLLayerWaitCursor cursor;
    cursor.Hide();
    PathFillChoice choice;
    if (askOptions)
    {
        KLFillOptionsDialog dialog(KLMdiArea::MainWindow(), Qt::WindowFlags());
        if (dialog.Exec() != 1)
            return;
        cursor.Show();
        choice.opacity = dialog.GetOpacity() / 100.0;
        choice.mode = toMask ? 64u : unsigned(dialog.GetCompositionMode());
        choice.brush = toMask ? dialog.GetContentsMaskBrush() : dialog.GetContentsBrush();
    }
    else
    {
        choice.brush = QBrush(toMask ? VNApplication::GetMaskForeground() : VNApplication::GetForeground());
        choice.mode = toMask ? 64u : 0u;
    }
    VNApplication::FlushData();

    const QPainterPath shape = paths->CalcShape(paths->GetPath(path));
    const auto failed = [&] {
        cursor.Hide();
        KLMessageBox::Critical(this, tr("Operation error."), tr("Cannot complete operation. Unexpected error occurred."),
                               KLMessageBox::Close, KLMessageBox::Close);
        if (askOptions)
            cursor.Show();
    };
    const auto unknown = [&] {
        cursor.Hide();
        KLMessageBox::Warning(this, tr("Operation error"),
                              tr("Cannot complete operation. Unexpected error occurred.\nApplication will stop!"),
                              KLMessageBox::Close, KLMessageBox::Close);
    };
    LayersWidgetGuard::Run(
        [&] {
            PathFillStep step = RunPathFillCommand(document, index, toMask, shape, choice);
            if (!step.command)
                return;
            step.command->setText(tr("Fill path"));
            KeloUndoStack* stack = m_pDocumentView ? m_pDocumentView->GetHistory() : nullptr;
            if (!stack)
            {
                step.command->redoExec(step.data);
                return;
            }
            // The stack keeps a command only after its first redo ran: when
            // that throws, the command is still ours to delete.
            stack->push(step.command.get());
            step.command.release();
        },
        failed, unknown);
}
