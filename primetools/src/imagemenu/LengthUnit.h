#pragma once
// A length unit of the size dialogs: inches and millimetres are physical
// units that say how many of them make one inch; the pixel pseudo-unit has no
// such count (units per inch -1) and is not in the list of physical units.

#include <QtCore/QList>
#include <QtCore/QString>

struct LengthUnit
{
    QString name;      // "Inches", "Millimeters"; empty for pixels
    QString shortName; // the text of the dialogs' unit lists
    // Kept in single precision: millimetres convert with 25.399999618530273.
    float unitsPerInch = -1.0f;

    bool IsPhysical() const { return unitsPerInch > 0.0f; }
    static LengthUnit Pixels() { return LengthUnit(); }
};

// A new list on every call: inches, then millimetres. Their names are not
// translated.
QList<LengthUnit> GetLengthUnits();
