/*
 * The constructor replaces the menu's pop-up flags with Qt::Window, which unparenting then
 * preserves.
 */
#include "KeloPopupDialog.h"

KeloPopupDialog::KeloPopupDialog(QWidget* parent)
    : QMenu(parent)
{
    setWindowFlags(Qt::Window);
}

KeloPopupDialog::~KeloPopupDialog() = default;

void KeloPopupDialog::TakeOutOfParentAndClose()
{
    setParent(nullptr, windowFlags());
    close();
}
