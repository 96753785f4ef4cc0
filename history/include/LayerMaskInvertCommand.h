#pragma once
// Flips the mask type of the masks of a list of layers (the mask pixels stay
// as they are). Redo and undo do the same, since flipping twice restores the
// types; each recomposes the whole document under the wait cursor, redo
// raising the document state by one and undo lowering it.

#include "history_export.h"

#include "KeloCommand.h"
#include "KeloCommandData.h"

#include <vector>

class KLDocumentInterface;

// The data the serializer needs of a command that keeps its state itself: it
// writes and reads nothing.
class HISTORY_EXPORT MaskInvertFake : public KeloCommandData
{
public:
    static constexpr unsigned int DataType = 0xFFFFFFFF;

    MaskInvertFake() = default;
    MaskInvertFake(const MaskInvertFake&) = delete;
    MaskInvertFake& operator=(const MaskInvertFake&) = delete;

    bool Serialize(IWriter* writer) override;
    bool Deserialize(IReader* reader) override;
    void ReleaseSerializeData() override;
    unsigned int GetDataType() const override;
};

class HISTORY_EXPORT LayerMaskInvertCommand : public KeloCommand
{
public:
    explicit LayerMaskInvertCommand(KLDocumentInterface* document);
    ~LayerMaskInvertCommand() override;

    // Appends a layer index; an index added twice is flipped twice.
    void addLayerId(unsigned int index);

protected:
    void UndoExecute(KeloCommandData* data) override;
    void RedoExecute(KeloCommandData* data) override;

private:
    void Invert(int stateStep);

    KLDocumentInterface* m_document;
    std::vector<unsigned int> m_layers;
};
