/*
 * Wraps a Little CMS profile handle that sits in a holder shared between copies of an object. Byte
 * arrays and files with content are loaded through the memory Load, which opens a new handle first
 * and puts it into the holder only on success. Saving runs from GetMemSize through the buffer Save
 * to ToByteArray and then to the file. The reading methods fetch the handle through
 * VNCMSProfilePrivate::Handle, where null means an empty profile.
 */
#include "VNCMSProfile.h"

#include "KLLog.h"
#include "VNCMSProfilePrivate.h"

#include <QtCore/QFile>

#include <limits>
#include <vector>

cmsHPROFILE VNCMSProfilePrivate::Handle(const VNCMSProfile& profile)
{
    return profile.d->holder ? profile.d->holder->Handle() : nullptr;
}

VNCMSProfile::VNCMSProfile() : d(new VNCMSProfilePrivate) {}

VNCMSProfile::VNCMSProfile(const VNCMSProfile& other) : d(new VNCMSProfilePrivate(*other.d)) {}

VNCMSProfile& VNCMSProfile::operator=(const VNCMSProfile& other)
{
    // Only the holder is taken over, so afterwards both objects refer to one profile and a later
    // load through either can show in both.
    if (this != &other)
        d->holder = other.d->holder;
    return *this;
}

VNCMSProfile::~VNCMSProfile()
{
    delete d;
}

bool VNCMSProfile::Load(const QString& path)
{
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = file.readAll();
    // An empty file empties the shared profile for every sharer, unlike
    // loading zero bytes from memory, which only lets go of this share.
    if (data.isEmpty() && d->holder) {
        d->holder->Reset(nullptr);
        return true;
    }
    return Load(data.constData(), data.size());
}

bool VNCMSProfile::Load(const char* data, int size)
{
    if (size < 0)
        return false;
    if (size == 0) {
        d->holder.reset();
        return true;
    }
    // Little CMS copies the block, so the caller may free data once Load returns. Opening comes
    // before any change to the holder: data that cannot be opened leaves the old profile in place.
    cmsHPROFILE handle = cmsOpenProfileFromMem(data, cmsUInt32Number(size));
    if (!handle)
        return false;
    if (!d->holder)
        d->holder = std::make_shared<VNCMSProfileHolder>();
    // Profiles that share this holder change to the new handle too.
    d->holder->Reset(handle);
    return true;
}

void VNCMSProfile::FromByteArray(const QByteArray& data)
{
    Load(data.constData(), data.size());
}

int VNCMSProfile::GetMemSize() const
{
    const cmsHPROFILE handle = VNCMSProfilePrivate::Handle(*this);
    if (!handle)
        return 0;
    cmsUInt32Number needed = 0;
    // Given a null buffer, Little CMS only reports the size needed. The result -1 keeps a failure,
    // or a size too large for int, apart from the 0 of an empty profile.
    if (!cmsSaveProfileToMem(handle, nullptr, &needed) || needed > cmsUInt32Number(std::numeric_limits<int>::max()))
        return -1;
    return int(needed);
}

int VNCMSProfile::Save(char* buffer, int size) const
{
    const cmsHPROFILE handle = VNCMSProfilePrivate::Handle(*this);
    if (!handle)
        return 0;
    const int needed = GetMemSize();
    if (needed < 0 || needed > size)
        return -1;
    // Goes in as the room in the buffer and comes back as the number of bytes used.
    cmsUInt32Number written = cmsUInt32Number(needed);
    if (!cmsSaveProfileToMem(handle, buffer, &written))
        return -1;
    return int(written);
}

QByteArray VNCMSProfile::ToByteArray() const
{
    const int size = GetMemSize();
    if (size <= 0)
        return QByteArray();
    QByteArray data(size, Qt::Uninitialized);
    const int written = Save(data.data(), size);
    if (written < 0)
        return QByteArray();
    data.resize(written);
    return data;
}

bool VNCMSProfile::Save(const QString& path) const
{
    // The bytes are made before the file is opened, so an empty profile or a failed conversion
    // does not truncate an existing file.
    const QByteArray data = ToByteArray();
    if (data.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(data) == data.size();
}

bool VNCMSProfile::IsEmpty() const
{
    return !VNCMSProfilePrivate::Handle(*this);
}

VNCMSProfile::ColorSpace VNCMSProfile::GetColorSpace() const
{
    const cmsHPROFILE handle = VNCMSProfilePrivate::Handle(*this);
    // The cast needs the values of ColorSpace to equal the colour space signatures of Little CMS.
    return handle ? ColorSpace(cmsGetColorSpace(handle)) : NoColorSpace;
}

QString VNCMSProfile::GetInfo() const
{
    const cmsHPROFILE handle = VNCMSProfilePrivate::Handle(*this);
    if (!handle)
        return QString();
    // No language or country: Little CMS then takes the first entry. The
    // codes are read as two characters, so they are given as zeroed arrays.
    static const char noCode[3] = {0, 0, 0};
    const cmsUInt32Number size = cmsGetProfileInfoASCII(handle, cmsInfoDescription, noCode, noCode, nullptr, 0);
    if (size == 0) {
        KL_LOG_ERROR("src\\VNCMSProfile", QStringLiteral("Read profile info error."));
        return QString();
    }
    std::vector<char> text(size);
    const cmsUInt32Number length = cmsGetProfileInfoASCII(handle, cmsInfoDescription, noCode, noCode, text.data(), size);
    if (length == 0) {
        KL_LOG_ERROR("src\\VNCMSProfile", QStringLiteral("Read profile info error."));
        return QString();
    }
    // The length counts the terminating zero, which stays in the text.
    return QString::fromLatin1(text.data(), int(length));
}

bool VNCMSProfile::operator==(const VNCMSProfile& other) const
{
    // Compares descriptions, not profile data; two empty profiles are equal because both give an
    // empty string.
    return this == &other || GetInfo() == other.GetInfo();
}

bool VNCMSProfile::operator!=(const VNCMSProfile& other) const
{
    return !(*this == other);
}
