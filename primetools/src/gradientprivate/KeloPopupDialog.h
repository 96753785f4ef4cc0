#pragma once
// A menu used as a free pop-up window: the gradient editor drops down from
// its tool bar button as a menu, and stays open as a window of its own once
// it is taken out of its parent.

#include <QtWidgets/QMenu>

class KeloPopupDialog : public QMenu
{
    Q_OBJECT
public:
    explicit KeloPopupDialog(QWidget* parent);
    ~KeloPopupDialog() override;

    // Leaves the parent keeping the window flags (a plain setParent would
    // drop the pop-up type) and closes the window.
    void TakeOutOfParentAndClose();

private:
    Q_DISABLE_COPY(KeloPopupDialog)
};
