/*
 * Asks how a new selection is combined with the present one, with a feather radius and an
 * antialiasing switch. The widgets of the generated form hold the state, so the getters and
 * setters read and write them directly and nothing is cached in the dialog. The button box ends
 * the dialog through the Accept and Reject of KLDialog.
 */
#include "MakeSelectionOptDialog.h"

#include "private/TruncateToRange.h"
#include "ui_MakeSelectionOptDialog.h"

MakeSelectionOptDialog::MakeSelectionOptDialog(QWidget* parent)
    : KLDialog(parent, Qt::WindowFlags())
    , form(new Ui::MakeSelectionOptions)
{
    form->setupUi(Content());
    connect(form->m_pOkCancelBox, &QDialogButtonBox::accepted, this, &KLDialog::Accept);
    connect(form->m_pOkCancelBox, &QDialogButtonBox::rejected, this, &KLDialog::Reject);
    // The content takes its size first, because the dialog's own hint is read after it. Equal
    // minimum and maximum sizes then keep the user from resizing the dialog.
    Content()->resize(Content()->sizeHint());
    resize(sizeHint());
    setMinimumSize(sizeHint());
    setMaximumSize(sizeHint());
}

MakeSelectionOptDialog::~MakeSelectionOptDialog() = default;

MakeSelectionOptDialog::SelectionOption MakeSelectionOptDialog::GetSelectionOption()
{
    if (form->m_pNewSel->isChecked())
        return NewSelection;
    if (form->m_pAddSel->isChecked())
        return AddToSelection;
    if (form->m_pSubSel->isChecked())
        return SubtractFromSelection;
    // Intersection is the answer when none of the other three buttons is checked.
    return IntersectWithSelection;
}

void MakeSelectionOptDialog::SetSelectionOption(SelectionOption option)
{
    switch (option)
    {
    case NewSelection:
        form->m_pNewSel->setChecked(true);
        break;
    case AddToSelection:
        form->m_pAddSel->setChecked(true);
        break;
    case SubtractFromSelection:
        form->m_pSubSel->setChecked(true);
        break;
    // Any value not listed above also selects intersection, which mirrors the fallback of
    // GetSelectionOption.
    default:
        form->m_pIntSel->setChecked(true);
        break;
    }
}

void MakeSelectionOptDialog::DisableAllExceptNew()
{
    // This changes only which buttons can be clicked; the checked one stays checked.
    form->m_pNewSel->setEnabled(true);
    form->m_pAddSel->setEnabled(false);
    form->m_pSubSel->setEnabled(false);
    form->m_pIntSel->setEnabled(false);
}

double MakeSelectionOptDialog::GetFeather() const
{
    return form->m_pFeatherSpn->value();
}

void MakeSelectionOptDialog::SetFeather(double radius)
{
    // The limits come from the spin box, so a range changed in the form needs no change here.
    form->m_pFeatherSpn->setValue(
        TruncateToRange(radius, form->m_pFeatherSpn->minimum(), form->m_pFeatherSpn->maximum()));
}

bool MakeSelectionOptDialog::IsAntialiased() const
{
    return form->m_pAntialiasedChb->isChecked();
}

void MakeSelectionOptDialog::SetAntialiased(bool on)
{
    form->m_pAntialiasedChb->setChecked(on);
}
