// The levels and curves adjustments: identity and new sessions, stored
// records shown silently in the session's widget, widget edits stored in
// role 1, the attached pictures counted by the session's widget (attach,
// replace, detach, release, a change of the picture, a widget made later),
// the previews equal to the jobs of role 1 over tiles and QImages, and damaged
// records giving safe jobs.
#include "HistogramWidget.h"
#include "KLCurvesTransformation.h"
#include "KLLevelsTransformations.h"
#include "KeloCustomSlider.h"
#include "LevelsCurvesTestSupport.h"
#include "VNAdjustmentJob.h"
#include "private/KLAdjustmentDataStream.h"

#include <QtConcurrent/QtConcurrent>
#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtCore/QThreadPool>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>
#include <QtWidgets/QComboBox>

#include <limits>

using namespace AdjustmentsTest;
using namespace LevelsCurvesTest;

namespace
{
HistogramWidget* LCHistogram(VNAdjustmentWidget* widget)
{
    // Finds the histogram by its object name, so renaming the child breaks the tests here. The
    // result is null both for a null widget and for one without such a child.
    return widget ? widget->findChild<HistogramWidget*>(QStringLiteral("m_pHistogramm")) : nullptr;
}

// The records of the preview and job table, by name.
QByteArray LCRecord(const QString& name)
{
    if (name == QLatin1String("levels defaults"))
        return Bytes(KLLevelsWidget::Params());
    if (name == QLatin1String("levels red input 10..240 gamma 1.5"))
    {
        // Index 1 is the red channel and index 0 the composite of the record below. Only red is
        // changed here, so a mix-up of channels shows in the pixels.
        KLLevelsWidget::Params params;
        params.input[1][0] = 10;
        params.input[1][1] = 240;
        params.gamma[1] = 1.5;
        return Bytes(params);
    }
    if (name == QLatin1String("levels composite output 255..0"))
    {
        // Swapping the ends of the output range makes the composite run backwards, so the
        // transformation inverts instead of merely scaling.
        KLLevelsWidget::Params params;
        params.output[0][0] = 255;
        params.output[0][1] = 0;
        return Bytes(params);
    }
    // Names that matched no levels record above end up here as curves. A name matching none of the
    // branches gives the default curves, so a misspelt row would pass as a harmless record instead
    // of failing.
    KLCurvesWidget::Params params;
    if (name == QLatin1String("curves of 3 points"))
        params.curves[2] = {QPoint(0, 20), QPoint(100, 180), QPoint(255, 240)};
    else if (name == QLatin1String("curves of 6 points"))
        params.curves[0] = {QPoint(0, 0), QPoint(40, 70), QPoint(90, 60), QPoint(140, 200), QPoint(200, 210),
                            QPoint(250, 255)};
    else if (name == QLatin1String("curves of 2 points"))
        params.curves[1] = {QPoint(30, 200), QPoint(220, 10)};
    return Bytes(params);
}

// Works out one pixel without widget or job: it picks the kind from the tag at the start of the
// record, reads the parameters back and runs the transformation on the single word. Records
// without the levels tag are read as curves, so it expects one of the two kinds.
quint32 LCByHand(const QByteArray& record, quint32 word)
{
    KLRGBA32i pixel(word);
    if (record.startsWith("VNLevels"))
    {
        const auto params = KLAdjustmentDataStream::ReadRecord<KLLevelsWidget::Params>(record);
        KLLevelsTransformation(params.input, params.output, params.gamma)(pixel);
    }
    else
    {
        const auto params = KLAdjustmentDataStream::ReadRecord<KLCurvesWidget::Params>(record);
        KLCurvesTransformation(params.curves)(pixel);
    }
    return pixel.argb;
}
} // namespace

// In each test the Fixture is declared before the adjustment, so it is set up first and destroyed
// last. The tests run by kind work on the common base of the two adjustments, and the _data tables
// name the kind.
class tst_LevelsCurvesAdjustments : public QObject
{
    Q_OBJECT
private slots:
    void identity_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QByteArray>("record");
        QTest::newRow("levels") << "levels" << "Levels" << "{70000000-0000-0000-0000-000000000000}"
                                << Bytes(KLLevelsWidget::Params());
        QTest::newRow("curves") << "curves" << "Curves" << "{60000000-0000-0000-0000-000000000000}"
                                << Bytes(KLCurvesWidget::Params());
    }

    // A new session holds role 0 = 1 and the default record, whose jobs
    // change no pixel.
    void identity()
    {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QFETCH(QString, uid);
        QFETCH(QByteArray, record);
        Fixture fixture;
        auto adjustment = Make(kind);
        QCOMPARE(adjustment->GetName(), name);
        QCOMPARE(adjustment->GetAdjustmentName(), name);
        QCOMPARE(adjustment->GetUID(), uid);
        QCOMPARE(adjustment->GetAdjustmentUID(), uid);
        QCOMPARE(adjustment->GetFlags(), 7);
        QVERIFY(adjustment->GetIcon().isNull());
        // The manager must know the new adjustment under its UID and hand back this very object,
        // not another of the same kind.
        QCOMPARE(VNAdjustmentManager::GetInstance()->GetAdjustment(uid), static_cast<VNAdjustment*>(adjustment.get()));
        // The 100 bytes of the default curves are 16 for the tag, 4 for the channel and 4 times 20
        // for the curves: a count of 4 bytes and two points of 8 bytes each. A change in size
        // means that records stored earlier no longer fit.
        QCOMPARE(record.size(), kind == QLatin1String("levels") ? 132 : 100);
        const QString session = adjustment->CreateSession();
        QCOMPARE(adjustment->GetSessionData(session), RecordBlock(record));
        Image image = Pattern(140, 130);
        const QVector<quint32> before = Pixels(image);
        QVERIFY(adjustment->Apply(session, &image, QRect(0, 0, 140, 130), QSize(-1, -1)));
        QCOMPARE(Pixels(image), before);
        QImage picture = ToQImage(Pattern(140, 130));
        QVERIFY(adjustment->Apply(session, &picture, picture.rect(), QSize(-1, -1)));
        QCOMPARE(LevelsCurvesTest::Pixels(picture), before);
        QVERIFY(adjustment->ReleaseSession(session));
    }

    void setSessionDataShownSilently_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("record");
        // Both records differ from the defaults, so a widget that ignored the session's data would
        // be noticed.
        QTest::newRow("levels") << "levels" << LCRecord("levels red input 10..240 gamma 1.5");
        QTest::newRow("curves") << "curves" << LCRecord("curves of 6 points");
    }

    void setSessionDataShownSilently()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, record);
        Fixture fixture;
        auto adjustment = Make(kind);
        const QString session = adjustment->CreateSession();
        VNAdjustmentWidget* widget = adjustment->CreateSessionWidget(session);
        QVERIFY(widget);
        QCOMPARE(adjustment->GetSessionWidget(session), widget);
        // Connected after the widget was made, so it sees just what SetSessionData causes. A
        // signal here would mean that showing a stored record passes for an edit by the user.
        QSignalSpy about(widget, &VNAdjustmentWidget::AboutUserParamsChanged);
        QVERIFY(adjustment->SetSessionData(session, RecordBlock(record)));
        QVERIFY(about.isEmpty());
        // For levels only the first 64 bytes are compared, because that widget works out middle
        // values of its own; a curves record has to come back whole.
        if (auto* levels = qobject_cast<KLLevelsWidget*>(widget))
            QCOMPARE(Bytes(levels->GetValue()).mid(0, 64), record.mid(0, 64));
        else
            QCOMPARE(Bytes(qobject_cast<KLCurvesWidget*>(widget)->GetValue()), record);
        // The stored record must still be the one that was set, byte for byte: showing it must not
        // write the widget's own version back over role 1.
        QCOMPARE(adjustment->GetSessionData(session), RecordBlock(record));
        // A new widget of the session starts from the stored record.
        VNAdjustmentWidget* second = adjustment->CreateSessionWidget(session);
        QVERIFY(second != widget);
        if (auto* curves = qobject_cast<KLCurvesWidget*>(second))
            QCOMPARE(Bytes(curves->GetValue()), record);
        QVERIFY(adjustment->ReleaseSession(session));
    }

    // A channel change rewrites role 1 (the channel is stored) without a
    // preview; an insertion of a curve point rewrites nothing until the point
    // moves.
    void widgetEditsReachRole1()
    {
        Fixture fixture;
        KLLevels levels;
        const QString levelsSession = levels.CreateSession();
        auto* levelsWidget = qobject_cast<KLLevelsWidget*>(levels.CreateSessionWidget(levelsSession));
        QSignalSpy data(levelsWidget, &KLAdjustmentWidget::DataChanged);
        levelsWidget->findChild<QComboBox*>(QStringLiteral("m_pChannel"))->setCurrentIndex(2);
        QVERIFY(data.isEmpty());
        // The widget holds the record as read back, with its derived middles.
        KLLevelsWidget::Params expected =
            KLAdjustmentDataStream::ReadRecord<KLLevelsWidget::Params>(Bytes(KLLevelsWidget::Params()));
        // The stored record is built from the defaults read back and not from fresh defaults, and
        // then differs from them in the channel alone.
        expected.channel = 2;
        QCOMPARE(levels.GetSessionData(levelsSession), RecordBlock(Bytes(expected)));

        KLCurves curves;
        const QString curvesSession = curves.CreateSession();
        auto* curvesWidget = qobject_cast<KLCurvesWidget*>(curves.CreateSessionWidget(curvesSession));
        // Listens at the adjustment, while the levels part listened at the widget. One slider move
        // must be announced exactly once; a second signal would hint at the record going round
        // between widget and session.
        QSignalSpy changed(&curves, &KLImageAdjustment::SessionDataChanged);
        // Moves the second handle, the one of the last point, from 255 to 200. Its output stays
        // 255, so the curve becomes (0, 0) to (200, 255).
        curvesWidget->findChild<KeloCustomSlider*>(QStringLiteral("m_pInputSlider"))->ChangeValue(1, 200);
        KLCurvesWidget::Params moved;
        moved.curves[0] = {QPoint(0, 0), QPoint(200, 255)};
        QCOMPARE(curves.GetSessionData(curvesSession), RecordBlock(Bytes(moved)));
        QCOMPARE(changed.count(), 1);
        // Stored from the widget, not pushed back into it.
        QCOMPARE(Bytes(curvesWidget->GetValue()), Bytes(moved));
    }

    void damagedRecordsGiveSafeJobs_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("record");
        // True means that the record cannot be read and the job must leave the pixels as they
        // were. False only drops that check; the rows marked so are well formed and may change the
        // colours.
        QTest::addColumn<bool>("unchanged");
        // 77 of the 132 bytes: the tag is complete but the record ends in the middle of the
        // parameters.
        QTest::newRow("levels cut") << "levels" << Bytes(KLLevelsWidget::Params()).left(77) << true;
        QTest::newRow("levels other version")
            << "levels" << QByteArray(Bytes(KLLevelsWidget::Params())).replace(0, 16, "VNLevels 1.00001") << true;
        QTest::newRow("levels empty") << "levels" << QByteArray() << true;
        // Each value is readable but of no use as it stands: a negative channel, the lowest int,
        // an input range whose start 200 lies above its end 100, a gamma that is not a number, one
        // of 1e300, and the highest int as output.
        KLLevelsWidget::Params odd;
        odd.channel = -1;
        odd.input[1][0] = INT_MIN;
        odd.input[2][0] = 200;
        odd.input[2][1] = 100;
        odd.gamma[0] = std::numeric_limits<double>::quiet_NaN();
        odd.gamma[3] = 1e300;
        odd.output[0][1] = INT_MAX;
        QTest::newRow("levels far off") << "levels" << Bytes(odd) << false;
        QTest::newRow("curves cut") << "curves" << Bytes(KLCurvesWidget::Params()).left(50) << true;
        QTest::newRow("curves the levels tag")
            << "curves" << QByteArray(Bytes(KLCurvesWidget::Params())).replace(0, 16, "VNLevels 1.00000") << true;
        // A valid tag and channel, followed by a curve that claims 4294967295 points and brings
        // none. The reader must not trust the count and must end at the defaults.
        QByteArray huge("VNCurves 1.00000");
        {
            QDataStream stream(&huge, QIODevice::Append);
            stream << qint32(0) << quint32(0xFFFFFFFFu);
        }
        QTest::newRow("curves count 0xFFFFFFFF") << "curves" << huge << true;
        // The record holds a curve without points, one with a single point, and one whose points
        // run backwards and end far outside 0 to 255. The channel 7 lies beyond the four that
        // exist.
        KLCurvesWidget::Params unusual;
        unusual.curves[0] = {};
        unusual.curves[1] = {QPoint(9, 9)};
        unusual.curves[2] = {QPoint(200, 0), QPoint(10, 255), QPoint(100000, -7)};
        unusual.channel = 7;
        QTest::newRow("curves short, unsorted, far off") << "curves" << Bytes(unusual) << false;
    }

    // Damaged records log and fall back to the defaults; records with odd
    // values run as they are, without a fault.
    void damagedRecordsGiveSafeJobs()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, record);
        QFETCH(bool, unchanged);
        Fixture fixture;
        auto adjustment = Make(kind);
        const QString session = adjustment->CreateSession();
        // Storing succeeds for damaged records too; their content matters only when a job or a
        // widget reads them.
        QVERIFY(adjustment->SetSessionData(session, RecordBlock(record)));
        Image image = Pattern(140, 130);
        const QVector<quint32> before = Pixels(image);
        QVERIFY(adjustment->Apply(session, &image, QRect(0, 0, 140, 130), QSize(-1, -1)));
        if (unchanged)
            QCOMPARE(Pixels(image), before);
        // Samples every 97th of the 18200 pixels, 188 in all. Whatever the record did to the
        // colours, alpha has to be the same.
        for (int i = 0; i < before.size(); i += 97)
            QCOMPARE(Pixels(image).at(i) >> 24, before.at(i) >> 24);
        QImage picture = ToQImage(Pattern(140, 130));
        QVERIFY(adjustment->Apply(session, &picture, picture.rect(), QSize(-1, -1)));
        // Both kinds of job must agree even on odd records, so neither may treat values out of
        // range in a way of its own.
        QCOMPARE(LevelsCurvesTest::Pixels(picture), Pixels(image));
        // The widget shows a record it can edit.
        VNAdjustmentWidget* widget = adjustment->CreateSessionWidget(session);
        QVERIFY(widget);
        adjustment->ReleaseSession(session);
    }

    void previewEqualsJobs_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("record");
        QTest::newRow("levels defaults") << "levels" << "levels defaults";
        QTest::newRow("levels red input") << "levels" << "levels red input 10..240 gamma 1.5";
        QTest::newRow("levels composite output inverted") << "levels" << "levels composite output 255..0";
        QTest::newRow("curves of 2 points") << "curves" << "curves of 2 points";
        QTest::newRow("curves of 3 points") << "curves" << "curves of 3 points";
        QTest::newRow("curves of 6 points") << "curves" << "curves of 6 points";
    }

    // The preview of a widget showing role 1 gives the pixels of the tiled
    // and the QImage job of the session; alpha is never touched.
    void previewEqualsJobs()
    {
        QFETCH(QString, kind);
        QFETCH(QString, record);
        Fixture fixture;
        auto adjustment = Make(kind);
        const QString session = adjustment->CreateSession();
        const QByteArray bytes = LCRecord(record);
        QVERIFY(adjustment->SetSessionData(session, RecordBlock(bytes)));
        Image source = Pattern(130, 129);
        // Some translucent pixels.
        {
            // Alpha 0, 128 and 1 with strong colours. They go to row 5 from column 7 on, which are
            // the indices 7, 8 and 9 plus 5 * 130 in the list checked at the end.
            const quint32 translucent[3] = {0x00FF7F01u, 0x80102030u, 0x01FEFDFCu};
            source.SetRow(5, 7, reinterpret_cast<const KLRGBA32i*>(translucent), sizeof(translucent));
        }
        const QVector<quint32> before = Pixels(source);

        // Stands alone, outside the session: it gets the same record the session holds, so any
        // difference in the pixels comes from the way they are computed and not from the
        // parameters.
        std::unique_ptr<KLAdjustmentWidget> preview;
        if (kind == QLatin1String("levels"))
        {
            auto* widget = new KLLevelsWidget(true);
            widget->SetValue(KLAdjustmentDataStream::ReadRecord<KLLevelsWidget::Params>(bytes));
            preview.reset(widget);
        }
        else
        {
            auto* widget = new KLCurvesWidget(true);
            widget->SetValue(KLAdjustmentDataStream::ReadRecord<KLCurvesWidget::Params>(bytes));
            preview.reset(widget);
        }
        // Has to listen before the image is set, or a preview that finished quickly would be
        // missed and the wait would run into its timeout.
        QSignalSpy ready(preview.get(), &KLAdjustmentWidget::ImageReady);
        preview->SetImage(source, Image(), QPoint(), QRect());
        QVERIFY(ready.wait());
        QVector<quint32> shown;
        {
            const Image adjusted = preview->AdjustedImage();
            // Collects row by row, so the pixel (x, y) lands at x + y * 130, the order that the
            // comparisons with the jobs and the indices below count on.
            for (int y = 0; y < 129; ++y)
                for (int x = 0; x < 130; ++x)
                    shown << PixelAt(adjusted, x, y);
        }

        // The job changes its image in place, so it gets a copy. The later check that the source
        // still equals its first state shows that neither the preview nor this copy wrote through
        // to it.
        Image tiled = source;
        VNAdjustmentJob* job = adjustment->CreateJob(session, &tiled, QRect(0, 0, 130, 129), QSize(-1, -1));
        QVERIFY(job);
        QVERIFY(job->Run());
        QVERIFY(adjustment->ReleaseJob(job));
        QImage picture = ToQImage(source);
        job = adjustment->CreateJob(session, &picture, picture.rect(), QSize(-1, -1));
        QVERIFY(job->Run());
        QVERIFY(adjustment->ReleaseJob(job));

        QCOMPARE(Pixels(tiled), shown);
        QCOMPARE(LevelsCurvesTest::Pixels(picture), shown);
        QCOMPARE(Pixels(source), before);
        // The first two pixels, the three translucent ones, the very last one and one in the
        // middle, (100, 30). The calculation by hand is what catches an error shared by the
        // preview and both jobs, which would agree with each other.
        for (int i : {0, 1, 7 + 5 * 130, 8 + 5 * 130, 9 + 5 * 130, 129 + 128 * 130, 4000})
        {
            QCOMPARE(shown.at(i), LCByHand(bytes, before.at(i)));
            QCOMPARE(shown.at(i) >> 24, before.at(i) >> 24);
        }
        adjustment->ReleaseSession(session);
    }

    void attachedPictures_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("levels") << "levels";
        QTest::newRow("curves") << "curves";
    }

    // The session's widget counts the attached picture: a second attachment
    // replaces the first, a change recounts, a detachment leaves nothing,
    // and a widget made later still gets it.
    void attachedPictures()
    {
        QFETCH(QString, kind);
        Fixture fixture;
        auto adjustment = Make(kind);
        const QString session = adjustment->CreateSession();
        // The pictures have 40, 15 and later 36 pixels. The sizes differ on purpose, so the
        // histogram's count alone tells which picture was counted.
        KLSharedImage<Image> tiled(Filled(10, 4, 0xFF102030u));
        KLSharedImage<QImage> picture(QImage(3, 5, QImage::Format_ARGB32));
        picture.fill(Qt::red);

        // Attached before the session has a widget. The widget made next must pick the picture up
        // by itself, as no further attachment follows before the count of 40.
        adjustment->AttachImage(session, &tiled, nullptr, QPoint(), false);
        VNAdjustmentWidget* widget = adjustment->CreateSessionWidget(session);
        HistogramWidget* histogram = LCHistogram(widget);
        QVERIFY(histogram);
        widget->show();
        QTRY_COMPARE(histogram->GetPixelsCount(), 40);

        // Replaces the first picture without a detachment in between; the count must go to 15 and
        // not to the sum of 55.
        adjustment->AttachImage(session, &picture);
        QTRY_COMPARE(histogram->GetPixelsCount(), 15);
        {
            // The picture is exchanged under its write lock, since the widget may be reading it.
            // The block lets go of the lock before the change is announced, so the recount can
            // take its own.
            KLSharedImageLockerForWrite<QImage> locker(&picture);
            static_cast<QImage&>(picture) = QImage(6, 6, QImage::Format_ARGB32);
            picture.fill(Qt::blue);
        }
        QSignalSpy complete(histogram, &HistogramWidget::HistogrammComplete);
        adjustment->AttachedImageChanged(session, QRect(0, 0, 6, 6));
        QTRY_COMPARE(histogram->GetPixelsCount(), 36);

        adjustment->DetachImage(session);
        QTRY_COMPARE(histogram->GetPixelsCount(), 0);
        // Nothing attached: a change and a second detachment do nothing.
        complete.clear();
        adjustment->AttachedImageChanged(session, QRect());
        adjustment->DetachImage(session);
        // Gives a count started by mistake the time to finish. Without turning the event loop, the
        // empty spy would prove nothing.
        QTest::qWait(50);
        QCOMPARE(complete.count(), 0);

        // Released with a picture attached, the entry goes with the session.
        adjustment->AttachImage(session, &tiled, nullptr, QPoint(), false);
        QTRY_COMPARE(histogram->GetPixelsCount(), 40);
        QVERIFY(adjustment->ReleaseSession(session));
        // The session is gone, so announcing a change for it must be harmless. The new session
        // then starts with nothing attached: what was left in the old one must not turn up in its
        // widget.
        adjustment->AttachedImageChanged(session, QRect());
        const QString next = adjustment->CreateSession();
        VNAdjustmentWidget* other = adjustment->CreateSessionWidget(next);
        other->show();
        HistogramWidget* otherHistogram = LCHistogram(other);
        QSignalSpy otherComplete(otherHistogram, &HistogramWidget::HistogrammComplete);
        QTest::qWait(50);
        QCOMPARE(otherComplete.count(), 0);
        QCOMPARE(otherHistogram->GetPixelsCount(), 0);
        adjustment->AttachImage(next, &picture);
        QTRY_COMPARE(otherHistogram->GetPixelsCount(), 36);
        // Needed before the end of the scope: the pictures were declared after the adjustment and
        // are destroyed before it, so the session must let its picture go while that still exists.
        adjustment->ReleaseSession(next);
    }

    void missingRecord_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("log");
        // These are the ends of the messages, starting within the quoted source name. The test
        // escapes them and anchors them with a dollar sign, so whatever stands before them does
        // not matter.
        QTest::newRow("levels") << "levels" << "src/KLLevelsWidget\". Read levels data error.";
        QTest::newRow("curves") << "curves" << "src/KLCurvesWidget\". Read curves data error.";
    }

    // Without role 1 (a session the adjustment does not know) the jobs run
    // the defaults after the read error.
    void missingRecord()
    {
        QFETCH(QString, kind);
        QFETCH(QString, log);
        Fixture fixture;
        auto adjustment = Make(kind);
        Image image = Pattern(130, 129);
        const QVector<quint32> before = Pixels(image);
        // Must come before the jobs run. It also demands the message: Qt Test fails the test if an
        // announced message never arrives, so a silent fallback to the defaults is an error here.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QRegularExpression::escape(log) + "$"));
        QVERIFY(adjustment->Apply(QStringLiteral("{no such session}"), &image, QRect(0, 0, 130, 129), QSize()));
        QCOMPARE(Pixels(image), before);
    }

    void attachFromAnotherThread_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("levels") << "levels";
        QTest::newRow("curves") << "curves";
    }

    // From a pool thread an attachment reaches the widget through the event
    // loop, and a detachment returns once the widget has let the picture go.
    void attachFromAnotherThread()
    {
        QFETCH(QString, kind);
        Fixture fixture;
        auto adjustment = Make(kind);
        const QString session = adjustment->CreateSession();
        VNAdjustmentWidget* widget = adjustment->CreateSessionWidget(session);
        widget->show();
        HistogramWidget* histogram = LCHistogram(widget);
        auto* picture = new KLSharedImage<Image>(Filled(9, 9, 0xFF0000FFu));
        KLHistogramAdjustment* target = adjustment.get();
        // The interface thread blocks until the pool thread is done, so AttachImage must not wait
        // for the widget. It may only leave the news for the event loop, which QTRY_COMPARE then
        // turns until the 81 pixels are counted.
        QtConcurrent::run([target, session, picture] {
            target->AttachImage(session, picture, nullptr, QPoint(), false);
        }).waitForFinished();
        QTRY_COMPARE(histogram->GetPixelsCount(), 81);
        // Unlike the attachment this is not waited for with waitForFinished: the detachment waits
        // for the widget, which lives in this thread, and blocking here would hang both.
        // QTRY_VERIFY keeps the event loop turning instead.
        QFuture<void> detached = QtConcurrent::run([target, session, picture] {
            target->DetachImage(session);
            // Deleting right after the detachment is correct only because DetachImage does not
            // return while the widget still uses the picture. The caller owns the picture
            // throughout.
            delete picture;
        });
        QTRY_VERIFY(detached.isFinished());
        // The picture is freed by now. Both a late change and a forced recount must find nothing
        // attached and arrive at 0 instead of reading the old memory.
        adjustment->AttachedImageChanged(session, QRect());
        histogram->RebuildHistogramm();
        QTRY_COMPARE(histogram->GetPixelsCount(), 0);
        adjustment->ReleaseSession(session);
    }

    // A session without a widget (an adjustment layer's, a style's) is
    // attached, detached and released by another thread without reaching
    // the interface, which may be waiting for that thread meanwhile.
    void widgetlessSessionsDoNotWait()
    {
        Fixture fixture;
        KLLevels levels;
        KLCurves curves;
        for (KLHistogramAdjustment* target : {static_cast<KLHistogramAdjustment*>(&levels),
                                              static_cast<KLHistogramAdjustment*>(&curves)})
        {
            // The interface thread is stuck in waitForFinished while this runs, so a single call
            // that waited for the interface would hang the test for good.
            QtConcurrent::run([target] {
                // Lives on the worker's stack and is shared by both sessions, so both must have
                // let it go before the lambda returns. The first is detached explicitly; the
                // second gives it up by being released.
                KLSharedImage<Image> picture(Filled(8, 8, 0xFF010203u));
                const QString first = target->CreateSession();
                target->AttachImage(first, &picture, nullptr, QPoint(), false);
                target->AttachedImageChanged(first, QRect());
                target->DetachImage(first);
                const QString second = target->CreateSession();
                target->AttachImage(second, &picture, nullptr, QPoint(), false);
                target->ReleaseSession(second);
                target->ReleaseSession(first);
            }).waitForFinished();
        }
    }

    void poolThreadsAttachWhileEditing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("levels") << "levels";
        QTest::newRow("curves") << "curves";
    }

    // Eight pool threads attach pictures, announce their change, detach and
    // free them, and release their sessions with a picture attached, while
    // the interface edits the dialog's widget and counts the histograms: no
    // widget reads a freed picture and nothing waits for ever.
    void poolThreadsAttachWhileEditing()
    {
        QFETCH(QString, kind);
        Fixture fixture;
        auto adjustment = Make(kind);
        adjustment->CreateBaseSession();
        VNAdjustmentWidget* base = adjustment->GetSessionWidget(Adjustment::BaseSessionID);
        auto* channel = base->findChild<QComboBox*>(QStringLiteral("m_pChannel"));
        base->show();
        constexpr int workers = 8;
        QStringList sessions;
        // Guarded pointers turn null when a widget is deleted, so the test can see at the end that
        // each release took its widget along.
        QList<QPointer<QWidget>> widgets;
        for (int w = 0; w < workers; ++w)
        {
            // Sessions and widgets are made here, before the workers start, because widgets may be
            // created only in the interface thread.
            sessions << adjustment->CreateSession();
            VNAdjustmentWidget* widget = adjustment->CreateSessionWidget(sessions.last());
            widget->show();
            widgets << QPointer<QWidget>(widget);
        }
        QThreadPool pool;
        // A pool of its own with one thread per worker lets the eight run side by side, whatever
        // the number of processors says about the global pool.
        pool.setMaxThreadCount(workers);
        QList<QFuture<void>> futures;
        for (int w = 0; w < workers; ++w)
        {
            const QString session = sessions[w];
            KLHistogramAdjustment* target = adjustment.get();
            futures << QtConcurrent::run(&pool, [target, session, w] {
                for (int i = 0; i < 40; ++i)
                {
                    // The index of the worker shifts the pattern: in the same round half the
                    // workers attach tiled images and the others QImages, and each worker
                    // alternates. The sizes depend on i and w, so the pictures keep changing size
                    // as well.
                    if ((i + w) % 2 == 0)
                    {
                        auto* image = new KLSharedImage<Image>(Filled(64 + i, 32 + w, 0xFF000000u + quint32(i)));
                        target->AttachImage(session, image, nullptr, QPoint(), false);
                        if (i % 3 == 0)
                            target->AttachedImageChanged(session, QRect());
                        target->DetachImage(session);
                        delete image;
                    }
                    else
                    {
                        auto* image = new KLSharedImage<QImage>(QImage(20 + i, 10, QImage::Format_ARGB32));
                        image->fill(Qt::green);
                        target->AttachImage(session, image);
                        target->DetachImage(session);
                        delete image;
                    }
                    // A session of the thread's own, released with a picture.
                    const QString own = target->CreateSession();
                    // This session has no widget, so its release takes the path that needs no
                    // interface, mixed in with the sessions that do have one. The picture is freed
                    // straight after the release, which therefore has to end its use.
                    auto* image = new KLSharedImage<Image>(Filled(30, 30, 0xFF123456u));
                    target->AttachImage(own, image, nullptr, QPoint(), false);
                    target->ReleaseSession(own);
                    delete image;
                }
                // Ends the worker's session with a picture attached while its widget is showing.
                // The release must not return before the widget has dropped the picture, as the
                // next line frees it.
                auto* last = new KLSharedImage<Image>(Filled(50, 50, 0xFF654321u));
                target->AttachImage(session, last, nullptr, QPoint(), false);
                target->ReleaseSession(session);
                delete last;
            });
        }
        QElapsedTimer timer;
        timer.start();
        int edit = 0;
        auto running = [&futures] {
            for (const QFuture<void>& future : futures)
            {
                if (!future.isFinished())
                    return true;
            }
            return false;
        };
        // The loop must process events: the workers wait for widgets of this thread and would
        // otherwise never finish. The limit of 120 seconds turns a deadlock into a failed check.
        while (running() && timer.elapsed() < 120000)
        {
            // Steps through the channels 1, 2, 3, 0 and so on, so the base session's record is
            // rewritten while the workers come and go in the same adjustment.
            channel->setCurrentIndex(++edit % 4);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        QVERIFY2(!running(), "The pool threads did not finish.");
        // The widgets may be deleted a little later by the event loop, so each pointer is polled.
        // The base session was not released, and its data must still be there afterwards.
        for (const QPointer<QWidget>& widget : widgets)
            QTRY_VERIFY(widget.isNull());
        QCOMPARE(adjustment->GetSessionData(Adjustment::BaseSessionID).isEmpty(), false);
    }
};

VARNEX_TEST_MAIN(tst_LevelsCurvesAdjustments)
#include "tst_levelscurvesadjustments.moc"
