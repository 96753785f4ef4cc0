#pragma once
// One EXIF entry of an image: which tag it is and its value. Copies are deep.

#include "image_export.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QVariant>

class VNEXIFElementPrivate;

class IMAGE_EXPORT VNEXIFElement
{
public:
    // 0 is a tag the system does not know; 1 to 79 are the known tags in
    // ascending order of their EXIF 2.2 tag numbers (1 is ImageWidth, 256;
    // 79 is SceneType, 41729). The types have no names of their own: code
    // uses the numbers, and GetTypeName gives the names shown to the user.
    // File readers also use numbers above 79 for their own records.
    using Type = int;

    VNEXIFElement(Type type, const QVariant& value);
    VNEXIFElement(const VNEXIFElement& other);
    VNEXIFElement& operator=(const VNEXIFElement& other);
    ~VNEXIFElement();

    Type GetType() const;
    QVariant GetValue() const;
    void SetValue(const QVariant& value);
    // The value as QVariant::toByteArray gives it.
    QByteArray ToRawDataValue() const;

    // The EXIF tag number; 0 for type 0 and for types above 79.
    static unsigned short GetTag(Type type);
    // The short name shown to the user; "Unkonwn" for type 0, empty above 79.
    static QString GetTypeName(Type type);
    // A sentence or two on the tag; empty above 79.
    static QString GetDescription(Type type);

private:
    VNEXIFElementPrivate* d;
};
