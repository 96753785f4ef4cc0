// The damage of the mutation drivers that every stored format shares: originals
// that the project's own writers made are cut, have one bit flipped, or have
// a stretch overwritten with extreme values (also with the stretch's checksum
// repaired, where the format has one). The cases of each kind of damage
// spread evenly over every position, so a run is the same every time and a
// longer run (VARNEX_MUTATION_COUNT) reaches more positions.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMetaType>
#include <QtCore/QString>

#include <functional>

namespace VarnexMutation
{
enum class Damage
{
    Cut,
    Flip,
    Overwrite,
    OverwriteRepaired
};

// A stretch of an original whose bytes the overwrites hit, repaired as one; no
// overwrite starts in its trailer (the stretch's checksum). A value (a
// number or a name in a text) is replaced whole by each pattern instead.
struct Region
{
    int start = 0;
    int size = 0;
    int trailer = 0;
    // What the stretch holds, for the repair.
    int kind = 0;
    bool value = false;
};

struct Original
{
    QString name;
    QByteArray bytes;
    // The whole original when none is given.
    QList<Region> regions;
};

struct Case
{
    Damage damage = Damage::Cut;
    int original = 0;
    // The cut length, the flipped bit (byte * 8 + bit), or the overwrite
    // start within the original's regions (one for a value) times the pattern
    // count plus the pattern.
    qint64 at = 0;
};

// One row of a data table: the cases from to to (exclusive) of share cases of
// one damage, or one fixed case when share is 0.
struct Row
{
    Damage damage = Damage::Cut;
    qint64 share = 0;
    qint64 from = 0;
    qint64 to = 0;
    Case fixed;
};

// The values an overwrite writes: 32-bit extremes and the bit patterns of
// NaN, the infinities and huge doubles, little-endian.
const QList<QByteArray>& Patterns();
// The same extremes written as text, for the values of text formats: the
// 32-bit limits and beyond, NaN, the infinities, huge reals, nothing.
const QList<QByteArray>& TextPatterns();
// The values of a text: every attribute value and every text between tags.
QList<Region> TextValues(const QByteArray& text);

QString Describe(const Case& c);

// The case count of a run: VARNEX_MUTATION_COUNT, or defaultCount.
int Count(int defaultCount);

// Adds the column "row" and rows of at most rowCases cases, count in all,
// shared between the kinds of damage (CRC-repaired overwrites only when
// repaired is set).
void AddRows(int count, bool repaired, int rowCases = 250);

// Adds a row that runs one fixed case, a damage found once and kept.
void AddCase(const char* name, const Case& c);

class Mutator
{
public:
    // Recomputes the checksum of region within bytes, if the region still
    // reads whole.
    using Repair = std::function<void(QByteArray& bytes, const Region& region)>;
    using Use = std::function<void(const Case& c, const QByteArray& damaged)>;

    void AddOriginal(Original original);
    const QList<Original>& Originals() const { return m_originals; }
    void SetRepair(Repair repair) { m_repair = std::move(repair); }
    // Patterns() unless set.
    void SetPatterns(const QList<QByteArray>& patterns) { m_patterns = patterns; }

    qint64 SpaceOf(Damage damage) const;
    Case CaseAt(Damage damage, qint64 index) const;
    QByteArray Apply(const Case& c) const;

    // Runs the row's cases through use, which checks each with the QtTest
    // macros; stops at the first failure and names its case.
    void Run(const Row& row, const Use& use) const;

private:
    qint64 SpaceOf(Damage damage, int original) const;
    // Where overwrites of the region may start.
    static int Starts(const Region& region);

    QList<Original> m_originals;
    Repair m_repair;
    QList<QByteArray> m_patterns = Patterns();
};
} // namespace VarnexMutation

Q_DECLARE_METATYPE(VarnexMutation::Row)
