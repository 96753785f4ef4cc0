/*
 * Lets the user edit a crop: on or off, two alignments, a width and a height. The widgets hold the
 * current values, which GetCrop reads back, while m_resetCrop holds the values that SetCrop stored
 * and OnResetAll writes into the widgets. A user's change reaches a slot that emits DataChanged.
 * OnResetAll cuts those connections while it writes, so that a whole reset is announced once.
 */
#include "KLBatchOutputCropDialog.h"

#include "ui_KLBatchOutputCropDialog.h"

namespace
{
void CropFillList(QComboBox* list, const QList<QPair<QString, int>>& entries)
{
    list->clear();
    // The alignment flag travels as item data, so lookups do not depend on the order of the
    // entries.
    for (const auto& entry : entries)
        list->addItem(entry.first, entry.second);
}

// The first entry whose flag is wholly in the alignment; a flag of 0 matches
// only an alignment of 0.
int CropFindEntry(const QComboBox* list, int alignment)
{
    for (int i = 0; i < list->count(); ++i)
    {
        const int flag = list->itemData(i).toInt();
        // For Qt::AlignRight | Qt::AlignTop the horizontal list stops at its third entry and the
        // vertical list at its first. With no match the result is -1, which clears the selection
        // of a combo box.
        if (flag != 0 ? (alignment & flag) == flag : alignment == 0)
            return i;
    }
    return -1;
}

int CropCurrentFlag(const QComboBox* list)
{
    return list->currentIndex() < 0 ? 0 : list->currentData().toInt();
}
} // namespace

KLBatchOutputCropDialog::KLBatchOutputCropDialog(QWidget* parent, Qt::WindowFlags flags)
    : KLDialog(parent, flags)
    , m_pForm(new Ui::OutputCropWidget)
{
    m_pForm->setupUi(Content());
    setWindowTitle(Content()->windowTitle());
    // With a fixed size constraint the layout holds the dialog at its size hint, so the user
    // cannot resize it.
    if (QLayout* own = layout())
        own->setSizeConstraint(QLayout::SetFixedSize);
    CropFillList(m_pForm->m_pHorizontalAlignment, {{QCoreApplication::translate("OutputCropWidget", "Left"), Qt::AlignLeft},
                                                   {QCoreApplication::translate("OutputCropWidget", "Center"), Qt::AlignHCenter},
                                                   {QCoreApplication::translate("OutputCropWidget", "Right"), Qt::AlignRight}});
    CropFillList(m_pForm->m_pVerticalAlignment, {{QCoreApplication::translate("OutputCropWidget", "Top"), Qt::AlignTop},
                                                 {QCoreApplication::translate("OutputCropWidget", "Center"), Qt::AlignVCenter},
                                                 {QCoreApplication::translate("OutputCropWidget", "Bottom"), Qt::AlignBottom}});
    m_pForm->m_pResetAll->hide();
    connect(m_pForm->m_pOk, &QPushButton::clicked, this, &KLDialog::Accept);
    connect(m_pForm->m_pCancel, &QPushButton::clicked, this, &KLDialog::Reject);
    connect(m_pForm->m_pResetAll, &QPushButton::clicked, this, &KLBatchOutputCropDialog::OnResetAll);
    // Connected after the lists are filled, because the first item added changes the current index
    // and would emit DataChanged.
    ConnectChanges(true);
    OnResetAll();
}

KLBatchOutputCropDialog::~KLBatchOutputCropDialog()
{
    // The form object only points to the widgets; these are deleted by their Qt parents.
    delete m_pForm;
}

void KLBatchOutputCropDialog::ConnectChanges(bool on)
{
    // Connecting and disconnecting share one list of pairs, so they cannot drift apart. Connecting
    // twice without a disconnect between would make each change emit DataChanged twice.
    const auto link = [this, on](auto* sender, auto signal, auto slot) {
        if (on)
            connect(sender, signal, this, slot);
        else
            disconnect(sender, signal, this, slot);
    };
    link(m_pForm->m_pHorizontalAlignment, qOverload<int>(&QComboBox::currentIndexChanged),
         &KLBatchOutputCropDialog::OnHorizontalAlignmentChanged);
    link(m_pForm->m_pVerticalAlignment, qOverload<int>(&QComboBox::currentIndexChanged),
         &KLBatchOutputCropDialog::OnVerticalAlignmentChanged);
    link(m_pForm->m_pUseCrop, &QCheckBox::toggled, &KLBatchOutputCropDialog::OnEnabled);
    link(m_pForm->m_pWidth, qOverload<int>(&QSpinBox::valueChanged), &KLBatchOutputCropDialog::OnWidthChanged);
    link(m_pForm->m_pHeight, qOverload<int>(&QSpinBox::valueChanged), &KLBatchOutputCropDialog::OnHeightChanged);
}

void KLBatchOutputCropDialog::SetCrop(const KLBatchOutputSettings::Crop& crop)
{
    m_resetCrop = crop;
    OnResetAll();
}

KLBatchOutputSettings::Crop KLBatchOutputCropDialog::GetCrop() const
{
    KLBatchOutputSettings::Crop crop;
    crop.enabled = m_pForm->m_pUseCrop->isChecked();
    // Each list contributes one flag, such as Qt::AlignRight | Qt::AlignTop. A list without a
    // selection contributes 0, so an alignment of 0 survives SetCrop followed by GetCrop.
    crop.alignment = Qt::Alignment(CropCurrentFlag(m_pForm->m_pHorizontalAlignment) |
                                   CropCurrentFlag(m_pForm->m_pVerticalAlignment));
    crop.width = m_pForm->m_pWidth->value();
    crop.height = m_pForm->m_pHeight->value();
    return crop;
}

void KLBatchOutputCropDialog::OnHorizontalAlignmentChanged(int)
{
    emit DataChanged();
}

void KLBatchOutputCropDialog::OnVerticalAlignmentChanged(int)
{
    emit DataChanged();
}

void KLBatchOutputCropDialog::OnWidthChanged(int)
{
    emit DataChanged();
}

void KLBatchOutputCropDialog::OnHeightChanged(int)
{
    emit DataChanged();
}

void KLBatchOutputCropDialog::OnEnabled(bool)
{
    emit DataChanged();
}

void KLBatchOutputCropDialog::OnResetAll()
{
    ConnectChanges(false);
    m_pForm->m_pUseCrop->setChecked(m_resetCrop.enabled);
    const int alignment = int(m_resetCrop.alignment);
    m_pForm->m_pHorizontalAlignment->setCurrentIndex(CropFindEntry(m_pForm->m_pHorizontalAlignment, alignment));
    m_pForm->m_pVerticalAlignment->setCurrentIndex(CropFindEntry(m_pForm->m_pVerticalAlignment, alignment));
    // A spin box clamps to its own range, so GetCrop can return another width or height than
    // SetCrop was given.
    m_pForm->m_pWidth->setValue(m_resetCrop.width);
    m_pForm->m_pHeight->setValue(m_resetCrop.height);
    ConnectChanges(true);
    // Sent even when the reset changed no value.
    emit DataChanged();
}
