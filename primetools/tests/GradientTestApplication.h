#pragma once
// The gradient tests run under the editor's application object: the user
// values, the user data folder and the application colours live in it. The
// bytes of a preset file are written out for them here.

#include "VNApplication.h"
#include "gradientprivate/GradientStop.h"

#include <QtCore/QByteArray>
#include <QtCore/QDataStream>
#include <QtWidgets/QApplication>

namespace GradientTest
{
inline void UseEditorApplication()
{
    VarnexTest::SetApplicationFactory(
        [](int& argc, char** argv) -> QApplication* { return new VNApplication(argc, argv); });
}

// The preset file of the index and the gradients.
inline QByteArray PresetFileBytes(int index, const QVector<Gradient>& gradients)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << qint32(index);
    for (const Gradient& gradient : gradients)
        WriteGradient(stream, gradient);
    return bytes;
}
} // namespace GradientTest
