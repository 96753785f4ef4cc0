// The seven filters with one parameter record (box blur, diffuse glow, high
// pass, sharpen, smoothen, vignette, add noise), one table: identity, flags
// and menu entry, the default session block byte for byte, the widget filled
// from the session, edits stored quietly, stored values reaching the widget
// for the record's role only, damaged records read as the defaults with one
// log line, the sharpen and smoothen formats, the radii and amounts the jobs
// take from stored and scaled values, and add noise making no job.
#include "FilterTestSupport.h"
#include "KLAddNoiseFilter.h"
#include "KLBoxBlurFilter.h"
#include "KLBoxBlurJob.h"
#include "KLDiffuseGlowFilter.h"
#include "KLDiffuseGlowJob.h"
#include "KLFilterConstants.h"
#include "KLHighPassFilter.h"
#include "KLHighPassJob.h"
#include "KLSharpenFilter.h"
#include "KLSharpenJob.h"
#include "KLSmoothenFilter.h"
#include "KLVignetteFilter.h"
#include "KLVignetteJob.h"
#include "VNMenuManager.h"
#include "VNToolGroupManager.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>
#include <QtWidgets/QAction>
#include <QtWidgets/QMenu>
#include <QtWidgets/QSpinBox>

#include <climits>
#include <functional>
#include <limits>
#include <memory>

using namespace FilterTest;

namespace
{
// A parameter record written by hand: the raw tag, then the fields.
QByteArray RecordsBytes(const char* tag, const std::function<void(QDataStream&)>& fields)
{
    // The tag goes in as plain bytes, not through the stream, which would put a length in front of
    // a QByteArray or a C string.
    QByteArray bytes(tag);
    // Append starts the stream behind the tag; WriteOnly alone would start at position 0 and
    // overwrite it.
    QDataStream stream(&bytes, QIODevice::Append);
    // The version is pinned because QDataStream's encoding of types may change between versions.
    // RecordsOf sets the same one, so both sides can be compared byte for byte.
    stream.setVersion(QDataStream::Qt_5_5);
    fields(stream);
    return bytes;
}

// Seventeen tag bytes and one big-endian 32-bit integer, 21 bytes in all; a radius of 7 ends in 00
// 00 00 07.
QByteArray RecordsBox(qint32 radius)
{
    return RecordsBytes("VNBoxBlur 1.00000", [=](QDataStream& s) { s << radius; });
}

// The parameters stand in stream order, with the colour between level and order. A QColor streams
// as 11 bytes, so the fields take 27 bytes and the whole record 48.
QByteArray RecordsGlow(qint32 opacity, qint32 radius, qint32 level, const QColor& color, qint32 order)
{
    return RecordsBytes("VNDiffuseGlow 1.00000", [=](QDataStream& s) { s << opacity << radius << level << color << order; });
}

// The radius is streamed as an 8-byte double, unlike the 32-bit integers of the other records, so
// fractions such as 2.5 are kept.
QByteArray RecordsHighPass(double radius, qint32 mode, qint32 opacity)
{
    return RecordsBytes("VNHighPass 1.00000", [=](QDataStream& s) { s << radius << mode << opacity; });
}

// Sharpen and smoothen share this layout of a single integer and differ in the tag alone, so the
// caller passes the tag.
QByteArray RecordsAmount(const char* tag, qint32 amount)
{
    return RecordsBytes(tag, [=](QDataStream& s) { s << amount; });
}

// This tag ends in 1.00001, where the other records here end in 1.00000.
QByteArray RecordsVignette(qint32 radius, qint32 amount, qint32 curve, const QColor& color)
{
    return RecordsBytes("VNVignette 1.00001", [=](QDataStream& s) { s << radius << amount << curve << color; });
}

// The flag is widened to a 32-bit integer on purpose: streaming the bool itself would write one
// byte and give a record of another length.
QByteArray RecordsNoise(qint32 amount, qint32 type, bool keepAlpha)
{
    return RecordsBytes("VNAddNoise 1.00000", [=](QDataStream& s) { s << amount << type << qint32(keepAlpha ? 1 : 0); });
}

using RecordsBlock = QList<QPair<int, QVariant>>;

// One filter of the table.
struct RecordsKind
{
    // A factory instead of an instance, because a living filter is registered under its id; each
    // test builds its own and destroys it again.
    std::function<std::unique_ptr<KLFilter>()> make;
    QString id;
    QString name;
    int flags;
    bool separator;
    QKeySequence shortcut;
    // The role whose value is the parameter record: 0 for five filters, 1 for sharpen and
    // smoothen, whose role 0 holds the format number.
    int recordRole;
    RecordsBlock defaults;
    // A stored block other than the defaults, and the spin box (by name)
    // that shows one of its values.
    RecordsBlock sample;
    // The object name that findChild looks up, so it has to match the name set in the widget.
    QString spin;
    int shownValue;
    // The same spin box edited by the user, and the block then stored.
    int editedValue;
    // The sample with just the edited field changed. For diffuse glow the radius goes from 9 to 20
    // while opacity 60, level 90, red and order 1 stay, which shows that an edit keeps the other
    // fields.
    RecordsBlock edited;
    // The widget's record as its stream bytes.
    std::function<QByteArray(QWidget*)> record;
    // The log line of a damaged record.
    QString damagedLog;
};

// Builds a reader for one widget class: it casts the plain QWidget, streams the widget's value and
// returns the bytes, tag included, ready to compare with a hand-written record. The cast result is
// used unchecked, so a table row must name the widget class its own filter creates.
template <class Widget>
std::function<QByteArray(QWidget*)> RecordsOf()
{
    return [](QWidget* widget) {
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream.setVersion(QDataStream::Qt_5_5);
        stream << qobject_cast<Widget*>(widget)->GetValue();
        return bytes;
    };
}

// The table is built once, at the first call, and tests refer to a row by its index. A new row
// here is picked up by every test that fills its data with RecordsAddRows and by damagedRecords;
// sharpenFormats and jobValues keep tables of their own.
const std::vector<RecordsKind>& RecordsKinds()
{
    // Each row lists its values in the member order of RecordsKind, so moving a member means
    // changing all rows. Default, sample and edited values differ within a row (box blur has 5, 7
    // and 12), so a widget that ignored the session or an edit that was lost would show.
    static const std::vector<RecordsKind> kinds{
        {[] { return std::make_unique<KLBoxBlurFilter>(); }, QStringLiteral("{00000000-0000-0000-0000-000000000020}"),
         QStringLiteral("Box blur"), 0xd, false, QKeySequence(), 0, {{0, RecordsBox(5)}}, {{0, RecordsBox(7)}},
         QStringLiteral("m_pRadiusSpn"), 7, 12, {{0, RecordsBox(12)}}, RecordsOf<KLBoxBlurWidget>(),
         QStringLiteral("Read box blur data error.")},
        {[] { return std::make_unique<KLDiffuseGlowFilter>(); },
         QStringLiteral("{00000000-0000-0000-0000-000000000028}"), QStringLiteral("Diffuse glow"), 0xd, false,
         QKeySequence(), 0, {{0, RecordsGlow(100, 5, 128, Qt::white, 0)}},
         {{0, RecordsGlow(60, 9, 90, Qt::red, 1)}}, QStringLiteral("m_pRadius"), 9, 20,
         {{0, RecordsGlow(60, 20, 90, Qt::red, 1)}}, RecordsOf<KLDiffuseGlowWidget>(),
         QStringLiteral("Read diffuse glow data error.")},
        {[] { return std::make_unique<KLHighPassFilter>(); }, QStringLiteral("{00000000-0000-0000-0000-000000000026}"),
         QStringLiteral("High pass"), 0xd, true, QKeySequence(), 0, {{0, RecordsHighPass(10.0, 1, 100)}},
         {{0, RecordsHighPass(2.5, 2, 40)}}, QStringLiteral("m_pOpacitySpn"), 40, 55,
         {{0, RecordsHighPass(2.5, 2, 55)}}, RecordsOf<KLHighPassWidget>(),
         QStringLiteral("Read high pass data error.")},
        {[] { return std::make_unique<KLSharpenFilter>(); }, QStringLiteral("{00000000-0000-0000-0000-000000000011}"),
         QStringLiteral("Sharpen"), 0xd, false, QKeySequence(), 1,
         {{0, 2}, {1, RecordsAmount("VNSharpen 1.00000", 10)}}, {{0, 2}, {1, RecordsAmount("VNSharpen 1.00000", 40)}},
         QStringLiteral("m_pSpin"), 40, 33, {{0, 2}, {1, RecordsAmount("VNSharpen 1.00000", 33)}},
         RecordsOf<KLSharpenWidget>(), QStringLiteral("Read sharpen data error.")},
        {[] { return std::make_unique<KLSmoothenFilter>(); }, QStringLiteral("{00000000-0000-0000-0000-000000000010}"),
         QStringLiteral("Smoothen"), 0xd, true, QKeySequence(), 1,
         {{0, 2}, {1, RecordsAmount("VNSmoothen 1.00000", 10)}}, {{0, 2}, {1, RecordsAmount("VNSmoothen 1.00000", 4)}},
         QStringLiteral("m_pSpin"), 4, 90, {{0, 2}, {1, RecordsAmount("VNSmoothen 1.00000", 90)}},
         RecordsOf<KLSmoothenWidget>(), QStringLiteral("Read smoothen data error.")},
        {[] { return std::make_unique<KLVignetteFilter>(); }, QStringLiteral("{00000000-0000-0000-0000-000000000027}"),
         QStringLiteral("Vignette"), 0xd, false, QKeySequence(), 0, {{0, RecordsVignette(1, 100, 1, Qt::black)}},
         {{0, RecordsVignette(30, 70, 0, Qt::blue)}}, QStringLiteral("m_pAmount"), 70, 45,
         {{0, RecordsVignette(30, 45, 0, Qt::blue)}}, RecordsOf<KLVignetteWidget>(),
         QStringLiteral("Read vignette data error.")},
        {[] { return std::make_unique<KLAddNoiseFilter>(); }, QStringLiteral("{00000000-0000-0000-0000-000000000029}"),
         QStringLiteral("Add noise"), 0x1, true, QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_Z), 0,
         {{0, RecordsNoise(50, 0, true)}}, {{0, RecordsNoise(20, 1, false)}}, QStringLiteral("m_pAmount"), 20, 75,
         {{0, RecordsNoise(75, 1, false)}}, RecordsOf<KLAddNoiseWidget>(),
         QStringLiteral("Read add noise data error.")},
    };
    return kinds;
}

void RecordsAddRows()
{
    // The column carries the index, since a test data column needs a type known to Qt's meta-type
    // system and RecordsKind is not declared as one.
    QTest::addColumn<int>("kind");
    for (int i = 0; i < int(RecordsKinds().size()); ++i)
        QTest::newRow(qPrintable(RecordsKinds()[size_t(i)].name)) << i;
}

// Returns the value of the first entry with the role, or an empty array when the block has none.
QByteArray RecordsRoleBytes(const RecordsBlock& block, int role)
{
    for (const auto& entry : block)
        if (entry.first == role)
            return entry.second.toByteArray();
    return QByteArray();
}

// The text is escaped so that its full stop matches only a full stop. The pattern is tied to the
// end of the message but not to its start, so a prefix before the text is accepted. A message
// announced with ignoreMessage must really arrive, or Qt Test fails the test.
QRegularExpression RecordsLogLine(const QString& text)
{
    return QRegularExpression(QRegularExpression::escape(text) + QStringLiteral("$"));
}

// The pixels of a filter's Apply on a QImage copy of a pattern.
QVector<quint32> RecordsApplied(KLFilter& filter, const QString& session, const Image& source, const QSize& fullSize)
{
    // The pattern is copied row by row into 32-bit pixels, so a row is width times 4 bytes long:
    // 200 bytes for a width of 50.
    QImage picture(source.GetWidth(), source.GetHeight(), QImage::Format_ARGB32);
    for (int y = 0; y < source.GetHeight(); ++y)
        source.GetRow(quint32(y), 0, picture.scanLine(y), unsigned(source.GetWidth()) * 4);
    // A failed Apply gives an empty vector, which cannot equal the pixels of a real picture.
    if (!filter.Apply(session, &picture, QRect(QPoint(), picture.size()), fullSize))
        return {};
    // Pixels are collected by row and column, so bytes per line play no part in the comparison.
    QVector<quint32> words;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            words << reinterpret_cast<const quint32*>(picture.constScanLine(y))[x];
    return words;
}

// Runs a job class directly with values chosen by the test, past the filter's reading, bounding
// and scaling of the record. The result is the reference that RecordsApplied is compared with. The
// data comes from a callback because it has to point at the picture created in here.
template <class Job>
QVector<quint32> RecordsDirect(const Image& source, const std::function<typename Job::Data(QImage&)>& data)
{
    QImage picture(source.GetWidth(), source.GetHeight(), QImage::Format_ARGB32);
    for (int y = 0; y < source.GetHeight(); ++y)
        source.GetRow(quint32(y), 0, picture.scanLine(y), unsigned(source.GetWidth()) * 4);
    // The job works on the picture through the pointer in its data, so the picture is declared
    // first and outlives it.
    KLImageFilterJob<Job, typename Job::Data> job(data(picture));
    // An empty result marks a job that failed; jobValues checks for it before comparing.
    if (!job.Run())
        return {};
    QVector<quint32> words;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            words << reinterpret_cast<const quint32*>(picture.constScanLine(y))[x];
    return words;
}
// The tool group and menu managers with the Filter menu, for one test.
struct RecordsMenuStage
{
    RecordsMenuStage()
    {
        // Both managers exist before the menu is created through one of them; the destructor takes
        // things down in the opposite order.
        VNToolGroupManager::InitInstance();
        VNMenuManager::InitInstance();
        menu.reset(VNMenuManager::CreateMenu(VNMenuManager::FilterMenu, QStringLiteral("Filter")));
    }
    ~RecordsMenuStage()
    {
        // The menu goes while its manager still exists. Resetting is harmless when a test has
        // already deleted the menu, as menuGoneFirst does.
        menu.reset();
        VNMenuManager::ReleaseInstance();
        VNToolGroupManager::ReleaseInstance();
    }
    // The destructor releases the shared manager instances, so a copy would release them a second
    // time.
    RecordsMenuStage(const RecordsMenuStage&) = delete;
    RecordsMenuStage& operator=(const RecordsMenuStage&) = delete;

    // A filter of the kind with its entry in the menu.
    std::unique_ptr<KLFilter> Entered(const RecordsKind& kind) const
    {
        // The caller owns the filter and should declare it after the stage, so that it is
        // destroyed while the managers are still there.
        std::unique_ptr<KLFilter> filter = kind.make();
        filter->CreateMenuAction();
        return filter;
    }

    // Public so that a test can read the entries and can delete the menu ahead of the filter.
    std::unique_ptr<QMenu> menu;
};
} // namespace

// Qt Test runs each private slot as a test and, where a slot of the same name with _data exists,
// calls that first and repeats the test for each row. Most tests here run over the filter table,
// so a failure names the filter by its row.
class tst_RecordFilters : public QObject
{
    Q_OBJECT
private slots:
    // One fixture serves the whole run, from before the first test until after the last; filters
    // and sessions are made anew in each test.
    void initTestCase() { m_fixture = std::make_unique<Fixture>(); }
    void cleanupTestCase() { m_fixture.reset(); }

    void identity_data() { RecordsAddRows(); }

    // Id, name, flags, registration and the default block of a new session.
    void identity()
    {
        QFETCH(int, kind);
        const RecordsKind& s = RecordsKinds()[size_t(kind)];
        std::unique_ptr<KLFilter> filter = s.make();
        QCOMPARE(filter->GetUID(), s.id);
        QCOMPARE(filter->GetAdjustmentName(), s.name);
        QCOMPARE(filter->GetFlags(), s.flags);
        // No test code registers the filter: building it is enough for the manager to find it by
        // id, and the pointer must be this very instance.
        QCOMPARE(VNAdjustmentManager::GetInstance()->GetAdjustment(s.id), filter.get());
        const QString session = filter->CreateSession();
        QCOMPARE(filter->GetSessionData(session), Block(s.defaults));
        QVERIFY(filter->ReleaseSession(session));
        // Destroying the filter must also take it out of the manager, or the lookup that follows
        // would return a dangling pointer and the next test with this id would meet a stale entry.
        filter.reset();
        QVERIFY(!VNAdjustmentManager::GetInstance()->GetAdjustment(s.id));
    }

    void menuEntry_data() { RecordsAddRows(); }

    // The entry, disabled, with its separator above and its shortcut.
    void menuEntry()
    {
        QFETCH(int, kind);
        const RecordsKind& s = RecordsKinds()[size_t(kind)];
        RecordsMenuStage stage;
        {
            // The inner scope destroys the filter while the menu is still alive, so the check
            // after it can show that the filter removed its entry and its separator.
            std::unique_ptr<KLFilter> filter = stage.Entered(s);
            const QList<QAction*> entries = stage.menu->actions();
            // With a separator the menu holds two actions, separator first; without one, first()
            // and last() are the same action and the separator check must come out false.
            QCOMPARE(entries.size(), s.separator ? 2 : 1);
            QCOMPARE(entries.first()->isSeparator(), s.separator);
            QCOMPARE(entries.last()->text(), s.name);
            QCOMPARE(entries.last()->shortcut(), s.shortcut);
            QVERIFY(!entries.last()->isEnabled());
            // The state is worked out anew here, so the entry must be disabled by the filter's own
            // rule and not just because it was created that way.
            filter->UpdateActionState();
            QVERIFY(!entries.last()->isEnabled());
        }
        QVERIFY(stage.menu->actions().isEmpty());
    }

    void menuGoneFirst_data() { RecordsAddRows(); }

    // The Filter menu deleted before the filter takes the entry with it: the
    // filter neither updates nor deletes it afterwards.
    void menuGoneFirst()
    {
        QFETCH(int, kind);
        const RecordsKind& s = RecordsKinds()[size_t(kind)];
        RecordsMenuStage stage;
        std::unique_ptr<KLFilter> filter = stage.Entered(s);
        // GetAction is reached through the common base of the record filters, so the cast also
        // proves that each kind in the table derives from it.
        auto* record = dynamic_cast<KLRecordFilterBase*>(filter.get());
        QVERIFY(record);
        QCOMPARE(record->GetAction(), stage.menu->actions().last());
        // Deleting the QMenu deletes the actions it owns. The filter has to notice, which the null
        // action afterwards shows.
        stage.menu.reset();
        QVERIFY(!record->GetAction());
        // No assertion follows: the check is that updating and destroying the filter get by
        // without touching the deleted action.
        filter->UpdateActionState();
        filter.reset();
    }

    void widgetAndEdits_data() { RecordsAddRows(); }

    // The widget shows the stored record; the user's edit is stored and
    // announced without coming back into the widget; a stored value reaches
    // the widget for the record's role only.
    void widgetAndEdits()
    {
        QFETCH(int, kind);
        const RecordsKind& s = RecordsKinds()[size_t(kind)];
        std::unique_ptr<KLFilter> filter = s.make();
        const QString session = filter->CreateSession();
        // The sample is stored before the widget exists, so the widget can only get it by reading
        // the session at creation.
        QVERIFY(filter->SetSessionData(session, Block(s.sample)));
        QWidget* widget = filter->CreateSessionWidget(session);
        QVERIFY(widget);
        QCOMPARE(filter->GetSessionWidget(session), widget);
        QCOMPARE(s.record(widget), RecordsRoleBytes(s.sample, s.recordRole));
        auto* spin = widget->findChild<QSpinBox*>(s.spin);
        QVERIFY(spin);
        QCOMPARE(spin->value(), s.shownValue);

        // The spy starts after the sample was stored and therefore counts only what the edit
        // sends.
        QSignalSpy changed(filter.get(), &KLImageOperation::SessionDataChanged);
        // setValue emits the same valueChanged signal as typing does, and the stored block is
        // checked at once, with no event loop run in between.
        spin->setValue(s.editedValue);
        QCOMPARE(filter->GetSessionData(session), Block(s.edited));
        // The number of signals is left open; what counts is that the edit is announced at all.
        QVERIFY(changed.count() >= 1);
        QCOMPARE(spin->value(), s.editedValue);
        QCOMPARE(s.record(widget), RecordsRoleBytes(s.edited, s.recordRole));

        // The widget shown something else by hand: only the record's role
        // brings the stored record back.
        spin->blockSignals(true);
        // With signals blocked the filter hears nothing, so session and widget now disagree: for
        // box blur the session holds 12 and the spin box shows 7.
        spin->setValue(s.shownValue);
        spin->blockSignals(false);
        // Adding 5 gives role 5 or 6, which no block in the table uses. Box blur must go on
        // showing 7 here and return to 12 only with role 0.
        filter->OnSessionDataChanged(session, s.recordRole + 5);
        QCOMPARE(spin->value(), s.shownValue);
        filter->OnSessionDataChanged(session, s.recordRole);
        QCOMPARE(spin->value(), s.editedValue);

        // Stored from outside: the widget follows.
        QVERIFY(filter->SetSessionData(session, Block(s.sample)));
        // No call to OnSessionDataChanged is needed this time; storing the block reaches the
        // widget by itself.
        QCOMPARE(spin->value(), s.shownValue);
        QVERIFY(filter->ReleaseSession(session));
    }

    // Three kinds of damage for each filter: a record that ends too early, one with a foreign tag
    // and one with another version number.
    void damagedRecords_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("bytes");
        for (int i = 0; i < int(RecordsKinds().size()); ++i)
        {
            const RecordsKind& s = RecordsKinds()[size_t(i)];
            const QByteArray good = RecordsRoleBytes(s.sample, s.recordRole);
            // Three bytes less leave the tag whole but end the data inside the last field: a box
            // blur record shrinks from 21 to 18 bytes, with one byte left of its integer.
            QTest::newRow(qPrintable(s.name + QStringLiteral(" cut"))) << i << good.left(good.size() - 3);
            // Another filter's record, long enough for this one's fields.
            const QByteArray foreign = s.name == QLatin1String("Box blur") ? RecordsGlow(60, 9, 90, Qt::red, 1)
                                                                           : RecordsBox(7).append(QByteArray(30, '\1'));
            // The box blur record with 30 bytes added is 51 bytes long, more than the 48 of a
            // diffuse glow record, so the reader cannot reject it for being short and has to look
            // at the tag.
            QTest::newRow(qPrintable(s.name + QStringLiteral(" foreign"))) << i << foreign;
            // Only the first six characters of the version are replaced, so this also fits the
            // vignette tag, which turns from 1.00001 into 2.00001. The fields stay intact.
            QTest::newRow(qPrintable(s.name + QStringLiteral(" other version")))
                << i << QByteArray(good).replace(QByteArray("1.0000"), QByteArray("2.0000"));
        }
    }

    // The widget shows the defaults, one log line each time the record is read.
    void damagedRecords()
    {
        QFETCH(int, kind);
        QFETCH(QByteArray, bytes);
        const RecordsKind& s = RecordsKinds()[size_t(kind)];
        std::unique_ptr<KLFilter> filter = s.make();
        const QString session = filter->CreateSession();
        // Only the record's role is damaged. Sharpen and smoothen keep format 2 in role 0, so role
        // 1 is still read as a record.
        RecordsBlock block = s.sample;
        for (auto& entry : block)
            if (entry.first == s.recordRole)
                entry.second = bytes;
        QVERIFY(filter->SetSessionData(session, Block(block)));
        // The message has to be announced before the call that logs it.
        QTest::ignoreMessage(QtDebugMsg, RecordsLogLine(s.damagedLog));
        QWidget* widget = filter->CreateSessionWidget(session);
        // The defaults are expected here, not the sample: a partly read record must not leave some
        // of its values in the widget.
        QCOMPARE(s.record(widget), RecordsRoleBytes(s.defaults, s.recordRole));
        // A job of the session runs with the defaults: the image survives.
        if (s.flags & Filter::FlagStyle)
            QTest::ignoreMessage(QtDebugMsg, RecordsLogLine(s.damagedLog));
        // Apply reads the record again for the kinds with Filter::FlagStyle, hence the second log
        // line announced for them, and must still succeed.
        Image image = Pattern(24, 18);
        QVERIFY(filter->Apply(session, &image, QRect(), QSize()));
        QVERIFY(filter->ReleaseSession(session));
    }

    // Format 1 holds the plain amount; anything but 1 reads the record of
    // role 1; a role 1 that is missing or holds no int gives the defaults.
    void sharpenFormats_data()
    {
        // Eight rows for each of the two filters. An invalid QVariant in the value column stands
        // for a missing role 1, and an empty logged text means that no message is expected.
        QTest::addColumn<bool>("sharpen");
        QTest::addColumn<QVariant>("format");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("amount");
        QTest::addColumn<QString>("logged");
        const QString record = QStringLiteral("Read %1 data error.");
        for (const bool sharpen : {true, false})
        {
            const QString name = sharpen ? QStringLiteral("sharpen") : QStringLiteral("smoothen");
            const QByteArray bytes = RecordsAmount(sharpen ? "VNSharpen 1.00000" : "VNSmoothen 1.00000", 40);
            // The returned array is a temporary that lives until the end of the newRow statement,
            // long enough for its constData.
            const auto row = [&](const char* what) { return (name + QLatin1Char(' ') + QLatin1String(what)).toUtf8(); };
            QTest::newRow(row("format 1 with 40").constData()) << sharpen << QVariant(1) << QVariant(40) << 40 << QString();
            QTest::newRow(row("format 2 with a record").constData()) << sharpen << QVariant(2) << QVariant(bytes) << 40 << QString();
            // Formats 0 and 7 are read just like format 2; an unknown number is no error as long
            // as the record is good.
            QTest::newRow(row("format 0 with a record").constData()) << sharpen << QVariant(0) << QVariant(bytes) << 40 << QString();
            QTest::newRow(row("format 7 with a record").constData()) << sharpen << QVariant(7) << QVariant(bytes) << 40 << QString();
            QTest::newRow(row("format 1 missing").constData()) << sharpen << QVariant(1) << QVariant() << 10
                                                   << QStringLiteral("Read amount data error.");
            // QVariant could convert these bytes to the number 40. The expected 10 shows that the
            // stored type must be an int and that no conversion is made.
            QTest::newRow(row("format 1 with bytes").constData()) << sharpen << QVariant(1) << QVariant(QByteArray("40")) << 10
                                                      << QStringLiteral("Read amount data error.");
            QTest::newRow(row("format 2 missing").constData()) << sharpen << QVariant(2) << QVariant() << 10 << record.arg(name);
            // The reverse case: a plain 40 under a format other than 1 is not taken as the amount
            // but fails as a record and gives 10.
            QTest::newRow(row("format 0 with an int").constData()) << sharpen << QVariant(0) << QVariant(40) << 10
                                                       << record.arg(name);
        }
    }

    void sharpenFormats()
    {
        QFETCH(bool, sharpen);
        QFETCH(QVariant, format);
        QFETCH(QVariant, value);
        QFETCH(int, amount);
        QFETCH(QString, logged);
        // Role 1 is left out of the map altogether when the row has no value, so the reader meets
        // a missing key and not an empty variant.
        QMap<int, QVariant> values{{0, format}};
        if (value.isValid())
            values.insert(1, value);
        // The stored form as the filter reads it (a session always has both
        // roles, stored styles need not).
        if (!logged.isEmpty())
            QTest::ignoreMessage(QtDebugMsg, RecordsLogLine(logged));
        // The two parameter types both keep the amount in a field called radius.
        const int read = sharpen ? KLRecordWithFormat::Read<KLSharpenProcessing::Params>(values).radius
                                 : KLRecordWithFormat::Read<KLSmoothenProcessing::Params>(values).radius;
        QCOMPARE(read, amount);
        if (!value.isValid())
            return;

        std::unique_ptr<KLFilter> filter = sharpen ? std::unique_ptr<KLFilter>(std::make_unique<KLSharpenFilter>())
                                                   : std::unique_ptr<KLFilter>(std::make_unique<KLSmoothenFilter>());
        const QString session = filter->CreateSession();
        QVERIFY(filter->SetSessionData(session, Block({{0, format}, {1, value}})));
        // Announced a second time because creating the widget reads the stored values anew.
        if (!logged.isEmpty())
            QTest::ignoreMessage(QtDebugMsg, RecordsLogLine(logged));
        QWidget* widget = filter->CreateSessionWidget(session);
        auto* spin = widget->findChild<QSpinBox*>(QStringLiteral("m_pSpin"));
        QCOMPARE(spin->value(), amount);
        // The first edit writes format 2 and the record.
        spin->setValue(61);
        // The new amount 61 differs from both amounts the rows can show, 40 and 10, so the spin
        // box really changes and emits its signal in each row.
        const QByteArray record = RecordsAmount(sharpen ? "VNSharpen 1.00000" : "VNSmoothen 1.00000", 61);
        QCOMPARE(filter->GetSessionData(session), Block({{0, 2}, {1, record}}));
        QVERIFY(filter->ReleaseSession(session));
    }

    // The radii and amounts of the jobs: stored, bounded and scaled.
    void jobValues_data()
    {
        // The filter column selects the branch in jobValues. The stored value is a double because
        // high pass needs fractions; INT_MAX still fits a double exactly.
        QTest::addColumn<QString>("filter");
        QTest::addColumn<double>("stored");
        QTest::addColumn<int>("width");
        // Only the widths set the scale: 50 of 100 halves a radius of 10 to 5 although both
        // heights are 30. An empty size means no scaling.
        QTest::addColumn<QSize>("fullSize");
        QTest::addColumn<double>("expected");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // Box blur: scaled on both image kinds, within 0 .. 999.
        QTest::newRow("box 1000 to 500 wide, 10 to 5") << "box" << 10.0 << 50 << QSize(100, 30) << 5.0;
        // A full width of 0 would mean dividing by zero, so the radius 3 has to stay as it is.
        QTest::newRow("box full size of width 0 not scaled") << "box" << 3.0 << 50 << QSize(0, 30) << 3.0;
        QTest::newRow("box -3") << "box" << -3.0 << 50 << QSize() << 0.0;
        QTest::newRow("box 0") << "box" << 0.0 << 50 << QSize() << 0.0;
        QTest::newRow("box 5000") << "box" << 5000.0 << 50 << QSize() << 999.0;
        // Half of INT_MAX is still far above the limit, so the result is 999; a calculation
        // overflowing to a negative number would end at 0 instead.
        QTest::newRow("box INT_MAX scaled") << "box" << double(INT_MAX) << 50 << QSize(100, 30) << 999.0;
        // Diffuse glow: within 1 .. 250.
        QTest::newRow("glow 2000 to 500 wide, 100 to 25") << "glow" << 100.0 << 50 << QSize(200, 30) << 25.0;
        // The lower bound is 1 here, where box blur allows 0.
        QTest::newRow("glow 0") << "glow" << 0.0 << 50 << QSize() << 1.0;
        QTest::newRow("glow -3") << "glow" << -3.0 << 50 << QSize() << 1.0;
        QTest::newRow("glow 400") << "glow" << 400.0 << 50 << QSize() << 250.0;
        QTest::newRow("glow INT_MAX") << "glow" << double(INT_MAX) << 50 << QSize() << 250.0;
        // High pass previews: rounded, at most 250, at least 0.1.
        QTest::newRow("high pass half width, 10 to 5") << "high pass" << 10.0 << 50 << QSize(100, 30) << 5.0;
        // 0.3 times 50 / 200 is 0.075, and the job gets 0.1.
        QTest::newRow("high pass 0.3 at a quarter") << "high pass" << 0.3 << 50 << QSize(200, 30) << 0.1;
        QTest::newRow("high pass 300 at full size") << "high pass" << 300.0 << 50 << QSize(50, 30) << 250.0;
        // NaN compares false with any bound, so a plain range check could let it through; it must
        // end at the lower limit.
        QTest::newRow("high pass NaN") << "high pass" << nan << 50 << QSize() << 0.1;
        QTest::newRow("high pass 1e300") << "high pass" << 1e300 << 50 << QSize() << 250.0;
        QTest::newRow("high pass -3") << "high pass" << -3.0 << 50 << QSize() << 0.1;
        // Vignette previews: the radius scaled within 1 .. 9999.
        QTest::newRow("vignette quarter width, 10 to 3") << "vignette" << 10.0 << 50 << QSize(200, 30) << 3.0;
        // Width and full width are both 50, so nothing is scaled and only the upper bound acts.
        QTest::newRow("vignette 20000 at full size") << "vignette" << 20000.0 << 50 << QSize(50, 30) << 9999.0;
        QTest::newRow("vignette 0") << "vignette" << 0.0 << 50 << QSize() << 1.0;
        QTest::newRow("vignette -3") << "vignette" << -3.0 << 50 << QSize() << 1.0;
        // Sharpen and smoothen previews take the amount as stored.
        QTest::newRow("sharpen at a quarter") << "sharpen" << 40.0 << 50 << QSize(200, 30) << 40.0;
        // No upper bound applies either: the largest integer reaches the job unchanged.
        QTest::newRow("sharpen INT_MAX") << "sharpen" << double(INT_MAX) << 50 << QSize() << double(INT_MAX);
    }

    // A job's radius cannot be read from outside, so it is shown through pixels: the filter runs
    // on the stored record, the job class runs directly with the expected value, and both pictures
    // must be equal.
    void jobValues()
    {
        QFETCH(QString, filter);
        QFETCH(double, stored);
        QFETCH(int, width);
        QFETCH(QSize, fullSize);
        QFETCH(double, expected);
        const Image source = Pattern(width, 30);
        const QRect rect(0, 0, width, 30);
        std::unique_ptr<KLFilter> made;
        QByteArray record;
        QVector<quint32> direct;
        const int whole = int(stored);
        if (filter == QLatin1String("box"))
        {
            made = std::make_unique<KLBoxBlurFilter>();
            record = RecordsBox(whole);
            direct = RecordsDirect<KLBoxBlurJob<QImage>>(source, [&](QImage& p) {
                return KLBoxBlurJob<QImage>::Data{&p, rect, int(expected)};
            });
        }
        else if (filter == QLatin1String("glow"))
        {
            made = std::make_unique<KLDiffuseGlowFilter>();
            record = RecordsGlow(100, whole, 100, Qt::yellow, 0);
            direct = RecordsDirect<KLDiffuseGlowJob<QImage>>(source, [&](QImage& p) {
                // The job data has another field order than the record: the 0 that closes the
                // record comes right after the rectangle here.
                return KLDiffuseGlowJob<QImage>::Data{&p, rect, 0, 100, int(expected), 100, Qt::yellow};
            });
        }
        else if (filter == QLatin1String("high pass"))
        {
            made = std::make_unique<KLHighPassFilter>();
            // High pass takes the stored double itself, so fractions such as 0.3 are not cut off.
            record = RecordsHighPass(stored, 0, 100);
            direct = RecordsDirect<KLHighPassJob<QImage>>(source, [&](QImage& p) {
                return KLHighPassJob<QImage>::Data{&p, rect, expected, 0, 100};
            });
        }
        else if (filter == QLatin1String("vignette"))
        {
            made = std::make_unique<KLVignetteFilter>();
            record = RecordsVignette(whole, 100, 0, Qt::black);
            direct = RecordsDirect<KLVignetteJob<QImage>>(source, [&](QImage& p) {
                return KLVignetteJob<QImage>::Data{&p, rect, int(expected), 100, 0, Qt::black};
            });
        }
        else
        {
            made = std::make_unique<KLSharpenFilter>();
            record = RecordsAmount("VNSharpen 1.00000", whole);
            direct = RecordsDirect<KLSharpenJob<QImage>>(source, [&](QImage& p) {
                return KLSharpenJob<QImage>::Data{&p, rect, int(expected)};
            });
        }
        // Sharpen keeps its record in role 1; the other filters of this test use role 0.
        const int role = filter == QLatin1String("sharpen") ? 1 : 0;
        const QString session = made->CreateSession();
        QVERIFY(made->SetSessionData(session, Block({{role, QVariant(record)}})));
        // Without this check a filter and a job that both failed would compare as two equal empty
        // vectors.
        QVERIFY(!direct.isEmpty());
        QCOMPARE(RecordsApplied(*made, session, source, fullSize), direct);
        QVERIFY(made->ReleaseSession(session));
    }

    // Add noise makes no job: Apply answers true and leaves the image.
    void addNoiseMakesNoJob()
    {
        KLAddNoiseFilter filter;
        const QString session = filter.CreateSession();
        Image image = Pattern(30, 20);
        const QVector<quint32> before = Pixels(image);
        // CreateJob answers null, yet Apply reports success: having nothing to do does not count
        // as a failure.
        QVERIFY(!filter.CreateJob(session, &image, QRect(0, 0, 30, 20), QSize()));
        QVERIFY(filter.Apply(session, &image, QRect(0, 0, 30, 20), QSize()));
        QCOMPARE(Pixels(image), before);
        QImage picture(30, 20, QImage::Format_ARGB32);
        // The QImage overload is tried as well, on one uniform opaque colour, so any change at the
        // sampled pixel would show.
        picture.fill(0xFF102030u);
        QVERIFY(filter.Apply(session, &picture, QRect(), QSize()));
        QCOMPARE(picture.pixel(5, 5), 0xFF102030u);
        QVERIFY(filter.ReleaseSession(session));
    }

private:
    // Held by pointer so that it can be created in initTestCase and destroyed in cleanupTestCase,
    // not with the test object.
    std::unique_ptr<Fixture> m_fixture;
};

// The moc include has to follow because the Q_OBJECT class is defined in this source file and not
// in a header.
VARNEX_TEST_MAIN(tst_RecordFilters)
#include "tst_recordfilters.moc"
