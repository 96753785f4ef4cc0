#pragma once
// Layer and channel thumbnails share one shape rule: the canvas's aspect
// inside a square of the given side, the shorter side truncated.

#include <QtCore/QSize>

QSize FitThumbnailSize(const QSize& canvas, int longSide);
