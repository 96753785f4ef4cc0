#pragma once
// The shared body of the two export tables: a list of entries with a user copy
// in Qt INI form (key "Version" and one group of keys "0", "1", ... in table
// order), loaded from the shipped defaults when the user copy has no version,
// and saved after every change. Traits give the entry type, the group, the
// text form and the sort key; Table is the public object that emits the
// change signals.

#include <QtCore/QList>
#include <QtCore/QSettings>
#include <QtCore/QString>

#include <stdexcept>

template <class Traits, class Table>
class KLExportTable
{
public:
    using Entry = typename Traits::Entry;

    explicit KLExportTable(Table* table)
        : q(table)
    {
    }

    void Load(const QString& userCopy)
    {
        path = userCopy;
        entries.clear();
        const QSettings user(path, QSettings::IniFormat);
        if (user.contains(QStringLiteral("Version")))
        {
            Read(user);
            return;
        }
        Read(QSettings(QLatin1String(Traits::Defaults), QSettings::IniFormat));
        Save();
    }

    // Every key from the entry count up goes, so that a file with gaps in its
    // numbering never brings back a stale entry when the table grows.
    void Save() const
    {
        QSettings user(path, QSettings::IniFormat);
        user.setValue(QStringLiteral("Version"), QStringLiteral("2.3.0"));
        user.beginGroup(QLatin1String(Traits::Group));
        const QStringList present = user.childKeys();
        for (int i = 0; i < entries.size(); ++i)
            user.setValue(QString::number(i), Traits::ToText(entries.at(i)));
        for (const QString& key : present)
        {
            bool number = false;
            if (key.toInt(&number) >= entries.size() && number)
                user.remove(key);
        }
        user.endGroup();
    }

    Entry Get(int index) const
    {
        if (!IsIndex(index))
            throw std::out_of_range(Traits::OutOfRange);
        return entries.at(index);
    }

    int AddSorted(const Entry& entry)
    {
        int place = 0;
        while (place < entries.size() && !(Traits::SortKey(entry) < Traits::SortKey(entries.at(place))))
            ++place;
        Insert(place, entry);
        return place;
    }

    void AddAt(int index, const Entry& entry) { Insert(qBound(0, index, entries.size()), entry); }

    void Set(int index, const Entry& entry)
    {
        if (!IsIndex(index) || entries.at(index) == entry)
            return;
        entries[index] = entry;
        emit q->Changhed(index);
        Save();
    }

    void Remove(int index)
    {
        if (!IsIndex(index))
            return;
        entries.removeAt(index);
        emit q->Removed(index);
        Save();
    }

    QList<Entry> entries;

private:
    bool IsIndex(int index) const { return index >= 0 && index < entries.size(); }

    void Insert(int place, const Entry& entry)
    {
        entries.insert(place, entry);
        emit q->Inserted(place);
        Save();
    }

    // Reads keys 0, 1, ... up to the first missing one; invalid values are
    // skipped.
    void Read(const QSettings& settings)
    {
        const QString prefix = QLatin1String(Traits::Group) + QLatin1Char('/');
        for (int k = 0; settings.contains(prefix + QString::number(k)); ++k)
        {
            Entry entry;
            if (Traits::Parse(settings.value(prefix + QString::number(k)).toString(), &entry))
                entries << entry;
        }
    }

    Table* q;
    QString path;
};
