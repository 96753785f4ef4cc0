#pragma once
// The round handle of the crop tool's centre of rotation.

#include "CenterHandleItem.h"

class VNCenterTransformItem : public CenterHandleItem
{
    Q_OBJECT
public:
    explicit VNCenterTransformItem(QGraphicsItem* parent = nullptr)
        : CenterHandleItem(parent)
    {
    }
};
