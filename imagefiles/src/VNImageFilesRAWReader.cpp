#include "VNImageFilesRAWReader.h"

#include "VNCMSProfile.h"
#include "VNImageFilesRAWReadProcessor.h"

#include <QtCore/QReadWriteLock>
#include <QtCore/QSize>
#include <QtGui/QImage>

namespace
{
// Until raw development is available every read ends as an unexpected error.
const int RawReaderUnavailable = 256;
} // namespace

class VNImageFilesRAWReaderPrivate
{
public:
    QReadWriteLock lock;
    int lastError = 0;
    QByteArray settings;
    VNCMSProfile profile;
};

VNImageFilesRAWReader::VNImageFilesRAWReader(QObject* parent)
    : VNImageFileReader(parent)
    , d(new VNImageFilesRAWReaderPrivate)
{
}

VNImageFilesRAWReader::~VNImageFilesRAWReader()
{
    delete d;
}

QString VNImageFilesRAWReader::GetUID()
{
    return QStringLiteral("{00000000-0000-0000-0000-000000000002}");
}

QString VNImageFilesRAWReader::GetName()
{
    return tr("General RAW reader");
}

QStringList VNImageFilesRAWReader::GetExtensions()
{
    return QStringLiteral("3fr ari arw bay crw cr2 cap dcs dcr dng drf eip erf fff iiq k25 kdc mdc mef mos mrw nef "
                          "nrw obm orf pef ptx pxn r3d raf raw rwl rw2 rwz sr2 srf srw x3f")
        .split(QLatin1Char(' '));
}

bool VNImageFilesRAWReader::CanRead(const QString&)
{
    return true;
}

void VNImageFilesRAWReader::Cancel()
{
}

QSize VNImageFilesRAWReader::GetImageSize(const QString& fileName)
{
    return ReadRawImageSize(fileName);
}

QImage VNImageFilesRAWReader::ReadThumbnail(const QString&)
{
    QWriteLocker locker(&d->lock);
    d->lastError = RawReaderUnavailable;
    return QImage();
}

VNImageFilesRAWReader::Image VNImageFilesRAWReader::Read(const QString&, const QByteArray&, bool, QWidget*)
{
    QWriteLocker locker(&d->lock);
    d->lastError = RawReaderUnavailable;
    return Image();
}

VNImageFilesRAWReader::Image VNImageFilesRAWReader::Read(const QString& fileName, bool showPrompt, QWidget* parent)
{
    return Read(fileName, QByteArray(), showPrompt, parent);
}

KLDocumentInterface* VNImageFilesRAWReader::ReadDocument(const QString& fileName, bool showPrompt, QWidget* parent)
{
    Read(fileName, showPrompt, parent);
    return nullptr;
}

void VNImageFilesRAWReader::ReadIntoDocument(const QString& fileName, const QByteArray& settings,
                                             KLDocumentInterface* document, bool showPrompt, QWidget* parent)
{
    if (document)
        Read(fileName, settings, showPrompt, parent);
}

QByteArray VNImageFilesRAWReader::GetSettings()
{
    return d->settings;
}

int VNImageFilesRAWReader::GetLastError()
{
    QReadLocker locker(&d->lock);
    return d->lastError;
}

void VNImageFilesRAWReader::SetColorProfile(const VNCMSProfile& profile)
{
    QWriteLocker locker(&d->lock);
    d->profile = profile;
}
