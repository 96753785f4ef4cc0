/*
 * An item delegate that adds nothing to QStyledItemDelegate's own behaviour.
 */
#include "KLComboBoxItemDelegate.h"

KLComboBoxItemDelegate::KLComboBoxItemDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

KLComboBoxItemDelegate::~KLComboBoxItemDelegate() = default;
