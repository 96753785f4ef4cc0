#pragma once
// The outline of a text as QPainterPath::addText makes it, built on a thread
// that does nothing else.
//
// Qt's FreeType engines share one face per font file among all the engines of
// a thread, whatever their size. Drawing glyphs at a fraction of a pixel (as
// the screen draws its labels, or a text under a zoom) leaves that fraction in
// the face's transform, and outlines loaded from the face afterwards come out
// shifted by it, in steps of 1/64 pixel. Faces are kept per thread, so on a
// thread that only ever builds outlines the face is never shifted, and a
// text's outline depends on its text and font alone.

#include <QtGui/QFont>
#include <QtGui/QPainterPath>

// The outline of text in font with its baseline starting at (0, 0).
QPainterPath KLTextOutline(const QFont& font, const QString& text);
