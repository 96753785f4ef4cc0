/*
 * Feeds a HistogramWidget from its own copy of an image or from a shared image passed in by the
 * caller.
 */
#include "private/KLHistogramSource.h"

#include "HistogramWidget.h"

KLHistogramSource::KLHistogramSource(HistogramWidget* histogram)
    : m_histogram(histogram)
{
}

KLHistogramSource::~KLHistogramSource()
{
    // The widget may still point at m_image, which ends with this object.
    m_histogram->SetImage(static_cast<KLSharedImage<Image>*>(nullptr));
}

void KLHistogramSource::Show(const Image& source)
{
    {
        // The write lock ends with this block, before the widget is given the image.
        KLSharedImageLockerForWrite<Image> locker(&m_image);
        static_cast<Image&>(m_image) = source;
    }
    m_histogram->SetImage(&m_image);
}

void KLHistogramSource::Attach(KLSharedImage<QImage>* image)
{
    m_histogram->SetImage(image);
}

void KLHistogramSource::Attach(KLSharedImage<Image>* image)
{
    m_histogram->SetImage(image);
}

void KLHistogramSource::Update()
{
    m_histogram->RebuildHistogramm();
}

int KLHistogramSource::ColorChannelOf(int index)
{
    // One bit per channel; other indices get all three, 1 + 2 + 4 = 7.
    switch (index)
    {
    case 1:
        return 1;
    case 2:
        return 2;
    case 3:
        return 4;
    default:
        return 7;
    }
}
