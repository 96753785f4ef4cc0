/*
 * Ties the Ui::AddEffectWidget form to KLStyleDialogForm and inherits its constructors.
 */
#pragma once

#include "KLStyleDialogForm.h"
#include "ui_KLAddEffectDialog.h"

class KLAddEffectDialogPrivate : public KLStyleDialogForm<Ui::AddEffectWidget>
{
public:
    using KLStyleDialogForm::KLStyleDialogForm;
};
