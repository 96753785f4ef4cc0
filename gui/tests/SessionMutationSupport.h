#pragma once
// The mutation driver of the session data of adjustments and filters, the
// bytes that documents, styles and batches store for them: the block of a
// new session of every adjustment of a plug-in container, damaged and loaded
// into a session. A block taken is read back, gives itself again in another
// session, and the session is applied to a small picture in both forms that
// do work.

#include "ImageOperationTestSupport.h"
#include "VNAdjustment.h"
#include "VNPluginContainer.h"
#include "VarnexMutation.h"
#include "VarnexTestLog.h"

#include <QtGui/QImage>
#include <QtTest/QtTest>

namespace SessionMutation
{
constexpr int DefaultCount = 1200;

class Driver
{
public:
    // The originals: the block of a new session of each adjustment of container.
    void AddOriginals(VNPluginContainer& container)
    {
        for (VNPlugin* plugin : container.GetPlugins())
        {
            auto* adjustment = dynamic_cast<VNAdjustment*>(plugin);
            if (!adjustment)
                continue;
            const QString session = adjustment->CreateSession();
            const QByteArray block = adjustment->GetSessionData(session);
            adjustment->ReleaseSession(session);
            if (block.isEmpty())
                continue;
            m_mutator.AddOriginal({adjustment->GetAdjustmentUID(), block, {}});
            m_adjustments.append(adjustment);
        }
    }

    // The adjustments with an original, each with its new session's block.
    QList<QPair<VNAdjustment*, QByteArray>> Blocks() const
    {
        QList<QPair<VNAdjustment*, QByteArray>> blocks;
        for (int i = 0; i < m_adjustments.size(); ++i)
            blocks.append(qMakePair(m_adjustments[i], m_mutator.Originals()[i].bytes));
        return blocks;
    }

    static void AddRows() { VarnexMutation::AddRows(VarnexMutation::Count(DefaultCount), false); }

    // Runs the fetched row over picture (a small pattern). The records' read
    // errors, one log line per damaged record, are kept out of the output.
    void Run(const ImageOperationTest::Image& picture)
    {
        QFETCH(VarnexMutation::Row, row);
        QVERIFY(!m_adjustments.isEmpty());
        int taken = 0;
        {
            VarnexTestLog capture;
            m_mutator.Run(row, [&](const VarnexMutation::Case& c, const QByteArray& damaged) {
                VarnexTestLog::Clear();
                VNAdjustment* adjustment = m_adjustments[c.original];
                const QByteArray where =
                    (adjustment->GetAdjustmentUID() + QLatin1Char(' ') + VarnexMutation::Describe(c)).toUtf8();
                const QString session = adjustment->CreateSession();
                if (adjustment->SetSessionData(session, damaged))
                {
                    ++taken;
                    Use(adjustment, session, picture, where);
                }
                QVERIFY2(adjustment->ReleaseSession(session), where.constData());
            });
        }
        qInfo("%d of %lld blocks taken", taken, row.to - row.from);
    }

private:
    static void Use(VNAdjustment* adjustment, const QString& session, const ImageOperationTest::Image& picture,
                    const QByteArray& where)
    {
        const QByteArray stored = adjustment->GetSessionData(session);
        QVERIFY2(!stored.isEmpty(), where.constData());
        const QRect all(QPoint(0, 0), picture.GetSize());
        adjustment->GetProcessingRectangle(session, all);
        ImageOperationTest::Image image = picture;
        adjustment->Apply(session, &image, all, all.size());
        QImage flat(all.size(), QImage::Format_ARGB32);
        flat.fill(qRgba(90, 140, 200, 180));
        adjustment->Apply(session, &flat, all, all.size());
        const QString again = adjustment->CreateSession();
        QVERIFY2(adjustment->SetSessionData(again, stored), where.constData());
        QVERIFY2(adjustment->GetSessionData(again) == stored, where.constData());
        adjustment->ReleaseSession(again);
    }
    VarnexMutation::Mutator m_mutator;
    QList<VNAdjustment*> m_adjustments;
};
} // namespace SessionMutation
