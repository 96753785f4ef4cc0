// The mutation driver over the filters' session data: the block of a new
// session of every filter, cut, bit-flipped and overwritten with extreme
// values, loaded into a session and, when taken, applied to a small picture.
// VARNEX_MUTATION_COUNT sets how many cases run.
#include "FilterTestSupport.h"
#include "KLImageFilter.h"
#include "SessionMutationSupport.h"

#include <QtTest/QtTest>

#include <memory>

class tst_FilterMutation : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        m_fixture = std::make_unique<FilterTest::Fixture>();
        m_container = std::make_unique<KLImageFilter>();
        m_container->CreatePlugins();
        m_driver.AddOriginals(*m_container);
    }
    void cleanupTestCase()
    {
        m_container.reset();
        m_fixture.reset();
    }
    void damagedSessions_data() { SessionMutation::Driver::AddRows(); }
    void damagedSessions() { m_driver.Run(FilterTest::Pattern(23, 17)); }

private:
    std::unique_ptr<FilterTest::Fixture> m_fixture;
    std::unique_ptr<KLImageFilter> m_container;
    SessionMutation::Driver m_driver;
};

VARNEX_TEST_MAIN(tst_FilterMutation)
#include "tst_filtermutation.moc"
