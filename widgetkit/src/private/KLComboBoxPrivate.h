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
    // The pop-up as tall as its rows and everything around them, up to the
    // bottom of the screen for a pop-up whose top is at `top` (global).
    QSize PopupSize(int top) const;
    void OpenPopup();
    void HidePopup();

    KLComboBox* owner;
    KLPopupWidget* popup = nullptr;
};
