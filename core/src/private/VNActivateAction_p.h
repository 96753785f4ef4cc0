/*
 * Holds an action's two check states and whether it may change.
 */
#pragma once

class VNActivateActionPrivate
{
public:
    bool checked = false;
    bool implicitlyChecked = false;
    bool allowChange = true;
};
