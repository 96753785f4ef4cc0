#pragma once

#include <QtCore/QList>
#include <QtCore/QPointer>

class QGridLayout;
class QLabel;
class QWidget;

class KLTitleBarPrivate
{
public:
    QLabel* iconLabel = nullptr;
    QLabel* titleLabel = nullptr;
    QGridLayout* buttonLayout = nullptr;
    QGridLayout* bottomLayout = nullptr;
    QWidget* background = nullptr;
    // Widgets placed through AddWidget; guarded, since their owners may delete them.
    QList<QPointer<QWidget>> leftWidgets;
    QList<QPointer<QWidget>> rightWidgets;
    QList<QPointer<QWidget>> bottomWidgets;

    // Builds the background's grid: icon, title, spacer, buttons and the bottom row.
    void LayOutBackground(QWidget* widget, int verticalSpacing);
};
