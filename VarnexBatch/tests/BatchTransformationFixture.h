#pragma once
// One file task of the batch server run on a picture written for it, and the
// boxes of what it drew: the fixtures of the tests of the output
// transformation.

#include "BatchServerTestSupport.h"
#include "ProcessFile.h"

#include <QtCore/QReadWriteLock>
#include <QtCore/QTemporaryDir>

namespace BatchServerTest
{
struct ProcessFilePolicies
{
    int input = 2;
    int output = 2;
    int processing = 2;
    int naming = 3;
    int writeToFormat = 2;
};

inline SaveResult ProcessFileRun(KLBatchDocument* document, const QString& input, const QString& folder,
                                 const ProcessFilePolicies& policies = ProcessFilePolicies(), bool cancelled = false,
                                 int fileIndex = 0)
{
    QReadWriteLock lock;
    bool mark = cancelled;
    const ProcessFile task(document, fileIndex, policies.input, policies.output, policies.processing, policies.naming,
                           policies.writeToFormat, &lock, &mark);
    return task(InputData{input, folder, QString()});
}

// The output of a 40 by 40 opaque red picture under the transformation.
inline QImage ProcessFileTransformed(const KLBatchOutputSettings::Transformation& transformation,
                                     QSize size = QSize(40, 40))
{
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("in/pic.png"));
    if (!WritePicture(input, size.width(), size.height(), qRgba(255, 0, 0, 255)))
        return QImage();
    KLBatchDocument document(nullptr);
    PlainOutput(document.GetOutputSettings(), dir.filePath(QStringLiteral("out")));
    document.GetOutputSettings()->SetTransformationSettings(transformation);
    QDir().mkpath(dir.filePath(QStringLiteral("out")));
    const SaveResult result = ProcessFileRun(&document, input, dir.filePath(QStringLiteral("out")));
    if (result.errorCode != 0)
        return QImage();
    return QImage(result.output).convertToFormat(QImage::Format_ARGB32);
}

// The bounding box of the pixels whose alpha is at least threshold.
inline QRect ProcessFileAlphaBox(const QImage& image, int threshold = 128)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
    {
        for (int x = 0; x < image.width(); ++x)
        {
            if (qAlpha(image.pixel(x, y)) >= threshold)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

inline bool ProcessFileNear(const QRect& actual, const QRect& expected)
{
    return qAbs(actual.left() - expected.left()) <= 1 && qAbs(actual.top() - expected.top()) <= 1
        && qAbs(actual.right() - expected.right()) <= 1 && qAbs(actual.bottom() - expected.bottom()) <= 1;
}
} // namespace BatchServerTest
