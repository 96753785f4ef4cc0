/*
 * Hands out no panel: the getter returns null and the blocking calls do nothing.
 */
#include "LayersWidget.h"

LayersWidget* LayersWidget::GetInstance()
{
    return nullptr;
}

void LayersWidget::BlockLayerOrderOperations(bool)
{
}

void LayersWidget::BlockPathOrderOperations(bool)
{
}

void LayersWidget::BlockStylization(bool)
{
}
