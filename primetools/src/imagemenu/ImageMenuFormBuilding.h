#pragma once
// What the Image menu dialogs' forms are built of: a named child
// widget, a row of widgets placed in a grid from its first column on, the
// column of OK and Cancel at the right, and the tab order.

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QWidget>

#include <initializer_list>

template <class Widget>
Widget* ImageMenuFormWidget(QWidget* parent, const char* name)
{
    auto* widget = new Widget(parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

inline void ImageMenuFormRow(QGridLayout* grid, int row, std::initializer_list<QWidget*> widgets)
{
    int column = 0;
    for (QWidget* widget : widgets)
        grid->addWidget(widget, row, column++);
}

// OK and Cancel stacked in the box "buttonBox", in a column added at the end
// of the dialog's columns, the given widgets below the box and space below
// them; topMargin is the column's space above the box.
inline QDialogButtonBox* ImageMenuFormButtonColumn(QWidget* form, QBoxLayout* columns, int topMargin,
                                                   std::initializer_list<QWidget*> below = {})
{
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, topMargin, 0, 0);
    auto* buttonBox = ImageMenuFormWidget<QDialogButtonBox>(form, "buttonBox");
    buttonBox->setOrientation(Qt::Vertical);
    buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    column->addWidget(buttonBox);
    for (QWidget* widget : below)
        column->addWidget(widget);
    column->addStretch(1);
    columns->addLayout(column);
    return buttonBox;
}

// Tab goes from each widget to the next one given.
inline void ImageMenuFormTabOrder(std::initializer_list<QWidget*> widgets)
{
    QWidget* previous = nullptr;
    for (QWidget* widget : widgets)
    {
        if (previous)
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}
