#pragma once
// The transformation tool's implementation. While a transformation is open
// the tool holds the document lock, listens to the application key hook and
// keeps a frame, eight handles and a centre handle on the view's scene; the
// worker thread renders the previews and turns the result into undo steps.
//
// With no transformation open, the flip and rotate commands act at once on
// the layer, its mask or the selection (the immediate operations): the
// command's slot checks the target, takes the document between
// BeginDocumentLock and EndDocumentLock and runs the operation in between.

#include "MainMenuItem.h"
#include "TransformationCenterPointControl.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointF>
#include <QtCore/QPointer>
#include <QtGui/QCursor>
#include <QtGui/QTransform>

#include <set>

class IDocumentView;
class KLDocumentInterface;
class TransformationTool;

class TransformationToolPrivate : public QObject
{
    Q_OBJECT
public:
    explicit TransformationToolPrivate(TransformationTool* owner);
    ~TransformationToolPrivate() override;

    bool SetDocumentView(IDocumentView* view);

public slots:
    // With a transformation open they change its frame; with none open they
    // are the immediate operations on the document.
    void FlipHorizontal();
    void FlipVertical();
    void Rotate180();
    void Rotate90CW();
    void Rotate90CCW();
    void FlipHorizontalSelection();
    void FlipVerticalSelection();

private:
    // The document bracket of every change the tool makes itself: without a
    // view, without a document or with a locked one it fails; otherwise the
    // view's cursor is saved (the default one shown), the document locked,
    // its WantToClose followed and its modification begun. The end bracket
    // ends the modification, tells the style the whole canvas changed,
    // unlocks and forgets the document and gives the view its cursor back.
    bool BeginDocumentLock();
    void EndDocumentLock();

    // The immediate operations (TransformationToolImmediate.cpp), each run
    // between the brackets on m_document with the view m_view. The five
    // layer operations work on the single selected layer: its selected
    // pixels when the document has a selection, else the layer or its mask;
    // the two selection operations on the selection mask alone. Each pushes
    // its commands on the view's undo stack, or runs and deletes them
    // without one, and sets m_referencePoint, m_oldTransform and
    // m_transform as the operation defines them.
    void ImmediateFlipHorizontal();
    void ImmediateFlipVertical();
    void ImmediateRotate180();
    void ImmediateRotate90CW();
    void ImmediateRotate90CCW();
    void ImmediateFlipHorizontalSelection();
    void ImmediateFlipVerticalSelection();

    TransformationTool* m_owner;
    // The view handle the container gave, null without a view.
    IDocumentView* m_view = nullptr;
    // The document the tool holds locked, null otherwise.
    QPointer<KLDocumentInterface> m_document;
    // The view's cursor saved by BeginDocumentLock.
    QCursor m_savedCursor;

    // Scene coordinates: the centre of rotation and of symmetric scaling.
    QPointF m_referencePoint;
    // The current transformation and, for a text layer, the transformation
    // the layer had before the last immediate operation.
    QTransform m_transform;
    QTransform m_oldTransform;
};
