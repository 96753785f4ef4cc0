// The gradient preset file: the stop's 22 bytes and the effective colour of
// its flags, reading whole, cut and corrupt files, both saves with their
// failures, and the first-run copy of the installed default.
#include "GradientTestApplication.h"
#include "gradientprivate/GradientFile.h"
#include "gradientprivate/GradientPictures.h"
#include "VarnexMutation.h"

#include <QtCore/QDataStream>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <sys/resource.h>

#include <csignal>
#include <limits>

namespace GradientFileTest
{
// Red at 0; half-transparent (0, 128, 255) at 1 following the foreground.
Gradient GradientFileTwoStops()
{
    // The three booleans are background, foreground and black, in the order in which their bytes
    // end the record.
    return Gradient{GradientStop(0.0, QColor(255, 0, 0, 255)),
                    GradientStop(1.0, QColor(0, 128, 255, 128), false, true, false)};
}

// The stream form of GradientFileTwoStops, written out by hand.
const QByteArray kGradientFileTwoStopsHex = "00000002"
                                            "0000000000000000" "01" "ffff" "ffff" "0000" "0000" "0000" "000000"
                                            "3ff0000000000000" "01" "8080" "0000" "8080" "ffff" "0000" "000100";

// A file of three gradients of 2, 3 and 2 stops, index 1.
QVector<Gradient> GradientFileThree()
{
    // The added stop makes this record 4 + 3 x 22 = 70 bytes against 48 for its neighbours. It
    // follows the background while keeping an own colour with alpha 40, so a lost flag or alpha
    // shows up.
    Gradient middle = DefaultGradient();
    middle.insert(1, GradientStop(0.25, QColor(10, 20, 30, 40), true, false, false));
    // With the index in front the file is 4 + 48 + 70 + 48 = 170 bytes. The offsets in the tests
    // below are worked out from these sizes, so a change to the gradients here has to be carried
    // over to them.
    return QVector<Gradient>{GradientFileTwoStops(), middle, DefaultGradient()};
}

using GradientTest::PresetFileBytes;

// A file that cannot be opened gives the same empty array as an empty file; tests that must tell
// the two apart ask QFileInfo.
QByteArray GradientFileRead(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns void because QVERIFY and QCOMPARE leave with a plain return. A failure here marks the
// test as failed, but the calling test function still goes on.
void GradientFileWrite(const QString& path, const QByteArray& bytes)
{
    // The file is closed when this object goes out of scope, so buffered bytes are on their way to
    // the file before the caller reads it.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

// Lowers the largest file size the process may write, with the signal that
// would end the process ignored, for its lifetime.
class GradientFileSizeLimit
{
public:
    explicit GradientFileSizeLimit(rlim_t bytes)
    {
        // The signal is ignored before the limit is lowered; in the other order a write in between
        // could end the process. With it ignored, a write beyond the limit fails with an error
        // that the writer can report. The old handler is kept for the destructor.
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_previous);
        // Starting from the old values leaves the hard limit as it was. Only the soft one is
        // lowered, which the process may raise again without privileges.
        rlimit limit = m_previous;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Undoes the constructor in reverse, so the signal stays ignored until the limit has been
    // lifted.
    ~GradientFileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    // Holds the soft and hard limits as they were before, for the destructor to restore.
    rlimit m_previous;
    void (*m_handler)(int);
};
} // namespace GradientFileTest

namespace GradientFileTest
{
// The first two tests compare with hex written by hand, which pins the layout; later ones build
// their expected bytes with PresetFileBytes(). Tests that touch the disk work in a QTemporaryDir
// of their own, which is removed at the end of the test.
class tst_GradientFile : public QObject
{
    Q_OBJECT
private slots:
    void twoStopsAreFortyEightBytes()
    {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        WriteGradient(out, GradientFileTwoStops());
        // A count of 4 bytes and two stops of 22. A stop is an 8-byte position, 1 byte for the
        // colour model, five 16-bit values (alpha, red, green, blue, padding) and 3 flag bytes. An
        // 8-bit channel is widened by repeating its byte: 128 is 80 and becomes 8080.
        QCOMPARE(bytes.size(), 48);
        QCOMPARE(bytes.toHex(), kGradientFileTwoStopsHex);

        QDataStream in(QByteArray::fromHex(kGradientFileTwoStopsHex));
        QCOMPARE(ReadGradient(in), GradientFileTwoStops());
        QCOMPARE(in.status(), QDataStream::Ok);
        // The reader must stop exactly behind the record, since in a file the next gradient begins
        // there.
        QVERIFY(in.atEnd());
    }

    void defaultFileIsFiftyTwoBytes()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("gradient.dat"));
        // The file is the 4-byte index followed by the 48-byte record. No number of gradients is
        // stored, so a reader goes on until the bytes end.
        QVERIFY(WriteGradientFile(path, 0, {DefaultGradient()}));
        QCOMPARE(GradientFileRead(path).toHex(),
                 QByteArray("00000000" "00000002"
                            "0000000000000000" "01" "ffff" "ffff" "ffff" "ffff" "0000" "000000"
                            "3ff0000000000000" "01" "ffff" "ffff" "ffff" "ffff" "0000" "000000"));
    }

    void flags_data()
    {
        QTest::addColumn<bool>("background");
        QTest::addColumn<bool>("foreground");
        QTest::addColumn<bool>("black");
        QTest::addColumn<QByteArray>("flagBytes");
        QTest::newRow("none") << false << false << false << QByteArray("000000");
        QTest::newRow("background") << true << false << false << QByteArray("010000");
        QTest::newRow("foreground") << false << true << false << QByteArray("000100");
        QTest::newRow("black") << false << false << true << QByteArray("000001");
        // The flags do not exclude each other in the file; which one wins is settled only when the
        // colour is asked for.
        QTest::newRow("all") << true << true << true << QByteArray("010101");
    }
    void flags()
    {
        QFETCH(bool, background);
        QFETCH(bool, foreground);
        QFETCH(bool, black);
        QFETCH(QByteArray, flagBytes);
        // The stop keeps its own colour beside the flags.
        const GradientStop stop(0.5, QColor(1, 2, 3, 4), background, foreground, black);
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << stop;
        QCOMPARE(bytes.size(), 22);
        // The flags follow the 8-byte position and the 11-byte colour, hence offset 19.
        QCOMPARE(bytes.mid(19).toHex(), flagBytes);
        QDataStream in(bytes);
        GradientStop back;
        in >> back;
        QCOMPARE(in.status(), QDataStream::Ok);
        QCOMPARE(back, stop);
        // Compared on its own as well, so that the check does not rest on what the stop's own
        // comparison covers.
        QCOMPARE(back.color, QColor(1, 2, 3, 4));
    }

    void extendedColourIsWrittenAsRgb()
    {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // Streamed as it is, an extended colour would carry model 5, which the reader refuses in
        // corruptField(). The writer therefore has to convert it to plain RGB, model 1, or its own
        // file could not be read back.
        out << GradientStop(0.0, QColor(255, 0, 0).toExtendedRgb());
        QCOMPARE(bytes.mid(8, 11).toHex(), QByteArray("01" "ffff" "ffff" "0000" "0000" "0000"));
    }

    void effectiveColour_data()
    {
        QTest::addColumn<bool>("background");
        QTest::addColumn<bool>("foreground");
        QTest::addColumn<bool>("black");
        QTest::addColumn<QString>("shows");
        QTest::newRow("none") << false << false << false << "own";
        QTest::newRow("background") << true << false << false << "background";
        QTest::newRow("foreground") << false << true << false << "foreground";
        QTest::newRow("black") << false << false << true << "black";
        // This row and the next fix the precedence when several flags are set: background before
        // foreground, foreground before black.
        QTest::newRow("background and foreground") << true << true << false << "background";
        QTest::newRow("foreground and black") << false << true << true << "foreground";
    }
    void effectiveColour()
    {
        QFETCH(bool, background);
        QFETCH(bool, foreground);
        QFETCH(bool, black);
        QFETCH(QString, shows);
        const QColor own(1, 2, 3, 4);
        // Made once, outside the loop, so the second round can only pass if the colour is looked
        // up at the time of the call.
        const GradientStop stop(0.5, own, background, foreground, black);
        // A flagged stop follows later changes of the application's colours.
        for (const auto& colours : {qMakePair(QColor(10, 20, 30), QColor(40, 50, 60)),
                                    qMakePair(QColor(70, 80, 90), QColor(100, 110, 120))})
        {
            VNApplication::SetBackground(colours.first);
            VNApplication::SetForeground(colours.second);
            const QColor expected = shows == QLatin1String("background") ? colours.first
                                    : shows == QLatin1String("foreground") ? colours.second
                                    : shows == QLatin1String("black")      ? QColor(Qt::black)
                                                                           : own;
            QCOMPARE(stop.EffectiveColor(), expected);
        }
    }

    void reading_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("gradients");
        QTest::addColumn<bool>("whole");
        const QByteArray three = PresetFileBytes(1, GradientFileThree());
        // Missing and empty files count as whole with no gradients, so that a save may start a new
        // file there. The index is then -1, meaning no current gradient.
        QTest::newRow("missing") << false << QByteArray() << -1 << 0 << true;
        QTest::newRow("empty") << true << QByteArray() << -1 << 0 << true;
        // Four bytes are a complete file with an empty list. The index is returned as stored,
        // although it names no gradient.
        QTest::newRow("index only") << true << QByteArray::fromHex("00000002") << 2 << 0 << true;
        // Half an index is not used: the result is -1, and the file counts as damaged.
        QTest::newRow("index cut") << true << QByteArray::fromHex("0000") << -1 << 0 << false;
        QTest::newRow("three") << true << three << 1 << 3 << true;
        QTest::newRow("negative index") << true << PresetFileBytes(-1, GradientFileThree()) << -1 << 3 << true;
        // One missing byte costs the whole third gradient; its first stop, which is still
        // complete, is not handed out.
        QTest::newRow("last record cut") << true << three.left(three.size() - 1) << 1 << 2 << false;
    }
    void reading()
    {
        QFETCH(bool, exists);
        QFETCH(QByteArray, bytes);
        QFETCH(int, index);
        QFETCH(int, gradients);
        QFETCH(bool, whole);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("gradient.dat"));
        if (exists)
            GradientFileWrite(path, bytes);
        const GradientFileContents contents = ReadGradientFile(path);
        QCOMPARE(contents.index, index);
        QCOMPARE(contents.gradients.size(), gradients);
        QCOMPARE(contents.gradients, GradientFileThree().mid(0, gradients));
        QCOMPARE(contents.whole, whole);
    }

    // Every prefix of a file reads the records that fit whole and nothing of
    // the one cut.
    void everyPrefix()
    {
        const QVector<Gradient> three = GradientFileThree();
        const QByteArray bytes = PresetFileBytes(1, three);
        // The file offsets at which a record ends: 52, 122 and 170.
        const QVector<int> ends{4 + 48, 4 + 48 + 70, 4 + 48 + 70 + 48};
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("gradient.dat"));
        // Runs up to and including the full size, so the complete file is among the cases.
        for (int size = 0; size <= bytes.size(); ++size)
        {
            GradientFileWrite(path, bytes.left(size));
            const GradientFileContents contents = ReadGradientFile(path);
            int fit = 0;
            // Counts the records that end within the prefix: 121 bytes hold one, 122 hold two.
            while (fit < ends.size() && ends.at(fit) <= size)
                ++fit;
            QCOMPARE(contents.gradients, three.mid(0, fit));
            // A file without a marked end looks complete wherever a record stops, so besides 0 and
            // 4 bytes the cuts at 52, 122 and 170 count as whole.
            QCOMPARE(contents.whole, size == 0 || size == 4 || ends.contains(size));
        }
    }

    // A bad field in the second record ends the reading there: the first
    // record is kept, nothing is sized from the count.
    void corruptField_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<QByteArray>("field");
        // The second record starts at 4 + 48; its first stop at 4 + 48 + 4.
        const int record = 4 + 48;
        // This makes 56, after the record's 4-byte count. The colour model lies 8 bytes further
        // on, behind the position.
        const int stop = record + 4;
        // Any comparison with NaN is false, so a check that only asks whether the position is
        // below 0 or above 1 would let it pass.
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // Encodes the number as the file does, 8 bytes in QDataStream's default order. The unnamed
        // stream is gone at the end of its statement, before the bytes are returned.
        const auto position = [](double value) {
            QByteArray bytes;
            QDataStream(&bytes, QIODevice::WriteOnly) << value;
            return bytes;
        };
        // Behind this count 170 - 56 = 114 bytes are left, room for five stops of 22 bytes. Six
        // would need 132, so this is the smallest count that has to be refused.
        QTest::newRow("count beyond the bytes left") << record << QByteArray::fromHex("00000006");
        // This count times 22 does not fit in 32 bits, so a size check done in that width could
        // wrap and accept it.
        QTest::newRow("count 0x7fffffff") << record << QByteArray::fromHex("7fffffff");
        // The same bytes are -1 as a signed count, so a check against the upper bound alone would
        // miss them in a signed type.
        QTest::newRow("count 0xffffffff") << record << QByteArray::fromHex("ffffffff");
        QTest::newRow("colour model 5") << stop + 8 << QByteArray::fromHex("05");
        QTest::newRow("colour model -1") << stop + 8 << QByteArray::fromHex("ff");
        QTest::newRow("position NaN") << stop << position(nan);
        QTest::newRow("position 1.5") << stop << position(1.5);
        QTest::newRow("position -0.5") << stop << position(-0.5);
    }
    void corruptField()
    {
        QFETCH(int, offset);
        QFETCH(QByteArray, field);
        QByteArray bytes = PresetFileBytes(1, GradientFileThree());
        // Replaces as many bytes as it inserts, so the file keeps its 170 bytes and only the one
        // field is wrong.
        bytes.replace(offset, field.size(), field);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("gradient.dat"));
        GradientFileWrite(path, bytes);
        const GradientFileContents contents = ReadGradientFile(path);
        QCOMPARE(contents.index, 1);
        QCOMPARE(contents.gradients, GradientFileThree().mid(0, 1));
        QVERIFY(!contents.whole);
        // "Save changes" keeps such a file as it is.
        QVERIFY(!SaveGradientChanges(path, 0, DefaultGradient()));
        // Gradient 0 itself was readable, but a file written from what was read would hold that
        // record alone and lose the 118 bytes behind it. Hence the refusal.
        QCOMPARE(GradientFileRead(path), bytes);
    }

    void directoryReadsAsNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("gradient.dat"));
        // The path exists but cannot be opened as a file. Unlike a missing file this does not
        // count as whole, so a save must not treat it as a place to start a new one.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("gradient.dat")));
        const GradientFileContents contents = ReadGradientFile(path);
        QVERIFY(contents.gradients.isEmpty());
        QVERIFY(!contents.whole);
        QVERIFY(!WriteGradientFile(path, 0, {DefaultGradient()}));
        QVERIFY(!SaveGradientChanges(path, 0, DefaultGradient()));
        QVERIFY(QFileInfo(path).isDir());
    }

    // Reading then writing gives the same bytes, for a fixed file and for
    // random lists.
    void roundTrip()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("gradient.dat"));
        // The fixed seed gives the same files on each run, so a failure can be repeated.
        QRandomGenerator random(7);
        QVector<QByteArray> files{PresetFileBytes(1, GradientFileThree())};
        for (int file = 0; file < 20; ++file)
        {
            // From none to five gradients; a file with only an index is among the possible cases.
            QVector<Gradient> gradients(random.bounded(6));
            for (Gradient& gradient : gradients)
            {
                // From none to seven stops, so a gradient without stops must survive too. The
                // positions are not sorted, and the order has to come back as it was written.
                for (int i = random.bounded(8); i > 0; --i)
                {
                    // The three lowest bits become the background, foreground and black flags, so
                    // combinations of them occur as well.
                    const quint32 bits = random.generate();
                    gradient.append(GradientStop(random.generateDouble(), QColor::fromRgba(random.generate()),
                                                 bits & 1, bits & 2, bits & 4));
                }
            }
            // The index runs from -10 to 9 and often names no gradient. Reading and writing must
            // pass it on without forcing it into range.
            files << PresetFileBytes(int(random.bounded(20)) - 10, gradients);
        }
        for (const QByteArray& bytes : files)
        {
            GradientFileWrite(path, bytes);
            const GradientFileContents contents = ReadGradientFile(path);
            QVERIFY(contents.whole);
            QVERIFY(WriteGradientFile(path, contents.index, contents.gradients));
            QCOMPARE(GradientFileRead(path), bytes);
        }
    }

    void saveChanges_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("writtenIndex");
        QTest::addColumn<int>("replaced");
        // The current index lies behind the three stored gradients, so the edited one is appended
        // as the fourth and the index written is its real place, 3.
        QTest::newRow("index 4 over three") << true << 3 << 4 << 3 << 3;
        // No filler is added for the missing places 1 and 2: the gradient goes directly behind the
        // one stored, and the index becomes 1 instead of 3.
        QTest::newRow("index 3 over one") << true << 1 << 3 << 1 << 1;
        // Here the index names a stored gradient, which is replaced; the ones around it stay.
        QTest::newRow("index 1 over three") << true << 3 << 1 << 1 << 1;
        // Without a file the gradient becomes the first of a new one, whatever the current index
        // was.
        QTest::newRow("missing file") << false << 0 << 2 << 0 << 0;
        QTest::newRow("empty file") << true << 0 << 0 << 0 << 0;
    }
    void saveChanges()
    {
        QFETCH(bool, exists);
        QFETCH(int, stored);
        QFETCH(int, current);
        QFETCH(int, writtenIndex);
        QFETCH(int, replaced);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("gradient.dat"));
        const QVector<Gradient> file = GradientFileThree().mid(0, stored);
        // With nothing stored the file is really empty, without even the index. Otherwise it is
        // stored with index 2, which no row expects back, so an index left unwritten is noticed.
        if (exists)
            GradientFileWrite(path, stored ? PresetFileBytes(2, file) : QByteArray());
        Gradient edited = DefaultGradient();
        edited.insert(1, GradientStop(0.5, QColor(9, 8, 7, 6)));
        QVERIFY(SaveGradientChanges(path, current, edited));

        QVector<Gradient> expected = file;
        // The expected list follows the same rule as the save: overwrite within the list, append
        // at its end.
        if (replaced < expected.size())
            expected[replaced] = edited;
        else
            expected.append(edited);
        // Comparing the bytes also proves that the other records were written back unchanged.
        QCOMPARE(GradientFileRead(path), PresetFileBytes(writtenIndex, expected));
    }

    void noCurrentGradientSavesNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("gradient.dat"));
        // A current index of -1 must not be taken for a place to append; a missing file with a
        // valid index would be created, here none may appear.
        QVERIFY(!SaveGradientChanges(path, -1, DefaultGradient()));
        QVERIFY(!QFileInfo::exists(path));
    }

    // A write cut short by the file size limit leaves the old file whole.
    void failedWriteKeepsTheFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("gradient.dat"));
        const QByteArray old = PresetFileBytes(1, GradientFileThree());
        GradientFileWrite(path, old);
        // 200 records of 70 bytes and the index make 14004 bytes, far above the limit set below.
        QVector<Gradient> many(200, GradientFileThree().at(1));
        {
            // The object needs its name and this block: unnamed it would be gone at once, and
            // without the block the limit would last through the checks that follow.
            const GradientFileSizeLimit limit(1024);
            QVERIFY(!WriteGradientFile(path, 0, many));
            // The file is small enough to be read under the limit, but with 100 stops the new
            // first record alone takes 4 + 100 x 22 = 2204 bytes.
            QVERIFY(!SaveGradientChanges(path, 0, Gradient(100, GradientStop(0.5, QColor(1, 2, 3)))));
        }
        QCOMPARE(GradientFileRead(path), old);
        // A failed save must not leave a partly written temporary file beside the old one either.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList(QStringLiteral("gradient.dat")));
    }

    void firstRunCopy()
    {
        QTemporaryDir dir;
        const QString installed = dir.filePath(QStringLiteral("Resources/settings/gradient.dat"));
        // The folder "user" is not made by the test, so the copy has to create it.
        const QString user = dir.filePath(QStringLiteral("user/gradient.dat"));
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("Resources/settings")));
        const QByteArray bytes = PresetFileBytes(1, GradientFileThree());
        GradientFileWrite(installed, bytes);
        // A copied file takes over the permissions of its source. The installed one is made
        // read-only to show that the user's copy is made writable, as later saves need.
        QVERIFY(QFile::setPermissions(installed, QFileDevice::ReadOwner | QFileDevice::ReadGroup));

        CopyDefaultGradientFile(installed, user);
        QCOMPARE(GradientFileRead(user), bytes);
        QVERIFY(QFile::permissions(user) & QFileDevice::WriteOwner);

        // A user file, once there, is never replaced.
        GradientFileWrite(user, PresetFileBytes(0, {}));
        CopyDefaultGradientFile(installed, user);
        QCOMPARE(GradientFileRead(user), PresetFileBytes(0, {}));
    }

    void firstRunWithoutDefault()
    {
        QTemporaryDir dir;
        const QString user = dir.filePath(QStringLiteral("gradient.dat"));
        CopyDefaultGradientFile(dir.filePath(QStringLiteral("missing.dat")), user);
        // No empty file may be left behind, since it would count as the user's own from then on
        // and block a later copy.
        QVERIFY(!QFileInfo::exists(user));
    }

    // The mutation driver over a preset file that the file's writer made:
    // cut, with a bit flipped and with extreme values written over its
    // bytes. Every gradient read shows its stops' colours and is drawn as the
    // tool's list draws it; a file read whole writes and reads back the same.
    // VARNEX_MUTATION_COUNT sets how many cases run.
    void mutatedFiles_data() { VarnexMutation::AddRows(VarnexMutation::Count(1200), false); }

    void mutatedFiles()
    {
        QFETCH(VarnexMutation::Row, row);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("gradient.dat"));
        QVERIFY(WriteGradientFile(path, 1, GradientFileThree()));
        VarnexMutation::Mutator mutator;
        mutator.AddOriginal({QStringLiteral("gradient.dat"), GradientFileRead(path), {}});
        // Built once and captured by the function below, as it is the same for each case.
        const QBrush checkerboard(GradientCheckerboard(4));
        int gradients = 0;
        // QVERIFY2 in here leaves only this function, not the test, so each message carries the
        // description of its case.
        mutator.Run(row, [&](const VarnexMutation::Case& c, const QByteArray& damaged) {
            const QByteArray where = VarnexMutation::Describe(c).toUtf8();
            GradientFileWrite(path, damaged);
            const GradientFileContents contents = ReadGradientFile(path);
            for (const Gradient& gradient : contents.gradients)
            {
                ++gradients;
                for (const GradientStop& stop : gradient)
                {
                    // Also fails for NaN, since both comparisons are then false.
                    QVERIFY2(stop.position >= 0.0 && stop.position <= 1.0, where.constData());
                    // The value does not matter; the call is made so that the colour of a damaged
                    // stop is really worked out.
                    stop.EffectiveColor().rgba();
                }
                // A changed count can leave a gradient without stops, and that too must give a
                // picture.
                QVERIFY2(!GradientPicture(gradient, QSize(41, 13), checkerboard).isNull(), where.constData());
            }
            // A file that is not whole has lost records, so only whole ones can be expected to
            // survive writing and reading.
            if (contents.whole)
            {
                const QString again = dir.filePath(QStringLiteral("again.dat"));
                QVERIFY2(WriteGradientFile(again, contents.index, contents.gradients), where.constData());
                const GradientFileContents back = ReadGradientFile(again);
                QVERIFY2(back.whole && back.gradients == contents.gradients, where.constData());
            }
        });
        // Only printed, not checked. A count near zero would mean that the damaged files were
        // refused before the colours and pictures were tried.
        qInfo("%d gradients read", gradients);
    }
};
} // namespace GradientFileTest

using GradientFileTest::tst_GradientFile;

VARNEX_TEST_MAIN_WITH_SETUP(tst_GradientFile, GradientTest::UseEditorApplication)
#include "tst_gradientfile.moc"
