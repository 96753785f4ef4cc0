#pragma once
// The path and subpath steps the path sub-tools record. Each goes onto the
// undo stack, which runs its first redo; without a stack it is applied at
// once and dropped.

#include "KLPathElement.h"

#include <QtCore/QString>

class KLDocumentInterface;
class KeloUndoStack;

namespace PathCommands
{
// A new empty path with the name at the row.
void InsertPath(KeloUndoStack* stack, KLDocumentInterface* document, int pathIndex, const QString& name,
                const QString& text);
void RemovePath(KeloUndoStack* stack, KLDocumentInterface* document, int pathIndex, const QString& name,
                const QString& text);
void InsertSubpath(KeloUndoStack* stack, KLDocumentInterface* document, int pathIndex, int subpathIndex,
                   const KLPathNodes& nodes, int logicalOp, const QString& text);
void ChangeSubpath(KeloUndoStack* stack, KLDocumentInterface* document, int pathIndex, int subpathIndex,
                   const KLPathNodes& undoNodes, const KLPathNodes& redoNodes, const QString& text);
void RemoveSubpath(KeloUndoStack* stack, KLDocumentInterface* document, int pathIndex, int subpathIndex,
                   const KLPathNodes& nodes, int logicalOp, const QString& text);
} // namespace PathCommands
