/*
 * Settings page that edits two lists, export dimensions and sizes on disk, through one shared set
 * of add, edit and remove routines. Resolutions() and Sizes() each bundle the widgets, texts and
 * callbacks of one list, and the slots hand that bundle to a routine. Rows are loaded from the
 * shared tables in the constructor, and changes then stay in the models until Accept writes them
 * back. A row carries its value under Qt::UserRole beside its display text; the value is what gets
 * compared, ordered and saved.
 */
#include "KLExportAndShareSettingsWidget.h"

#include "KLExportAndShareSettingsWidget_p.h"
#include "KLExportResolutionInputDialog.h"
#include "KLExportResolutions.h"
#include "KLExportSettings.h"
#include "KLExportSizeInputDialog.h"
#include "KLExportSizes.h"
#include "KLMessageBox.h"

#include <QtWidgets/QAction>

namespace
{
QString ExportPageResolutionText(const QSize& size)
{
    return QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
}

// Writes the rows of the model into the table in list order, skipping values
// that are not positive, and drops the table's tail.
template <class Table, class Value>
void ExportPageWriteBack(const QAbstractItemModel* model, Value (*value)(const QVariant&), bool (*positive)(const Value&))
{
    // Without a model or a table there is nothing to copy between, so the stored entries stay as
    // they are.
    if (!model || !Table::GetInstance())
        return;
    const int rows = model->rowCount();
    // The size is taken before the loop, so it tells old entries from new ones: with 3 stored and
    // 5 rows, indexes 0 to 2 go through Set, 3 and 4 through Add.
    const int stored = Table::GetSize();
    for (int i = 0; i < rows; ++i)
    {
        const Value entry = value(model->index(i, 0).data(Qt::UserRole));
        if (!positive(entry))
            continue;
        if (i < stored)
            Table::Set(i, entry);
        else
            Table::Add(i, entry);
    }
    // Each removal moves the next entry down to index rows, so the index stays fixed: with 5
    // stored and 3 rows, Remove(3) runs twice.
    for (int i = rows; i < stored; ++i)
        Table::Remove(rows);
}
} // namespace

// An invalid index stands for the root of the list. Granting the drop flag only there makes a drop
// insert a row instead of overwriting one.
Qt::ItemFlags KLExportAndShareSettingsWidget::Private::StandardItemModel::flags(const QModelIndex& index) const
{
    // Rows can be dragged and dropped between rows, never onto one.
    if (!index.isValid())
        return Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled | Qt::ItemIsEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled;
}

// The owner widget becomes the model's parent and frees it, so owner must be set before this is
// called.
QStandardItemModel* KLExportAndShareSettingsWidget::Private::NewModel(const QString& header)
{
    auto* model = new StandardItemModel(owner);
    model->setColumnCount(1);
    model->setHorizontalHeaderLabels({header});
    return model;
}

// Gives the list a Delete key that clicks the remove button, so key and button take the same path.
// The widget context limits the key to times when the list has the focus, and the action stays
// disabled until SelectionChanged enables it.
QAction* KLExportAndShareSettingsWidget::Private::NewDeleteAction(QListView* view, QPushButton* button)
{
    auto* action = new QAction(view);
    action->setShortcut(QKeySequence::Delete);
    action->setShortcutContext(Qt::WidgetShortcut);
    action->setEnabled(false);
    view->addAction(action);
    QObject::connect(action, &QAction::triggered, button, &QPushButton::click);
    return action;
}

// The value goes under Qt::UserRole, where searching, ordering and saving look for it. The model
// takes ownership of the item.
void KLExportAndShareSettingsWidget::Private::InsertRow(QStandardItemModel* model, int row, const QVariant& value,
                                                        const QString& text)
{
    auto* item = new QStandardItem(text);
    item->setData(value, Qt::UserRole);
    model->insertRow(row, item);
}

KLExportAndShareSettingsWidget::Private::List KLExportAndShareSettingsWidget::Private::NewList(QListView* view,
                                                                                              QPushButton* edit,
                                                                                              QPushButton* remove,
                                                                                              QAction* deleteAction)
{
    List list;
    list.view = view;
    list.edit = edit;
    list.remove = remove;
    list.deleteAction = deleteAction;
    return list;
}

// Bundle for the dimensions list. It is built anew on each call and holds plain pointers into the
// form, so deleteResolution has to be created before the first call.
KLExportAndShareSettingsWidget::Private::List KLExportAndShareSettingsWidget::Private::Resolutions()
{
    List list = NewList(form.m_pResolution, form.m_pEditResolution, form.m_pDelResolution, deleteResolution);
    list.text = [](const QVariant& value) { return ExportPageResolutionText(value.toSize()); };
    // Only the width orders the rows: 800x600 and 800x1200 have equal keys.
    list.orderKey = [](const QVariant& value) { return qint64(value.toSize().width()); };
    // An invalid QVariant has a meaning in both directions: as the preset it leaves the dialog's
    // fields alone, as the result it says the dialog was not accepted. Callers must test the
    // result before using it.
    list.ask = [this](const QString& title, const QVariant& preset) {
        KLExportResolutionInputDialog dialog(owner);
        dialog.setWindowTitle(title);
        if (preset.isValid())
            dialog.SetResolution(preset.toSize());
        return dialog.Exec() == 1 ? QVariant(dialog.GetResolution()) : QVariant();
    };
    list.addTitle = KLExportAndShareSettingsWidget::tr("Add dimensions");
    list.editTitle = KLExportAndShareSettingsWidget::tr("Edit dimensions");
    list.removeTitle = KLExportAndShareSettingsWidget::tr("Remove dimensions");
    list.duplicateText = KLExportAndShareSettingsWidget::tr("Dimensions '%1' already exist.");
    list.removeText =
        KLExportAndShareSettingsWidget::tr("Dimensions \"%1\" will be removed. How do you want to proceed?");
    return list;
}

// Same shape as Resolutions(), with the byte count serving both as the value and as the order key.
KLExportAndShareSettingsWidget::Private::List KLExportAndShareSettingsWidget::Private::Sizes()
{
    List list = NewList(form.m_pSize, form.m_pEditSize, form.m_pDelSize, deleteSize);
    list.text = [](const QVariant& value) { return KLExportSettings::SizeOnDiskText(value.toLongLong()); };
    list.orderKey = [](const QVariant& value) { return value.toLongLong(); };
    list.ask = [this](const QString& title, const QVariant& preset) {
        KLExportSizeInputDialog dialog(owner);
        dialog.setWindowTitle(title);
        if (preset.isValid())
            dialog.SetSize(preset.toLongLong());
        // Wrapped as qlonglong, the type the constructor also stores for these rows, so FindRow
        // compares like with like.
        return dialog.Exec() == 1 ? QVariant(qlonglong(dialog.GetSize())) : QVariant();
    };
    list.addTitle = KLExportAndShareSettingsWidget::tr("Add size on disk");
    list.editTitle = KLExportAndShareSettingsWidget::tr("Edit size on disk");
    list.removeTitle = KLExportAndShareSettingsWidget::tr("Remove size");
    list.duplicateText = KLExportAndShareSettingsWidget::tr("Size '%1' already exists.");
    list.removeText = KLExportAndShareSettingsWidget::tr("Size \"%1\" will be removed. How do you want to proceed?");
    return list;
}

// Compares stored values, not texts, so 1024 and 1500 bytes count as different although both are
// shown as "1 Kb". The result is the first matching row, or -1.
int KLExportAndShareSettingsWidget::Private::FindRow(const QAbstractItemModel* model, const QVariant& value)
{
    for (int row = 0; row < model->rowCount(); ++row)
    {
        if (model->index(row, 0).data(Qt::UserRole) == value)
            return row;
    }
    return -1;
}

// Gives -1 unless exactly one row is selected, so callers treat no selection and a multiple
// selection alike.
int KLExportAndShareSettingsWidget::Private::SelectedRow(const List& list)
{
    QItemSelectionModel* selection = list.view->selectionModel();
    if (!selection)
        return -1;
    const QModelIndexList rows = selection->selectedRows();
    return rows.size() == 1 ? rows.first().row() : -1;
}

void KLExportAndShareSettingsWidget::Private::WarnDuplicate(const List& list, const QVariant& value)
{
    KLMessageBox::Warning(owner, KLExportAndShareSettingsWidget::tr("Varnex"), list.duplicateText.arg(list.text(value)),
                          KLMessageBox::Ok, KLMessageBox::Ok);
}

// Cancelling the dialog or entering a value that is already listed leaves the model untouched.
void KLExportAndShareSettingsWidget::Private::Add(const List& list)
{
    auto* model = qobject_cast<QStandardItemModel*>(list.view->model());
    if (!model)
        return;
    const QVariant value = list.ask(list.addTitle, QVariant());
    if (!value.isValid())
        return;
    if (FindRow(model, value) >= 0)
    {
        WarnDuplicate(list, value);
        return;
    }
    // The new row goes before the first one with a larger key and so after equal ones: with widths
    // 800, 1280 and 1920, another 1280 lands at row 2. Rows may have been dragged out of order;
    // the search still stops at the first larger key and does not sort the list.
    int row = 0;
    while (row < model->rowCount() && list.orderKey(model->index(row, 0).data(Qt::UserRole)) <= list.orderKey(value))
        ++row;
    InsertRow(model, row, value, list.text(value));
}

// Replaces the value in place. Unlike Add it ignores the order key, so the row keeps its position
// even if the new value is larger than the next one.
void KLExportAndShareSettingsWidget::Private::Edit(const List& list)
{
    auto* model = qobject_cast<QStandardItemModel*>(list.view->model());
    const int row = SelectedRow(list);
    if (!model || row < 0)
        return;
    const QVariant value = list.ask(list.editTitle, model->index(row, 0).data(Qt::UserRole));
    if (!value.isValid())
        return;
    // Finding the edited row itself means the value did not change, which needs neither a write
    // nor a warning. A match in another row is a duplicate.
    const int found = FindRow(model, value);
    if (found < 0)
    {
        // Value and text are separate roles and must be updated together, or the list would show
        // something other than what gets saved.
        model->setData(model->index(row, 0), value, Qt::UserRole);
        model->setData(model->index(row, 0), list.text(value), Qt::DisplayRole);
    }
    else if (found != row)
    {
        WarnDuplicate(list, value);
    }
}

// Asks first, with No as the default button, and takes the row out of the model only. The stored
// table shrinks when Accept runs.
void KLExportAndShareSettingsWidget::Private::Remove(const List& list)
{
    const int row = SelectedRow(list);
    if (row < 0)
        return;
    KLMessageBox box(owner);
    box.setWindowTitle(list.removeTitle);
    box.SetIcon(KLMessageBox::QuestionIcon);
    box.SetText(list.removeText.arg(list.view->model()->index(row, 0).data().toString()));
    box.AddButton(KLExportAndShareSettingsWidget::tr("Yes, remove"), KLMessageBox::Yes);
    box.AddButton(KLExportAndShareSettingsWidget::tr("No, don't remove"), KLMessageBox::No);
    box.SetDefaultButton(KLMessageBox::No);
    if (box.Exec() == KLMessageBox::Yes)
        list.view->model()->removeRow(row);
}

// The Delete action is switched together with the remove button, so the key is available exactly
// when the button is.
void KLExportAndShareSettingsWidget::Private::SelectionChanged(const List& list)
{
    const int selected = list.view->selectionModel()->selectedRows().size();
    list.edit->setEnabled(selected == 1);
    list.remove->setEnabled(selected > 0);
    list.deleteAction->setEnabled(selected > 0);
}

KLExportAndShareSettingsWidget::KLExportAndShareSettingsWidget(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , d(new Private)
{
    // The models and dialogs take owner as their parent and the lines below reach into the form,
    // so both must be ready first.
    d->owner = this;
    d->form.setupUi(this);
    connect(d->form.m_pAddResolution, &QPushButton::clicked, this, &KLExportAndShareSettingsWidget::OnAddResolution);
    connect(d->form.m_pAddSize, &QPushButton::clicked, this, &KLExportAndShareSettingsWidget::OnAddSize);
    connect(d->form.m_pEditResolution, &QPushButton::clicked, this, &KLExportAndShareSettingsWidget::OnEditResolution);
    connect(d->form.m_pEditSize, &QPushButton::clicked, this, &KLExportAndShareSettingsWidget::OnEditSize);
    connect(d->form.m_pDelResolution, &QPushButton::clicked, this, &KLExportAndShareSettingsWidget::OnRemoveResolution);
    connect(d->form.m_pDelSize, &QPushButton::clicked, this, &KLExportAndShareSettingsWidget::OnRemoveSize);
    d->deleteResolution = d->NewDeleteAction(d->form.m_pResolution, d->form.m_pDelResolution);
    d->deleteSize = d->NewDeleteAction(d->form.m_pSize, d->form.m_pDelSize);

    // Rows are appended in table order without sorting, so row i starts out as table entry i.
    // Without a table the list starts empty.
    QStandardItemModel* resolutions = d->NewModel(tr("Dimensions"));
    if (KLExportResolutions::GetInstance())
    {
        for (const QSize& size : KLExportResolutions::GetList())
            d->InsertRow(resolutions, resolutions->rowCount(), size, ExportPageResolutionText(size));
    }
    QStandardItemModel* sizes = d->NewModel(tr("Size"));
    if (KLExportSizes::GetInstance())
    {
        for (qint64 bytes : KLExportSizes::GetList())
            d->InsertRow(sizes, sizes->rowCount(), qlonglong(bytes), KLExportSettings::SizeOnDiskText(bytes));
    }
    // Setting a model gives the view a new selection model, so the selection signals further down
    // can be connected only after these two calls.
    d->form.m_pResolution->setModel(resolutions);
    d->form.m_pSize->setModel(sizes);
    connect(d->form.m_pResolution, &QListView::doubleClicked, this,
            &KLExportAndShareSettingsWidget::OnResolutionDblClicked);
    connect(d->form.m_pSize, &QListView::doubleClicked, this, &KLExportAndShareSettingsWidget::OnSizeDblClicked);
    connect(d->form.m_pResolution->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &KLExportAndShareSettingsWidget::OnResolutionSelectionChanged);
    connect(d->form.m_pSize->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &KLExportAndShareSettingsWidget::OnSizeSelectionChanged);
}

// Only the private data is freed here; the models and actions go with their QObject parents.
KLExportAndShareSettingsWidget::~KLExportAndShareSettingsWidget()
{
    delete d;
}

// Copies both models into their tables. The lambdas capture nothing, so they convert to the plain
// function pointers that ExportPageWriteBack takes. Dimensions need both sides above zero to be
// written, a size needs at least one byte.
void KLExportAndShareSettingsWidget::Accept()
{
    ExportPageWriteBack<KLExportResolutions, QSize>(
        d->form.m_pResolution->model(), [](const QVariant& value) { return value.toSize(); },
        [](const QSize& size) { return size.width() > 0 && size.height() > 0; });
    ExportPageWriteBack<KLExportSizes, qint64>(
        d->form.m_pSize->model(), [](const QVariant& value) { return qint64(value.toLongLong()); },
        [](const qint64& bytes) { return bytes > 0; });
}

// There is nothing to undo, because edits do not reach the tables before Accept.
void KLExportAndShareSettingsWidget::Reject()
{
}

// This slot and the five after it only pick the bundle and the routine; the work is done in
// Private.
void KLExportAndShareSettingsWidget::OnAddResolution()
{
    d->Add(d->Resolutions());
}

void KLExportAndShareSettingsWidget::OnEditResolution()
{
    d->Edit(d->Resolutions());
}

void KLExportAndShareSettingsWidget::OnRemoveResolution()
{
    d->Remove(d->Resolutions());
}

void KLExportAndShareSettingsWidget::OnAddSize()
{
    d->Add(d->Sizes());
}

void KLExportAndShareSettingsWidget::OnEditSize()
{
    d->Edit(d->Sizes());
}

void KLExportAndShareSettingsWidget::OnRemoveSize()
{
    d->Remove(d->Sizes());
}

// The index only proves that a row was hit. What gets edited is the selected row, which Edit looks
// up itself.
void KLExportAndShareSettingsWidget::OnResolutionDblClicked(const QModelIndex& index)
{
    if (index.isValid())
        OnEditResolution();
}

void KLExportAndShareSettingsWidget::OnSizeDblClicked(const QModelIndex& index)
{
    if (index.isValid())
        OnEditSize();
}

// Both arguments describe just the difference to the previous selection, so they are ignored and
// SelectionChanged counts the selected rows afresh.
void KLExportAndShareSettingsWidget::OnResolutionSelectionChanged(const QItemSelection&, const QItemSelection&)
{
    d->SelectionChanged(d->Resolutions());
}

void KLExportAndShareSettingsWidget::OnSizeSelectionChanged(const QItemSelection&, const QItemSelection&)
{
    d->SelectionChanged(d->Sizes());
}
