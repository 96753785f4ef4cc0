/*
 * Plain state without a destructor: the node pointers start null and are not deleted here, and the
 * flags start false.
 */
#pragma once
// The nodes and flags of a PathElement.

class ControlNode;

class PathElementPrivate
{
public:
    ControlNode* centerNode = nullptr;
    ControlNode* inNode = nullptr;
    ControlNode* outNode = nullptr;
    int type = 0;
    bool selected = false;
    bool showIn = false;
    bool showOut = false;
    bool pressed = false;
    bool hasGuides = false;
    bool broken = false;
    bool ignore = false;
};
