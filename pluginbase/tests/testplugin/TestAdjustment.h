/*
 * Keeps every session as an entry of one map, keyed by the id that CreateSession returns. Each
 * entry holds the data, the widget and three trigger lists, which Add and Remove maintain and
 * which SetSessionData and ReleaseSession fire. The methods that use the map answer an unknown id
 * with false, null or empty data and leave the map as it was. The image, mask, text and job
 * methods ignore the session and give fixed answers.
 */
#pragma once
// An adjustment with sessions whose data are plain bytes and whose triggers
// fire as the interface describes: about-change before and change after new
// data, release when the session goes. It processes nothing.

#include "TestPluginIds.h"
#include "VNAdjustment.h"
#include "VNAdjustmentWidget.h"
#include "VNTrigger.h"

#include <QtCore/QMap>
#include <QtGui/QIcon>

// Owns the session widgets but not the triggers: a trigger is never deleted here, so whoever
// registered it must remove it before deleting it.
class TestAdjustment : public VNAdjustment
{
public:
    ~TestAdjustment() override
    {
        // The widgets are raw pointers that the map would not free. A session that never had a
        // widget holds null, and deleting null does nothing.
        for (const Session& session : sessions)
            delete session.widget;
    }

    QString GetName() override { return QStringLiteral("Test adjustment"); }
    int GetVersion() override { return 1; }
    QString GetUID() override { return QStringLiteral(TEST_ADJUSTMENT_UID); }

    QIcon GetIcon() override { return {}; }
    QString GetAdjustmentName() override { return GetName(); }
    QString GetAdjustmentUID() override { return GetUID(); }
    int GetFlags() override { return 7; }

    // The counter is raised before use and never goes back, so ids are not reused: after
    // "session-1" is released, the next session is "session-2".
    QString CreateSession() override
    {
        const QString id = QStringLiteral("session-%1").arg(++lastSession);
        sessions.insert(id, Session());
        return id;
    }
    bool ReleaseSession(const QString& session) override
    {
        if (!sessions.contains(session))
            return false;
        // The triggers fire while the entry is still in the map, so a trigger can still read the
        // session's data or widget.
        Fire(sessions[session].release);
        // take removes the entry and returns it by value, which leaves the widget pointer usable
        // for the delete. Pointers to that widget handed out earlier are invalid from here on.
        delete sessions.take(session).widget;
        return true;
    }
    // value returns a default Session for an unknown id, hence null, and unlike the index operator
    // it inserts nothing. Null also means that CreateSessionWidget has not run yet.
    VNAdjustmentWidget* GetSessionWidget(const QString& session) override
    {
        return sessions.value(session).widget;
    }
    VNAdjustmentWidget* CreateSessionWidget(const QString& session) override
    {
        if (!sessions.contains(session))
            return nullptr;
        Session& s = sessions[session];
        // The widget is made on the first call, and later calls return the same one, so a session
        // has at most one.
        if (!s.widget)
            s.widget = new VNAdjustmentWidget;
        return s.widget;
    }

    void AttachImage(const QString&, KLSharedImage<QImage>*) override {}
    void AttachImage(const QString&, KLImage<KLCMYKA, 128, 64>*, const KLImage<KLRGBA32i, 128, 128>*, const QPoint&,
                     bool) override
    {
    }
    void AttachImage(const QString&, KLImage<KLRGBA32i, 128, 128>*, const KLImage<KLRGBA32i, 128, 128>*,
                     const QPoint&, bool) override
    {
    }
    void AttachMask(const QString&, const KLImage<KLRGBA32i, 128, 128>*, const QPoint&, bool) override {}
    void DetachImage(const QString&) override {}
    void DetachMask(const QString&) override {}
    void AttachedImageChanged(const QString&, const QRect&) override {}
    void AttachedMaskPositionChanged(const QString&, const QPoint&) override {}
    void AttachedMaskTypeChanged(const QString&, bool) override {}
    void AttachedMaskChanged(const QString&, const QRect&) override {}

    QByteArray GetSessionData(const QString& session) override { return sessions.value(session).data; }
    bool SetSessionData(const QString& session, const QByteArray& data) override
    {
        if (!sessions.contains(session))
            return false;
        // These triggers run before the assignment, so GetSessionData still gives them the old
        // data; the change triggers below already see the new data. Both lists fire even when the
        // new data equals the old.
        Fire(sessions[session].aboutChange);
        sessions[session].data = data;
        Fire(sessions[session].change);
        return true;
    }
    QRect GetProcessingRectangle(const QString&, const QRect& rect) override { return rect; }

    // Of the six overloads only those for QImage and KLRGBA32i report success, and even these
    // leave the pixels untouched.
    bool Apply(const QString&, KLImage<KLHSLA, 128, 64>*, const QRect&, const QSize&) override { return false; }
    bool Apply(const QString&, KLImage<KLRGBA64i, 128, 64>*, const QRect&, const QSize&) override { return false; }
    bool Apply(const QString&, KLImage<KLRGBA64f, 128, 64>*, const QRect&, const QSize&) override { return false; }
    bool Apply(const QString&, QImage*, const QRect&, const QSize&) override { return true; }
    bool Apply(const QString&, KLImage<KLCMYKA, 128, 64>*, const QRect&, const QSize&) override { return false; }
    bool Apply(const QString&, KLImage<KLRGBA32i, 128, 128>*, const QRect&, const QSize&) override { return true; }

    QString GetSessionText(const QString&, QImage*) override { return {}; }
    QString GetSessionText(const QString&, KLImage<KLCMYKA, 128, 64>*) override { return {}; }
    QString GetSessionText(const QString&, KLImage<KLRGBA32i, 128, 128>*) override { return {}; }
    bool ProcessImage(const QString&, QImage*, const QRect&) override { return false; }
    bool ProcessImage(const QString&, KLImage<KLCMYKA, 128, 64>*, const QRect&) override { return false; }
    bool ProcessImage(const QString&, KLImage<KLRGBA32i, 128, 128>*, const QRect&) override { return false; }
    bool CheckSession(const QString&, const QByteArray&) override { return false; }

    void AddAboutChangeTrigger(const QString& session, VNTrigger* trigger) override
    {
        Add(session, &Session::aboutChange, trigger);
    }
    void RemoveAboutChangeTrigger(const QString& session, VNTrigger* trigger) override
    {
        Remove(session, &Session::aboutChange, trigger);
    }
    void AddChangeTrigger(const QString& session, VNTrigger* trigger) override
    {
        Add(session, &Session::change, trigger);
    }
    void RemoveChangeTrigger(const QString& session, VNTrigger* trigger) override
    {
        Remove(session, &Session::change, trigger);
    }
    void AddReleaseTrigger(const QString& session, VNTrigger* trigger) override
    {
        Add(session, &Session::release, trigger);
    }
    void RemoveReleaseTrigger(const QString& session, VNTrigger* trigger) override
    {
        Remove(session, &Session::release, trigger);
    }

    VNAdjustmentJob* CreateJob(const QString&, QImage*, const QRect&, const QSize&) override { return nullptr; }
    VNAdjustmentJob* CreateJob(const QString&, KLImage<KLRGBA32i, 128, 128>*, const QRect&, const QSize&) override
    {
        return nullptr;
    }
    bool ReleaseJob(VNAdjustmentJob*) override { return false; }

private:
    using Triggers = QList<VNTrigger*>;
    struct Session
    {
        QByteArray data;
        Triggers aboutChange;
        Triggers change;
        Triggers release;
        // Null until CreateSessionWidget is called; ReleaseSession or the destructor deletes it.
        VNAdjustmentWidget* widget = nullptr;
    };

    // Calls the triggers in the order they were added. Each entry is dereferenced, so a null
    // trigger must not be registered.
    static void Fire(const Triggers& triggers)
    {
        for (VNTrigger* trigger : triggers)
            trigger->Fire();
    }
    // The member pointer picks one of the three lists, so a single helper serves every kind of
    // trigger. A trigger already in that list is not added again and so fires once per event, but
    // it may be in several lists.
    void Add(const QString& session, Triggers Session::*list, VNTrigger* trigger)
    {
        if (sessions.contains(session) && !(sessions[session].*list).contains(trigger))
            (sessions[session].*list).append(trigger);
    }
    void Remove(const QString& session, Triggers Session::*list, VNTrigger* trigger)
    {
        if (sessions.contains(session))
            (sessions[session].*list).removeOne(trigger);
    }

    QMap<QString, Session> sessions;
    int lastSession = 0;
};
