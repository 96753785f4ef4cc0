/*
 * Only the form type differs from the other style dialogs.
 */
#pragma once

#include "KLStyleDialogForm.h"
#include "ui_KLNewStyleDialog.h"

class KLNewStyleDialogPrivate : public KLStyleDialogForm<Ui::NewStyleWidget>
{
public:
    using KLStyleDialogForm::KLStyleDialogForm;
};
