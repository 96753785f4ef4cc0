#pragma once
// The composite layer changes that several parts of the interface need:
// each factory reads what it needs from the document, fills the command
// data, builds the commands and hands them to the view's undo stack (one
// macro where it builds two). Given no stack, each applies the same change at
// once and deletes its commands. A factory closes a macro it opened and
// deletes what it has not handed over on every way out; a std::exception is
// logged and, where the table of each factory says so, answered with false,
// anything else is logged and thrown on. GUI thread only.

#include "history_export.h"

#include <QtCore/QList>
#include <QtCore/QPoint>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QTransform>

class KLColorTransformBase;
class KLDocumentInterface;
class KLDocumentModel;
class KeloUndoStack;
class QBrush;
class QFont;
class QItemSelectionModel;
class QMatrix4x4;

class HISTORY_EXPORT ChangeCommandHelper
{
public:
    ChangeCommandHelper() = delete;

    // A delayed text layer change recording the layer's values now; the redo
    // values are read when the stack commits it. Always true.
    static bool MakeChangeTextLayerCommand(KeloUndoStack* stack, KLDocumentInterface* document, unsigned int index,
                                           const QString& text);
    // A crop or canvas change to size through transform, preceded by the
    // removal of the selection when there is one. False, changing nothing,
    // for no document, a side below 1 or above the largest canvas, or the
    // same size with an identity transform. A failing push is thrown on.
    static bool MakeCropCommand(KLDocumentInterface* document, const QString& text, const QTransform& transform,
                                const QSize& size, bool keepOutside, bool smooth, KeloUndoStack* stack);
    // A copy of the layer at index, inserted at index under name, opacity and
    // blend mode. False without a document, for index 0 or past the layers,
    // or for an adjustment layer whose adjustment cannot be read; a layer of
    // an unknown kind is logged and thrown as a std::exception.
    static bool MakeDuplicateLayerCommand(unsigned int index, const QString& name, double opacity,
                                          unsigned int blendMode, QItemSelectionModel* selection,
                                          KLDocumentModel* model, KeloUndoStack* stack);
    // The same from another document into destination at destinationIndex;
    // a raster layer's pixels go through transform when it is given.
    static bool MakeDuplicateLayerCommand(unsigned int sourceIndex, unsigned int destinationIndex,
                                          const QString& name, double opacity, unsigned int blendMode,
                                          QItemSelectionModel* selection, KLDocumentModel* source,
                                          KLDocumentModel* destination, KeloUndoStack* stack,
                                          const KLColorTransformBase* transform);
    // The listed layers composed into one "Merge layer" at the lowest listed
    // index, the listed layers removed, as the macro "Merge layers". False
    // without a document, for fewer than two indices, an index repeated, 0
    // or past the layers.
    static bool MakeMergeCommand(const QList<unsigned int>& indexes, QItemSelectionModel* selection,
                                 KLDocumentModel* model, KeloUndoStack* stack);
    // A new text layer created at once with these attributes (and an empty
    // text); with a stack recorded by a delayed command committed by the
    // caller. False without a document.
    static bool MakeNewTextCommand(KeloUndoStack* stack, KLDocumentModel* model, QItemSelectionModel* selection,
                                   unsigned int index, const QString& text, const QString& name, const QFont& font,
                                   const QBrush& brush, const QPoint& position, int style, int renderMode,
                                   double hDistortion, double vDistortion, double bend, bool orientation,
                                   const QMatrix4x4& transformation, unsigned int blendMode, double opacity,
                                   unsigned int lockFlags);
    // The text layer at index replaced by a raster layer of its pixels, mask,
    // name, opacity, blend mode and locks. Always true.
    static bool MakeRasterLayerFromTextLayer(KeloUndoStack* stack, KLDocumentModel* model,
                                             QItemSelectionModel* selection, unsigned int index, const QString& text);
    // The layer at index removed. Always true.
    static bool RemoveLayer(KeloUndoStack* stack, KLDocumentInterface* document, QItemSelectionModel* selection,
                            unsigned int index, const QString& text);

private:
    // The text layer's own transformation moved to its base rectangle's
    // corner, followed by transform; transform alone for an identity.
    static QTransform MakeFullTransform(KLDocumentInterface* document, unsigned int index,
                                        const QTransform& transform);
};
