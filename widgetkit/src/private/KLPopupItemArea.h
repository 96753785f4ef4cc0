#pragma once
// The item list of the combo box pop-up; its own class name is a style sheet hook.

#include <QtWidgets/QListView>

class KLPopupItemArea : public QListView
{
    Q_OBJECT
public:
    explicit KLPopupItemArea(QWidget* parent = nullptr);
    // The view options items are drawn and measured with.
    QStyleOptionViewItem ViewOptions() const;
};
