/*
 * Keeps the undo and redo images of one change packed, each with a flag that tells whether it was
 * read. The stream holds the undo's image first, and all readers and the writer keep to that
 * order.
 */
#include "KLStepImages.h"

#include "IReader.h"
#include "IWriter.h"

KLStepImages::Held& KLStepImages::Of(Step step)
{
    return step == Step::Undo ? m_undo : m_redo;
}

void KLStepImages::Set(Step step, const Image& image)
{
    Held& target = Of(step);
    target.image = KLPackedTiledImage(image);
    target.held = true;
}

bool KLStepImages::Pixels(Step step, Image& image)
{
    Held& source = Of(step);
    return source.held && source.image.Pixels(image);
}

bool KLStepImages::Write(IWriter* writer)
{
    Image undo;
    Image redo;
    // Both images are fetched before the first write, so a missing one leaves the stream
    // untouched.
    return Pixels(Step::Undo, undo) && Pixels(Step::Redo, redo) && writer->WriteTiledImage(undo)
           && writer->WriteTiledImage(redo);
}

bool KLStepImages::Read(IReader* reader)
{
    // Set again because an earlier ReadFor may have cleared one of them.
    m_undo.held = true;
    m_redo.held = true;
    return reader->ReadPackedTiledImage(m_undo.image) && reader->ReadPackedTiledImage(m_redo.image);
}

bool KLStepImages::ReadFor(IReader* reader, Step step)
{
    return ReadOneFor(reader, m_undo, step == Step::Undo) && ReadOneFor(reader, m_redo, step == Step::Redo);
}

bool KLStepImages::ReadOneFor(IReader* reader, Held& target, bool wanted)
{
    target.held = wanted;
    // Skipping still moves the reader on, so the redo's image is found behind the undo's.
    if (!wanted)
        return reader->SkipTiledImage();
    // Uncompressed as its bytes arrive, for the step that waits for it.
    Image image;
    if (!reader->ReadTiledImage(image))
        return false;
    target.image = KLPackedTiledImage(image);
    return true;
}
