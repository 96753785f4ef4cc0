// The mutation drivers over the adjustments' stored data: the block of a new
// session of every adjustment, and a styles file whose styles hold every
// adjustment with its block. Each is cut, bit-flipped and overwritten with
// extreme values (each value of the styles file replaced by one). A session
// block taken is applied to a small picture; a styles file loaded has every
// style read and applied, effect after effect, to a small picture.
// VARNEX_MUTATION_COUNT sets how many cases run.
#include "AdjustmentsTestSupport.h"
#include "ImageAdjustmentPlugin.h"
#include "KLStyle.h"
#include "KLStyleGroup.h"
#include "KLStyleManager.h"
#include "SessionMutationSupport.h"
#include "VNAdjustmentManager.h"
#include "VarnexTestLog.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <memory>

namespace
{
const QString MutationStylesName = QStringLiteral("styles.xml");

// Applies every enabled effect of style in turn to picture, as a style layer
// does; an effect of no known adjustment is passed over.
void MutationApplyStyle(const KLStyle* style, AdjustmentsTest::Image& picture)
{
    const QRect all(QPoint(0, 0), picture.GetSize());
    for (int i = 0; i < style->GetEffectCount(); ++i)
    {
        VNAdjustment* adjustment = VNAdjustmentManager::GetInstance()->GetAdjustment(style->EffectAt(i));
        if (!adjustment || !style->IsEnabled(i))
            continue;
        const QString session = adjustment->CreateSession();
        if (adjustment->SetSessionData(session, style->DataAt(i)))
            adjustment->Apply(session, &picture, all, all.size());
        adjustment->ReleaseSession(session);
    }
}
} // namespace

class tst_AdjustmentMutation : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void damagedSessions_data();
    void damagedSessions() { m_sessions.Run(AdjustmentsTest::Pattern(23, 17)); }
    void damagedStyles_data();
    void damagedStyles();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<AdjustmentsTest::Fixture> m_fixture;
    std::unique_ptr<ImageAdjustmentPlugin> m_container;
    SessionMutation::Driver m_sessions;
    VarnexMutation::Mutator m_styles;
};

void tst_AdjustmentMutation::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_fixture = std::make_unique<AdjustmentsTest::Fixture>();
    m_container = std::make_unique<ImageAdjustmentPlugin>();
    m_container->CreatePlugins();
    m_sessions.AddOriginals(*m_container);
    // The styles file as the manager writes it at release: two groups, a
    // style of every adjustment with its session block, and one of them all.
    const QString stylesFolder = m_dir.filePath(QStringLiteral("styles"));
    QVERIFY(QDir().mkpath(stylesFolder));
    KLStyleManager::InitInstance();
    KLStyleManager* manager = KLStyleManager::Instance();
    manager->SetAppDataPath(stylesFolder);
    QVERIFY(manager->Deserialize());
    KLStyleGroup* single = manager->CreateGroup(QStringLiteral("Single"));
    KLStyle* every = manager->CreateStyle(QStringLiteral("Every"), manager->CreateGroup(QStringLiteral("All")));
    for (const auto& [adjustment, block] : m_sessions.Blocks())
    {
        manager->CreateStyle(adjustment->GetAdjustmentName(), single)
            ->AppendEffect(adjustment->GetAdjustmentUID(), block, true);
        every->AppendEffect(adjustment->GetAdjustmentUID(), block, every->GetEffectCount() % 3 != 2);
    }
    KLStyleManager::ReleaseInstance();
    QFile file(QDir(stylesFolder).filePath(MutationStylesName));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray styles = file.readAll();
    m_styles.AddOriginal({MutationStylesName, styles, VarnexMutation::TextValues(styles)});
    m_styles.SetPatterns(VarnexMutation::TextPatterns());
}

void tst_AdjustmentMutation::cleanupTestCase()
{
    m_container.reset();
    m_fixture.reset();
}

void tst_AdjustmentMutation::damagedSessions_data()
{
    SessionMutation::Driver::AddRows();
    // Found by a long run: the watermark's font with the pixel size
    // 0x80ffffff made the glyph cache ask for petabytes.
    VarnexMutation::AddCase("watermark font pixel size 0x80ffffff",
                            {VarnexMutation::Damage::Overwrite, 19, 1475});
}

void tst_AdjustmentMutation::damagedStyles_data()
{
    VarnexMutation::AddRows(VarnexMutation::Count(SessionMutation::DefaultCount), false);
}

void tst_AdjustmentMutation::damagedStyles()
{
    QFETCH(VarnexMutation::Row, row);
    const AdjustmentsTest::Image pattern = AdjustmentsTest::Pattern(19, 13);
    int loaded = 0;
    {
        // The refusals and the records' read errors are logged; kept out of
        // the output.
        VarnexTestLog capture;
        m_styles.Run(row, [&](const VarnexMutation::Case& c, const QByteArray& damaged) {
            VarnexTestLog::Clear();
            const QByteArray where = VarnexMutation::Describe(c).toUtf8();
            QTemporaryDir folder;
            QVERIFY2(folder.isValid(), where.constData());
            {
                QFile file(QDir(folder.path()).filePath(MutationStylesName));
                QVERIFY2(file.open(QIODevice::WriteOnly), where.constData());
                QVERIFY2(file.write(damaged) == damaged.size(), where.constData());
            }
            KLStyleManager::InitInstance();
            KLStyleManager* manager = KLStyleManager::Instance();
            manager->SetAppDataPath(folder.path());
            if (manager->Deserialize())
            {
                ++loaded;
                for (const KLStyleGroup* group : manager->GetGroups())
                {
                    QVERIFY2(manager->GetGroup(group->GetUID()) == group, where.constData());
                    for (const KLStyle* style : group->GetStyles())
                        QVERIFY2(style->GetGroup() == group, where.constData());
                }
                for (const KLStyle* style : manager->GetStyles())
                {
                    QVERIFY2(manager->GetStyle(style->GetUID()) == style, where.constData());
                    style->GetName();
                    AdjustmentsTest::Image picture = pattern;
                    MutationApplyStyle(style, picture);
                }
            }
            else
            {
                QVERIFY2(manager->GetStyles().isEmpty(), where.constData());
            }
            KLStyleManager::ReleaseInstance();
        });
    }
    qInfo("%d of %lld files loaded", loaded, row.to - row.from);
}

VARNEX_TEST_MAIN(tst_AdjustmentMutation)
#include "tst_adjustmentmutation.moc"
