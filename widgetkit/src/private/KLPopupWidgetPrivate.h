#pragma once

#include "KLPopupItemArea.h"
#include "KLPopupWidget.h"

class KLComboBoxItemDelegate;
class KLFooterBar;
class QStandardItemModel;

class KLPopupWidgetPrivate
{
public:
    explicit KLPopupWidgetPrivate(KLPopupWidget* owner)
        : owner(owner)
    {
    }

    KLPopupWidget* owner;
    KLPopupItemArea* itemArea = nullptr;
    QStandardItemModel* model = nullptr;
    KLComboBoxItemDelegate* delegate = nullptr;
    KLFooterBar* footerBar = nullptr;
    // -2 for a moment while a removal forces a new notification.
    int currentIndex = -1;
};
