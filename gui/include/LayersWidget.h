#pragma once
// The layers panel. Declared here so that document views can reach it;
// GetInstance() answers null until the panel is built.

#include "gui_export.h"

#include <QtWidgets/QWidget>

class GUI_EXPORT LayersWidget : public QWidget
{
    Q_OBJECT
public:
    static LayersWidget* GetInstance();

    void BlockLayerOrderOperations(bool block);
    void BlockPathOrderOperations(bool block);
    void BlockStylization(bool block);
};
