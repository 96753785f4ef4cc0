// The tone adjustments: identity, the roles of a new session and their
// stored bytes, roles absent or holding what no widget gives (NaN, infinity,
// 1e300, a string, counts out of range), values stored from outside reaching
// the widget silently, a user change stored once and not written back, and
// the jobs over tiles and QImages against the transformations by hand.
#include "AdjustmentsTestSupport.h"
#include "KLAdjustmentConstants.h"
#include "KLColorBalance.h"
#include "KLColorBalanceWidget.h"
#include "KLColorModelTransformations.h"
#include "KLExposure.h"
#include "KLExposureWidget.h"
#include "KLGammaCorrection.h"
#include "KLGammaCorrectionWidget.h"
#include "KLHueSaturation.h"
#include "KLHueSaturationWidget.h"
#include "KLInvert.h"
#include "KLPosterize.h"
#include "KLPosterizeWidget.h"
#include "KLToneTransformations.h"
#include "VNAdjustmentJob.h"
#include "private/KLAdjustmentDataStream.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSpinBox>

#include <functional>
#include <limits>
#include <memory>

using namespace AdjustmentsTest;

namespace
{
using ToneValues = QMap<int, QVariant>;

// An adjustment whose new sessions hold the given values instead of its own.
template <class Adjustment>
class TonePreset : public Adjustment
{
public:
    // The map is copied, so a row's temporary may go away before the first session is made. Its
    // keys are the roles.
    explicit TonePreset(const ToneValues& values)
        : m_values(values)
    {
    }
    // The adjustment's own InitSessionData is not called, so a role missing from the map stays
    // absent from the session. An empty map gives a session without any role, which is what the
    // rows named "absent" rely on.
    void InitSessionData(const QString& session) override
    {
        // QMap walks its keys in ascending order, so role 1 is set before role 2 however the row
        // listed them. The base class depends on the template parameter, so its member has to be
        // reached through this->.
        for (auto it = m_values.constBegin(); it != m_values.constEnd(); ++it)
            this->SetSessionValue(session, it.value(), it.key());
    }

private:
    ToneValues m_values;
};

// kind: the adjustment; preset: new sessions hold values instead of their own.
std::unique_ptr<KLImageAdjustment> ToneMake(const QString& kind, bool preset = false,
                                            const ToneValues& values = ToneValues())
{
    // Both arms name the same unique_ptr type, which gives the conditional a single type to
    // return.
    if (kind == QLatin1String("hs"))
        return preset ? std::unique_ptr<KLImageAdjustment>(new TonePreset<KLHueSaturation>(values))
                      : std::unique_ptr<KLImageAdjustment>(new KLHueSaturation);
    if (kind == QLatin1String("cb"))
        return preset ? std::unique_ptr<KLImageAdjustment>(new TonePreset<KLColorBalance>(values))
                      : std::unique_ptr<KLImageAdjustment>(new KLColorBalance);
    if (kind == QLatin1String("gamma"))
        return preset ? std::unique_ptr<KLImageAdjustment>(new TonePreset<KLGammaCorrection>(values))
                      : std::unique_ptr<KLImageAdjustment>(new KLGammaCorrection);
    if (kind == QLatin1String("exposure"))
        return preset ? std::unique_ptr<KLImageAdjustment>(new TonePreset<KLExposure>(values))
                      : std::unique_ptr<KLImageAdjustment>(new KLExposure);
    if (kind == QLatin1String("posterize"))
        return preset ? std::unique_ptr<KLImageAdjustment>(new TonePreset<KLPosterize>(values))
                      : std::unique_ptr<KLImageAdjustment>(new KLPosterize);
    // Every kind not matched above ends here, so a misspelt kind in a row builds an invert
    // adjustment instead of failing. A new adjustment needs its own branch before this one.
    return preset ? std::unique_ptr<KLImageAdjustment>(new TonePreset<KLInvert>(values))
                  : std::unique_ptr<KLImageAdjustment>(new KLInvert);
}

// Builds a stored record: the tag's bytes as they are, then each field as a big-endian 32-bit
// integer, the default byte order of QDataStream.
QByteArray ToneRecord(const QByteArray& tag, const QVector<qint32>& fields)
{
    // The tag is copied in and not streamed, because QDataStream would put a length before a
    // QByteArray.
    QByteArray bytes = tag;
    // Append makes the stream start after the tag instead of writing over it.
    QDataStream stream(&bytes, QIODevice::Append);
    for (qint32 field : fields)
        stream << field;
    return bytes;
}

// The order of the four fields is part of the stored format. The colorize flag takes a whole
// 32-bit field, like the numbers before it.
QByteArray ToneHS(int hue, int saturation, int lightness, int colorize)
{
    return ToneRecord("VNHueSaturation 1.00000", {hue, saturation, lightness, colorize});
}

// Takes eleven fields. The second is the tone range: 1 shadows, 2 midtones, 3 highlights. The last
// nine are three triples, cyan-red, magenta-green and yellow-blue, each ordered shadows, midtones,
// highlights. With {1, 3, 10, 20, 30, 40, 50, 60, 70, 80, 90} the highlights are therefore 30, 60
// and 90.
QByteArray ToneCB(const QVector<qint32>& fields)
{
    return ToneRecord("VNColorBalance 1.00000", fields);
}

// Turns a transformation that changes a pixel in place into a function from one ARGB word to the
// next, so that rows with different transformation types share one column type.
template <class T>
std::function<quint32(quint32)> ToneByHand(const T& transformation)
{
    // The capture is a copy, so the function outlives the temporary given to ToneByHand. A
    // captured copy is const in this lambda, so the transformation's call operator has to be const
    // too.
    return [transformation](quint32 word) {
        KLRGBA32i pixel(word);
        transformation(pixel);
        return pixel.argb;
    };
}

// Has to be called before the code that logs. Each call accounts for one debug message, and QtTest
// fails the test if that message does not come. The pattern is tied to the end of the message
// only, so whatever stands before ". " may vary; the text is escaped so that its full stop matches
// literally.
void ToneExpectLog(const QString& text)
{
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("\\. ") + QRegularExpression::escape(text) +
                                                        QStringLiteral("$")));
}

const double ToneNaN = std::numeric_limits<double>::quiet_NaN();
const double ToneInf = std::numeric_limits<double>::infinity();
} // namespace

// QFETCH and addColumn need these types known to the meta-type system, and the macro has to stand
// at global scope. The alias also keeps the comma of QMap<int, QVariant> out of the macro's
// argument.
Q_DECLARE_METATYPE(ToneValues)
Q_DECLARE_METATYPE(std::function<quint32(quint32)>)

class tst_ToneAdjustments : public QObject
{
    Q_OBJECT
private slots:
    // QtTest pairs each slot with the one of the same name ending in _data: the _data slot runs
    // first and fills the rows, then the test slot runs once for each row.
    void identity_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::newRow("hs") << "hs" << "{00000000-0000-0000-0000-000000000013}" << "Hue Saturation";
        QTest::newRow("cb") << "cb" << "{20000000-0000-0000-0000-000000000000}" << "Color Balance";
        QTest::newRow("gamma") << "gamma" << "{90000000-0000-0000-0000-000000000000}" << "Gamma Correction";
        QTest::newRow("exposure") << "exposure" << "{40000000-0000-0000-0000-000000000000}" << "Exposure";
        QTest::newRow("posterize") << "posterize" << "{50000000-0000-0000-0000-000000000000}" << "Posterize";
        QTest::newRow("invert") << "invert" << "{00000000-0000-0000-0000-000000000014}" << "Invert";
    }

    void identity()
    {
        QFETCH(QString, kind);
        QFETCH(QString, id);
        QFETCH(QString, name);
        // Declared before the adjustment, so it is destroyed after it. The other tests keep the
        // same order.
        Fixture fixture;
        auto adjustment = ToneMake(kind);
        QCOMPARE(adjustment->GetUID(), id);
        QCOMPARE(adjustment->GetAdjustmentUID(), id);
        QCOMPARE(adjustment->GetName(), name);
        QCOMPARE(adjustment->GetAdjustmentName(), name);
        QCOMPARE(adjustment->GetFlags(), 7);
        QCOMPARE(adjustment->GetVersion(), 1);
        QVERIFY(adjustment->GetIcon().isNull());
        // The test makes no registering call of its own, so the manager has to know the adjustment
        // once it is constructed. The cast gives both sides of QCOMPARE the same pointer type.
        QCOMPARE(VNAdjustmentManager::GetInstance()->GetAdjustment(id), static_cast<VNAdjustment*>(adjustment.get()));
    }

    // The order column is the sequence of roles announced while a session is created; stored is
    // the block it then gives. The two are separate checks: gamma and posterize announce role 1
    // before role 0, yet their blocks list role 0 first.
    void newSession_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QList<int>>("order");
        QTest::addColumn<QByteArray>("stored");
        const QByteArray hs = ToneHS(0, 0, 0, 0);
        // The tag has 23 characters and the four fields take 16 bytes, 39 in all. Checking the
        // size here catches a wrong helper before its bytes serve as the expected value.
        QCOMPARE(hs.size(), 39);
        const QByteArray cb = ToneCB({1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        // 22 characters of tag and eleven fields of 4 bytes make 66.
        QCOMPARE(cb.size(), 66);
        QTest::newRow("hs") << "hs" << QList<int>{0, 1} << Block({{0, QVariant(1)}, {1, QVariant(hs)}});
        QTest::newRow("cb") << "cb" << QList<int>{0, 1} << Block({{0, QVariant(1)}, {1, QVariant(cb)}});
        QTest::newRow("gamma: role 1 first") << "gamma" << QList<int>{1, 0}
                                             << Block({{0, QVariant(1)}, {1, QVariant(1.0)}});
        QTest::newRow("exposure") << "exposure" << QList<int>{0, 1, 2}
                                  << Block({{0, QVariant(1)}, {1, QVariant(0.0)}, {2, QVariant(0.0)}});
        QTest::newRow("posterize: role 1 first, 4 levels") << "posterize" << QList<int>{1, 0}
                                                           << Block({{0, QVariant(1)}, {1, QVariant(4)}});
        QTest::newRow("invert: role 0 alone") << "invert" << QList<int>{0} << Block({{0, QVariant(1)}});
    }

    void newSession()
    {
        QFETCH(QString, kind);
        QFETCH(QList<int>, order);
        QFETCH(QByteArray, stored);
        Fixture fixture;
        auto adjustment = ToneMake(kind);
        QList<int> roles;
        // Connected before CreateSession, since the signals of interest are sent while the session
        // is being created. The session id is ignored because only one session exists when the
        // list is compared.
        connect(adjustment.get(), &KLImageAdjustment::SessionDataChanged, this,
                [&roles](QString, int role) { roles << role; });
        const QString session = adjustment->CreateSession();
        QCOMPARE(roles, order);
        QCOMPARE(adjustment->GetSessionData(session), stored);
        // Stored bytes read back give the same bytes.
        const QString other = adjustment->CreateSession();
        // The block goes into a second session, so the comparison does not read back the session
        // that produced it.
        QVERIFY(adjustment->SetSessionData(other, stored));
        QCOMPARE(adjustment->GetSessionData(other), stored);
        // A new session's job: posterize to 4 levels, hue and saturation through
        // the colour model, invert complemented, the others unchanged.
        Image image = Pattern(140, 130);
        const QVector<quint32> before = Pixels(image);
        QVERIFY(adjustment->Apply(session, &image, QRect(0, 0, 140, 130), QSize()));
        // Posterize and hue-saturation can alter pixels even with the values of a new session, so
        // they are compared with the transformation by hand. One pixel is enough here, index 3
        // being x 3 in the top row; the jobs test goes over whole images.
        if (kind == QLatin1String("posterize"))
            QCOMPARE(Pixels(image).at(3), ToneByHand(KLPosterizeTransformation(4))(before.at(3)));
        else if (kind == QLatin1String("hs"))
            QCOMPARE(Pixels(image).at(3), ToneByHand(KLHueSaturationTransformation(0, 0, 0, false))(before.at(3)));
        else if (kind != QLatin1String("invert"))
            QCOMPARE(Pixels(image), before);
    }

    // The shown column is what the widget displays, joined by spaces: one number for posterize and
    // gamma, exposure then offset, hue, saturation, lightness and colorize, or the tone range
    // followed by the three shifts. The logged column marks rows where creating the widget reports
    // an unreadable record.
    void widgetFromStoredValues_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<ToneValues>("preset");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("logged");
        // An absent role gives 2 levels, not the 4 that a new session stores for itself.
        QTest::newRow("posterize absent: 2") << "posterize" << ToneValues() << "2" << false;
        // Levels are held to 2..255, so 0 shows 2 and 300 shows 255. A string that is no number
        // converts to 0 and so ends at 2 as well.
        QTest::newRow("posterize 0") << "posterize" << ToneValues{{1, 0}} << "2" << false;
        QTest::newRow("posterize 300") << "posterize" << ToneValues{{1, 300}} << "255" << false;
        QTest::newRow("posterize a string") << "posterize" << ToneValues{{1, QStringLiteral("many")}} << "2" << false;
        QTest::newRow("gamma absent: 1") << "gamma" << ToneValues() << "1" << false;
        // Gamma is held to 0.01..5. NaN has to be caught on its own account, as it compares false
        // with both limits; it ends at the lower one, as does the 0 read from a string.
        QTest::newRow("gamma 7.5 shows 5") << "gamma" << ToneValues{{1, 7.5}} << "5" << false;
        QTest::newRow("gamma NaN shows 0.01") << "gamma" << ToneValues{{1, ToneNaN}} << "0.01" << false;
        QTest::newRow("gamma 1e300 shows 5") << "gamma" << ToneValues{{1, 1e300}} << "5" << false;
        QTest::newRow("gamma a string reads 0: 0.01") << "gamma" << ToneValues{{1, QStringLiteral("x")}} << "0.01"
                                                      << false;
        QTest::newRow("exposure absent: 0 0") << "exposure" << ToneValues() << "0 0" << false;
        // Infinity stops at the upper limit of 20, while NaN becomes 0 and not a limit as it does
        // for gamma.
        QTest::newRow("exposure Inf and NaN") << "exposure" << ToneValues{{1, ToneInf}, {2, ToneNaN}} << "20 0"
                                              << false;
        // The stored exposure is -1e300, held to -20 and shown as -19.9999; the offset -0.25 shows
        // -0.2499. Negative values shown from the session end one ten-thousandth nearer zero,
        // positive ones do not.
        QTest::newRow("exposure 1e300 and -0.25") << "exposure" << ToneValues{{1, -1e300}, {2, -0.25}}
                                                  << "-19.9999 -0.2499" << false;
        QTest::newRow("hs absent: defaults and the log") << "hs" << ToneValues() << "0 0 0 0" << true;
        // Saturation 300 and lightness -300 are held to 100 and -100, but the hue is not held to a
        // nearest limit in the same visible way: INT_MIN shows 0.
        QTest::newRow("hs hue INT_MIN") << "hs" << ToneValues{{1, ToneHS(INT_MIN, 300, -300, 1)}} << "0 100 -100 1"
                                        << false;
        QTest::newRow("cb absent: defaults and the log") << "cb" << ToneValues() << "2 0 0 0" << true;
        // 7 is none of the three tone ranges, so the range reads 0 and the spin boxes have no
        // shift to show. The same shifts with range 3, in the next row, show the third of each
        // triple.
        QTest::newRow("cb tone range 7: none, shifts kept")
            << "cb" << ToneValues{{1, ToneCB({1, 7, 10, 20, 30, 40, 50, 60, 70, 80, 90})}} << "0 0 0 0" << false;
        QTest::newRow("cb highlights") << "cb" << ToneValues{{1, ToneCB({1, 3, 10, 20, 30, 40, 50, 60, 70, 80, 90})}}
                                       << "3 30 60 90" << false;
    }

    void widgetFromStoredValues()
    {
        QFETCH(QString, kind);
        QFETCH(ToneValues, preset);
        QFETCH(QString, shown);
        QFETCH(bool, logged);
        Fixture fixture;
        auto adjustment = ToneMake(kind, true, preset);
        const QString session = adjustment->CreateSession();
        // Taken before the widget exists, so that the comparison at the end reveals anything the
        // widget writes while it is being filled.
        const QByteArray stored = adjustment->GetSessionData(session);
        // The record is read while the widget is created, so the message has to be announced
        // before that call.
        if (logged)
            ToneExpectLog(kind == QLatin1String("hs") ? QStringLiteral("Read hue and saturation data error.")
                                                      : QStringLiteral("Read color balance data error."));
        QWidget* widget = adjustment->CreateSessionWidget(session);
        QVERIFY(widget);
        QCOMPARE(adjustment->GetSessionWidget(session), widget);
        QStringList values;
        // The widget's type picks the branch. A type that matches none leaves the list empty, and
        // the comparison with shown then fails.
        if (auto* posterize = qobject_cast<KLPosterizeWidget*>(widget))
            values << QString::number(posterize->GetPosterize());
        else if (auto* gamma = qobject_cast<KLGammaCorrectionWidget*>(widget))
            values << QString::number(gamma->GetGamma());
        else if (auto* exposure = qobject_cast<KLExposureWidget*>(widget))
            values << QString::number(exposure->GetExposure()) << QString::number(exposure->GetOffset());
        else if (auto* hs = qobject_cast<KLHueSaturationWidget*>(widget))
        {
            // Read from the spin boxes, not from GetValue, to test what the user sees. The strings
            // are object names and have to follow the widget's own: findChild gives null for an
            // unknown name, and the result is used at once.
            for (const char* name : {"m_pHueSpin", "m_pSaturationSpin", "m_pLightnessSpin"})
                values << QString::number(hs->findChild<QSpinBox*>(QLatin1String(name))->value());
            values << QString::number(int(hs->GetValue().colorize));
        }
        else if (auto* cb = qobject_cast<KLColorBalanceWidget*>(widget))
        {
            values << QString::number(cb->GetValue().toneRange);
            // There is one spin box for each pair of colours, and it shows the shift of the
            // current tone range only.
            for (const char* name : {"m_pCRSpin", "m_pMGSpin", "m_pYBSpin"})
                values << QString::number(cb->findChild<QSpinBox*>(QLatin1String(name))->value());
        }
        // QString::number gives six significant digits, just enough to tell -19.9999 from -20. It
        // also drops trailing zeros, which is why 1.0 is expected as "1".
        QCOMPARE(values.join(QLatin1Char(' ')), shown);
        // Showing stored values wrote nothing back.
        QCOMPARE(adjustment->GetSessionData(session), stored);
    }

    void outsideChangeReachesWidgetSilently_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("role");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("gamma 2.0") << "gamma" << 1 << QVariant(2.0) << "2";
        QTest::newRow("exposure 1.5") << "exposure" << 1 << QVariant(1.5) << "1.5 0";
        // A negative value shown ends one ten-thousandth nearer zero.
        QTest::newRow("offset -0.1") << "exposure" << 2 << QVariant(-0.1) << "0 -0.0999";
        // The value is still stored and announced once, as for the other rows; only the widget has
        // nothing to update.
        QTest::newRow("exposure role 0 changes nothing") << "exposure" << 0 << QVariant(5) << "0 0";
        QTest::newRow("posterize 16") << "posterize" << 1 << QVariant(16) << "16";
        QTest::newRow("hs record") << "hs" << 1 << QVariant(ToneHS(45, -20, 10, 1)) << "45 -20 10 1";
        // Tone range 1 is the shadows, so the first of each triple is expected: 5 from {5, 6, 7},
        // 8 from {8, 9, 10} and 11 from {11, 12, 13}.
        QTest::newRow("cb record") << "cb" << 1 << QVariant(ToneCB({0, 1, 5, 6, 7, 8, 9, 10, 11, 12, 13})) << "1 5 8 11";
    }

    void outsideChangeReachesWidgetSilently()
    {
        QFETCH(QString, kind);
        QFETCH(int, role);
        QFETCH(QVariant, value);
        QFETCH(QString, shown);
        Fixture fixture;
        auto adjustment = ToneMake(kind);
        const QString session = adjustment->CreateSession();
        QWidget* widget = adjustment->CreateSessionWidget(session);
        // Both spies start after the widget is created, so the signals of its setup are not
        // counted. The string form of the signal is needed because the pointer is a plain QWidget,
        // which does not declare it.
        QSignalSpy about(widget, SIGNAL(AboutUserParamsChanged()));
        QSignalSpy stored(adjustment.get(), &KLImageAdjustment::SessionDataChanged);
        // The block holds a single role, so exactly one change is announced. The other roles keep
        // the values of the new session: an offset of -0.1 leaves the exposure at 0.
        QVERIFY(adjustment->SetSessionData(session, Block({{role, value}})));
        QCOMPARE(stored.count(), 1);
        QCOMPARE(about.count(), 0);
        QStringList values;
        if (auto* posterize = qobject_cast<KLPosterizeWidget*>(widget))
            values << QString::number(posterize->GetPosterize());
        else if (auto* gamma = qobject_cast<KLGammaCorrectionWidget*>(widget))
            values << QString::number(gamma->GetGamma());
        else if (auto* exposure = qobject_cast<KLExposureWidget*>(widget))
            values << QString::number(exposure->GetExposure()) << QString::number(exposure->GetOffset());
        else if (auto* hs = qobject_cast<KLHueSaturationWidget*>(widget))
        {
            const KLHueSaturationWidget::Params params = hs->GetValue();
            values << QString::number(params.hue) << QString::number(params.saturation)
                   << QString::number(params.lightness) << QString::number(int(params.colorize));
        }
        else if (auto* cb = qobject_cast<KLColorBalanceWidget*>(widget))
        {
            const KLColorBalanceWidget::Params params = cb->GetValue();
            // Index 0 is the shadows entry, which matches the tone range 1 of the only colour
            // balance row.
            values << QString::number(params.toneRange) << QString::number(params.cyanRed[0])
                   << QString::number(params.magentaGreen[0]) << QString::number(params.yellowBlue[0]);
        }
        QCOMPARE(values.join(QLatin1Char(' ')), shown);
        // Nothing came back into the session from the widget.
        QCOMPARE(stored.count(), 1);
    }

    // The control column is the object name of the child to operate. The value is a double for
    // every row and is cut to int for integer controls; a radio button is just clicked and ignores
    // it.
    void userChangeStoredOnce_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("control");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("role");
        QTest::addColumn<QVariant>("expected");
        // The slider counts in hundredths: position 250 is stored as gamma 2.5.
        QTest::newRow("gamma slider") << "gamma" << "m_pGammaSlider" << 250.0 << 1 << QVariant(2.5);
        QTest::newRow("exposure spin") << "exposure" << "m_pExposureSpin" << 1.5 << 1 << QVariant(1.5);
        // This value tells a kept entry from one written back. The same -0.25 arriving from the
        // session would be shown as -0.2499, as a row of widgetFromStoredValues expects.
        QTest::newRow("offset typed -0.25 kept, not written back") << "exposure" << "m_pOffsetSpin" << -0.25 << 2
                                                                   << QVariant(-0.25);
        QTest::newRow("posterize spin") << "posterize" << "m_pPosterizeSpin" << 9.0 << 1 << QVariant(9);
        QTest::newRow("hs lightness") << "hs" << "m_pLightnessSpin" << -30.0 << 1 << QVariant(ToneHS(0, 0, -30, 0));
        // A new session has tone range 2, so the spin box changes the midtones entry of the
        // cyan-red triple, the fourth field of the record.
        QTest::newRow("cb cyan-red in the midtones")
            << "cb" << "m_pCRSpin" << 100.0 << 1 << QVariant(ToneCB({1, 2, 0, 100, 0, 0, 0, 0, 0, 0, 0}));
        // Choosing the shadows changes only the second field, from 2 to 1, with all shifts still
        // 0.
        QTest::newRow("cb tone range alone is stored too")
            << "cb" << "m_pShadows" << 1.0 << 1 << QVariant(ToneCB({1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    }

    void userChangeStoredOnce()
    {
        QFETCH(QString, kind);
        QFETCH(QString, control);
        QFETCH(double, value);
        QFETCH(int, role);
        QFETCH(QVariant, expected);
        Fixture fixture;
        auto adjustment = ToneMake(kind);
        const QString session = adjustment->CreateSession();
        QWidget* widget = adjustment->CreateSessionWidget(session);
        QList<int> roles;
        // Connected after the widget is created, so only changes caused by the control below are
        // collected.
        connect(adjustment.get(), &KLImageAdjustment::SessionDataChanged, this,
                [&roles, session](QString id, int changed) {
                    if (id == session)
                        roles << changed;
                });
        // Looked up as a plain QObject because the type of the control differs from row to row;
        // the casts below decide how to operate it.
        QObject* target = widget->findChild<QObject*>(control);
        QVERIFY(target);
        // setValue emits valueChanged just as an edit by hand does. For a radio button click() is
        // used, since setChecked would not emit clicked.
        if (auto* spin = qobject_cast<QSpinBox*>(target))
            spin->setValue(int(value));
        else if (auto* doubleSpin = qobject_cast<QDoubleSpinBox*>(target))
            doubleSpin->setValue(value);
        else if (auto* slider = qobject_cast<QSlider*>(target))
            slider->setValue(int(value));
        else if (auto* radio = qobject_cast<QRadioButton*>(target))
            radio->click();
        // Checks the number of changes as well as the role: a second store would make the list
        // longer.
        QCOMPARE(roles, QList<int>{role});
        KLAdjustmentDataStream::SessionEntries entries;
        QVERIFY(KLAdjustmentDataStream::ReadSessionData(adjustment->GetSessionData(session), entries));
        // Stays invalid if the role is not in the block, and then differs from the expected value.
        QVariant stored;
        for (const auto& entry : entries)
        {
            if (entry.first == role)
                stored = entry.second;
        }
        QCOMPARE(stored, expected);
        // QCOMPARE on doubles allows only a tiny relative difference, so an offset written back as
        // -0.2499 would not pass for -0.25.
        if (auto* exposure = qobject_cast<KLExposureWidget*>(widget))
            QCOMPARE(role == 2 ? exposure->GetOffset() : exposure->GetExposure(), value);
    }

    // The byHand column is the expected result for each pixel inside the rectangle. Where the job
    // has to limit a value first, the limited one is given by hand: gamma 7.5 is compared with a
    // transformation built for 5.0.
    void jobs_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<ToneValues>("preset");
        QTest::addColumn<std::function<quint32(quint32)>>("byHand");
        // Ordered shadows, midtones, highlights, like a triple in the record.
        const int midRed[3] = {0, 100, 0};
        const int none[3] = {0, 0, 0};
        QTest::newRow("cb midtones cyan-red 100")
            << "cb" << ToneValues{{1, ToneCB({1, 2, 0, 100, 0, 0, 0, 0, 0, 0, 0})}}
            << ToneByHand(KLColorBalanceTransformation(midRed, none, none));
        // The tag ends in 1.00001 and no fields follow, so the record cannot be read and pixels
        // stay as they are. The word "damaged" in the row name matters: the jobs test looks for it
        // to decide whether to expect the log.
        QTest::newRow("cb damaged record: unchanged") << "cb" << ToneValues{{1, QByteArray("VNColorBalance 1.00001")}}
                                                      << std::function<quint32(quint32)>([](quint32 w) { return w; });
        QTest::newRow("hs hue 120, saturation 50") << "hs" << ToneValues{{1, ToneHS(120, 50, -10, 0)}}
                                                   << ToneByHand(KLHueSaturationTransformation(120, 50, -10, false));
        // The hue goes to the transformation as INT_MIN on both sides, so the transformation
        // itself has to cope with it. The widget shows 0 for the same record.
        QTest::newRow("hs colorize hue INT_MIN") << "hs" << ToneValues{{1, ToneHS(INT_MIN, 20, 0, 1)}}
                                                 << ToneByHand(KLHueSaturationTransformation(INT_MIN, 20, 0, true));
        QTest::newRow("exposure -20, offset 0.5") << "exposure" << ToneValues{{1, -20.0}, {2, 0.5}}
                                                  << ToneByHand(KLExposureTransformation(-20.0, 0.5));
        // NaN and 1e300 are given to the transformation unlimited here too, unlike the gamma and
        // posterize rows, where the expected side gets the limited value.
        QTest::newRow("exposure NaN, 1e300") << "exposure" << ToneValues{{1, ToneNaN}, {2, 1e300}}
                                             << ToneByHand(KLExposureTransformation(ToneNaN, 1e300));
        QTest::newRow("exposure absent") << "exposure" << ToneValues()
                                         << std::function<quint32(quint32)>([](quint32 w) { return w; });
        QTest::newRow("gamma 7.5 as 5.0") << "gamma" << ToneValues{{1, 7.5}}
                                          << ToneByHand(KLGammaCorrectionTransformation(5.0));
        QTest::newRow("gamma NaN") << "gamma" << ToneValues{{1, ToneNaN}}
                                   << ToneByHand(KLGammaCorrectionTransformation(0.01));
        QTest::newRow("gamma a string as 0.01") << "gamma" << ToneValues{{1, QStringLiteral("x")}}
                                                << ToneByHand(KLGammaCorrectionTransformation(0.01));
        QTest::newRow("gamma absent: unchanged") << "gamma" << ToneValues()
                                                 << std::function<quint32(quint32)>([](quint32 w) { return w; });
        QTest::newRow("posterize 4") << "posterize" << ToneValues{{1, 4}} << ToneByHand(KLPosterizeTransformation(4));
        // Absent values differ by adjustment: exposure and gamma leave the image unchanged, while
        // posterize still works with 2 levels.
        QTest::newRow("posterize absent: 2") << "posterize" << ToneValues() << ToneByHand(KLPosterizeTransformation(2));
        QTest::newRow("posterize 0 as 2") << "posterize" << ToneValues{{1, 0}}
                                          << ToneByHand(KLPosterizeTransformation(2));
        QTest::newRow("posterize 300 as 255") << "posterize" << ToneValues{{1, 300}}
                                              << ToneByHand(KLPosterizeTransformation(255));
        QTest::newRow("invert keeps alpha") << "invert" << ToneValues() << ToneByHand(KLInvertTransformation());
    }

    void jobs()
    {
        QFETCH(QString, kind);
        QFETCH(ToneValues, preset);
        QFETCH(std::function<quint32(quint32)>, byHand);
        Fixture fixture;
        auto adjustment = ToneMake(kind, true, preset);
        const QString session = adjustment->CreateSession();
        const bool damaged = QByteArray(QTest::currentDataTag()).contains("damaged");
        // One announcement covers one message, and the record is read anew by each Apply, so the
        // expectation is set again before the QImage run.
        if (damaged)
            ToneExpectLog(QStringLiteral("Read color balance data error."));
        // Tiles: a rectangle that leaves pixels on every side untouched.
        Image image = Pattern(300, 200);
        const QVector<quint32> before = Pixels(image);
        // Covers x 10..259 and y 5..184 of the 300 x 200 image, leaving margins of 10 and 40
        // pixels at the sides and 5 and 15 above and below.
        const QRect rect(10, 5, 250, 180);
        QVERIFY(adjustment->Apply(session, &image, rect, QSize()));
        const QVector<quint32> after = Pixels(image);
        for (int y = 0; y < 200; ++y)
        {
            for (int x = 0; x < 300; ++x)
            {
                const quint32 old = before.at(y * 300 + x);
                // Outside the rectangle the old word is expected, so a job that writes whole tiles
                // past its edges fails.
                const quint32 expected = rect.contains(x, y) ? byHand(old) : old;
                // Reported with QFAIL so that the message names the position, which QCOMPARE on
                // two words would not.
                if (after.at(y * 300 + x) != expected)
                    QFAIL(qPrintable(QStringLiteral("tile pixel (%1, %2)").arg(x).arg(y)));
            }
        }
        // QImage: every pixel of the image.
        QImage picture(64, 48, QImage::Format_ARGB32);
        for (int y = 0; y < 48; ++y)
        {
            for (int x = 0; x < 64; ++x)
                picture.setPixel(x, y, before.at(y * 300 + x));
        }
        // QImage shares its data until one copy is written to, so this copy keeps the pixels from
        // before the job.
        const QImage original = picture;
        if (damaged)
            ToneExpectLog(QStringLiteral("Read color balance data error."));
        QVERIFY(adjustment->Apply(session, &picture, picture.rect(), QSize()));
        for (int y = 0; y < 48; ++y)
        {
            for (int x = 0; x < 64; ++x)
                QCOMPARE(quint32(picture.pixel(x, y)), byHand(quint32(original.pixel(x, y))));
        }
    }

    // The cases the adjustments' descriptions give by value.
    void jobValues_data()
    {
        // The expected words are written out as numbers. In jobs both sides use the same
        // transformation class, so a change in its arithmetic would alter both alike; here it
        // shows up.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<ToneValues>("preset");
        QTest::addColumn<quint32>("before");
        QTest::addColumn<quint32>("after");
        // Only red moves, from 0x80 to 0xC9, which is 201; green, blue and alpha keep their
        // values.
        QTest::newRow("cb midtones 100: red 128 to 201")
            << "cb" << ToneValues{{1, ToneCB({1, 2, 0, 100, 0, 0, 0, 0, 0, 0, 0})}} << 0xFF808080u << 0xFFC98080u;
        // Red 0, green 255 and blue 64 all end at 127. At exposure -20 nothing of the pixel is
        // left to see, and the offset gives 0.5 * 255 = 127.5, of which 127 remains.
        QTest::newRow("exposure -20, offset 0.5: 127") << "exposure" << ToneValues{{1, -20.0}, {2, 0.5}}
                                                       << 0xFF00FF40u << 0xFF7F7F7Fu;
        // Four levels are 0, 85, 170 and 255. Both 0x7F and 0x40 fall to 85, which is 0x55, 0xFF
        // stays, and the alpha of 0x80 is kept.
        QTest::newRow("posterize 4") << "posterize" << ToneValues{{1, 4}} << 0x80FF7F40u << 0x80FF5555u;
        QTest::newRow("posterize absent: 0 below 128") << "posterize" << ToneValues() << 0xFF7F7F7Fu << 0xFF000000u;
        QTest::newRow("posterize absent: 255 from 128") << "posterize" << ToneValues() << 0xFF808080u << 0xFFFFFFFFu;
        // The row name lists blue, green, red, alpha. Each colour becomes 255 minus itself: 10
        // gives 245 (0xF5), 200 gives 55 (0x37), 255 gives 0.
        QTest::newRow("invert (10, 200, 255, 128)") << "invert" << ToneValues() << 0x80FFC80Au << 0x800037F5u;
        // Colours are inverted even where alpha is 0, so the hidden colour of a transparent pixel
        // changes too.
        QTest::newRow("invert transparent") << "invert" << ToneValues() << 0x00102030u << 0x00EFDFCFu;
    }

    void jobValues()
    {
        QFETCH(QString, kind);
        QFETCH(ToneValues, preset);
        QFETCH(quint32, before);
        QFETCH(quint32, after);
        Fixture fixture;
        auto adjustment = ToneMake(kind, true, preset);
        const QString session = adjustment->CreateSession();
        Image image = Filled(130, 3, before);
        QVERIFY(adjustment->Apply(session, &image, QRect(0, 0, 130, 3), QSize()));
        // The last pixel of the last row, the farthest from where the rectangle starts.
        QCOMPARE(PixelAt(image, 129, 2), after);
        QImage picture(2, 2, QImage::Format_ARGB32);
        // With an integer argument, fill takes the word as the raw pixel value, so alpha and
        // colours go in exactly as the row gives them.
        picture.fill(before);
        QVERIFY(adjustment->Apply(session, &picture, picture.rect(), QSize()));
        QCOMPARE(quint32(picture.pixel(1, 1)), after);
    }

    // The jobs made by CreateJob run, cancel and are released by the base.
    void jobsThroughTheInterface()
    {
        Fixture fixture;
        KLGammaCorrection adjustment;
        const QString session = adjustment.CreateSession();
        QVERIFY(adjustment.SetSessionData(session, Block({{1, QVariant(2.0)}})));
        Image image = Pattern(200, 200);
        const QVector<quint32> before = Pixels(image);
        // Apply is split into its steps here: create, run, release. The job is handed back to the
        // adjustment that made it and not deleted by the test, so the pointer must not be used
        // after ReleaseJob.
        VNAdjustmentJob* job = adjustment.CreateJob(session, &image, QRect(0, 0, 200, 200), QSize());
        QVERIFY(job);
        QVERIFY(job->Run());
        QVERIFY(adjustment.ReleaseJob(job));
        // Index 401 in an image 200 pixels wide is x 1, y 2.
        QCOMPARE(Pixels(image).at(401), ToneByHand(KLGammaCorrectionTransformation(2.0))(before.at(401)));
    }
};

// The Q_OBJECT class is declared in a source file and not in a header, so its moc output has to be
// included after it.
VARNEX_TEST_MAIN(tst_ToneAdjustments)
#include "tst_toneadjustments.moc"
