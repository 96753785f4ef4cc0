#pragma once
// The histogram of a settings widget (levels, curves) and what it counts: by
// default a private copy of the widget's attached layer pixels, or a picture
// that the widget's adjustment attaches. The histogram counts on a pool
// thread and reads its source under the source's read lock, so the private
// copy is replaced under its write lock; before the copy goes, the histogram
// is given no source, which waits for a count that is copying it.

#include "KLImage"
#include "KLSharedImage.h"

#include <QtGui/QImage>

class HistogramWidget;

class KLHistogramSource
{
public:
    using Image = KLImage<KLRGBA32i, 128, 128>;

    explicit KLHistogramSource(HistogramWidget* histogram);
    ~KLHistogramSource();
    KLHistogramSource(const KLHistogramSource&) = delete;
    KLHistogramSource& operator=(const KLHistogramSource&) = delete;

    // The private copy becomes source (tiles shared) and is counted.
    void Show(const Image& source);
    // The histogram counts the given picture, or nothing for null.
    void Attach(KLSharedImage<QImage>* image);
    void Attach(KLSharedImage<Image>* image);
    void Update();
    // What the histogram draws for a levels or curves channel (0 composite,
    // 1 red, 2 green, 3 blue): the colour channel bits 7, 1, 2, 4; 7 for any
    // other index.
    static int ColorChannelOf(int index);

private:
    HistogramWidget* m_histogram;
    KLSharedImage<Image> m_image;
};
