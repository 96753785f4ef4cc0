/*
 * Tests the output settings of a batch as a store of values with change signals, and the
 * arithmetic that places a picture inside margins. A setter row carries a change to run on fresh
 * settings, the signals it must raise and a check of what was stored. The spies turn the signals
 * into one text that is compared as a whole, so an unexpected signal fails a row just as a lacking
 * one does. The restore test uses the same spies. The placement tests need no settings object:
 * they compare the placed size and probe the transform by mapping points.
 */
#include "KLBatchOutputSettings.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <climits>
#include <cmath>
#include <functional>

namespace
{
using Settings = KLBatchOutputSettings;

// One spy per change signal, named as the signal.
struct OutputSignalSpies
{
    // The order of these calls is the order of the names in Raised(), which the expected texts
    // rely on. A change signal without a line here goes unnoticed by the tests that use these
    // spies.
    explicit OutputSignalSpies(Settings* settings)
    {
        Add(settings, &Settings::FormatChanged, "FormatChanged");
        Add(settings, &Settings::RestrictionChanged, "RestrictionChanged");
        Add(settings, &Settings::PathChanged, "PathChanged");
        Add(settings, &Settings::FolderStructureChanged, "FolderStructureChanged");
        Add(settings, &Settings::NamingChanged, "NamingChanged");
        Add(settings, &Settings::PrefixSeparatorChanged, "PrefixSeparatorChanged");
        Add(settings, &Settings::SuffixSeparatorChanged, "SuffixSeparatorChanged");
        Add(settings, &Settings::TransformationChanged, "TransformationChanged");
        Add(settings, &Settings::CropChanged, "CropChanged");
        Add(settings, &Settings::AdvancedSettingsChanged, "AdvancedSettingsChanged");
    }

    template <class Signal>
    void Add(Settings* settings, Signal signal, const char* name)
    {
        // QSignalSpy is a QObject and cannot be copied into a list, so the list holds pointers;
        // this struct owns them, and a copy of it would delete them twice.
        spies.append(qMakePair(QString::fromLatin1(name), new QSignalSpy(settings, signal)));
    }

    // qDeleteAll needs a container of plain pointers, not of pairs, hence the detour through
    // spiesOnly().
    ~OutputSignalSpies() { qDeleteAll(spiesOnly()); }

    QList<QSignalSpy*> spiesOnly() const
    {
        QList<QSignalSpy*> list;
        for (const auto& entry : spies)
            list.append(entry.second);
        return list;
    }

    // "Name:count" for every signal raised, joined by blanks.
    QString Raised()
    {
        QStringList raised;
        for (const auto& entry : spies)
        {
            // Signals that did not come are left out, so a change that raises nothing gives an
            // empty text.
            if (entry.second->count() > 0)
                raised << QStringLiteral("%1:%2").arg(entry.first).arg(entry.second->count());
            // Clearing while reading makes each call report only what was raised since the call
            // before.
            entry.second->clear();
        }
        return raised.join(QLatin1Char(' '));
    }

    QList<QPair<QString, QSignalSpy*>> spies;
};
} // namespace

using OutputChange = std::function<void(KLBatchOutputSettings*)>;
using OutputCheck = std::function<bool(const KLBatchOutputSettings*)>;
// QTest::addColumn accepts only types known to the meta-type system. The macro has to stand at
// global scope, which is why these aliases lie outside the unnamed namespace.
Q_DECLARE_METATYPE(OutputChange)
Q_DECLARE_METATYPE(OutputCheck)
Q_DECLARE_METATYPE(QMargins)

class tst_outputsettings : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void setters_data();
    void setters();
    void restoreDefault();
    void transformationIgnoresPicture();
    void placement_data();
    void placement();
    void placementMovesCentre();
};

void tst_outputsettings::defaults()
{
    Settings settings(nullptr);
    QString format;
    // Filled beforehand, so that the check for an empty array proves that GetFormat overwrites
    // what the caller passes in.
    QByteArray data("x");
    settings.GetFormat(format, data);
    QCOMPARE(format, QStringLiteral("Original"));
    QVERIFY(data.isEmpty());
    QCOMPARE(Settings::GetOriginalFormat(), QStringLiteral("Original"));
    QCOMPARE(Settings::GetOriginalFormatName(), QStringLiteral("Original"));
    QCOMPARE(settings.GetRestriction(), Settings::RestrictionOriginal);
    QCOMPARE(settings.GetSize(), 800.0);
    QCOMPARE(settings.GetUnit(), Settings::UnitPixels);
    QCOMPARE(settings.GetSide(), Settings::SideLonger);
    QCOMPARE(settings.GetResolution(), 300);
    QCOMPARE(settings.GetFolderStructure(), Settings::KeepInputFolders);
    QVERIFY(settings.GetPath().isEmpty());
    QVERIFY(settings.GetPrefixSeparator().isEmpty());
    QVERIFY(settings.GetSuffixSeparator().isEmpty());
    // One row per naming part, indexed by the enum's value: the prefix has no text, the middle is
    // the custom text "Image", and the suffix is a running number from 1 with 3 digits. Reordering
    // the enum would break this table.
    const struct
    {
        Settings::NamingTemplate namingTemplate;
        QString text;
        int start;
        int digits;
    } naming[3] = {{Settings::NoText, QString(), 0, 1},
                   {Settings::CustomText, QStringLiteral("Image"), 0, 1},
                   {Settings::RunningNumber, QString(), 1, 3}};
    for (int part = 0; part < 3; ++part)
    {
        const auto p = Settings::NamingPart(part);
        QCOMPARE(settings.GetNamingTemplate(p), naming[part].namingTemplate);
        QCOMPARE(settings.GetCustomTemplate(p), naming[part].text);
        QCOMPARE(settings.GetStartNumber(p), naming[part].start);
        QCOMPARE(settings.GetDigitsCount(p), naming[part].digits);
    }
    const Settings::Transformation t = settings.GetTransformationSettings();
    QCOMPARE(t.state, false);
    QCOMPARE(t.angle, 0);
    QCOMPARE(t.margins, QMargins(5, 5, 5, 5));
    QCOMPARE(t.blending, 0u);
    QCOMPARE(t.opacity, 1.0);
    QCOMPARE(t.shadowEnabled, true);
    QCOMPARE(t.shadowColor, QColor(Qt::black));
    QCOMPARE(t.shadowMode, 0u);
    QCOMPARE(t.shadowOpacity, 0.75);
    QCOMPARE(t.shadowAngle, 0);
    QCOMPARE(t.shadowDistance, 5);
    QCOMPARE(t.shadowSize, 5);
    QCOMPARE(t.backgroundType, 0);
    QCOMPARE(t.backgroundOpacity, 1.0);
    QCOMPARE(t.backgroundPattern, 0);
    QCOMPARE(t.backgroundPatternOffset, QPoint(0, 0));
    QVERIFY(t.backgroundImage.isEmpty());
    QCOMPARE(t.backgroundColor, QColor(Qt::black));
    QVERIFY(t.backgroundPatternImage.isNull());
    QCOMPARE(t.backgroundCustomOutput, false);
    QCOMPARE(t.backgroundCustomWidth, 800);
    QCOMPARE(t.backgroundCustomHeight, 600);
    const Settings::Crop crop = settings.GetCropSettings();
    QCOMPARE(crop.enabled, false);
    // 132 is 0x84, which is Qt::AlignHCenter (0x04) together with Qt::AlignVCenter (0x80): a crop
    // is centred by default.
    QCOMPARE(int(crop.alignment), 132);
    QCOMPARE(crop.width, 800);
    QCOMPARE(crop.height, 600);
    QVERIFY(settings.GetICCProfile().isEmpty());
}

void tst_outputsettings::setters_data()
{
    // The first and third columns hold functions, so that a row can make several calls and look at
    // any getter. The counts in the second column rest on the defaults, since every row starts
    // from them.
    QTest::addColumn<OutputChange>("change");
    QTest::addColumn<QString>("raised");
    QTest::addColumn<OutputCheck>("check");

    // For rows in which the signal text alone is the test.
    auto always = [](const Settings*) { return true; };
    QTest::newRow("format") << OutputChange([](Settings* s) { s->SetFormat(QStringLiteral("PNG"), QByteArray("1")); })
                            << "FormatChanged:1" << OutputCheck(always);
    QTest::newRow("same format") << OutputChange([](Settings* s) { s->SetFormat(QStringLiteral("Original"), QByteArray()); })
                                 << "" << OutputCheck(always);
    // The name stays at its default and only the bytes differ: both parts count in the comparison
    // that decides whether to emit.
    QTest::newRow("format bytes only") << OutputChange([](Settings* s) { s->SetFormat(QStringLiteral("Original"), "x"); })
                                       << "FormatChanged:1" << OutputCheck(always);
    QTest::newRow("restriction") << OutputChange([](Settings* s) { s->SetRestriction(Settings::RestrictionExactly); })
                                 << "RestrictionChanged:1" << OutputCheck(always);
    QTest::newRow("size") << OutputChange([](Settings* s) { s->SetSize(12.5); }) << "RestrictionChanged:1"
                          << OutputCheck([](const Settings* s) { return s->GetSize() == 12.5; });
    // Zero, negative and NaN sizes are refused, and 800 is already the default, so none of the
    // four calls emits. NaN needs its own row entry because it compares false with every number,
    // and a test for size <= 0 alone would let it through.
    QTest::newRow("size 0, -3.5, NaN, same")
        << OutputChange([](Settings* s) {
               s->SetSize(0);
               s->SetSize(-3.5);
               s->SetSize(std::nan(""));
               s->SetSize(800);
           })
        << "" << OutputCheck([](const Settings* s) { return s->GetSize() == 800.0; });
    // Unit and side share one signal: the unit raises it once, the first SideAny once more, and
    // the repeated SideAny not at all, which makes 2.
    QTest::newRow("unit and side") << OutputChange([](Settings* s) {
        s->SetUnit(Settings::UnitInches);
        s->SetSide(Settings::SideAny);
        s->SetSide(Settings::SideAny);
    }) << "RestrictionChanged:2" << OutputCheck(always);
    // The accepted range is 1 to 999 inclusive. The values just outside it leave 300 in place
    // without a signal, then both ends are taken, giving 2 signals and 999 at last.
    QTest::newRow("resolution 1000, 0, then 1 and 999")
        << OutputChange([](Settings* s) {
               s->SetResolution(1000);
               s->SetResolution(0);
               s->SetResolution(1);
               s->SetResolution(999);
           })
        << "RestrictionChanged:2"
        << OutputCheck([](const Settings* s) { return s->GetResolution() == 999; });
    // The second "/out" is no change, but "/OUT" is another path, so two of the three calls emit.
    QTest::newRow("path, case-sensitive")
        << OutputChange([](Settings* s) {
               s->SetPath(QStringLiteral("/out"));
               s->SetPath(QStringLiteral("/out"));
               s->SetPath(QStringLiteral("/OUT"));
           })
        << "PathChanged:2" << OutputCheck(always);
    QTest::newRow("folder structure") << OutputChange([](Settings* s) { s->SetFolderStructure(Settings::OneFolder); })
                                      << "FolderStructureChanged:1" << OutputCheck(always);
    QTest::newRow("naming template") << OutputChange([](Settings* s) { s->SetNamingTemplate(Settings::Prefix, Settings::CurrentDate); })
                                     << "NamingChanged:1" << OutputCheck(always);
    QTest::newRow("custom text on a custom part")
        << OutputChange([](Settings* s) { s->SetCustomTemplate(Settings::Middle, QStringLiteral("Photo")); })
        << "NamingChanged:1" << OutputCheck(always);
    // The suffix is a running number by default, so its custom text has no effect on the names
    // yet. The text is stored all the same, ready for a later change of template, but no signal is
    // raised.
    QTest::newRow("custom text on a number part is silent")
        << OutputChange([](Settings* s) { s->SetCustomTemplate(Settings::Suffix, QStringLiteral("Photo")); }) << ""
        << OutputCheck(
               [](const Settings* s) { return s->GetCustomTemplate(Settings::Suffix) == QLatin1String("Photo"); });
    QTest::newRow("number settings on a number part")
        << OutputChange([](Settings* s) {
               s->SetStartNumber(Settings::Suffix, 7);
               s->SetDigitsCount(Settings::Suffix, 5);
           })
        << "NamingChanged:2" << OutputCheck(always);
    // The mirror case: the middle part is custom text by default, so its number settings are kept
    // silently.
    QTest::newRow("number settings on a custom part are silent")
        << OutputChange([](Settings* s) {
               s->SetStartNumber(Settings::Middle, 7);
               s->SetDigitsCount(Settings::Middle, 5);
           })
        << ""
        << OutputCheck([](const Settings* s) {
               return s->GetStartNumber(Settings::Middle) == 7 && s->GetDigitsCount(Settings::Middle) == 5;
           });
    // The suffix is used on purpose: on a number part an accepted value would emit, so the empty
    // text shows that -1 and 0 were really refused, and the check that 1 and 3 stayed.
    QTest::newRow("refused numbers")
        << OutputChange([](Settings* s) {
               s->SetStartNumber(Settings::Suffix, -1);
               s->SetDigitsCount(Settings::Suffix, 0);
           })
        << ""
        << OutputCheck([](const Settings* s) {
               return s->GetStartNumber(Settings::Suffix) == 1 && s->GetDigitsCount(Settings::Suffix) == 3;
           });
    QTest::newRow("separators") << OutputChange([](Settings* s) {
        s->SetPrefixSeparator(QStringLiteral("_"));
        s->SetSuffixSeparator(QStringLiteral("-"));
        s->SetSuffixSeparator(QStringLiteral("-"));
    }) << "PrefixSeparatorChanged:1 SuffixSeparatorChanged:1" << OutputCheck(always);
    // The second call passes an equal value and must stay silent, so one signal is expected from
    // two calls.
    QTest::newRow("transformation") << OutputChange([](Settings* s) {
        Settings::Transformation t;
        t.angle = 30;
        s->SetTransformationSettings(t);
        s->SetTransformationSettings(t);
    }) << "TransformationChanged:1" << OutputCheck(always);
    // A default-built Crop equals the crop of fresh settings, so the first call is silent and only
    // the new alignment emits.
    QTest::newRow("crop") << OutputChange([](Settings* s) {
        Settings::Crop crop;
        s->SetCropSettings(crop);
        crop.alignment = Qt::AlignLeft | Qt::AlignTop;
        s->SetCropSettings(crop);
    }) << "CropChanged:1" << OutputCheck(always);
    // Unlike the other setters, this one does not compare: even an empty profile set over an empty
    // one emits each time.
    QTest::newRow("equal colour profile still emits") << OutputChange([](Settings* s) {
        s->SetICCProfile(QByteArray());
        s->SetICCProfile(QByteArray());
    }) << "AdvancedSettingsChanged:2" << OutputCheck(always);
}

void tst_outputsettings::setters()
{
    QFETCH(OutputChange, change);
    QFETCH(QString, raised);
    QFETCH(OutputCheck, check);
    Settings settings(nullptr);
    OutputSignalSpies spies(&settings);
    change(&settings);
    // Raised() also empties the spies, so it is called once per row and its text compared whole.
    QCOMPARE(spies.Raised(), raised);
    QVERIFY(check(&settings));
}

void tst_outputsettings::restoreDefault()
{
    Settings settings(nullptr);
    settings.RestoreDefault();
    // The spies are attached after the first restore, so only the second one is watched: restoring
    // settings that already have their defaults must raise nothing.
    OutputSignalSpies spies(&settings);
    settings.RestoreDefault();
    QCOMPARE(spies.Raised(), QString());

    settings.SetFormat(QStringLiteral("JPG"), QByteArray("q"));
    settings.SetResolution(72);
    settings.SetPath(QStringLiteral("/out"));
    settings.SetNamingTemplate(Settings::Prefix, Settings::OriginalName);
    settings.SetPrefixSeparator(QStringLiteral("_"));
    Settings::Crop crop;
    crop.enabled = true;
    settings.SetCropSettings(crop);
    // Throws away the signals of the setters above. Without this call the text below would count
    // them too, such as FormatChanged:2, and would also name the separator and the crop.
    spies.Raised();
    settings.RestoreDefault();
    // Each group emits once and only if it changed: the resolution accounts for
    // RestrictionChanged, while the untouched folder structure stays silent.
    QCOMPARE(spies.Raised(), QStringLiteral("FormatChanged:1 RestrictionChanged:1 PathChanged:1 NamingChanged:1"));
    // Separators, crop, transformation and profile stay.
    QCOMPARE(settings.GetPrefixSeparator(), QStringLiteral("_"));
    QCOMPARE(settings.GetCropSettings().enabled, true);
    QCOMPARE(settings.GetResolution(), 300);
}

void tst_outputsettings::transformationIgnoresPicture()
{
    Settings settings(nullptr);
    Settings::Transformation first;
    first.backgroundPatternImage = QImage(4, 4, QImage::Format_ARGB32);
    first.backgroundPatternImage.fill(Qt::red);
    first.state = true;
    settings.SetTransformationSettings(first);
    Settings::Transformation second = first;
    QCOMPARE(second.backgroundPatternImage, first.backgroundPatternImage);
    second.backgroundPatternImage = QImage(2, 2, QImage::Format_ARGB32);
    // Equality leaves the pattern picture out: a 4 by 4 and a 2 by 2 picture count as the same
    // transformation.
    QVERIFY(second == first);
    QVERIFY(!(second != first));
    QSignalSpy changed(&settings, &Settings::TransformationChanged);
    settings.SetTransformationSettings(second);
    QCOMPARE(changed.count(), 0);
    // As the setter skips equal values, the new picture is not stored either and the 4 by 4 one
    // remains. A caller that changes only the picture gets neither a signal nor the new picture.
    QCOMPARE(settings.GetTransformationSettings().backgroundPatternImage.size(), QSize(4, 4));
    second.shadowColor = QColor(1, 2, 3);
    QVERIFY(second != first);
}

void tst_outputsettings::placement_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("angle");
    QTest::addColumn<QMargins>("margins");
    // The size of the scaled picture before it is turned; -1 by -1 means that the margins leave no
    // room.
    QTest::addColumn<QSize>("placed");
    QTest::addColumn<double>("scale");

    QTest::newRow("no change") << QSize(1000, 500) << 0 << QMargins() << QSize(1000, 500) << 1.0;
    // The margins leave 980 by 480. At a ratio of 2:1 the height decides: 480 / 500 = 0.96, so the
    // width is 960.
    QTest::newRow("margins 10") << QSize(1000, 500) << 0 << QMargins(10, 10, 10, 10) << QSize(960, 480) << 0.96;
    // Turned, the picture is 500 wide and 1000 high, and has to fit into a height of 500, hence
    // 0.5.
    QTest::newRow("quarter turn") << QSize(1000, 500) << 90 << QMargins() << QSize(500, 250) << 0.5;
    QTest::newRow("portrait") << QSize(500, 1000) << 0 << QMargins(0, 100, 0, 100) << QSize(400, 800) << 0.8;
    // 600 + 400 uses up the whole width of 1000.
    QTest::newRow("no room") << QSize(1000, 500) << 0 << QMargins(600, 0, 400, 0) << QSize(-1, -1) << 1.0;
    QTest::newRow("no area") << QSize(0, 10) << 30 << QMargins(1, 1, 1, 1) << QSize(0, 10) << 1.0;
    // At each of these angles the turned picture needs a box of (1000 + 500) * 0.7071 = 1060.7 on
    // both sides. The height of 500 limits it: 500 / 1060.7 = 0.4714, so 471 by 236.
    for (const int angle : {45, -45, 135, 225})
        QTest::addRow("angle %d", angle) << QSize(1000, 500) << angle << QMargins() << QSize(471, 236) << 0.4714;
    QTest::newRow("square at 45") << QSize(1000, 1000) << 45 << QMargins() << QSize(707, 707) << 0.7071;
    // The quarter turn fits once: the result may overhang the margins.
    QTest::newRow("quarter turn, side margins") << QSize(1000, 900) << 90 << QMargins(400, 0, 400, 0)
                                                << QSize(900, 810) << 0.9;
    // The sum of two INT_MIN margins does not fit an int; wrapped to 0 it would pass for no
    // margins at all. The expected answer is no room.
    QTest::newRow("huge negative margins") << QSize(1000, 500) << 0 << QMargins(INT_MIN, INT_MIN, INT_MIN, INT_MIN)
                                           << QSize(-1, -1) << 1.0;
    // Wrapped, INT_MAX + INT_MAX would be -2 and seem to leave a width of 1002.
    QTest::newRow("huge margins") << QSize(1000, 500) << 0 << QMargins(INT_MAX, INT_MAX, INT_MAX, INT_MAX)
                                  << QSize(-1, -1) << 1.0;
    // These margins add up to -1, so the width is 1001 and the height of 500 keeps the scale at 1.
    // The picture is then left where it is, however lopsided the margins.
    QTest::newRow("opposed extreme margins") << QSize(1000, 500) << 0 << QMargins(INT_MAX, 0, INT_MIN, 0)
                                             << QSize(1000, 500) << 1.0;
}

void tst_outputsettings::placement()
{
    QFETCH(QSize, size);
    QFETCH(int, angle);
    QFETCH(QMargins, margins);
    QFETCH(QSize, placed);
    QFETCH(double, scale);
    // A size that no row expects, so a function that failed to write its result would be caught.
    QSize result(12345, 12345);
    const QTransform transform = Settings::CalculateOutputTransformation(size, angle, margins, &result);
    QCOMPARE(result, placed);
    if (placed == size || placed.width() < 0)
    {
        // Without scaling or room the transform must be the identity, unless the picture is
        // turned: the row with no area has an angle of 30 and is checked for its size only. The
        // scale column is not read for these rows.
        if (angle % 360 == 0 || placed.width() < 0)
            QVERIFY(transform.isIdentity());
        return;
    }
    // The scale is the length of the transformed unit vector.
    const double length = QLineF(transform.map(QPointF(0, 0)), transform.map(QPointF(1, 0))).length();
    QVERIFY2(std::abs(length - scale) < 1e-3, qPrintable(QString::number(length)));
    // The result size is optional, and leaving it out must not alter the transform.
    QVERIFY(Settings::CalculateOutputTransformation(size, angle, margins, nullptr) == transform);
}

void tst_outputsettings::placementMovesCentre()
{
    const QTransform t = Settings::CalculateOutputTransformation(QSize(1000, 500), 0, QMargins(10, 10, 10, 10), nullptr);
    QCOMPARE(t.map(QPointF(500, 250)), QPointF(500, 250));
    // The corner lies 500 by 250 from the centre, and at a scale of 0.96 only 480 by 240, so it
    // lands on 500 - 480 = 20 and 250 - 240 = 10.
    QCOMPARE(t.map(QPointF(0, 0)), QPointF(20, 10));
    const QTransform shifted =
        Settings::CalculateOutputTransformation(QSize(1000, 500), 0, QMargins(100, 0, 0, 0), nullptr);
    // A left margin of 100 leaves x from 100 to 1000, whose middle is 550; the picture is centred
    // in that room, not in the whole.
    QCOMPARE(shifted.map(QPointF(500, 250)), QPointF(550, 250));
    QSize placed;
    // INT_MIN has no positive counterpart in an int, so negating the angle before reducing it
    // would overflow. The others lie at the ends of the range or right beside the quarter turns,
    // and the placed size must stay positive and no wider than the picture.
    for (const int angle : {INT_MIN, INT_MIN + 1, INT_MAX, 1, 89, 91, 179, 181, 359})
    {
        Settings::CalculateOutputTransformation(QSize(1000, 500), angle, QMargins(1, 2, 3, 4), &placed);
        QVERIFY2(placed.width() > 0 && placed.height() > 0 && placed.width() <= 1000,
                 qPrintable(QString::number(angle)));
    }
}

VARNEX_TEST_MAIN(tst_outputsettings)
#include "tst_outputsettings.moc"
