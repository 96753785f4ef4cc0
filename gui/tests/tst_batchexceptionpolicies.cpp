// The batch exception policies page over a real batch manager: the defaults
// shown and accepted without a change signal, each button's number written
// by Accept, Cancel bringing back the manager's values in all five groups,
// changes made through the manager shown at once, a stored value outside its
// enumeration shown as Ask and written as Ask, and no manager at all.
#include "KLBatchExceptionPolicies.h"
#include "KLBatchManager.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QRadioButton>

#include <memory>

namespace
{
// Looks the button up by object name and gives null for an unknown one; the callers use the result
// without a check, so a renamed button in the form must be renamed here too.
QRadioButton* PoliciesButton(KLBatchExceptionPolicies& page, const QString& name)
{
    return page.findChild<QRadioButton*>(name);
}

// The manager's policies in the order input, output, processing, naming,
// write-to-format.
QList<int> PoliciesOfManager()
{
    // Needs a live manager, as the pointer is used unchecked; withoutManager() therefore doesn't
    // call this.
    const KLBatchManager* manager = KLBatchManager::Instance();
    return {manager->GetInputPolicy(), manager->GetOutputPolicy(), manager->GetProcessingPolicy(),
            manager->GetNamingPolicy(), manager->GetWriteToFormatPolicy()};
}

// One button for each group, in the order of PoliciesOfManager(). The number behind Ask is 2 in
// four groups and 3 for naming, which has one choice more.
const char* const PoliciesAskButtons[] = {"m_pInputAsk", "m_pOutputAsk", "m_pProcessingAsk", "m_pNameAsk",
                                          "m_pWriteToFormatAsk"};
} // namespace

class tst_BatchExceptionPolicies : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // A fresh folder each time: the manager writes its policy file when
        // it is released.
        folder = std::make_unique<QTemporaryDir>();
        // Checked before the path is handed to the manager, which would otherwise start on a
        // folder that doesn't exist.
        QVERIFY(folder->isValid());
        KLBatchManager::InitInstance(folder->path());
        QVERIFY(KLBatchManager::Instance());
    }

    // Runs while the folder still exists, because init() replaces it later. After withoutManager()
    // the instance is already gone, so ReleaseInstance must accept a second call.
    void cleanup() { KLBatchManager::ReleaseInstance(); }

    void defaultsAcceptedUnchanged()
    {
        KLBatchExceptionPolicies page;
        for (const char* name : PoliciesAskButtons)
            QVERIFY2(PoliciesButton(page, QLatin1String(name))->isChecked(), name);
        // The title is read as a property of the button's parent, so the test needn't know the
        // parent's class. The comparison is exact, including the space after the opening quote.
        QCOMPARE(PoliciesButton(page, QStringLiteral("m_pWriteToFormatAsk"))
                     ->parentWidget()
                     ->property("title")
                     .toString(),
                 QStringLiteral("Action on ' Save to original format' errors"));
        KLBatchManager* manager = KLBatchManager::Instance();
        // The spies are set up after the page was built, so they count what Accept causes and
        // nothing from the construction.
        QSignalSpy input(manager, &KLBatchManager::InputPolicyChanged);
        QSignalSpy output(manager, &KLBatchManager::OutputPolicyChanged);
        QSignalSpy processing(manager, &KLBatchManager::ProcessingPolicyChanged);
        QSignalSpy naming(manager, &KLBatchManager::NamingPolicyChanged);
        QSignalSpy format(manager, &KLBatchManager::WriteToFormatChanged);
        page.Accept();
        // Ask in each group: 3 for naming, where 0 to 2 are overwrite, skip and stop, and 2 in the
        // others, where 0 and 1 are skip and stop.
        QCOMPARE(PoliciesOfManager(), QList<int>({2, 2, 2, 3, 2}));
        QCOMPARE(input.count() + output.count() + processing.count() + naming.count() + format.count(), 0);
    }

    void acceptWritesTheNumbers_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QList<int>>("policies");
        // Each row checks one button and expects one number to differ from the defaults 2, 2, 2,
        // 3, 2. In "name stop" the fourth number goes from 3 to 2, so 2 means stop there and not
        // Ask.
        QTest::newRow("input skip") << "m_pInputSkip" << QList<int>{0, 2, 2, 3, 2};
        QTest::newRow("input stop") << "m_pInputStop" << QList<int>{1, 2, 2, 3, 2};
        QTest::newRow("output skip") << "m_pOutputSkip" << QList<int>{2, 0, 2, 3, 2};
        QTest::newRow("output stop") << "m_pOutputStop" << QList<int>{2, 1, 2, 3, 2};
        QTest::newRow("processing skip") << "m_pProcessingSkip" << QList<int>{2, 2, 0, 3, 2};
        QTest::newRow("processing stop") << "m_pProcessingStop" << QList<int>{2, 2, 1, 3, 2};
        QTest::newRow("name overwrite") << "m_pNameOverwrite" << QList<int>{2, 2, 2, 0, 2};
        QTest::newRow("name skip") << "m_pNameSkip" << QList<int>{2, 2, 2, 1, 2};
        QTest::newRow("name stop") << "m_pNameStop" << QList<int>{2, 2, 2, 2, 2};
        QTest::newRow("format skip") << "m_pWriteToFormatSkipAll" << QList<int>{2, 2, 2, 3, 0};
        QTest::newRow("format stop") << "m_pWriteToFormatStop" << QList<int>{2, 2, 2, 3, 1};
    }

    void acceptWritesTheNumbers()
    {
        QFETCH(QString, button);
        QFETCH(QList<int>, policies);
        KLBatchExceptionPolicies page;
        PoliciesButton(page, button)->setChecked(true);
        // Checking a button alone must not reach the manager; the numbers change with Accept.
        QCOMPARE(PoliciesOfManager(), QList<int>({2, 2, 2, 3, 2}));
        page.Accept();
        QCOMPARE(PoliciesOfManager(), policies);
        QVERIFY(PoliciesButton(page, button)->isChecked());
    }

    void rejectShowsTheManagerAgain()
    {
        KLBatchManager* manager = KLBatchManager::Instance();
        // Set before the page exists, so two groups start from a value other than Ask and a Reject
        // that merely went back to Ask would fail.
        manager->SetOutputPolicy(KLBatchManager::OutputPolicy(1));
        manager->SetWriteToFormatPolicy(KLBatchManager::WriteToFormatPolicy(0));
        KLBatchExceptionPolicies page;
        // Each of the five groups is moved away from the manager's value, the last one to Ask
        // because the manager holds skip there.
        for (const char* name : {"m_pInputSkip", "m_pOutputSkip", "m_pProcessingStop", "m_pNameOverwrite",
                                 "m_pWriteToFormatAsk"})
            PoliciesButton(page, QLatin1String(name))->setChecked(true);
        page.Reject();
        for (const char* name : {"m_pInputAsk", "m_pOutputStop", "m_pProcessingAsk", "m_pNameAsk",
                                 "m_pWriteToFormatSkipAll"})
            QVERIFY2(PoliciesButton(page, QLatin1String(name))->isChecked(), name);
        // Reject reads from the manager and writes nothing to it, so the two values set at the
        // start are still there.
        QCOMPARE(PoliciesOfManager(), QList<int>({2, 1, 2, 3, 0}));
    }

    void managerChangesShownAtOnce()
    {
        KLBatchExceptionPolicies page;
        KLBatchManager* manager = KLBatchManager::Instance();
        // The page is already built and neither Accept nor Reject is called, so the buttons can
        // follow only if the page listens to the manager's changes.
        manager->SetInputPolicy(KLBatchManager::InputPolicy(1));
        manager->SetOutputPolicy(KLBatchManager::OutputPolicy(0));
        manager->SetProcessingPolicy(KLBatchManager::ProcessingPolicy(0));
        manager->SetNamingPolicy(KLBatchManager::NamingPolicy(0));
        manager->SetWriteToFormatPolicy(KLBatchManager::WriteToFormatPolicy(1));
        for (const char* name : {"m_pInputStop", "m_pOutputSkip", "m_pProcessingSkip", "m_pNameOverwrite",
                                 "m_pWriteToFormatStop"})
            QVERIFY2(PoliciesButton(page, QLatin1String(name))->isChecked(), name);
    }

    void valuesOutsideTheTableShowAsAsk()
    {
        KLBatchManager* manager = KLBatchManager::Instance();
        // The input numbers run from 0 to 2 and the naming numbers from 0 to 3, so 7 and -1 match
        // no button.
        manager->SetInputPolicy(KLBatchManager::InputPolicy(7));
        manager->SetNamingPolicy(KLBatchManager::NamingPolicy(-1));
        KLBatchExceptionPolicies page;
        QVERIFY(PoliciesButton(page, QStringLiteral("m_pInputAsk"))->isChecked());
        QVERIFY(PoliciesButton(page, QStringLiteral("m_pNameAsk"))->isChecked());
        // With the page open the behaviour differs: 0 checks Skip, and the following 9 matches no
        // button and leaves Skip checked.
        manager->SetOutputPolicy(KLBatchManager::OutputPolicy(0));
        manager->SetOutputPolicy(KLBatchManager::OutputPolicy(9));
        QVERIFY(PoliciesButton(page, QStringLiteral("m_pOutputSkip"))->isChecked());
        page.Accept();
        // Accept writes what the buttons show: input 7 becomes 2, naming -1 becomes 3, and output
        // 9 becomes 0 because Skip was still checked.
        QCOMPARE(PoliciesOfManager(), QList<int>({2, 0, 2, 3, 2}));
    }

    void withoutManager()
    {
        KLBatchManager::ReleaseInstance();
        KLBatchExceptionPolicies page;
        for (const char* name : PoliciesAskButtons)
            QVERIFY2(PoliciesButton(page, QLatin1String(name))->isChecked(), name);
        // With no manager there is nothing to store to or read back from, so the choice must
        // outlive both Accept and Reject.
        PoliciesButton(page, QStringLiteral("m_pInputSkip"))->setChecked(true);
        page.Accept();
        page.Reject();
        QVERIFY(PoliciesButton(page, QStringLiteral("m_pInputSkip"))->isChecked());
        QVERIFY(!KLBatchManager::Instance());
    }

private:
    // Replacing or destroying the pointer removes the folder from disk, so the manager must be
    // released first.
    std::unique_ptr<QTemporaryDir> folder;
};

VARNEX_TEST_MAIN(tst_BatchExceptionPolicies)
#include "tst_batchexceptionpolicies.moc"
