/*
 * A combo box of documents whose entries carry a name, info text, thumbnail, check mark and two
 * pointers under separate item roles. A box in the popup footer checks or unchecks the entries
 * together, and in turn shows whether none, some or all of them are checked. Each direction cuts
 * the connection of the other while it writes, or the two would answer each other's changes.
 * Setters that have no bearing on the check marks go through SetQuietly and skip the recount.
 */
#include "KLDocumentsComboBox.h"

#include "KLDocumentItemDelegate.h"
#include "KLFooterBar.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QSpacerItem>

KLDocumentsComboBox::KLDocumentsComboBox(QWidget* parent)
    : KLComboBox(parent)
{
    SetItemDelegate(new KLDocumentItemDelegate(this));
    QWidget* foot = GetPopupFooter()->Content();
    auto* layout = new QGridLayout(foot);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Maximum), 0, 0);
    auto* box = new QCheckBox(tr("Select all:"), foot);
    box->setObjectName(QStringLiteral("SELECTALL"));
    box->setLayoutDirection(Qt::RightToLeft);
    // SelectAllBox looks the box up at this same cell, row 0 and column 1, so the two must change
    // together.
    layout->addWidget(box, 0, 1);
    connect(box, &QCheckBox::stateChanged, this, &KLDocumentsComboBox::OnCheckChanged);
    connect(this, &KLComboBox::ItemDataChanged, this, &KLDocumentsComboBox::OnDataChanged);
    connect(this, &KLComboBox::ItemRemoved, this, &KLDocumentsComboBox::OnItemRemoves);
}

// Stores a value without a recount of the check marks. The connection is restored with the same
// signal and slot as in the constructor; without that, later check changes would no longer reach
// the footer box.
void KLDocumentsComboBox::SetQuietly(int index, const QVariant& value, int role)
{
    disconnect(this, &KLComboBox::ItemDataChanged, this, &KLDocumentsComboBox::OnDataChanged);
    SetItemData(index, value, role);
    connect(this, &KLComboBox::ItemDataChanged, this, &KLDocumentsComboBox::OnDataChanged);
}

void KLDocumentsComboBox::SetDocumentName(int index, const QString& name)
{
    SetQuietly(index, name, Qt::DisplayRole);
}

void KLDocumentsComboBox::SetDocumentInfo(int index, const QString& info)
{
    SetQuietly(index, info, DocumentInfoRole);
}

void KLDocumentsComboBox::SetThumbnail(int index, const QImage& image)
{
    SetQuietly(index, image, Qt::DecorationRole);
}

// The entry keeps the bare address and takes no ownership. It is stored as void*, the type
// PointerAt asks for.
void KLDocumentsComboBox::SetDocumentPointer(int index, KLDocumentInterface* document)
{
    SetQuietly(index, QVariant::fromValue(static_cast<void*>(document)), DocumentPointerRole);
}

void KLDocumentsComboBox::SetBatchPointer(int index, KLBatchDocument* batch)
{
    SetQuietly(index, QVariant::fromValue(static_cast<void*>(batch)), BatchPointerRole);
}

// Calls SetItemData directly, not SetQuietly, so that the footer box follows the change.
void KLDocumentsComboBox::SetChecked(int index, bool checked)
{
    SetItemData(index, checked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
}

QString KLDocumentsComboBox::GetDocumentName(int index) const
{
    return GetItemData(index, Qt::DisplayRole).toString();
}

QString KLDocumentsComboBox::GetDocumentInfo(int index) const
{
    return GetItemData(index, DocumentInfoRole).toString();
}

QImage KLDocumentsComboBox::GetThumbnail(int index) const
{
    return GetItemData(index, Qt::DecorationRole).value<QImage>();
}

// Gives null when the entry holds no pointer under this role.
void* KLDocumentsComboBox::PointerAt(int index, int role) const
{
    const QVariant data = GetItemData(index, role);
    return data.canConvert<void*>() ? data.value<void*>() : nullptr;
}

KLDocumentInterface* KLDocumentsComboBox::GetDocumentPointer(int index) const
{
    return static_cast<KLDocumentInterface*>(PointerAt(index, DocumentPointerRole));
}

KLBatchDocument* KLDocumentsComboBox::GetBatchPointer(int index) const
{
    return static_cast<KLBatchDocument*>(PointerAt(index, BatchPointerRole));
}

bool KLDocumentsComboBox::IsChecked(int index) const
{
    return GetItemData(index, Qt::CheckStateRole).toInt() == Qt::Checked;
}

// Returns the first match, or -1 when there is none. Searching for null finds the first entry
// without a pointer in that role.
int KLDocumentsComboBox::IndexOfPointer(const void* pointer, int role) const
{
    for (int i = 0; i < GetItemCount(); ++i)
        if (PointerAt(i, role) == pointer)
            return i;
    return -1;
}

int KLDocumentsComboBox::IndexOf(KLDocumentInterface* document) const
{
    return IndexOfPointer(document, DocumentPointerRole);
}

int KLDocumentsComboBox::IndexOf(KLBatchDocument* batch) const
{
    return IndexOfPointer(batch, BatchPointerRole);
}

// Finds the box through the footer's layout and gives null when the layout or the cell is not as
// the constructor made it.
QCheckBox* KLDocumentsComboBox::SelectAllBox() const
{
    auto* layout = qobject_cast<QGridLayout*>(GetPopupFooter()->Content()->layout());
    if (!layout)
        return nullptr;
    QLayoutItem* item = layout->itemAtPosition(0, 1);
    return item ? qobject_cast<QCheckBox*>(item->widget()) : nullptr;
}

void KLDocumentsComboBox::OnCheckChanged(int state)
{
    // With the connection alive, checking the first of three entries would start a recount and
    // turn the box to partially checked halfway through the loop.
    disconnect(this, &KLComboBox::ItemDataChanged, this, &KLDocumentsComboBox::OnDataChanged);
    for (int i = 0; i < GetItemCount(); ++i)
        SetItemData(i, state != Qt::Unchecked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    // Once the box has shown the partial state, Qt lets a click reach it too, going from unchecked
    // to partially checked. The loop above has then checked the entries, so the box is moved on to
    // checked; the blocker stops that from calling this slot again.
    if (state == Qt::PartiallyChecked)
    {
        if (QCheckBox* box = SelectAllBox())
        {
            const QSignalBlocker blocker(box);
            box->setCheckState(Qt::Checked);
        }
    }
    connect(this, &KLComboBox::ItemDataChanged, this, &KLDocumentsComboBox::OnDataChanged);
}

void KLDocumentsComboBox::OnDataChanged(int, int)
{
    QCheckBox* box = SelectAllBox();
    if (!box)
        return;
    // Of three entries, three checked give Checked, one or two give PartiallyChecked and none
    // gives Unchecked.
    int on = 0;
    const int count = GetItemCount();
    for (int i = 0; i < count; ++i)
        if (IsChecked(i))
            ++on;
    Qt::CheckState state = Qt::Unchecked;
    if (on == count)
        state = Qt::Checked;
    else if (on > 0)
        state = Qt::PartiallyChecked;
    // Setting the box would otherwise run OnCheckChanged, which would overwrite the user's single
    // choices with one state.
    disconnect(box, &QCheckBox::stateChanged, this, &KLDocumentsComboBox::OnCheckChanged);
    box->setCheckState(state);
    connect(box, &QCheckBox::stateChanged, this, &KLDocumentsComboBox::OnCheckChanged);
}

// Removing the one unchecked entry can leave only checked ones, so the box is worked out again.
void KLDocumentsComboBox::OnItemRemoves(int)
{
    OnDataChanged(0, 0);
}
