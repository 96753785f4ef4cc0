#include "VNImageFilesReadProcessor.h"

#include "KLDocumentInterface.h"
#include "KLLog.h"
#include "KLTileLock.h"
#include "VNImageFilesEmbeddedProfile.h"
#include "VNImageFilesHeaderSize.h"
#include "VNImageFilesJpegDecoder.h"
#include "VNImageFilesMagick.h"
#include "VNImageFilesOrientation.h"
#include "VNImageFilesReadProcessorPrivate.h"
#include "VNImageFilesSizeProbe.h"
#include "VNImageFilesTileRows.h"
#include "VNProgressProxy.h"

#include <QtCore/QCoreApplication>

#include <algorithm>
#include <limits>
#include <memory>
#include <new>
#include <vector>

namespace
{
constexpr int ReadStatusCancelled = 1;
constexpr int ReadStatusTooLarge = 8;
constexpr int ReadStatusDamaged = 16;
constexpr int ReadStatusNoMemory = 64;
constexpr int ReadStatusError = 256;

QString ReadingStage()
{
    return QObject::tr("Reading an image:");
}

QString ConvertingStage()
{
    return QObject::tr("Converting an image:");
}

bool WithinLargest(quint64 columns, quint64 rows)
{
    return columns <= KLDocumentInterface::MAX_DOC_DIMENSION && rows <= KLDocumentInterface::MAX_DOC_DIMENSION;
}

// Loads the file and makes the checks of VNImageFilesRead::PingWithinLargest
// on it; ReadStatusError (logged) when it cannot be loaded.
int LoadWithinLargest(VNImageFilesReadProcessorPrivate& d, VNImageFilesMagick::Source& source, Magick::Image& pinged,
                      QSize& size)
{
    size = QSize(-1, -1);
    if (!d.LoadSource(source))
        return ReadStatusError;
    return VNImageFilesRead::PingWithinLargest(d.fileName, source, pinged, size);
}

// The orientation that the loaded file states for its picture.
int SourceOrientation(const VNImageFilesMagick::Source& source)
{
    return VNImageFilesOrientation::Of(source.coder, static_cast<const unsigned char*>(source.blob.data()),
                                       source.blob.length());
}

// Moves the stored pixels that one tile row of the upright image (its rows
// first .. end - 1) shows out of the pixel cache, through a view of the
// band's own, a tile at a time; returns end, or first when the cache gave
// no pixels or the read was cancelled.
size_t MoveTurnedBand(const MagickCore::Image* pixelCache, VNImageFilesReadProcessor::Image& image,
                      const QSize& stored, int orientation, bool matte, size_t first, size_t end,
                      MagickCore::ExceptionInfo* exception, const std::function<bool()>& cancelled)
{
    using namespace VNImageFilesMagick;
    const CacheViewPointer view(MagickCore::AcquireVirtualCacheView(pixelCache, exception),
                                &MagickCore::DestroyCacheView);
    std::vector<unsigned char> block(TileSide * TileSide * 4);
    for (quint32 tx = 0; tx < image.GetTilesAcross(); ++tx)
    {
        if (cancelled())
            return first;
        const QRect part =
            QRect(int(tx * TileSide), int(first), int(TileSide), int(end - first)) & image.GetRect();
        const QRect from = VNImageFilesOrientation::StoredArea(part, stored, orientation);
        const Magick::PixelPacket* pixels = MagickCore::GetCacheViewVirtualPixels(
            view.get(), from.x(), from.y(), size_t(from.width()), size_t(from.height()), exception);
        if (!pixels)
            return first;
        ConvertRow(pixels, size_t(from.width()) * size_t(from.height()), matte, block.data());
        VNImageFilesOrientation::Write(image, stored, orientation, from, block.data(), size_t(from.width()));
    }
    return end;
}

// The colour space of the pixels as ImageMagick decoded them, by its ICC
// signature; 0 for one that the profile check does not tell apart.
quint32 PixelColourSpace(const Magick::Image& magick)
{
    switch (magick.colorSpace())
    {
    case Magick::RGBColorspace:
    case Magick::sRGBColorspace:
        return VNImageFilesEmbeddedProfile::RGB;
    case Magick::GRAYColorspace:
    case Magick::Rec601LumaColorspace:
    case Magick::Rec709LumaColorspace:
        return VNImageFilesEmbeddedProfile::Grey;
    case Magick::CMYKColorspace:
        return VNImageFilesEmbeddedProfile::CMYK;
    case Magick::LabColorspace:
        return VNImageFilesEmbeddedProfile::Lab;
    default:
        return 0;
    }
}

// Why the colour profile that the decoded picture came with cannot be used
// (logged): lost to damage, unreadable, of a colour space that does not fit
// the pixels, or one that no transform is built from. Empty when it can, or
// when the file has none. A profile that the decoder joined out of its
// order is replaced on the picture by the one the file holds.
QString EmbeddedProfileFault(const QString& fileName, const VNImageFilesMagick::Source& source, Magick::Image& magick)
{
    const Magick::Blob icc = magick.iccColorProfile();
    const QByteArray delivered = QByteArray::fromRawData(static_cast<const char*>(icc.data()), int(icc.length()));
    QByteArray profile = delivered;
    const QString fault =
        VNImageFilesEmbeddedProfile::Fault(source.coder, static_cast<const unsigned char*>(source.blob.data()),
                                           source.blob.length(), profile, PixelColourSpace(magick));
    if (!fault.isEmpty())
    {
        KL_LOG_ERROR(VNImageFilesMagick::LogSource, QStringLiteral("\"%1\" is damaged: %2.").arg(fileName, fault));
        return fault;
    }
    if (profile == delivered)
        return fault;
    // Set as it is: converting the pixels from the profile it replaces, as
    // ImageMagick's profile operation would, would take them into colours the
    // file never meant.
    const std::unique_ptr<MagickCore::StringInfo, decltype(&MagickCore::DestroyStringInfo)> info(
        MagickCore::BlobToStringInfo(profile.constData(), size_t(profile.size())), &MagickCore::DestroyStringInfo);
    if (!info)
        throw std::bad_alloc();
    magick.modifyImage();
    if (!MagickCore::SetImageProfile(magick.image(), "icc", info.get()))
        throw std::bad_alloc();
    return fault;
}

// What the user is told of a file refused because it kept changing.
QString ChangingFailure()
{
    return QObject::tr("Another program kept changing the file while it was read.");
}
} // namespace

namespace VNImageFilesRead
{
int PingWithinLargest(const QString& fileName, const VNImageFilesMagick::Source& source, Magick::Image& pinged,
                      QSize& size)
{
    using namespace VNImageFilesMagick;
    size = QSize(-1, -1);
    const auto measured = [&size](quint64 columns, quint64 rows) {
        constexpr quint64 largestSide = quint64(std::numeric_limits<int>::max());
        if (columns <= largestSide && rows <= largestSide)
            size = QSize(int(columns), int(rows));
        return WithinLargest(columns, rows) ? 0 : ReadStatusTooLarge;
    };
    const VNImageFilesHeaderSize header =
        ReadHeaderSize(source.coder, static_cast<const char*>(source.blob.data()), source.blob.length());
    if (!header.known)
    {
        KL_LOG_ERROR(LogSource, QStringLiteral("\"%1\" is damaged: its header declares no size that can be read.")
                                    .arg(fileName));
        return ReadStatusError;
    }
    if (!WithinLargest(header.columns, header.rows))
        return measured(header.columns, header.rows);
    if (!IsWhole(fileName, source))
        return ReadStatusError;
    // A TIFF directory that ImageMagick's coder calls broken may still be
    // one that libtiff decodes whole: its read tells.
    const bool pingedOk = RunStep([&] { PingFirstFrame(pinged, source); });
    if (!pingedOk && source.coder == "TIFF" && header.columns > 0 && header.rows > 0)
        return measured(header.columns, header.rows);
    if (!pingedOk)
        return ReadStatusError;
    if (!pinged.isValid() || pinged.columns() == 0 || pinged.rows() == 0)
    {
        KL_LOG_ERROR(LogSource, QStringLiteral("\"%1\" has no pixels.").arg(fileName));
        return ReadStatusError;
    }
    return measured(pinged.columns(), pinged.rows());
}

int ReadChecked(const QString& fileName, const VNImageFilesMagick::Source& source, Magick::Image& read,
                const QSize& size, const QSize& least, QString& damage)
{
    using namespace VNImageFilesMagick;
    if (!ReadFirstFrame(read, source, damage))
        return ReadStatusError;
    // ImageMagick's TIFF coder keeps the rows that libtiff could not
    // decode as whatever its buffers held, so a damaged TIFF is refused
    // rather than opened in part.
    if (!damage.isEmpty() && source.coder == "TIFF")
    {
        KL_LOG_ERROR(LogSource, QStringLiteral("\"%1\" is damaged: %2").arg(fileName, damage));
        return ReadStatusError;
    }
    // A warning may come without a picture, and the picture must have the
    // size from the ping (or a reduced size that still covers the least
    // size): anything else would leave a half image.
    const size_t columns = size_t(size.width());
    const size_t rows = size_t(size.height());
    const bool sized = least.isValid() ? read.columns() <= columns && read.rows() <= rows &&
                                             read.columns() >= size_t(least.width()) &&
                                             read.rows() >= size_t(least.height())
                                       : read.columns() == columns && read.rows() == rows;
    if (!read.isValid() || !sized)
    {
        KL_LOG_ERROR(LogSource, QStringLiteral("\"%1\" gave no picture of its announced size.").arg(fileName));
        return ReadStatusError;
    }
    if (damage.isEmpty() && !source.told.isEmpty())
        damage = QStringLiteral("The picture is shown as stored: %1.").arg(source.told);
    // A colour profile that could not be read whole would give other
    // colours than the file's, and so would reading the picture as if
    // it had none without a word: the profile is taken off, the picture
    // opens as one without a profile, and the user is told as of damage.
    // The pixels are whole, so a TIFF file opens too.
    const QString lostProfile = EmbeddedProfileFault(fileName, source, read);
    if (lostProfile.isEmpty())
        return 0;
    if (!RunStep([&read] {
            read.modifyImage();
            MagickCore::DeleteImageProfile(read.image(), "icc");
        }))
        return ReadStatusError;
    if (damage.isEmpty())
        damage = QStringLiteral("The embedded colour profile is lost: %1.").arg(lostProfile);
    return 0;
}

int DecodeFirstFrame(const QString& fileName, const VNImageFilesMagick::Source& source, Magick::Image& magick,
                     VNProgressProxy& proxy, QSize& size, QString* damage)
{
    using namespace VNImageFilesMagick;
    Magick::Image pinged;
    const int status = PingWithinLargest(fileName, source, pinged, size);
    if (status != 0)
        return status;
    // A thin picture keeps at least one pixel on its short side.
    const QSize least = PreviewSize(size).boundedTo(size);
    proxy.SetStage(ReadingStage(), -1);
    proxy.SetRange(0, 100);
    MagickCore::SetImageInfoProgressMonitor(magick.imageInfo(), ProgressMonitor, &proxy);
    AllowReducedDecode(magick, source, size_t(least.width()), size_t(least.height()));
    QString found;
    const int read = ReadChecked(fileName, source, magick, size, least, found);
    if (read != 0 || found.isEmpty())
        return read;
    if (damage)
    {
        *damage = found;
        return 0;
    }
    KL_LOG_ERROR(LogSource, QStringLiteral("\"%1\" gave no whole preview.").arg(fileName));
    return ReadStatusDamaged;
}

QSize PreviewSize(const QSize& size)
{
    return size.scaled(256, 256, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

int DecodePreview(const QString& fileName, const VNImageFilesMagick::Source& source, Magick::Image& magick,
                  VNProgressProxy& proxy, QImage& preview, QString* damage)
{
    using namespace VNImageFilesMagick;
    QSize pictureSize;
    const int status = DecodeFirstFrame(fileName, source, magick, proxy, pictureSize, damage);
    if (status != 0)
        return status;
    const QSize size = PreviewSize(pictureSize);
    preview = QImage(size, QImage::Format_ARGB32);
    preview.fill(0);
    Magick::Geometry geometry(size_t(size.width()), size_t(size.height()));
    geometry.aspect(true);
    if (!RunStep([&] {
            magick.scale(geometry);
            magick.modifyImage();
            magick.colorSpace(Magick::sRGBColorspace);
        }) ||
        magick.columns() != size_t(size.width()) || magick.rows() != size_t(size.height()))
        return ReadStatusError;
    const bool matte = magick.matte();
    for (int y = 0; y < size.height(); ++y)
    {
        if (proxy.IsCancelled())
            break;
        const Magick::PixelPacket* pixels = nullptr;
        if (!RunStep([&] { pixels = magick.getConstPixels(0, y, size_t(size.width()), 1); }, true) || !pixels)
            return ReadStatusError;
        ConvertRow(pixels, size_t(size.width()), matte, preview.scanLine(y));
        proxy.SetValue(70 + y * 30 / size.height());
    }
    return 0;
}
} // namespace VNImageFilesRead

void VNImageFilesReadProcessorPrivate::RunJob(const std::function<void(VNProgressProxy&)>& job)
{
    VNProgressProxy proxy(&lock, &cancelled);
    proxy.ConnectToReader(owner);
    VNImageFilesMagick::TakeResourceShortage();
    try
    {
        job(proxy);
        // A read that failed for want of room says so, not that the file is
        // wrong.
        if (VNImageFilesMagick::TakeResourceShortage() && status == ReadStatusError)
            status = ReadStatusNoMemory;
    }
    catch (const std::bad_alloc& e)
    {
        KL_LOG_EXCEPTION(VNImageFilesMagick::LogSource, e);
        status = ReadStatusNoMemory;
    }
    catch (const std::exception& e)
    {
        KL_LOG_EXCEPTION(VNImageFilesMagick::LogSource, e);
        status = ReadStatusError;
    }
    catch (...)
    {
        KL_LOG_UNKNOWN_EXCEPTION(VNImageFilesMagick::LogSource);
        status = ReadStatusError;
    }
    VNImageFilesMagick::RemoveMonitors(magick);
    if (IsCancelled())
        status = ReadStatusCancelled;
}

bool VNImageFilesReadProcessorPrivate::DecodePlainJpeg(const VNImageFilesMagick::Source& source,
                                                        const Magick::Image& pinged, const QSize& least,
                                                        VNProgressProxy& proxy)
{
    using VNImageFilesOrientation::UprightSize;
    // ImageMagick's coder takes the largest 1/n that keeps both sides at
    // least that large.
    const unsigned denominator =
        least.isValid() ? unsigned(std::min(double(pinged.columns()) / least.width(),
                                            double(pinged.rows()) / least.height()))
                        : 1u;
    QSize stored;
    int height = 0;
    const VNImageFilesJpegDecoder::Result result = VNImageFilesJpegDecoder::Decode(
        static_cast<const uchar*>(source.blob.data()), source.blob.length(), denominator,
        int(VNImageFilesMagick::TileSide),
        [&](int width, int rows) {
            stored = QSize(width, rows);
            height = rows;
            const QSize upright = UprightSize(stored, orientation);
            image = VNImageFilesReadProcessor::Image(unsigned(upright.width()), unsigned(upright.height()));
            return !IsCancelled();
        },
        [&](int first, int rows, const uchar* bgra) {
            if (orientation == 1)
                VNImageFilesTileRows::Write(image, first, first + rows, bgra);
            else
                VNImageFilesOrientation::Write(image, stored, orientation, QRect(0, first, stored.width(), rows),
                                               bgra, size_t(stored.width()));
            proxy.SetValue((first + rows) * 100 / height);
            return !IsCancelled();
        });
    if (result == VNImageFilesJpegDecoder::Result::NotDecoded)
    {
        image = VNImageFilesReadProcessor::Image();
        return false;
    }
    // The picture's metadata comes from the ping; a stopped decode ends as
    // cancelled.
    magick = pinged;
    decodedPlain = true;
    return true;
}

bool VNImageFilesReadProcessorPrivate::IsCancelled() const
{
    QReadLocker locker(&lock);
    return cancelled;
}

bool VNImageFilesReadProcessorPrivate::LoadSource(VNImageFilesMagick::Source& source)
{
    if (VNImageFilesMagick::LoadSource(fileName, source))
        return true;
    if (source.changing)
        failure = ChangingFailure();
    return false;
}

VNImageFilesReadProcessor::VNImageFilesReadProcessor(const QString& fileName, QObject* owner)
    : d(new VNImageFilesReadProcessorPrivate)
{
    d->fileName = fileName;
    d->owner = owner;
}

VNImageFilesReadProcessor::~VNImageFilesReadProcessor()
{
    delete d;
}

void VNImageFilesReadProcessor::Decode(const std::function<QSize(const QSize& fileSize)>& leastFor)
{
    using namespace VNImageFilesMagick;
    d->RunJob([this, &leastFor](VNProgressProxy& proxy) {
        Source source;
        Magick::Image pinged;
        QSize size;
        d->status = LoadWithinLargest(*d, source, pinged, size);
        if (d->status != 0)
            return;
        // The caller measures the upright picture; the decoder, the stored one.
        d->orientation = SourceOrientation(source);
        const auto upright = [this](size_t columns, size_t rows) {
            return VNImageFilesOrientation::UprightSize(QSize(int(columns), int(rows)), d->orientation);
        };
        const QSize least = VNImageFilesOrientation::UprightSize(
            leastFor ? leastFor(upright(size_t(size.width()), size_t(size.height()))) : QSize(), d->orientation);
        const size_t columns = size_t(size.width());
        const size_t rows = size_t(size.height());
        proxy.SetStage(ReadingStage(), -1);
        proxy.SetRange(0, 100);

        const bool reduced = least.width() > 0 && least.height() > 0 && size_t(least.width()) * 2 <= columns &&
                             size_t(least.height()) * 2 <= rows;
        if (source.coder == "JPEG" && d->DecodePlainJpeg(source, pinged, reduced ? least : QSize(), proxy))
            return;
        Magick::Image& read = d->magick;
        if (reduced)
            AllowReducedDecode(read, source, size_t(least.width()), size_t(least.height()));
        else
            d->image = Image(unsigned(upright(columns, rows).width()), unsigned(upright(columns, rows).height()));
        MagickCore::SetImageInfoProgressMonitor(read.imageInfo(), ProgressMonitor, &proxy);
        d->status = VNImageFilesRead::ReadChecked(d->fileName, source, read, size, reduced ? least : QSize(),
                                                  d->damage);
        if (d->status == 0 && reduced)
            d->image = Image(unsigned(upright(read.columns(), read.rows()).width()),
                             unsigned(upright(read.columns(), read.rows()).height()));
    });
}

void VNImageFilesReadProcessor::Convert(const VNCMSProfile& target, bool convert)
{
    using namespace VNImageFilesMagick;
    d->RunJob([&](VNProgressProxy& proxy) {
        if (!d->magick.isValid())
        {
            d->status = ReadStatusError;
            return;
        }
        const size_t columns = d->magick.columns();
        const size_t rows = d->magick.rows();
        MagickCore::SetImageProgressMonitor(d->magick.image(), ProgressMonitor, &proxy);
        proxy.SetStage(ConvertingStage(), -1);
        proxy.SetRange(0, 100);

        const VNCMSProfile embedded = GetEmbeddedProfile();
        if (convert)
        {
            const int size = target.GetMemSize();
            const auto toSRGB = [this] { d->magick.colorSpace(Magick::sRGBColorspace); };
            if (size != 0)
            {
                std::vector<char> bytes(size_t(qMax(size, 0)));
                if (size < 0 || target.Save(bytes.data(), size) <= 0)
                {
                    KL_LOG_ERROR(LogSource, QStringLiteral("The target colour profile cannot be serialised."));
                    d->status = ReadStatusError;
                    return;
                }
                const Magick::Blob icc(bytes.data(), bytes.size());
                if ((embedded.IsEmpty() && !RunStep(toSRGB)) ||
                    !RunStep([&] { d->magick.iccColorProfile(icc); }))
                {
                    d->status = ReadStatusError;
                    return;
                }
            }
            else if (!RunStep(toSRGB))
            {
                d->status = ReadStatusError;
                return;
            }
        }
        d->imageExif = ExtractExif(d->magick);
        if (d->orientation != 1)
            VNImageFilesOrientation::MarkUpright(d->imageExif);
        // A plain JPEG's pixels are in the tiles already, and neither step
        // above moved them: without an embedded profile, a target profile
        // is only attached.
        if (d->decodedPlain)
        {
            d->imageProfile = target;
            return;
        }

        proxy.SetStage(ConvertingStage(), -1);
        proxy.SetRange(0, 100);
        const bool matte = d->magick.matte();
        // The rows go straight from the pixel cache into the tiles: every
        // band reads through a view of the cache of its own and writes tiles
        // that no other band writes.
        const MagickCore::Image* pixelCache = d->magick.constImage();
        Image& image = d->image;
        const quint32 across = image.GetTilesAcross();
        const auto band = [&](int index, size_t first, size_t end, MagickCore::ExceptionInfo* exception) {
            // A turned picture's tile row shows stored pixels from across the
            // cache.
            if (d->orientation != 1)
                return MoveTurnedBand(pixelCache, image, QSize(int(columns), int(rows)), d->orientation, matte, first,
                                      end, exception, [this] { return d->IsCancelled(); });
            const CacheViewPointer view(MagickCore::AcquireVirtualCacheView(pixelCache, exception),
                                        &MagickCore::DestroyCacheView);
            std::vector<KLTileWriteLock> tiles(across);
            std::vector<unsigned char*> bytes(across, nullptr);
            for (quint32 tx = 0; tx < across; ++tx)
            {
                tiles[tx].Attach(image.GetTile(tx, quint32(index))->data());
                bytes[tx] = reinterpret_cast<unsigned char*>(tiles[tx].Data());
                if (!bytes[tx])
                    throw std::bad_alloc();
            }
            size_t y = first;
            for (; y < end && !d->IsCancelled(); ++y)
            {
                const Magick::PixelPacket* pixels =
                    MagickCore::GetCacheViewVirtualPixels(view.get(), 0, ssize_t(y), columns, 1, exception);
                if (!pixels)
                    break;
                for (quint32 tx = 0; tx < across; ++tx)
                    ConvertRow(pixels + tx * TileSide, std::min(TileSide, columns - tx * TileSide), matte,
                               bytes[tx] + (y - first) * TileSide * 4);
            }
            return y;
        };
        const size_t uprightRows = size_t(image.GetHeight());
        if (!MoveRowBands(
                uprightRows, band, [this] { return d->IsCancelled(); },
                [&](size_t moved) { proxy.SetValue(int(moved * 100 / uprightRows)); }, LogSource,
                QStringLiteral("\"%1\" cannot be read").arg(d->fileName)))
        {
            d->status = ReadStatusError;
            return;
        }
        d->imageProfile = target;
    });
}

void VNImageFilesReadProcessor::DecodeThumbnail()
{
    d->RunJob([this](VNProgressProxy& proxy) {
        VNImageFilesMagick::Source source;
        d->status =
            d->LoadSource(source)
                ? VNImageFilesRead::DecodePreview(d->fileName, source, d->magick, proxy, d->thumbnail, &d->damage)
                : ReadStatusError;
        // The preview's size fits the stored picture into the square as it
        // fits the upright one, turned.
        if (d->status == 0)
            d->thumbnail = VNImageFilesOrientation::Upright(d->thumbnail, SourceOrientation(source));
    });
    // A preview filled in part (or not at all) is no answer: the callers
    // take a null image for "no preview".
    if (d->status != 0)
        d->thumbnail = QImage();
}

void VNImageFilesReadProcessor::DecodeSize()
{
    d->RunJob([this](VNProgressProxy&) {
        bool changing = false;
        d->status = VNImageFilesSizeProbe::Probe(d->fileName, d->size, d->damage, changing);
        if (changing)
            d->failure = ChangingFailure();
    });
    // A refused file has no size; one too large keeps the size it declares.
    if (d->status != 0 && d->status != ReadStatusTooLarge)
        d->size = QSize(-1, -1);
}

QSize VNImageFilesReadProcessor::GetSize() const
{
    return d->size;
}

VNCMSProfile VNImageFilesReadProcessor::GetEmbeddedProfile() const
{
    VNCMSProfile profile;
    if (!d->magick.isValid())
        return profile;
    const Magick::Blob icc = d->magick.iccColorProfile();
    if (icc.length() == 0 || icc.length() > size_t(std::numeric_limits<int>::max()))
        return profile;
    if (!profile.Load(static_cast<const char*>(icc.data()), int(icc.length())))
        return VNCMSProfile();
    return profile;
}

int VNImageFilesReadProcessor::GetStatus() const
{
    return d->status;
}

QString VNImageFilesReadProcessor::GetDamage() const
{
    return d->damage;
}

QString VNImageFilesReadProcessor::GetFailure() const
{
    return d->failure;
}

VNImageFilesReadProcessor::Image& VNImageFilesReadProcessor::GetImage()
{
    return d->image;
}

QImage& VNImageFilesReadProcessor::GetThumbnail()
{
    return d->thumbnail;
}

VNCMSProfile VNImageFilesReadProcessor::GetImageProfile() const
{
    return d->imageProfile;
}

QList<VNEXIFElement> VNImageFilesReadProcessor::GetImageExif() const
{
    return d->imageExif;
}

bool VNImageFilesReadProcessor::IsCancelled() const
{
    return d->IsCancelled();
}

void VNImageFilesReadProcessor::Cancel()
{
    QWriteLocker locker(&d->lock);
    d->cancelled = true;
}
