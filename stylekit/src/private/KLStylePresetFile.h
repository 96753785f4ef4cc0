#pragma once

#include "KLStyleEffects.h"

#include <QtCore/QString>
#include <QtCore/QVector>

// The contents of the preset file, detached from the live objects.
struct KLStylePresets
{
    struct Group
    {
        QString uid;
        QString name;
    };
    struct Style
    {
        QString uid;
        QString name;
        QString groupUid; // empty: no group
        KLStyleEffectList effects;
    };
    QVector<Group> groups;
    QVector<Style> styles;
};

// The preset file: XML, version 1.
//   <styles version="1">
//     <group uid="..." name="..."/>
//     <style uid="..." name="..." group="...">  <effect .../>...  </style>
//   </styles>
// Groups and styles without uid and unknown elements are skipped on reading.
namespace KLStylePresetFile
{
const char* const FileName = "styles.xml";

// False, with the reason in error, when the file cannot be opened, is not
// well-formed XML or is not a version 1 preset file.
bool Read(const QString& path, KLStylePresets& presets, QString& error);
// Replaces the file atomically; false when it cannot be written.
bool Write(const QString& path, const KLStylePresets& presets);
// Renames the file to the first free name of path + ".bak", path + ".1.bak",
// ...; false when it cannot be renamed.
bool KeepAside(const QString& path);
} // namespace KLStylePresetFile
