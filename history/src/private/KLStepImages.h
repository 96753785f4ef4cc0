#pragma once
// The images of a change as the paint and raster change data keep them: the
// one before it (the undo's) and the one after it (the redo's), packed as the
// undo data file holds them. Read back for one step, the pair passes over the
// other step's image, its form still checked, and leaves it out: that
// image's pixels then answer false and the pair is never written.

#include "KLPackedTiledImage.h"
#include "KeloCommandData.h"

class IReader;
class IWriter;

class KLStepImages
{
public:
    using Image = KLPackedTiledImage::Image;
    using Step = KeloCommandData::Step;

    // Keeps a copy of image (its tiles shared) for step.
    void Set(Step step, const Image& image);
    // The pixels of step's image, uncompressed on the first call; false when
    // the image was left out or its bytes are damaged (logged).
    bool Pixels(Step step, Image& image);
    // Writes both images, the undo's first; false when one was left out.
    bool Write(IWriter* writer);
    // Reads both images back.
    bool Read(IReader* reader);
    // Reads back only step's image, uncompressed as its bytes arrive, and
    // passes over the other; false when either is damaged.
    bool ReadFor(IReader* reader, Step step);

private:
    struct Held
    {
        KLPackedTiledImage image;
        // False for an image the record was read without.
        bool held = true;
    };
    Held& Of(Step step);
    // Reads target's image uncompressed when wanted, or passes over it.
    bool ReadOneFor(IReader* reader, Held& target, bool wanted);

    Held m_undo;
    Held m_redo;
};
