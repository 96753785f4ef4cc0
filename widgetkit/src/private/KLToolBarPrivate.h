/*
 * Holds a tool bar's state: actions in list order, a map from action to button, and a row built on
 * the given layout.
 */
#pragma once

#include "KLOrderedRow.h"

#include <QtCore/QMap>

class QAction;
class QToolButton;
class KLToolBar;

class KLToolBarPrivate
{
public:
    KLToolBarPrivate(KLToolBar* owner, QWidget* content, QGridLayout* layout)
        : owner(owner)
        , content(content)
        , row(layout)
    {
    }

    KLToolBar* owner;
    QWidget* content;
    QMap<QAction*, QToolButton*> buttons;
    QList<QAction*> actions;
    KLOrderedRow row;
};
