#pragma once
// The sign adjustment: stamps the picture of a file (a signature or a logo)
// onto an image inside margins, at one of nine aligned places, blended with a
// mode and an opacity. Offered in styles and batch processing only; its
// record (KLSignWidget::Params) holds the file's path, and the file is read
// again on every Apply. A missing or unreadable file draws nothing.

#include "KLStyleOnlyAdjustment.h"

class KLSign : public KLStyleOnlyAdjustment
{
    Q_OBJECT
public:
    KLSign();

    // Draws the sign; true also when nothing is drawn, false only for a null
    // image or a failure (logged; the image is then untouched).
    bool Apply(const QString& session, QImage* image, const QRect& rect, const QSize& referenceSize) override;
    bool Apply(const QString& session, Image* image, const QRect& rect, const QSize& referenceSize) override;

    using KLStyleOnlyAdjustment::Apply;

private:
    bool Draw(const QString& session, Image& image, const QRect& rect, const QSize& referenceSize);
    // The picture of a regular file (links followed) through the reader of
    // its suffix; empty when there is none or the read failed.
    static Image LoadSignImage(const QString& path);
};
