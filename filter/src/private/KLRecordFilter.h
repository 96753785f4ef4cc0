#pragma once
// The filters whose settings are one parameter record edited by one settings
// widget (all but the gaussian blur, which came first): the menu entry at its
// key of the Filter menu (with a separator at the key before, and a
// shortcut, when it has them), the session widget filled from the stored
// record and the user's edits stored quietly, stored values pushed into the
// widget, and the defaults of a new session. Where the record is stored comes
// from the storage form (KLRecordInRole0, KLRecordWithFormat).
//
// KLRecordFilter<Widget, Params, Storage> binds the base to a widget class
// (which has SetValue, GetValue and ValueChanged) and its record.

#include "KLFilter.h"
#include "KLFilterConstants.h"
#include "KLImageFilterJob.h"
#include "KLOperationDataStream.h"
#include "VNAdjustmentWidget.h"

#include <QtCore/QPointer>
#include <QtCore/QSignalMapper>
#include <QtGui/QKeySequence>

class QAction;

// The session values a record is written as: roles and values in the order
// they are stored.
using KLRecordSessionValues = QList<QPair<int, QVariant>>;

// The record's stream bytes in role 0.
struct KLRecordInRole0
{
    static constexpr int Role = 0;

    // A missing or damaged record reads as the defaults (the record's reader
    // logs it).
    template <class Params>
    static Params Read(const QMap<int, QVariant>& values)
    {
        return KLOperationDataStream::ReadRecord<Params>(values.value(Role).toByteArray());
    }

    template <class Params>
    static KLRecordSessionValues Write(const Params& params)
    {
        return {{Role, QVariant(KLOperationDataStream::WriteRecord(params))}};
    }
};

// A format number in role 0 and the record in role 1: format 2 (the one
// written) holds the record's stream bytes, format 1 (read only) the amount as
// a plain int; any other format is read as 2.
struct KLRecordWithFormat
{
    static constexpr int Role = 1;
    static constexpr int FormatRole = 0;
    static constexpr int PlainFormat = 1;
    static constexpr int RecordFormat = 2;

    // The amount of format 1, or false (logged) when role 1 holds no int.
    static bool ReadPlainAmount(const QMap<int, QVariant>& values, int& amount);

    template <class Params>
    static Params Read(const QMap<int, QVariant>& values)
    {
        if (values.value(FormatRole).toInt() == PlainFormat)
        {
            Params params;
            int amount = 0;
            if (ReadPlainAmount(values, amount))
                params.radius = amount;
            return params;
        }
        return KLOperationDataStream::ReadRecord<Params>(values.value(Role).toByteArray());
    }

    template <class Params>
    static KLRecordSessionValues Write(const Params& params)
    {
        return {{Role, QVariant(KLOperationDataStream::WriteRecord(params))}, {FormatRole, QVariant(RecordFormat)}};
    }
};

class KLRecordFilterBase : public KLFilter
{
    Q_OBJECT
public:
    // The menu entry: its key in the Filter menu, the key of a separator
    // (none when negative) and its shortcut.
    struct MenuPlace
    {
        int key;
        int separatorKey;
        QKeySequence shortcut;
    };

    KLRecordFilterBase(const QString& name, const QString& uid, int flags, const MenuPlace& place);
    ~KLRecordFilterBase() override;

    int GetFlags() override;
    VNAdjustmentWidget* CreateSessionWidget(const QString& session) override;
    void InitSessionData(const QString& session) override;
    void CreateMenuAction() override;
    void UpdateActionState() override;
    void OnSessionDataChanged(QString sessionUID, int role) override;

    // The menu action, null before CreateMenuAction or without a menu.
    QAction* GetAction() const;

protected:
    // A new settings widget, in dialog mode or bare.
    virtual VNAdjustmentWidget* NewWidget(bool dialog) = 0;
    // Whether the widget is of the filter's own class.
    virtual bool IsOwnWidget(QWidget* widget) const = 0;
    // The widget shows the record of the values (silently).
    virtual void ShowStored(QWidget* widget, const QMap<int, QVariant>& values) = 0;
    // The widget's record as session values.
    virtual KLRecordSessionValues StoredForm(QWidget* widget) const = 0;
    virtual KLRecordSessionValues DefaultForm() const = 0;
    // The role whose change reaches the widget.
    virtual int RecordRole() const = 0;
    // The widget's ValueChanged() to the mapper's map().
    virtual void ConnectEdits(QWidget* widget, QSignalMapper* mapper) = 0;

private slots:
    void OnParamChangedFromUser(QString sessionID);

private:
    int m_flags;
    MenuPlace m_place;
    // The menu owns both; the filter deletes them when it goes first.
    QPointer<QAction> m_action;
    QPointer<QAction> m_separator;
    QSignalMapper* m_mapper;
};

template <class Widget, class Params, class Storage>
class KLRecordFilter : public KLRecordFilterBase
{
public:
    using KLRecordFilterBase::KLRecordFilterBase;

protected:
    // The record stored in a session; the defaults when it does not read.
    Params StoredRecord(const QString& session) { return Storage::template Read<Params>(GetSessionValues(session)); }

    VNAdjustmentWidget* NewWidget(bool dialog) override { return new Widget(dialog, nullptr, Qt::WindowFlags()); }
    bool IsOwnWidget(QWidget* widget) const override { return qobject_cast<Widget*>(widget) != nullptr; }
    void ShowStored(QWidget* widget, const QMap<int, QVariant>& values) override
    {
        static_cast<Widget*>(widget)->SetValue(Storage::template Read<Params>(values));
    }
    KLRecordSessionValues StoredForm(QWidget* widget) const override
    {
        return Storage::Write(static_cast<Widget*>(widget)->GetValue());
    }
    KLRecordSessionValues DefaultForm() const override { return Storage::Write(Params()); }
    int RecordRole() const override { return Storage::Role; }
    void ConnectEdits(QWidget* widget, QSignalMapper* mapper) override
    {
        QObject::connect(static_cast<Widget*>(widget), &Widget::ValueChanged, mapper,
                         static_cast<void (QSignalMapper::*)()>(&QSignalMapper::map));
    }
};

// A new job of the family over a job object's data; the caller owns it.
template <class Job>
VNAdjustmentJob* KLMakeFilterJob(const typename Job::Data& data)
{
    return new KLImageFilterJob<Job, typename Job::Data>(data, nullptr);
}
