#pragma once
// The values a new document can be described by, without widgets: the size
// units and their conversion, the pixel and resolution limits, the template
// record and the three INI files that keep templates and the last values.

#include <QtCore/QString>

#include <memory>
#include <vector>

// Unit indices: 0 "px", 1 "cm", 2 "mm", 3 "in". Content indices: 0
// "Background", 1 "Foreground", 2 "White paper", 3 "Transparent". Colour model
// indices: 0 "RGB Color".
struct KLNewFileTemplate
{
    enum Kind
    {
        Plain = 0, // the custom entry or a built-in template
        User = 1,
        Clipboard = 2
    };

    QString name;
    QString width;  // in the width unit, as written
    QString height; // in the height unit, as written
    int resolution = 72;
    int widthUnit = 0;
    int heightUnit = 0;
    int content = 0;
    int colorModel = 0;
    int kind = Plain;
};

// Entry 0 is the custom entry; the list owns its entries.
using KLNewFileTemplateList = std::vector<std::unique_ptr<KLNewFileTemplate>>;

// The text converted between units at the resolution (pixels per inch, below 1
// counts as 1); px results are whole numbers, cm and in carry three decimals,
// mm two. Between equal units other than px, or for an unknown unit, the text
// comes back unchanged.
QString ConvertUnitValue(const QString& text, int resolution, int fromUnit, int toUnit);
// 1 and 10000 pixels written in the unit.
QString MinimumValueText(int unit, int resolution);
QString MaximumValueText(int unit, int resolution);
// The resolution range that keeps both sides between 1 and 10000 pixels,
// within 1..1000; empty for an unknown unit.
QString MinimumResolutionText(const QString& width, const QString& height, int unit);
QString MaximumResolutionText(const QString& width, const QString& height, int unit);

QString UnitName(int unit);
QString ContentName(int content);
QString ColorModelName(int model);
// The index of a name (letters in any case, blanks anywhere) or of its index
// digit; -1 when nothing matches.
int UnitIndex(const QString& text);
int ContentIndex(const QString& text);
int ColorModelIndex(const QString& text);

// A template from the texts of a file; none when a name is unknown, the
// resolution is no integer or a side lies outside 1..10000 pixels. The kind is
// left to the caller.
std::unique_ptr<KLNewFileTemplate> MakeTemplate(const QString& name, const QString& width, const QString& height,
                                                const QString& resolution, const QString& unit,
                                                const QString& content, const QString& model);

// The file operations take the file's full path; an empty path (no user data
// folder) reads and writes nothing.
// Appends the custom entry from "newfiledialog.ini" (defaults when missing or
// invalid); returns the saved template index, or -1.
int LoadCustomTemplate(KLNewFileTemplateList& list, const QString& path);
// Appends the clipboard's image size as an entry; its index, or -1.
int AddClipboardTemplate(KLNewFileTemplateList& list);
// Appends the file's valid templates with the kind; false when the file does
// not exist.
bool LoadTemplates(KLNewFileTemplateList& list, const QString& path, int kind);
void SaveCustomTemplate(const KLNewFileTemplate& entry, const QString& path);
void SaveTemplateIndex(int index, const QString& path);
// Rewrites the file with the user templates of the list, numbered from 1.
void SaveUserTemplates(const KLNewFileTemplateList& list, const QString& path);
// True when an entry has the name, compared without regard to case.
bool IsTemplateNameUsed(const KLNewFileTemplateList& list, const QString& name);

// Reading as the templates do: the point is the decimal separator whatever
// the locale, and a text reading as NaN is no number.
bool ReadTemplateDecimal(const QString& text, double* value);
// An integer; false when the text is none.
bool ReadTemplateInteger(const QString& text, int* value);
