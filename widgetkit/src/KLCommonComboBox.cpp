/*
 * A combo box that swaps in a plain QListView popup.
 */
#include "KLCommonComboBox.h"

#include <QtWidgets/QListView>

KLCommonComboBox::KLCommonComboBox(QWidget* parent)
    : QComboBox(parent)
{
    setView(new QListView);
}

KLCommonComboBox::~KLCommonComboBox() = default;
