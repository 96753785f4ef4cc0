#pragma once
// The pictures the gradient dialog shows: a gradient drawn from left to right
// over a transparency checkerboard.

#include "GradientStop.h"

#include <QtGui/QPixmap>

class QBrush;
class QSize;

// A 2 square x 2 square white texture with two gray squares, top left and
// bottom right.
QPixmap GradientCheckerboard(int square);

// The picture of size: opaque white, then the checkerboard, then the
// gradient from (0, 0) to (width, 0) with its stops' effective colours, pad
// spread. Null for an empty size.
QPixmap GradientPicture(const Gradient& gradient, const QSize& size, const QBrush& checkerboard);
