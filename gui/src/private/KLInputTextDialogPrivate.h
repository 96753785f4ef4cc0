/*
 * The inherited constructor builds this form and wires its buttons.
 */
#pragma once

#include "KLStyleDialogForm.h"
#include "ui_KLInputTextDialog.h"

class KLInputTextDialogPrivate : public KLStyleDialogForm<Ui::InputTextDialog>
{
public:
    using KLStyleDialogForm::KLStyleDialogForm;
};
