// The "Paths" tab of the layers panel: creating, duplicating and deleting
// paths through undoable path commands, turning a path's shape into the
// selection, handing a path to a brush tool to stroke, and keeping the
// buttons and the path menu in step with the path selection.
#include "LayersWidget.h"

#include "KLDialog.h"
#include "KLDocumentInterface.h"
#include "KLDocumentModel.h"
#include "KLMessageBox.h"
#include "KLPathsListModel.h"
#include "KeloUndoStack.h"
#include "MakeSelectionOptDialog.h"
#include "PathCommand.h"
#include "PathCommandData.h"
#include "PathListView.h"
#include "SelectionCommand.h"
#include "SelectionCommandData.h"
#include "StrokeOptionsDialog.h"
#include "VNBrushPlugin.h"
#include "VNBrushToolManager.h"
#include "VNDocumentView.h"
#include "ui_LayersWidget.h"

#include <QtWidgets/QAction>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QInputDialog>

namespace
{
// The selection command's operation for each choice of the make-selection
// dialog: new, add, subtract, intersect.
SelectionCommandData::LogicalOp PathsSelectionOp(int choice)
{
    // A new selection has no case of its own: it and any unlisted value fall to Replace.
    switch (choice)
    {
    case MakeSelectionOptDialog::AddToSelection:
        return SelectionCommandData::Add;
    case MakeSelectionOptDialog::SubtractFromSelection:
        return SelectionCommandData::Subtract;
    case MakeSelectionOptDialog::IntersectWithSelection:
        return SelectionCommandData::Intersect;
    default:
        return SelectionCommandData::Replace;
    }
}

// The subpaths of the path one after the other; how they combine plays no
// part in a stroke.
QPainterPath PathsJoined(const KLPath& path)
{
    // An outer circle with an inner one cut out gives two outlines here, and both end up in the
    // stroke.
    QPainterPath joined;
    for (const auto& subpath : path)
        joined.addPath(ConvertFrom(subpath.first));
    return joined;
}
} // namespace

// Goes by the current index, not by the selected rows. model is assigned even when the result is
// false, while row is written only on success.
bool LayersWidget::CurrentPath(KLPathsListModel*& model, int& row) const
{
    model = qobject_cast<KLPathsListModel*>(m_pPathList->model());
    QItemSelectionModel* selection = m_pPathList->selectionModel();
    if (!model || !selection || !selection->currentIndex().isValid())
        return false;
    row = selection->currentIndex().row();
    return true;
}

void LayersWidget::SelectLastPath()
{
    QItemSelectionModel* selection = m_pPathList->selectionModel();
    QAbstractItemModel* model = m_pPathList->model();
    if (!selection || !model)
        return;
    const auto flags = QItemSelectionModel::Select | QItemSelectionModel::Current | QItemSelectionModel::Rows;
    // Clearing the current index first makes the last call a real change even if the last path was
    // current already. The flags contain no Clear, so reset() drops the earlier selection, and it
    // does so without emitting signals.
    selection->setCurrentIndex(QModelIndex(), flags);
    selection->reset();
    selection->setCurrentIndex(model->index(model->rowCount() - 1, 0), flags);
}

// Starts with the path actions disabled and enables them again as far as the selection allows.
// Menu entries 0 and 1 need one selected path in an unlocked document, entry 2 also needs a shape
// that is not empty, and entries 3 and 4 go with the stroke and fill buttons.
void LayersWidget::PathSelectionChanged(const QItemSelection&, const QItemSelection&)
{
    m_pForm->m_pDeletePath->setEnabled(false);
    m_pForm->m_pLoadAsSelection->setEnabled(false);
    for (int entry : {0, 1, 2})
        m_pathMenuActions.at(entry)->setEnabled(false);
    bool shape = false;
    bool subpaths = false;
    if (QItemSelectionModel* selection = m_pPathList->selectionModel())
    {
        const QModelIndexList rows = selection->selectedRows(0);
        const bool one = rows.size() == 1;
        auto* paths = qobject_cast<KLPathsListModel*>(m_pPathList->model());
        if (one && paths)
        {
            const KLPath path = paths->GetPath(rows.first().row());
            // The two flags can differ: a path may have subpaths whose combined shape is empty.
            // Such a path cannot become a selection, but it still counts for the stroke and fill
            // step below.
            shape = !paths->CalcShape(path).isEmpty();
            subpaths = !path.isEmpty();
        }
        // Without a document nothing may change it.
        KLDocumentInterface* document = ShownDocument();
        const bool locked = !document || document->GetLockState();
        // Clearing both flags makes a locked document take the same way as an empty path, down to
        // the disabling at the end.
        if (locked)
            shape = subpaths = false;
        if (!locked)
            m_pForm->m_pMakeNewPath->setEnabled(true);
        if (one && !locked)
        {
            m_pForm->m_pDeletePath->setEnabled(true);
            m_pathMenuActions.at(0)->setEnabled(true);
            m_pathMenuActions.at(1)->setEnabled(true);
        }
        if (shape)
        {
            m_pForm->m_pLoadAsSelection->setEnabled(true);
            m_pathMenuActions.at(2)->setEnabled(true);
        }
        if (subpaths && m_pDocumentView && m_pLayersList->selectionModel())
        {
            // Stroking and filling also depend on the layers, so the decision is passed on. The
            // return is needed because the lines at the end would disable the buttons again.
            DispatchSelectionCount();
            return;
        }
    }
    m_pForm->m_pStrokeWithBrush->setEnabled(false);
    m_pForm->m_pFillWithForeground->setEnabled(false);
    m_pathMenuActions.at(3)->setEnabled(false);
    m_pathMenuActions.at(4)->setEnabled(false);
}

void LayersWidget::NewPath()
{
    auto* paths = qobject_cast<KLPathsListModel*>(m_pPathList->model());
    if (!paths)
        return;
    QString name;
    // Finds the lowest free number: with "Path 1" and "Path 3" present, the new path becomes "Path
    // 2". The loop ends because the list holds finitely many names.
    for (int n = 1;; ++n)
    {
        name = tr("Path ") + QString::number(n);
        if (paths->findItems(name, Qt::MatchExactly | Qt::MatchCaseSensitive, 0).isEmpty())
            break;
    }
    KLDocumentInterface* document = ShownDocument();
    if (!m_pDocumentView || !document)
        return;
    auto data = std::make_unique<InsertPathCommandData>();
    data->SetPathName(name);
    // The row count is the position just behind the last path, so the new path is appended and
    // SelectLastPath picks it.
    data->SetPathIndex(paths->rowCount());
    auto command = std::make_unique<PathCommand>(document);
    command->setText(tr("Add new path"));
    PushOrRun(std::move(command), std::move(data));
    SelectLastPath();
}

void LayersWidget::DuplicatePath()
{
    KLPathsListModel* paths = nullptr;
    int row = 0;
    if (!CurrentPath(paths, row))
        return;
    // Created without a parent. Adding it to the grid makes it a child of the dialog's content,
    // which deletes it, so its text has to be read while the dialog still exists.
    auto* input = new QInputDialog;
    input->setLabelText(tr("Name: "));
    input->setTextEchoMode(QLineEdit::Normal);
    input->setTextValue(paths->GetPathName(row) + tr(" copy"));
    KLDialog dialog(this, Qt::WindowFlags());
    dialog.setWindowTitle(tr("Duplicate path"));
    auto* grid = new QGridLayout(dialog.Content());
    grid->addWidget(input);
    // The input dialog is embedded as a plain widget, so its own OK and Cancel must be passed on
    // to close the dialog around it.
    connect(input, &QInputDialog::accepted, &dialog, &KLDialog::Accept);
    connect(input, &QInputDialog::rejected, &dialog, &KLDialog::Reject);
    dialog.Content()->resize(dialog.Content()->sizeHint());
    dialog.resize(dialog.sizeHint());
    // Equal minimum and maximum sizes fix the dialog at the size its content asks for.
    dialog.setMinimumSize(dialog.sizeHint());
    dialog.setMaximumSize(dialog.sizeHint());
    if (dialog.Exec() != 1)
        return;
    const QString name = input->textValue();
    if (m_pDocumentView)
    {
        auto data = std::make_unique<DuplicatePathCommandData>();
        data->SetPathName(name);
        // Here the index names the path to copy, whereas NewPath passes the position of the new
        // one.
        data->SetPathIndex(row);
        auto command = std::make_unique<PathCommand>(ShownDocument());
        command->setText(tr("Duplicate path"));
        PushOrRun(std::move(command), std::move(data));
    }
    SelectLastPath();
}

void LayersWidget::DeleteCurrentPath()
{
    KLPathsListModel* paths = nullptr;
    int row = 0;
    // The button's state doubles as the permission. PathSelectionChanged enables it only for a
    // single selected path in an unlocked document, so calls that do not come from the button obey
    // the same rule.
    if (!m_pForm->m_pDeletePath->isEnabled() || !CurrentPath(paths, row))
        return;
    const QString name = paths->GetPathName(row);
    if (KLMessageBox::Question(this, tr("Warning"), tr("Do you want to delete the path \"%1\"?").arg(name),
                              KLMessageBox::Yes | KLMessageBox::No, KLMessageBox::Yes) == KLMessageBox::No)
        return;
    if (!m_pDocumentView)
        return;
    auto data = std::make_unique<RemovePathCommandData>();
    data->SetPathName(name);
    data->SetPathIndex(row);
    // Name, row and the path itself are recorded before the command runs, since the list cannot
    // supply them once the path is gone.
    data->SetPath(paths->GetPath(row));
    auto command = std::make_unique<PathCommand>(ShownDocument());
    command->setText(tr("Remove path"));
    PushOrRun(std::move(command), std::move(data));
}

void LayersWidget::MakeSelectionFromPath()
{
    KLPathsListModel* paths = nullptr;
    int row = 0;
    KLDocumentInterface* document = ShownDocument();
    if (!m_pDocumentView || !CurrentPath(paths, row) || !document)
        return;
    MakeSelectionOptDialog dialog(m_pPathList);
    // Adding, subtracting and intersecting need an existing selection to work on.
    if (!document->HasSelection())
        dialog.DisableAllExceptNew();
    dialog.setWindowFlags(dialog.windowFlags() & ~Qt::WindowContextHelpButtonHint);
    if (dialog.Exec() != 1)
        return;
    const QPainterPath shape = paths->CalcShape(paths->GetPath(row));
    auto data = std::make_unique<SelectionCommandData>();
    data->SetSelectionOp(PathsSelectionOp(dialog.GetSelectionOption()));
    data->SetSelectionGeometry(shape);
    // The present mask and its offset are taken before the command replaces them, as the state for
    // undo.
    data->SetUndoSel(document->GetSelectionMaskOffset(), document->GetSelectionMask());
    auto command = std::make_unique<SelectionCommand>(document);
    command->setText(tr("Make selection from path"));
    PushOrRun(std::move(command), std::move(data));

    QItemSelectionModel* selection = m_pPathList->selectionModel();
    // Leaves no path current, so CurrentPath fails until the user picks one again. Setting the
    // invalid index announces the change of the current item; reset() then clears the rest
    // silently.
    selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::Select | QItemSelectionModel::Current |
                                                  QItemSelectionModel::Rows);
    selection->reset();
}

// Lets the user choose the brush tool in a dialog, while OnStrokeWithBrush takes the main one at
// once. Neither pushes a command here; the tool receives the outline and does the rest.
void LayersWidget::StrokePath()
{
    KLPathsListModel* paths = nullptr;
    int row = 0;
    if (!ShownDocument() || !CurrentPath(paths, row))
        return;
    StrokeOptionsDialog dialog(m_pPathList, Qt::WindowFlags());
    if (dialog.Exec() != 1)
        return;
    VNBrushToolManager* tools = VNBrushToolManager::GetInstance();
    // Without a manager or a plugin for the chosen id, nothing is stroked.
    VNBrushPlugin* tool = tools ? tools->GetPlugin(dialog.GetCurrentToolID()) : nullptr;
    if (tool)
        tool->StrokePath(PathsJoined(paths->GetPath(row)));
}

void LayersWidget::OnStrokeWithBrush()
{
    KLPathsListModel* paths = nullptr;
    int row = 0;
    if (!ShownDocument() || !CurrentPath(paths, row))
        return;
    VNBrushToolManager* tools = VNBrushToolManager::GetInstance();
    VNBrushPlugin* tool = tools ? tools->GetMainBrushPlugin() : nullptr;
    // The joined subpaths are passed instead of the result of CalcShape, so a path with an empty
    // shape can still be stroked.
    if (tool)
        tool->StrokePath(PathsJoined(paths->GetPath(row)));
}
