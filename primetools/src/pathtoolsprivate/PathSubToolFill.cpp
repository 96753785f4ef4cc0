// The two operations every path sub-tool offers on a path: filling it into
// the selected layer or mask, and making it the selection.
#include "PathSubToolBase.h"

#include "IDocumentView.h"
#include "KLDocumentInterface.h"
#include "KLDocumentLockers.h"
#include "KLDocumentModel.h"
#include "KLFillOptionsDialog.h"
#include "KLLog.h"
#include "KLMdiArea.h"
#include "KLMessageBox.h"
#include "KeloCommand.h"
#include "MakeSelectionOptDialog.h"
#include "KLPathFill.h"
#include "SelectionCommand.h"
#include "SelectionCommandData.h"
#include "VNDocumentView.h"
#include "selectionmenu/KLRecordCommand.h"

#include <QtCore/QItemSelectionModel>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QMainWindow>

namespace
{
constexpr char PathSubToolLogSource[] = "src/pathtoolsprivate/PathSubToolBase";

// The wait cursor of a fill, removed on every way out.
class PathFillWaitCursor
{
public:
    PathFillWaitCursor() { Show(); }
    ~PathFillWaitCursor() { Hide(); }
    PathFillWaitCursor(const PathFillWaitCursor&) = delete;
    PathFillWaitCursor& operator=(const PathFillWaitCursor&) = delete;

    void Show()
    {
        // Qt stacks override cursors, so the flag pairs one set with one restore: a second Show()
        // or Hide() in a row does nothing.
        if (!m_shown)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        m_shown = true;
    }
    void Hide()
    {
        if (m_shown)
            QGuiApplication::restoreOverrideCursor();
        m_shown = false;
    }

private:
    bool m_shown = false;
};

// The selection command's operation for the dialog's choice: new 3, add 0,
// subtract 2, intersect 1.
SelectionCommandData::LogicalOp PathSelectionOp(MakeSelectionOptDialog::SelectionOption option)
{
    switch (option)
    {
    case MakeSelectionOptDialog::AddToSelection:
        return SelectionCommandData::Add;
    case MakeSelectionOptDialog::SubtractFromSelection:
        return SelectionCommandData::Subtract;
    case MakeSelectionOptDialog::IntersectWithSelection:
        return SelectionCommandData::Intersect;
    // An option outside the three cases above replaces the selection as well.
    default:
        return SelectionCommandData::Replace;
    }
}
} // namespace

void PathSubToolBase::FillPathWithDialog(const QPainterPath& path)
{
    IDocumentView* handle = GetDocumentView();
    VNDocumentView* view = handle ? handle->GetView() : nullptr;
    KLDocumentModel* model = view ? view->GetModel() : nullptr;
    KLDocumentInterface* document = model ? model->GetDocument() : nullptr;
    QItemSelectionModel* layers = view ? view->GetLayerSelection() : nullptr;
    if (!layers || !document)
        return;
    // The fill needs exactly one selected layer; with none or several the method returns before a
    // dialog opens.
    const QModelIndexList rows = layers->selectedRows(0);
    if (rows.size() != 1 || rows.first().row() < 0 || rows.first().column() < 0 || !rows.first().model())
        return;
    const int row = rows.first().row();
    // Model rows count from 0, while the fill command is given row + 1, so the first row is passed
    // as 1.
    const unsigned index = unsigned(row) + 1;
    const bool toMask = model->GetMaskSelected(unsigned(row));

    PathFillChoice choice;
    {
        // The block ends the dialog's life before the wait cursor goes up and the fill starts.
        KLFillOptionsDialog dialog(nullptr, Qt::WindowFlags());
        if (dialog.Exec() != 1)
            return;
        // The dialog gives a percentage and the fill takes a fraction: 50 becomes 0.5.
        choice.opacity = dialog.GetOpacity() / 100.0;
        // For a mask the dialog's composition mode is ignored in favour of a fixed one, and the
        // brush comes from the mask variant of the contents.
        choice.mode = toMask ? 64u : unsigned(dialog.GetCompositionMode());
        choice.brush = toMask ? dialog.GetContentsMaskBrush() : dialog.GetContentsBrush();
    }

    PathFillWaitCursor cursor;
    try
    {
        PathFillStep step = RunPathFillCommand(document, index, toMask, path, choice);
        // A step without a command records nothing, so the history gets no empty entry.
        if (step.command)
        {
            step.command->setText(tr("Fill path"));
            KLRecordCommand(view->GetHistory(), std::move(step.command), step.data);
        }
    }
    catch (const std::exception& e)
    {
        KL_LOG_EXCEPTION(PathSubToolLogSource, e);
        // The wait cursor comes off while the message box is open. It is put back afterwards, and
        // the destructor removes it when the method returns.
        cursor.Hide();
        KLMessageBox::Critical(KLMdiArea::MainWindow(), tr("Operation error."),
                               tr("Cannot complete operation. Unexpected error occurred."), KLMessageBox::Close,
                               KLMessageBox::Close);
        cursor.Show();
    }
    catch (...)
    {
        KL_LOG_UNKNOWN_EXCEPTION(PathSubToolLogSource);
        cursor.Hide();
        KLMessageBox::Warning(KLMdiArea::MainWindow(), tr("Operation error"),
                              tr("Cannot complete operation. Unexpected error occurred.\nApplication will stop!"),
                              KLMessageBox::Close, KLMessageBox::Close);
        // An unknown exception travels on to the caller after the message, unlike a
        // std::exception, which ends here.
        throw;
    }
}

// Gathers the new selection's geometry and operation together with the present mask in one data
// object, then records a command that owns the change. Cancelling the dialog leaves the history
// untouched.
void PathSubToolBase::MakeSelectionFromPath(const QPainterPath& path)
{
    IDocumentView* handle = GetDocumentView();
    KLDocumentInterface* document = handle ? handle->GetDocument() : nullptr;
    if (!document)
        return;
    MakeSelectionOptDialog dialog(handle->GetView());
    dialog.setWindowFlags(dialog.windowFlags() & ~Qt::WindowContextHelpButtonHint);
    if (dialog.Exec() != 1)
        return;

    auto data = std::make_unique<SelectionCommandData>();
    data->SetSelectionOp(PathSelectionOp(dialog.GetSelectionOption()));
    data->SetSelectionGeometry(path);
    {
        // The read lock covers just the fetching of the old mask and its offset, which are kept
        // for undo. It is released at the end of the block, before the command is recorded.
        const KLDocumentSelectionLockerForRead locker(document);
        data->SetUndoSel(document->GetSelectionMaskOffset(), document->GetSelectionMask());
    }
    std::unique_ptr<KeloCommand> command = std::make_unique<SelectionCommand>(document);
    command->setText(tr("Make selection from path"));
    // The raw pointer is taken before release() empties the unique_ptr, because KLRecordCommand
    // needs the data as well as the command that received it.
    SelectionCommandData* held = data.get();
    command->SetCommandData(data.release());
    KLRecordCommand(handle->GetHistory(), std::move(command), held);
}
