/*
 * Plain storage without logic: the members that have initializers start as an original-format,
 * original-restriction output in pixels, and the header is needed because its nested enums and
 * structs are held by value.
 */
#pragma once

#include "KLBatchOutputSettings.h"
#include "VNFileBookmark.h"

// The stored values of a batch's output settings.
class KLBatchOutputSettingsPrivate
{
public:
    struct Naming
    {
        KLBatchOutputSettings::NamingTemplate namingTemplate;
        QString customText;
        int startNumber;
        int digitsCount;
    };

    QString format = KLBatchOutputSettings::GetOriginalFormat();
    QByteArray formatSettings;
    KLBatchOutputSettings::Restriction restriction = KLBatchOutputSettings::RestrictionOriginal;
    // Read with the unit and side below, the default is 800 pixels along the longer side; as a
    // double it can also hold fractions.
    double size = 800.0;
    KLBatchOutputSettings::Unit unit = KLBatchOutputSettings::UnitPixels;
    KLBatchOutputSettings::Side side = KLBatchOutputSettings::SideLonger;
    int resolution = 300;
    QString path;
    VNFileBookmark pathBookmark;
    KLBatchOutputSettings::FolderStructure folderStructure = KLBatchOutputSettings::KeepInputFolders;
    Naming naming[3];
    QString prefixSeparator;
    QString suffixSeparator;
    KLBatchOutputSettings::Transformation transformation;
    KLBatchOutputSettings::Crop crop;
    QByteArray iccProfile;
};
