#pragma once
// Converts 32-bit pixels (blue, green, red, alpha) in place from one RGB colour
// profile to another, and back with Invert; alpha keeps its value. The views and
// thumbnails show a document's pixels in the working profile through it.
//
// A transform made without profiles, or from two profiles that are not both
// RGB or that are equal, is empty: every operation then changes nothing. The
// object is a value: copies and assignments build Little CMS transforms of
// their own from the same profiles. Applying it changes nothing in the object,
// so several threads may apply one object at once; an assignment replaces the
// transforms and must not overlap an application on another thread.
//
// The views convert their picture row by row on pool threads: ApplyToRow and
// InvertRow are the entries for that. The run forms taken through the base
// class convert as well, so a transform stack holding this one converts the
// tiles it hands over.

#include "KLColorTransformBase.h"

class KLRGBA32ColorProfileTransformPrivate;
class VNCMSProfile;

class IMAGE_EXPORT KLRGBA32ColorProfileTransform : public KLColorTransformBase
{
public:
    KLRGBA32ColorProfileTransform();
    KLRGBA32ColorProfileTransform(const VNCMSProfile& from, const VNCMSProfile& to);
    KLRGBA32ColorProfileTransform(const KLRGBA32ColorProfileTransform& other);
    KLRGBA32ColorProfileTransform& operator=(const KLRGBA32ColorProfileTransform& other);
    ~KLRGBA32ColorProfileTransform() override;

    // pixelCount pixels from row on; nothing for a null row or a count below 1.
    void ApplyToRow(KLRGBA32i* row, int pixelCount) const;
    void InvertRow(KLRGBA32i* row, int pixelCount) const;

    using KLColorTransformBase::Invert;
    using KLColorTransformBase::operator();

    // The pixels inside the image's width and height; tiles are detached and
    // written only when the transform is not empty.
    void operator()(KLImage<KLRGBA32i, 128, 128>& image) const override;
    // An image of another format than Format_ARGB32 is first replaced by its
    // conversion to that format (the caller's image changes format), unless the
    // transform is empty.
    void operator()(QImage& image) const override;
    void operator()(KLRGBA32i& pixel) const override;

    void Invert(KLImage<KLRGBA32i, 128, 128>& image) const override;
    void Invert(QImage& image) const override;
    void Invert(KLRGBA32i& pixel) const override;

protected:
    // length in bytes; a remainder below one pixel is left alone.
    void operator()(void* pixels, unsigned length) const override;
    void Invert(void* pixels, unsigned length) const override;

private:
    KLRGBA32ColorProfileTransformPrivate* d;
};
