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

void KLStepImages::Prepare(Step step)
{
    Image image;
    Pixels(step, image);
}

bool KLStepImages::Write(IWriter* writer)
{
    Image undo;
    Image redo;
    return Pixels(Step::Undo, undo) && Pixels(Step::Redo, redo) && writer->WriteTiledImage(undo)
           && writer->WriteTiledImage(redo);
}

bool KLStepImages::Read(IReader* reader)
{
    return ReadOne(reader, m_undo, true) && ReadOne(reader, m_redo, true);
}

bool KLStepImages::ReadFor(IReader* reader, Step step)
{
    return ReadOne(reader, m_undo, step == Step::Undo) && ReadOne(reader, m_redo, step == Step::Redo);
}

bool KLStepImages::ReadOne(IReader* reader, Held& target, bool wanted)
{
    target.held = wanted;
    return wanted ? reader->ReadPackedTiledImage(target.image) : reader->SkipTiledImage();
}
