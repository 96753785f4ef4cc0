#pragma once
// The gradient preset file "gradient.dat": a signed 32-bit current index,
// then gradient records in their stream form up to the end of the file, with
// no count, signature or version. One reader serves the tool's loading and
// "Save changes"; both saves write through a QSaveFile, so a failed write
// leaves the old file whole.

#include "GradientStop.h"

#include <QtCore/QString>
#include <QtCore/QVector>

struct GradientFileContents
{
    // The stored current index; -1 when the file holds none.
    int index = -1;
    // The records read whole, in file order.
    QVector<Gradient> gradients;
    // The file is missing, or it was read to its end without a fault.
    bool whole = true;
};

// Reads the file at path. A missing file reads as empty and whole; a file
// that does not open reads as empty and not whole. Reading ends at the first
// record cut short or corrupt (a stop count beyond the bytes left, a colour
// colour model outside 0 to 4, a position outside 0 to 1): the records before it are
// kept and the contents are not whole.
GradientFileContents ReadGradientFile(const QString& path);

// Writes the index and the gradients in order; false when nothing could be
// written, the old file then kept as it was.
bool WriteGradientFile(const QString& path, int index, const QVector<Gradient>& gradients);

// When there is no file at userPath, copies the file at defaultPath there
// (nothing when that is missing too) and lets the owner write the copy: an
// installed default may be read-only, and every save would then fail.
void CopyDefaultGradientFile(const QString& defaultPath, const QString& userPath);

// "Save changes": the file's own gradients written back with only the one at
// currentIndex replaced by current, or current appended when the file holds
// no gradient at that index; the index written names it. A missing file is
// written with current alone at index 0. Nothing is written over a file that
// could not be read whole, nor for a negative index. True when the file was
// written.
bool SaveGradientChanges(const QString& path, int currentIndex, const Gradient& current);
