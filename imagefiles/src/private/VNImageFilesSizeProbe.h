#pragma once
// The size of a file's first picture as the general reader's size path gives
// it: from the header and the checks of the file's structure that need no
// pixels, reading only the parts of the file that they read. A file that
// those checks refuse is refused here as by every path; damage that only
// the pixels show is told when the picture is read.

#include <QtCore/QSize>
#include <QtCore/QString>

namespace VNImageFilesSizeProbe
{
// The upright size of the file's first picture. Gives 0; 8 when it is
// larger than a document may be (size is then the declared one, or (-1, -1)
// beyond what a QSize holds); or 256, logged, when the file cannot be read,
// kept changing, is of no format the reader reads, or its header declares
// no size or its structure is refused (size is then (-1, -1)). told keeps
// what the user is to be told of a file that is answered; changing is set
// when the file was refused because it kept changing while it was read.
int Probe(const QString& fileName, QSize& size, QString& told, bool& changing);
} // namespace VNImageFilesSizeProbe
