#pragma once
// What the Image menu dialogs' forms are built of: a named child
// widget, and a row of widgets placed in a grid from its first column on.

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
