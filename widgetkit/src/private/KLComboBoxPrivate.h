#pragma once

#include <QtCore/QSize>

class KLComboBox;
class KLPopupWidget;

class KLComboBoxPrivate
{
public:
    explicit KLComboBoxPrivate(KLComboBox* owner)
        : owner(owner)
    {
    }

    // The widest and the tallest item, measured as the pop-up list draws them.
    QSize LargestItem() const;
    QSize PopupSize() const;
    void OpenPopup();
    void HidePopup();

    KLComboBox* owner;
    KLPopupWidget* popup = nullptr;
};
