// The sign adjustment: its sessions, the sign read from its file on every
// Apply and drawn where its record says, scaled with the picture, through the
// tiles and through a QImage alike; files that are no picture, damaged
// records and failing reads draw nothing and never hang. Also the sign
// widget's file dialog, which needs the application's open folder.
#include "KLSign.h"
#include "KLSignWidget.h"
#include "ModalWidgetSupport.h"
#include "StampImageFiles.h"
#include "StampTestSupport.h"
#include "VNApplication.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QtTest>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>

#include <functional>

#include <sys/stat.h>

using namespace StampTest;

namespace
{
using SignParams = KLSignWidget::Params;

// A picture file of the marker pixels.
QString SignFile(const QTemporaryDir& folder, const QString& name, int width, int height)
{
    // Each pixel carries the word of its own coordinates, so a test can tell from a drawn pixel
    // which source pixel landed there. ARGB32 and PNG both keep the words exactly; a lossy format
    // would break the comparisons.
    QImage picture(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, MarkerWord(x, y));
    const QString path = folder.filePath(name);
    // The format is given by name because one test writes picture.xyz, a suffix from which QImage
    // could not choose a writer. A failed write just warns: the path is returned all the same, and
    // the calling test fails later when it finds nothing drawn.
    if (!picture.save(path, "PNG"))
        qWarning("Cannot write %s", qPrintable(path));
    return path;
}

// Builds a record with the same margin on all four sides. The margins travel in a QRect used as
// four plain numbers, left and top in its first point, right and bottom in its second, so its
// width and height mean nothing here. Tests that read marker words back from the picture use the
// default mode at full opacity.
SignParams SignRecord(const QString& path, int alignment, int margin, int mode = 3, int opacity = 100)
{
    SignParams params;
    params.fileName = path;
    params.alignment = alignment;
    params.margins = QRect(QPoint(margin, margin), QPoint(margin, margin));
    params.blendMode = mode;
    params.opacity = opacity;
    return params;
}

// Expects one debug message, so it is called before each Apply that should report a read error.
// QtTest fails the test if the message does not come, which makes this a check and not just a
// filter.
void SignExpectReadError()
{
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("file=\"src/KLSignWidget\"\\. Read sign data error\\.$")));
}

// Finds a child control by its object name and gives null if the name or the type does not match.
// Renaming a control in the widget therefore shows up here at run time, not when compiling.
template <class T>
T* StampControl(QWidget* widget, const char* name)
{
    return widget->findChild<T*>(QString::fromLatin1(name));
}

// Journals the widget's notifications in their order.
void SignNotifications(KLSignWidget* widget, QStringList& entries)
{
    // The lambdas write to the list by reference and have no context object, so the connections
    // last as long as the widget. The list has to exist whenever the widget emits.
    QObject::connect(widget, &VNAdjustmentWidget::AboutUserParamsChanged, [&entries] { entries << "about"; });
    QObject::connect(widget, &KLSignWidget::ValueChanged, [&entries] { entries << "value"; });
    QObject::connect(widget, &KLAdjustmentWidget::DataChanged, [&entries] { entries << "data"; });
}
} // namespace

// init() gives each test a new KLSign with one session. The drawing tests write a sign file, store
// a record that names it, call Apply and then look at the pixels; Apply's result tells a failure
// from a picture that simply had nothing to draw.
class TestSignAdjustment : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // The surroundings come first, then the sign, then its session. The tests also count on
        // this fresh start for the read log: eachApplyReadsTheFileAgain expects exactly one read
        // after its first Apply.
        m_fixture.reset(new AdjustmentsTest::Fixture);
        m_files.reset(new StampImageFilesStage);
        m_sign.reset(new KLSign);
        m_session = m_sign->CreateSession();
    }
    void cleanup()
    {
        // Taken down in the reverse order of init(), the sign before the stage and the fixture it
        // was made in. QtTest also runs this after a failed test, so the next init() never builds
        // a second stage beside an old one.
        m_sign.reset();
        m_files.reset();
        m_fixture.reset();
    }

    void identity()
    {
        QCOMPARE(m_sign->GetUID(), QStringLiteral("{00000000-0000-0000-0000-000000000015}"));
        QCOMPARE(m_sign->GetAdjustmentUID(), m_sign->GetUID());
        QCOMPARE(m_sign->GetName(), QStringLiteral("Sign"));
        QCOMPARE(m_sign->GetFlags(), 4);
        QVERIFY(m_sign->GetIcon().isNull());
        QVERIFY(!m_sign->CreateJob(m_session, static_cast<Image*>(nullptr), QRect(), QSize()));
    }

    void newSessionBlock()
    {
        const QByteArray block = m_sign->GetSessionData(m_session);
        // The four leading bytes and the 46 of the default record leave 26 bytes between them. The
        // sizes are fixed because stored blocks must stay readable: a field added to the record
        // would show here first.
        QCOMPARE(block.size(), 76);
        QCOMPARE(block.right(46), KLAdjustmentDataStream::WriteRecord(SignParams()));
        QCOMPARE(block.left(4), QByteArray::fromHex("00000002"));
    }

    void widgetFollowsTheSession()
    {
        auto* widget = qobject_cast<KLSignWidget*>(m_sign->CreateSessionWidget(m_session));
        QVERIFY(widget);
        // The spy is connected before the record is stored, so the zero count below proves that a
        // change coming from the session reaches the widget without being announced as a user's
        // change. An echo there would write the session again.
        QSignalSpy changed(widget, &KLSignWidget::ValueChanged);
        const SignParams stored = SignRecord(QStringLiteral("/a/b.png"), 0x84, 9, 14, 60);
        StoreRecord(*m_sign, m_session, stored);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(widget->GetValue().fileName, stored.fileName);
        QCOMPARE(widget->GetValue().alignment, 0x84);
        // A user change is stored as the session's record.
        StampControl<QSpinBox>(widget, "m_pTopMargin")->setValue(33);
        // A record with no file name takes 46 bytes, and the eight characters of /a/b.png add two
        // bytes each, so the record is the last 62 bytes of the block. Another name in the stored
        // record needs another length here.
        const SignParams read = KLAdjustmentDataStream::ReadRecord<SignParams>(m_sign->GetSessionData(m_session).right(46 + 2 * 8));
        QCOMPARE(read.margins.top(), 33);
        QCOMPARE(read.fileName, stored.fileName);
    }

    void scaledWithThePicture()
    {
        QTemporaryDir folder;
        const QString path = SignFile(folder, QStringLiteral("sign.png"), 400, 200);
        // The low digit of the alignment is horizontal and the high one vertical: 1 left, 2 right,
        // 4 centre, and 2 top, 4 bottom, 8 centre. So 0x42 is bottom right, 0x21 top left and 0x84
        // the middle.
        StoreRecord(*m_sign, m_session, SignRecord(path, 0x42, 5));
        Image picture{1000u, 750u};
        // The scale is the picture's width over the reference's, 1000 / 4000 = 0.25. The 400 by
        // 200 sign becomes 100 by 50 and the margin 5 becomes 1.25, rounded to 1. The last column
        // is then 999 - 1 = 998 and the first 998 - 99 = 899.
        QVERIFY(m_sign->Apply(m_session, &picture, picture.GetRect(), QSize(4000, 3000)));
        int count = 0;
        // 100 by 50 inside margins of 1.
        QCOMPARE(DrawnBounds(picture, &count), QRect(QPoint(899, 699), QPoint(998, 748)));
        QCOMPARE(count, 100 * 50);
        // At a quarter of the size, the middle of the first drawn pixel, 0.5, lies at 0.5 / 0.25 =
        // 2 in the sign, so source pixel 2, 2 is taken and not 0, 0.
        QCOMPARE(MarkerPoint(AdjustmentsTest::PixelAt(picture, 899, 699)), QPoint(2, 2));
        // Only the widths count.
        Image wide{1000u, 750u};
        QVERIFY(m_sign->Apply(m_session, &wide, wide.GetRect(), QSize(4000, 7)));
        QCOMPARE(AdjustmentsTest::Pixels(wide), AdjustmentsTest::Pixels(picture));

        // A reference of the picture's own size, or none, draws at full size.
        for (const QSize& reference : {QSize(1000, 750), QSize(0, 0), QSize(-4, 3000)})
        {
            Image same{1000u, 750u};
            QVERIFY(m_sign->Apply(m_session, &same, same.GetRect(), reference));
            // At full size the margin stays 5: the right edge is 999 - 5 = 994 and the left 994 -
            // 399 = 595; the bottom is 749 - 5 = 744 and the top 744 - 199 = 545.
            QCOMPARE(DrawnBounds(same), QRect(QPoint(595, 545), QPoint(994, 744)));
        }
    }

    void opaqueNormalSignLandsExactly()
    {
        QTemporaryDir folder;
        const QString path = SignFile(folder, QStringLiteral("opaque.png"), 30, 20);
        StoreRecord(*m_sign, m_session, SignRecord(path, 0x84, 5, 0, 100));
        const Image original = AdjustmentsTest::Pattern(130, 90);
        Image picture = original;
        QVERIFY(m_sign->Apply(m_session, &picture, picture.GetRect(), QSize()));
        // The margins leave 120 by 80 pixels. Half of the free 90 columns is 45 and half of the
        // free 30 + 30 rows is 30, which with the margin of 5 gives 50 and 35.
        const QRect placed(QPoint(50, 35), QSize(30, 20));
        for (int y = 0; y < 90; ++y)
        {
            for (int x = 0; x < 130; ++x)
            {
                // Checking every pixel, not just the bounds, shows both that full opacity in mode
                // 0 replaces the backdrop without rounding and that nothing outside the sign is
                // touched.
                const quint32 expected = placed.contains(x, y) ? MarkerWord(x - 50, y - 35)
                                                               : AdjustmentsTest::PixelAt(original, x, y);
                QCOMPARE(AdjustmentsTest::PixelAt(picture, x, y), expected);
            }
        }
    }

    void eachApplyReadsTheFileAgain()
    {
        QTemporaryDir folder;
        const QString path = SignFile(folder, QStringLiteral("again.png"), 10, 10);
        StoreRecord(*m_sign, m_session, SignRecord(path, 0x21, 0));
        Image first{20u, 20u};
        QVERIFY(m_sign->Apply(m_session, &first, first.GetRect(), QSize()));
        QCOMPARE(StampReadLog::Instance().Reads(), 1);
        QCOMPARE(DrawnBounds(first), QRect(0, 0, 10, 10));
        // The same path now holds a picture of another shape. A sign kept from the first Apply
        // would still draw 10 by 10, and the read count would stay at 1.
        SignFile(folder, QStringLiteral("again.png"), 15, 5);
        Image second{20u, 20u};
        QVERIFY(m_sign->Apply(m_session, &second, second.GetRect(), QSize()));
        QCOMPARE(StampReadLog::Instance().Reads(), 2);
        QCOMPARE(DrawnBounds(second), QRect(0, 0, 15, 5));
    }

    void qimageEqualsTiled_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QSize>("reference");
        // An invalid reference gives scale 1. The next rows give 130 / 260 = 0.5 and 130 / 65 = 2,
        // so the two kinds of image are compared unscaled, reduced and enlarged.
        QTest::newRow("ARGB32") << int(QImage::Format_ARGB32) << QSize();
        QTest::newRow("RGB888, scaled") << int(QImage::Format_RGB888) << QSize(260, 180);
        QTest::newRow("premultiplied, enlarged") << int(QImage::Format_ARGB32_Premultiplied) << QSize(65, 45);
    }
    void qimageEqualsTiled()
    {
        QFETCH(int, format);
        QFETCH(QSize, reference);
        QTemporaryDir folder;
        const QString path = SignFile(folder, QStringLiteral("both.png"), 40, 25);
        StoreRecord(*m_sign, m_session, SignRecord(path, 0x81, 4, 13, 70));
        QImage picture(130, 90, QImage::Format(format));
        // An opaque colour is held exactly by all three formats, so any difference found at the
        // end comes from the drawing and not from converting the backdrop.
        picture.fill(QColor(200, 100, 50));
        // The tiled copy is made before the first Apply; made afterwards it would already carry
        // the sign and get it twice.
        Image tiled = ConvertImage<QImage, Image>(picture);
        QVERIFY(m_sign->Apply(m_session, &picture, picture.rect(), reference));
        QVERIFY(m_sign->Apply(m_session, &tiled, tiled.GetRect(), reference));
        // A drawn QImage comes back as ARGB32 whatever its format was, so a caller must not rely
        // on the format it passed in. A failed read leaves the format alone, as
        // failingReadLeavesThePicture checks.
        QCOMPARE(picture.format(), QImage::Format_ARGB32);
        QCOMPARE(AdjustmentsTest::Pixels(ConvertImage<QImage, Image>(picture)), AdjustmentsTest::Pixels(tiled));
    }

    // A sign over several tile rows is blended in bands on the pool: the
    // pixels are those of one thread.
    void samePixelsOnOneThread_data()
    {
        QTest::addColumn<int>("alignment");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("opacity");
        QTest::addColumn<QSize>("reference");
        QTest::newRow("centre, normal, opaque") << 0x84 << 0 << 100 << QSize();
        QTest::newRow("bottom right, multiply, faded") << 0x42 << 12 << 55 << QSize();
        // The reference is twice as wide as the 700 pixels of the picture, so the sign is halved
        // to 260 by 205 before it is blended.
        QTest::newRow("top left, screen, scaled down") << 0x21 << 13 << 80 << QSize(1400, 1060);
    }
    void samePixelsOnOneThread()
    {
        QFETCH(int, alignment);
        QFETCH(int, mode);
        QFETCH(int, opacity);
        QFETCH(QSize, reference);
        QTemporaryDir folder;
        const QString path = SignFile(folder, QStringLiteral("large.png"), 520, 410);
        StoreRecord(*m_sign, m_session, SignRecord(path, alignment, 7, mode, opacity));
        const auto [one, pooled] = OneThreadAndPool(700, 530, [&](Image& image) {
            return m_sign->Apply(m_session, &image, image.GetRect(), reference);
        });
        // Two equal pictures alone would also pass if both draws had failed, so the result must
        // exist and must differ from the plain marker picture.
        QVERIFY(!one.IsEmpty());
        QVERIFY(AdjustmentsTest::Pixels(one) != AdjustmentsTest::Pixels(Marker(700, 530)));
        QCOMPARE(AdjustmentsTest::Pixels(pooled), AdjustmentsTest::Pixels(one));
    }

    void tinyReferenceDrawsTheVisiblePart()
    {
        // s = 300: the 2000 by 1000 sign would be 600000 by 300000 pixels.
        QTemporaryDir folder;
        const QString path = SignFile(folder, QStringLiteral("big.png"), 2000, 1000);
        StoreRecord(*m_sign, m_session, SignRecord(path, 0x84, 0));
        Image picture{300u, 200u};
        QVERIFY(m_sign->Apply(m_session, &picture, picture.GetRect(), QSize(1, 1)));
        int count = 0;
        // The centred sign reaches far beyond the picture on every side, so all 60000 pixels are
        // drawn. Making it whole would take hundreds of gigabytes, which is why the part inside
        // the picture has to be worked out before scaling.
        QCOMPARE(DrawnBounds(picture, &count), QRect(0, 0, 300, 200));
        QCOMPARE(count, 300 * 200);
    }

    void nothingToDraw_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("code");
        QTest::newRow("missing file") << "missing.png" << 0;
        QTest::newRow("a directory") << "folder.png" << 0;
        // Opening a pipe for reading waits until somebody writes to it, so a sign that merely
        // tried to open this path would hang the test. The last row reaches the same pipe through
        // a link, where looking at the link itself would not be enough.
        QTest::newRow("a pipe") << "x.png" << 0;
        QTest::newRow("a Windows path") << "C:\\s.png" << 0;
        // The content is a proper PNG, so it is the suffix alone that keeps this file from being
        // drawn.
        QTest::newRow("unknown suffix") << "picture.xyz" << 0;
        QTest::newRow("reader error") << "fine.png" << 3;
        QTest::newRow("empty path") << "" << 0;
        QTest::newRow("a link to the pipe") << "pipe-link.png" << 0;
    }
    void nothingToDraw()
    {
        QFETCH(QString, name);
        QFETCH(int, code);
        QTemporaryDir folder;
        SignFile(folder, QStringLiteral("fine.png"), 10, 10);
        SignFile(folder, QStringLiteral("picture.xyz"), 10, 10);
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("folder.png")));
        QCOMPARE(::mkfifo(QFile::encodeName(folder.filePath(QStringLiteral("x.png"))).constData(), 0600), 0);
        QVERIFY(QFile::link(folder.filePath(QStringLiteral("x.png")), folder.filePath(QStringLiteral("pipe-link.png"))));
        // A code other than 0 makes the reader report an error for a file that is otherwise fine.
        // It has to be set before Apply.
        StampReadLog::Instance().Reset(code);
        // The empty name and the Windows path go into the record as they are; joined to the
        // folder, the empty one would become the folder itself.
        const QString path = name.isEmpty() || name.startsWith(QLatin1String("C:")) ? name : folder.filePath(name);
        StoreRecord(*m_sign, m_session, SignRecord(path, 0x21, 0));
        const Image original = AdjustmentsTest::Pattern(40, 30);
        Image picture = original;
        // Having nothing to draw counts as success: Apply returns true and the picture keeps its
        // pixels. False is kept for a null picture and for a read that throws.
        QVERIFY(m_sign->Apply(m_session, &picture, picture.GetRect(), QSize()));
        QCOMPARE(AdjustmentsTest::Pixels(picture), AdjustmentsTest::Pixels(original));
        QImage qpicture(40, 30, QImage::Format_ARGB32);
        qpicture.fill(Qt::green);
        QVERIFY(m_sign->Apply(m_session, &qpicture, qpicture.rect(), QSize()));
        QCOMPARE(qpicture.pixel(0, 0), QColor(Qt::green).rgba());
    }

    void linkToAPictureIsFollowed()
    {
        QTemporaryDir folder;
        const QString path = SignFile(folder, QStringLiteral("real.png"), 6, 4);
        const QString link = folder.filePath(QStringLiteral("link.png"));
        // The counterpart of the pipe link above: links as such are not refused, what matters is
        // what they lead to.
        QVERIFY(QFile::link(path, link));
        StoreRecord(*m_sign, m_session, SignRecord(link, 0x21, 0));
        Image picture{20u, 20u};
        QVERIFY(m_sign->Apply(m_session, &picture, picture.GetRect(), QSize()));
        QCOMPARE(DrawnBounds(picture), QRect(0, 0, 6, 4));
    }

    void damagedRecordDrawsNothing()
    {
        QMap<int, QVariant> values;
        values.insert(0, QVariant(1));
        // The record belongs under key 1. These 14 bytes are far shorter than the 46 of a default
        // record. SetSessionData accepts the block unread, and the damage is reported when Apply
        // reads it.
        values.insert(1, QVariant(QByteArray("VNSign 1.00001")));
        QVERIFY(m_sign->SetSessionData(m_session, KLAdjustmentDataStream::WriteSessionData(values)));
        const Image original = AdjustmentsTest::Pattern(40, 30);
        Image picture = original;
        SignExpectReadError();
        QVERIFY(m_sign->Apply(m_session, &picture, picture.GetRect(), QSize()));
        QCOMPARE(AdjustmentsTest::Pixels(picture), AdjustmentsTest::Pixels(original));
        // An unknown session has no record either.
        SignExpectReadError();
        QVERIFY(m_sign->Apply(QStringLiteral("{no-such-session}"), &picture, picture.GetRect(), QSize()));
    }

    void nullAndEmptyImages()
    {
        // Apply takes either kind of image, so a bare nullptr would be ambiguous and the cast
        // picks the overload. A null pointer gives false, while an image without pixels gives true
        // further down.
        QVERIFY(!m_sign->Apply(m_session, static_cast<Image*>(nullptr), QRect(), QSize()));
        QVERIFY(!m_sign->Apply(m_session, static_cast<QImage*>(nullptr), QRect(), QSize()));
        QTemporaryDir folder;
        StoreRecord(*m_sign, m_session, SignRecord(SignFile(folder, QStringLiteral("s.png"), 5, 5), 0x21, 0));
        Image empty;
        QVERIFY(m_sign->Apply(m_session, &empty, QRect(0, 0, 10, 10), QSize(100, 100)));
        QCOMPARE(empty.GetWidth(), 0u);
        QImage nothing;
        QVERIFY(m_sign->Apply(m_session, &nothing, QRect(0, 0, 10, 10), QSize(100, 100)));
        QVERIFY(nothing.isNull());
        // The stored record names a good file, so zero reads proves that an empty picture returns
        // before the file is opened.
        QCOMPARE(StampReadLog::Instance().Reads(), 0);
    }

    void failingReadLeavesThePicture()
    {
        QTemporaryDir folder;
        // The file is a valid PNG; its name is what makes the test's reader throw, as files of the
        // same size under other names are read normally.
        const QString path = SignFile(folder, QStringLiteral("throw-here.png"), 10, 10);
        StoreRecord(*m_sign, m_session, SignRecord(path, 0x21, 0));
        const Image original = AdjustmentsTest::Pattern(40, 30);
        Image picture = original;
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("file=\"src/KLSign\"\\. Exception content:\"stamp test read failure\"$")));
        QVERIFY(!m_sign->Apply(m_session, &picture, picture.GetRect(), QSize()));
        QCOMPARE(AdjustmentsTest::Pixels(picture), AdjustmentsTest::Pixels(original));
        QImage qpicture(40, 30, QImage::Format_RGB888);
        qpicture.fill(Qt::green);
        // Each ignored message serves for one occurrence, so the second Apply needs its own.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("file=\"src/KLSign\"\\. Exception content:\"stamp test read failure\"$")));
        QVERIFY(!m_sign->Apply(m_session, &qpicture, qpicture.rect(), QSize()));
        // Success would have turned this picture into ARGB32. The kept format shows that the
        // caller's image is not replaced until the sign has been read.
        QCOMPARE(qpicture.format(), QImage::Format_RGB888);
        // The reader went back to its pool: the next read gets one.
        StoreRecord(*m_sign, m_session, SignRecord(SignFile(folder, QStringLiteral("ok.png"), 4, 4), 0x21, 0));
        QVERIFY(m_sign->Apply(m_session, &picture, picture.GetRect(), QSize()));
        QCOMPARE(MarkerPoint(AdjustmentsTest::PixelAt(picture, 3, 3)), QPoint(3, 3));
    }

    void widgetFileDialog()
    {
        // Removes the stage that init() set up, so that the widget is built and first clicked with
        // no readable formats.
        m_files.reset();
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString chosen = folder.filePath(QStringLiteral("chosen.png"));
        QVERIFY(QImage(4, 4, QImage::Format_ARGB32).save(chosen));
        KLSignWidget widget;
        QStringList entries;
        SignNotifications(&widget, entries);
        auto* button = StampControl<QPushButton>(&widget, "m_pSelectAnImage");

        // Without readable formats no dialog opens.
        QVERIFY(!ModalWidgetTest::WithModal<QFileDialog>([button] { button->click(); }, [](QFileDialog* dialog) { dialog->reject(); }));
        QVERIFY(entries.isEmpty());

        // The widget already exists when the formats return, and the next click opens a dialog, so
        // the formats are looked up at each click and not once in the constructor.
        m_files.reset(new StampImageFilesStage);
        // Differs from the folder of the chosen file, so the folder a dialog shows tells which of
        // the two rules picked it.
        QTemporaryDir openFolder;
        VNApplication::SetPathOpen(openFolder.path());
        QString shownFolder;
        QVERIFY(ModalWidgetTest::WithModal<QFileDialog>([button] { button->click(); },
                                            [&](QFileDialog* dialog) {
                                                shownFolder = dialog->directory().absolutePath();
                                                dialog->reject();
                                            }));
        QCOMPARE(shownFolder, QDir(openFolder.path()).absolutePath());
        QVERIFY(entries.isEmpty());
        QVERIFY(widget.GetValue().fileName.isNull());

        QVERIFY(ModalWidgetTest::WithModal<QFileDialog>([button] { button->click(); },
                                            [&](QFileDialog* dialog) {
                                                dialog->selectFile(chosen);
                                                // QFileDialog declares accept() protected, QDialog
                                                // declares it public. The call through the base is
                                                // allowed and, being virtual, still runs the file
                                                // dialog's own version.
                                                static_cast<QDialog*>(dialog)->accept();
                                            }));
        QCOMPARE(widget.GetValue().fileName, chosen);
        QCOMPARE(StampControl<QLineEdit>(&widget, "m_pImageFileName")->text(), chosen);
        // One choice gives each notification once and in this order. A listener to the later ones
        // can count on the earlier having gone out.
        QCOMPARE(entries, (QStringList{"about", "value", "data"}));

        // The next dialog starts in the chosen file's folder.
        QVERIFY(ModalWidgetTest::WithModal<QFileDialog>([button] { button->click(); },
                                            [&](QFileDialog* dialog) {
                                                shownFolder = dialog->directory().absolutePath();
                                                dialog->reject();
                                            }));
        QCOMPARE(shownFolder, QDir(folder.path()).absolutePath());
        // Cancelling keeps the earlier choice instead of clearing it.
        QCOMPARE(widget.GetValue().fileName, chosen);
    }

private:
    std::unique_ptr<AdjustmentsTest::Fixture> m_fixture;
    std::unique_ptr<StampImageFilesStage> m_files;
    std::unique_ptr<KLSign> m_sign;
    // The id returned by CreateSession(); it belongs to the current m_sign and is replaced with it
    // in init().
    QString m_session;
};

VARNEX_TEST_MAIN(TestSignAdjustment)
#include "tst_signadjustment.moc"
