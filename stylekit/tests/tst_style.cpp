/*
 * Tests a style on its own (name, effects, text form) and inside groups of a manager. Most effect
 * checks turn the list into one line of text with StyleTestDescribe and compare it with an
 * expected string. Spies and logs are usually created after the setup, so they record only the
 * step under test. The group tests use a manager over a temporary folder, which is released at the
 * end of the test.
 */
#include "KLStyle.h"
#include "KLStyleGroup.h"
#include "StyleManagerFixture.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

namespace
{
struct StyleTestEffect
{
    QString uid;
    QByteArray data;
    bool enabled;
};

// Collects the effects through the public accessors, so comparing the result tests those accessors
// too.
QVector<StyleTestEffect> StyleTestEffectsOf(const KLStyle& style)
{
    QVector<StyleTestEffect> effects;
    for (int i = 0; i < style.GetEffectCount(); ++i)
        effects.append({style.EffectAt(i), style.DataAt(i), style.IsEnabled(i)});
    return effects;
}

// Gives uid, bytes in hex and flag for each effect, as in "{B1}:01:1 {L2}:02:0". Hex keeps NUL and
// unprintable bytes visible, and an empty list gives an empty string.
QString StyleTestDescribe(const QVector<StyleTestEffect>& effects)
{
    QStringList parts;
    for (const StyleTestEffect& effect : effects)
        parts << QStringLiteral("%1:%2:%3").arg(effect.uid, QString::fromLatin1(effect.data.toHex())).arg(effect.enabled);
    return parts.join(QLatin1Char(' '));
}

const QString StyleTestBlur = QStringLiteral("{B1}");
const QString StyleTestLevels = QStringLiteral("{L2}");
const QString StyleTestNoise = QStringLiteral("{N3}");

// Parameter bytes with every byte value, a NUL and bytes that are not UTF-8.
QByteArray StyleTestAllBytes()
{
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    return bytes;
}
} // namespace

class TestStyle : public QObject
{
    Q_OBJECT

private slots:
    // QSignalSpy keeps signal arguments as QVariants, so the pointer type that StyleInserted
    // carries has to be registered before a spy is used.
    void initTestCase() { qRegisterMetaType<KLStyle*>(); }

    void newStyleHoldsNameUidAndNoEffects()
    {
        KLStyle style(QStringLiteral("Warm"), QStringLiteral("{U1}"), nullptr, nullptr);
        QCOMPARE(style.GetName(), QStringLiteral("Warm"));
        QCOMPARE(style.GetUID(), QStringLiteral("{U1}"));
        QCOMPARE(style.GetGroup(), nullptr);
        QCOMPARE(style.GetEffectCount(), 0);

        KLStyle scratch(QString(), QString(), nullptr, nullptr);
        QVERIFY(scratch.GetName().isEmpty());
        QVERIFY(scratch.GetUID().isEmpty());
    }

    void styleWithParentIsDeletedWithIt()
    {
        auto* parent = new QObject;
        // QPointer turns null when its object is destroyed, which a raw pointer could not show.
        QPointer<KLStyle> style = new KLStyle(QString(), QString(), nullptr, parent);
        delete parent;
        QVERIFY(style.isNull());
    }

    void renameSignalsOnlyRealChanges()
    {
        KLStyle style(QStringLiteral("A"), QStringLiteral("{U}"), nullptr, nullptr);
        QSignalSpy spy(&style, &KLStyle::NameChanged);
        style.SetName(QStringLiteral("B"));
        // Setting the name it already has must stay silent, so one signal is expected for two
        // calls.
        style.SetName(QStringLiteral("B"));
        QCOMPARE(style.GetName(), QStringLiteral("B"));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("B"));
    }

    void insertPlacesEffectsAndSignalsPositions_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("signalled");
        // Each row inserts {N3} into the list {B1}, {L2}. The last column is the position the
        // signal must carry, which is the one used and not the one asked for.
        QTest::newRow("front") << 0 << QStringLiteral("{N3}:00:1 {B1}:01:1 {L2}:02:0") << 0;
        QTest::newRow("middle") << 1 << QStringLiteral("{B1}:01:1 {N3}:00:1 {L2}:02:0") << 1;
        QTest::newRow("count appends") << 2 << QStringLiteral("{B1}:01:1 {L2}:02:0 {N3}:00:1") << 2;
        // With two effects in the list, 9 is cut down to 2, the append position.
        QTest::newRow("beyond the end appends") << 9 << QStringLiteral("{B1}:01:1 {L2}:02:0 {N3}:00:1") << 2;
        // Negative positions are raised to 0 instead of being refused.
        QTest::newRow("negative is the front") << -5 << QStringLiteral("{N3}:00:1 {B1}:01:1 {L2}:02:0") << 0;
    }

    void insertPlacesEffectsAndSignalsPositions()
    {
        QFETCH(int, position);
        QFETCH(QString, expected);
        QFETCH(int, signalled);
        KLStyle style(QString(), QString(), nullptr, nullptr);
        style.InsertEffect(0, StyleTestBlur, QByteArray(1, '\1'), true);
        style.AppendEffect(StyleTestLevels, QByteArray(1, '\2'), false);
        // Created after the two setup effects, so only the insertion below is counted.
        QSignalSpy spy(&style, &KLStyle::EffectInserted);
        style.InsertEffect(position, StyleTestNoise, QByteArray(1, '\0'), true);
        QCOMPARE(StyleTestDescribe(StyleTestEffectsOf(style)), expected);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), signalled);
    }

    void positionsOutsideTheListAnswerNothing()
    {
        KLStyle style(QString(), QString(), nullptr, nullptr);
        style.AppendEffect(StyleTestBlur, "x", true);
        // With one effect only position 0 is valid; 1 is the first one past the end.
        for (int i : {-1, 1, 100})
        {
            QVERIFY(style.EffectAt(i).isNull());
            QVERIFY(style.DataAt(i).isNull());
            QVERIFY(!style.IsEnabled(i));
        }
    }

    void removeEffectsTakesEveryMatchOnly()
    {
        KLStyle style(QString(), QString(), nullptr, nullptr);
        style.AppendEffect(StyleTestBlur, "1", true);
        style.AppendEffect(StyleTestLevels, "2", true);
        style.AppendEffect(StyleTestBlur, "3", false);
        // Differs from {B1} in case only and must survive, as uids are matched exactly.
        style.AppendEffect(QStringLiteral("{b1}"), "4", true);
        QSignalSpy spy(&style, &KLStyle::EffectRemoved);
        style.RemoveEffects(StyleTestBlur);
        // The bytes are characters here: "2" is 32 in hex and "4" is 34.
        QCOMPARE(StyleTestDescribe(StyleTestEffectsOf(style)), QStringLiteral("{L2}:32:1 {b1}:34:1"));
        QCOMPARE(spy.count(), 2);
        // A uid that is not in the list removes nothing and signals nothing.
        style.RemoveEffects(StyleTestNoise);
        QCOMPARE(style.GetEffectCount(), 2);
        QCOMPARE(spy.count(), 2);
    }

    void clearEmptiesWithOneSignalPerEffect()
    {
        KLStyle style(QString(), QString(), nullptr, nullptr);
        QSignalSpy spy(&style, &KLStyle::EffectRemoved);
        // Clearing an empty style must not signal.
        style.Clear();
        QCOMPARE(spy.count(), 0);
        style.AppendEffect(StyleTestBlur, "1", true);
        style.AppendEffect(StyleTestLevels, "2", true);
        style.Clear();
        QCOMPARE(style.GetEffectCount(), 0);
        QCOMPARE(spy.count(), 2);
        // The positions come as 1, then 0: effects leave from the back, so the remaining ones do
        // not shift.
        QCOMPARE(spy.at(0).at(0).toInt(), 1);
        QCOMPARE(spy.at(1).at(0).toInt(), 0);
    }

    void copyEffectsAppendsInOrderAndLeavesTheSource()
    {
        KLStyle source(QStringLiteral("S"), QStringLiteral("{S}"), nullptr, nullptr);
        source.AppendEffect(StyleTestBlur, StyleTestAllBytes(), true);
        // Empty data and a cleared flag must be copied as well.
        source.AppendEffect(StyleTestLevels, QByteArray(), false);
        KLStyle target(QStringLiteral("T"), QStringLiteral("{T}"), nullptr, nullptr);
        target.AppendEffect(StyleTestNoise, "n", true);
        QSignalSpy spy(&target, &KLStyle::EffectInserted);

        source.CopyEffects(target);
        // The target's own effect stays in front ("n" is 6e in hex) and the copies follow in
        // source order.
        QCOMPARE(StyleTestDescribe(StyleTestEffectsOf(target)),
                 QStringLiteral("{N3}:6e:1 ") + StyleTestDescribe(StyleTestEffectsOf(source)));
        QCOMPARE(spy.count(), 2);
        QCOMPARE(source.GetEffectCount(), 2);
        // Only effects are copied; the target keeps its own name and uid.
        QCOMPARE(target.GetName(), QStringLiteral("T"));
        QCOMPARE(target.GetUID(), QStringLiteral("{T}"));

        // Into itself: the effects present before the call are appended once.
        source.CopyEffects(source);
        // Two effects become four. A loop that followed the growing list would not stop there.
        QCOMPARE(source.GetEffectCount(), 4);
        // Position 2 is the copy of the first effect, so order and bytes hold within the same
        // style too.
        QCOMPARE(source.EffectAt(2), StyleTestBlur);
        QCOMPARE(source.DataAt(2), StyleTestAllBytes());
    }

    void textRoundTripRestoresTheEffects_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("none") << 0;
        QTest::newRow("three") << 3;
    }

    void textRoundTripRestoresTheEffects()
    {
        QFETCH(int, count);
        KLStyle source(QStringLiteral("Name <&>"), QStringLiteral("{U}"), nullptr, nullptr);
        // The hard cases for the text form: all byte values, a uid with characters that XML must
        // escape, empty data, and one uid used twice.
        const QVector<StyleTestEffect> effects{{StyleTestBlur, StyleTestAllBytes(), true},
                                      {QStringLiteral("{\"quoted\" & <odd>}"), QByteArray(), false},
                                      {StyleTestBlur, QByteArray("same id twice"), true}};
        for (int i = 0; i < count; ++i)
            source.AppendEffect(effects[i].uid, effects[i].data, effects[i].enabled);

        KLStyle restored(QStringLiteral("Name <&>"), QStringLiteral("{U}"), nullptr, nullptr);
        // This effect must disappear in both rows: with count 0 the text holds a valid empty list,
        // which replaces the old effects too.
        restored.AppendEffect(StyleTestNoise, "replaced", true);
        restored.Deserialize(source.Serialize());
        QCOMPARE(StyleTestDescribe(StyleTestEffectsOf(restored)), StyleTestDescribe(StyleTestEffectsOf(source)));
        QCOMPARE(restored.GetName(), QStringLiteral("Name <&>"));
    }

    void unreadableTextReplacesNothing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("not xml") << QStringLiteral("effects");
        QTest::newRow("other root") << QStringLiteral("<styles/>");
        // Here a complete effect comes before the error, since the root is never closed; even that
        // one must not be taken over.
        QTest::newRow("cut off") << QStringLiteral("<effects><effect uid=\"{B1}\" enabled=\"1\">AA==</effect>");
    }

    void unreadableTextReplacesNothing()
    {
        QFETCH(QString, text);
        KLStyle style(QString(), QString(), nullptr, nullptr);
        style.AppendEffect(StyleTestNoise, "kept", true);
        style.Deserialize(text);
        // 6b657074 is "kept" in hex, the effect from before the call.
        QCOMPARE(StyleTestDescribe(StyleTestEffectsOf(style)), QStringLiteral("{N3}:6b657074:1"));
    }

    void textSkipsEffectsItCannotUse()
    {
        KLStyle style(QString(), QString(), nullptr, nullptr);
        // In turn: no uid, broken base64, an unknown element, and a usable effect that must still
        // be read after them.
        style.Deserialize(QStringLiteral("<effects>"
                                         "<effect enabled=\"1\">AA==</effect>"
                                         "<effect uid=\"{B1}\" enabled=\"1\">not*base64</effect>"
                                         "<future/>"
                                         "<effect uid=\"{L2}\" enabled=\"0\">AQI=</effect>"
                                         "</effects>"));
        // AQI= decodes to the two bytes 01 and 02.
        QCOMPARE(StyleTestDescribe(StyleTestEffectsOf(style)), QStringLiteral("{L2}:0102:0"));
    }

    void movingBetweenGroupsKeepsBothListsTrue()
    {
        // Declared before the manager and so destroyed after it: the release writes the pending
        // save while the folder still exists.
        QTemporaryDir folder;
        ScopedStyleManager scope(folder.path());
        KLStyleGroup* first = scope.manager->CreateGroup(QStringLiteral("First"));
        KLStyleGroup* second = scope.manager->CreateGroup(QStringLiteral("Second"));
        KLStyle* style = scope.manager->CreateStyle(QStringLiteral("S"), first);
        // Created after the style joined its first group, so the log starts empty.
        StyleSignalLog log(scope.manager);
        log.Watch(first);
        log.Watch(second);
        log.Watch(style);

        // Moving a style to the group it is already in must not signal.
        style->SetGroup(first);
        QVERIFY(log.lines.isEmpty());

        style->SetGroup(second);
        QCOMPARE(first->GetStyles(), QList<KLStyle*>());
        QCOMPARE(second->GetStyles(), QList<KLStyle*>{style});
        style->SetGroup(nullptr);
        QCOMPARE(second->GetStyles(), QList<KLStyle*>());
        const QString s = style->GetUID();
        // A move inserts into the new group first and then reports GroupChanged, with both lookups
        // already true at that time. Leaving for no group gives GroupChanged alone.
        QCOMPARE(log.lines, QStringList({QStringLiteral("StyleInserted %1 into %2 listed=1 found=1").arg(s, second->GetUID()),
                                         QStringLiteral("GroupChanged %1 to %2 now=1").arg(s, second->GetUID()),
                                         QStringLiteral("GroupChanged %1 to - now=1").arg(s)}));
    }

    void scratchStyleInAGroupLeavesItWhenDestroyed()
    {
        QTemporaryDir folder;
        ScopedStyleManager scope(folder.path());
        KLStyleGroup* group = scope.manager->CreateGroup(QStringLiteral("G"));
        QSignalSpy inserted(group, &KLStyleGroup::StyleInserted);
        {
            // Built directly and not through CreateStyle, so the group lists it although the
            // manager does not know it.
            KLStyle scratch(QStringLiteral("Scratch"), QString(), group, nullptr);
            QCOMPARE(scratch.GetGroup(), group);
            QCOMPARE(group->GetStyles(), QList<KLStyle*>{&scratch});
            QVERIFY(!scope.manager->IsStyleRegistered(scratch.GetUID()));
        }
        // The inner scope has ended, and the style's destructor must have taken it off the group's
        // list, or a dangling pointer would stay there.
        QVERIFY(group->GetStyles().isEmpty());
        // StyleInserted must stay silent for a style that is not registered, as its receivers look
        // styles up in the manager.
        QCOMPARE(inserted.count(), 0);
    }
};

VARNEX_TEST_MAIN(TestStyle)
#include "tst_style.moc"
