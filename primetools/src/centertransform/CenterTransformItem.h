#pragma once
// The round handle of the transformation tool's centre of rotation.

#include "CenterHandleItem.h"

class CenterTransformItem : public CenterHandleItem
{
    Q_OBJECT
public:
    explicit CenterTransformItem(QGraphicsItem* parent = nullptr)
        : CenterHandleItem(parent)
    {
    }
};
