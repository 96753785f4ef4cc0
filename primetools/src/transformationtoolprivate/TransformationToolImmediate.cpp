#include "TransformationTool_p.h"

// The immediate flips and rotations. For now they change nothing: the
// brackets around them lock and unlock the document and nothing is recorded.

void TransformationToolPrivate::ImmediateFlipHorizontal()
{
}

void TransformationToolPrivate::ImmediateFlipVertical()
{
}

void TransformationToolPrivate::ImmediateRotate180()
{
}

void TransformationToolPrivate::ImmediateRotate90CW()
{
}

void TransformationToolPrivate::ImmediateRotate90CCW()
{
}

void TransformationToolPrivate::ImmediateFlipHorizontalSelection()
{
}

void TransformationToolPrivate::ImmediateFlipVerticalSelection()
{
}
