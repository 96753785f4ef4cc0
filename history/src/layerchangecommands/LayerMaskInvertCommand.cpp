/*
 * Flips the mask type of every listed layer. Redo and undo make the same change through Invert and
 * differ only in the sign handed to ShiftState. The layer list lives in the command itself; its
 * command data carries nothing.
 */
#include "LayerMaskInvertCommand.h"

#include "KLDocumentInterface.h"
#include "KLLayerOpsSupport.h"

#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>

bool MaskInvertFake::Serialize(IWriter*)
{
    // Nothing is written here and Deserialize reads nothing, so the two stay matched in a stream.
    return true;
}

bool MaskInvertFake::Deserialize(IReader*)
{
    return true;
}

void MaskInvertFake::ReleaseSerializeData()
{
}

unsigned int MaskInvertFake::GetDataType() const
{
    return DataType;
}

LayerMaskInvertCommand::LayerMaskInvertCommand(KLDocumentInterface* document)
    : m_document(document)
{
    SetCommandData(new MaskInvertFake);
}

LayerMaskInvertCommand::~LayerMaskInvertCommand() = default;

void LayerMaskInvertCommand::addLayerId(unsigned int index)
{
    m_layers.push_back(index);
}

void LayerMaskInvertCommand::RedoExecute(KeloCommandData*)
{
    Invert(1);
}

void LayerMaskInvertCommand::UndoExecute(KeloCommandData*)
{
    Invert(-1);
}

void LayerMaskInvertCommand::Invert(int stateStep)
{
    // Qt stacks override cursors, so this push needs exactly one restore, which the destructor of
    // restorer gives.
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    // The cursor comes back on every way out.
    struct CursorRestorer
    {
        ~CursorRestorer() { QGuiApplication::restoreOverrideCursor(); }
    } restorer;
    for (unsigned int index : m_layers)
    {
        // Starts false: a layer without a mask answers nothing.
        bool maskType = false;
        m_document->GetMaskType(index, maskType);
        m_document->SetMaskType(index, !maskType);
        m_document->LayerMaskChangedExternal(index);
    }
    // Runs once, after every type has been changed, rather than once per layer.
    m_document->Recompose(QRect());
    KLLayerOps::ShiftState(m_document, stateStep);
}
