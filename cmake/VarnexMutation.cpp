/*
 * Makes damaged copies of valid byte strings and hands each to a test's callback. Every kind of
 * damage has a numbered space of cases that runs through the originals in the order they were
 * added. AddRows splits a number of cases into test rows, Run spreads a row's cases over the
 * space, CaseAt turns an index into a case and Apply builds its bytes. Nothing is random: the same
 * originals, patterns and count give the same cases, so adding or reordering any of them changes
 * which damage an index means.
 */
#include "VarnexMutation.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QtEndian>
#include <QtTest/QtTest>

namespace VarnexMutation
{
// The values are stored low byte first on any host, so 0x80000000 becomes the bytes 00 00 00 80.
// Cases refer to patterns by position in the list.
const QList<QByteArray>& Patterns()
{
    static const QList<QByteArray> patterns = [] {
        QList<QByteArray> list;
        for (quint32 value : {0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, 0x7FFFFF7Fu, 0x7FC00000u})
        {
            QByteArray bytes(4, '\0');
            qToLittleEndian(value, bytes.data());
            list.append(bytes);
        }
        for (quint64 value : {0x7FF8000000000000ull, 0x7FF0000000000000ull, 0xFFF0000000000000ull,
                              0x7FEFFFFFFFFFFFFFull, 0x7FFFFFFFFFFFFFFFull, 0x8000000000000000ull})
        {
            QByteArray bytes(8, '\0');
            qToLittleEndian(value, bytes.data());
            list.append(bytes);
        }
        return list;
    }();
    return patterns;
}

// The last entry is empty and deletes the value it replaces.
const QList<QByteArray>& TextPatterns()
{
    static const QList<QByteArray> patterns{"2147483647", "-2147483648", "4294967296", "-1",     "nan",
                                            "inf",        "-inf",        "1e308",      "-1e308", ""};
    return patterns;
}

// Finds quoted attribute values and the text between tags. In <a b="12">34</a> it yields the
// regions at 6 and 10, each 2 long. An empty attribute is kept as a region of length 0, where a
// pattern is inserted.
QList<Region> TextValues(const QByteArray& text)
{
    QList<Region> values;
    const QRegularExpression value(QStringLiteral("=\"([^\"]*)\"|>([^<]+)<"));
    // Latin-1 turns each byte into one character, so match positions are also byte offsets; a
    // multi-byte decoding would shift them.
    const QString latin = QString::fromLatin1(text);
    for (auto it = value.globalMatch(latin); it.hasNext();)
    {
        const QRegularExpressionMatch match = it.next();
        const int group = match.capturedStart(1) >= 0 ? 1 : 2;
        // White space between tags is layout, not a value.
        if (group == 2 && match.captured(2).trimmed().isEmpty())
            continue;
        values.append({match.capturedStart(group), match.capturedLength(group), 0, 0, true});
    }
    return values;
}

QString Describe(const Case& c)
{
    static const char* const kinds[] = {"cut", "flip", "overwrite", "overwrite with CRC"};
    return QStringLiteral("%1 original %2 at %3").arg(QLatin1String(kinds[int(c.damage)])).arg(c.original).arg(c.at);
}

// A variable that is set but is not a number reads as 0, which AddRows then refuses.
int Count(int defaultCount)
{
    return qEnvironmentVariableIsSet("VARNEX_MUTATION_COUNT") ? qEnvironmentVariableIntValue("VARNEX_MUTATION_COUNT")
                                                              : defaultCount;
}

void AddRows(int count, bool repaired, int rowCases)
{
    QTest::addColumn<Row>("row");
    QVERIFY(count >= 4);
    // Cuts and flips a quarter each (a third without repaired overwrites),
    // overwrites the rest.
    QList<int> shares;
    // The last share takes what rounding leaves, so the shares add up to the count: 100 gives 25,
    // 25, 20 and 30, or 33, 33 and 34 without repair. Their order must follow the Damage values,
    // as the index is cast to one below.
    if (repaired)
        shares = {count / 4, count / 4, count / 5, count - count / 4 * 2 - count / 5};
    else
        shares = {count / 3, count / 3, count - count / 3 * 2};
    static const char* const names[] = {"cuts", "flips", "overwrites", "overwrites with CRC"};
    for (int damage = 0; damage < shares.size(); ++damage)
    {
        // A share of 25 with 10 cases a row gives 0-9, 10-19 and 20-24. rowCases must be positive
        // or the loop does not end. Each row carries the whole share, so the row size does not
        // change which cases run.
        for (int from = 0; from < shares[damage]; from += rowCases)
        {
            const int to = qMin(shares[damage], from + rowCases);
            QTest::addRow("%s %d-%d", names[damage], from, to - 1)
                << Row{Damage(damage), shares[damage], from, to, Case()};
        }
    }
}

void AddCase(const char* name, const Case& c)
{
    // A share of 0 marks a fixed case, and the range 0 to 1 runs it once.
    QTest::newRow(name) << Row{c.damage, 0, 0, 1, c};
}

// A value is replaced whole and so has one start. Elsewhere an overwrite may start at any byte
// before the trailer.
int Mutator::Starts(const Region& region)
{
    return region.value ? 1 : qMax(0, region.size - region.trailer);
}

void Mutator::AddOriginal(Original original)
{
    if (original.regions.isEmpty())
        original.regions.append({0, int(original.bytes.size()), 0});
    m_originals.append(std::move(original));
}

qint64 Mutator::SpaceOf(Damage damage, int original) const
{
    const Original& s = m_originals[original];
    switch (damage)
    {
    case Damage::Cut:
        // Cuts keep 0 to size - 1 bytes, so none leaves the original whole.
        return s.bytes.size();
    case Damage::Flip:
        return s.bytes.size() * qint64(8);
    default: {
        qint64 starts = 0;
        for (const Region& region : s.regions)
            starts += Starts(region);
        return starts * m_patterns.size();
    }
    }
}

qint64 Mutator::SpaceOf(Damage damage) const
{
    qint64 space = 0;
    for (int original = 0; original < m_originals.size(); ++original)
        space += SpaceOf(damage, original);
    return space;
}

// Takes each original's space off the index until it fits: with cut spaces of 10 and 30, index 12
// is original 1 at 2.
Case Mutator::CaseAt(Damage damage, qint64 index) const
{
    for (int original = 0; original < m_originals.size(); ++original)
    {
        const qint64 here = SpaceOf(damage, original);
        if (index < here)
            return {damage, original, index};
        index -= here;
    }
    return {damage, 0, 0};
}

QByteArray Mutator::Apply(const Case& c) const
{
    const Original& original = m_originals[c.original];
    QByteArray bytes = original.bytes;
    switch (c.damage)
    {
    case Damage::Cut:
        bytes.truncate(int(c.at));
        break;
    case Damage::Flip:
        bytes[int(c.at / 8)] = char(bytes[int(c.at / 8)] ^ char(1 << (c.at % 8)));
        break;
    case Damage::Overwrite:
    case Damage::OverwriteRepaired: {
        const int patterns = m_patterns.size();
        // The position holds both pattern and start: with 11 patterns, 25 is pattern 3 at start 2.
        const QByteArray& pattern = m_patterns[int(c.at % patterns)];
        qint64 start = c.at / patterns;
        for (const Region& region : original.regions)
        {
            const int starts = Starts(region);
            if (start >= starts)
            {
                start -= starts;
                continue;
            }
            const int at = region.start + int(start);
            // Room includes the trailer, so a pattern may run into it but not past the region;
            // longer patterns are shortened.
            const int room = region.start + region.size - at;
            if (region.value)
                bytes.replace(region.start, region.size, pattern);
            else
                bytes.replace(at, qMin(room, int(pattern.size())), pattern.left(room));
            if (c.damage == Damage::OverwriteRepaired && m_repair)
                m_repair(bytes, region);
            break;
        }
        break;
    }
    }
    return bytes;
}

void Mutator::Run(const Row& row, const Use& use) const
{
    const qint64 space = SpaceOf(row.damage);
    QVERIFY(space > 0);
    // With a share of 4 and a space of 100 the indices are 12, 37, 62 and 87. The 64-bit counter
    // keeps the product from overflowing an int.
    for (qint64 n = row.from; n < row.to; ++n)
    {
        // Evenly spread over the space, each case in the middle of its
        // stretch; a count above the space repeats cases.
        const Case c = row.share == 0 ? row.fixed : CaseAt(row.damage, (2 * n + 1) * space / (2 * row.share));
        use(c, Apply(c));
        // A failed check inside the callback returns only from the callback, so the loop has to
        // stop itself.
        if (QTest::currentTestFailed())
        {
            // Past any log capture of the caller.
            QTest::qWarn(qPrintable(QStringLiteral("failed at ") + Describe(c)));
            return;
        }
    }
}
} // namespace VarnexMutation
