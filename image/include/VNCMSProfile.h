#pragma once
// An ICC colour profile as the whole system passes it around. Copies are
// cheap: they share one loaded profile, which is closed when the last copy
// lets go of it.

#include "image_export.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

class VNCMSProfilePrivate;

class IMAGE_EXPORT VNCMSProfile
{
public:
    // ICC colour space signatures: the four signature characters read as a
    // big-endian 32-bit number. Any signature a profile reports can be held;
    // an empty profile reports NoColorSpace.
    enum ColorSpace : quint32
    {
        NoColorSpace = 0,
        RGBColorSpace = 0x52474220,  // 'RGB '
        CMYKColorSpace = 0x434D594B, // 'CMYK'
    };

    VNCMSProfile();
    VNCMSProfile(const VNCMSProfile& other);
    VNCMSProfile& operator=(const VNCMSProfile& other);
    ~VNCMSProfile();

    // Loading new data into a profile replaces the profile that every copy
    // sharing it sees; loading zero bytes empties this object only. A failed
    // load keeps the profile that was there before.
    bool Load(const QString& path);
    bool Load(const char* data, int size);
    void FromByteArray(const QByteArray& data);

    // Serialises the profile into buffer: 0 for an empty profile, -1 when the
    // size cannot be reported, does not fit or the save fails, else the
    // number of bytes written.
    int Save(char* buffer, int size) const;
    bool Save(const QString& path) const;
    QByteArray ToByteArray() const;
    // 0 for an empty profile, -1 when the size cannot be reported.
    int GetMemSize() const;

    bool IsEmpty() const;
    ColorSpace GetColorSpace() const;
    // The profile description in Latin-1, ending with the terminating zero
    // character; empty for an empty profile or when it cannot be read.
    QString GetInfo() const;

    // Profiles are equal when their descriptions are, whatever their contents.
    bool operator==(const VNCMSProfile& other) const;
    bool operator!=(const VNCMSProfile& other) const;

private:
    friend class VNCMSProfilePrivate;
    VNCMSProfilePrivate* d;
};
